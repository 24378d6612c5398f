# stb_image_write, header-only, from the host's package (libstb-dev): the render's PNG encoder,
# compiled into the tool by render/png_encode.cpp. Its folder holds only stb's headers, so every
# build, the cross builds included, may take it whole.
set(STB_IMAGE_WRITE_DIR "/usr/include/stb" CACHE PATH "Folder holding stb_image_write.h")
if(NOT EXISTS "${STB_IMAGE_WRITE_DIR}/stb_image_write.h")
  message(FATAL_ERROR "stb_image_write.h not found at ${STB_IMAGE_WRITE_DIR}: run tools/setup.sh")
endif()
set(STB_IMAGE_WRITE_HEADER "${STB_IMAGE_WRITE_DIR}/stb_image_write.h" CACHE INTERNAL "The PNG encoder's header")

function(pexaro_use_stb target)
  target_include_directories(${target} SYSTEM PRIVATE "${STB_IMAGE_WRITE_DIR}")
endfunction()
