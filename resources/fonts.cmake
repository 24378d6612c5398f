# The two TrueType faces the overlay embeds, taken from Debian's font packages at configure
# time (tools/setup.sh installs them): Roboto Bold for the text and DejaVu Sans Bold, a heavy,
# wide face, for the banner. Both use glyf outlines, which is all ImGui's rasterizer reads.
find_file(PEXARO_FONT_TEXT Roboto-Bold.ttf
  PATHS /usr/share/fonts/truetype/roboto
  PATH_SUFFIXES unhinted/RobotoTTF unhinted hinted
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_file(PEXARO_FONT_BANNER DejaVuSans-Bold.ttf
  PATHS /usr/share/fonts/truetype/dejavu
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
