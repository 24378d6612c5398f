# Source layout rule: a file under a folder named win32/ is Windows-only, one under
# simulated/ or posix/ is native-only, everything else is portable.
function(pexaro_glob out)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(pexaro_warnings target)
  target_compile_options(${target} PRIVATE ${PEXARO_WARNINGS})
endfunction()
