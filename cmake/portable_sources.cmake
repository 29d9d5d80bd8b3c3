# nerevo_portable_sources(<out> <source>...): the sources of a native build of
# the portable code. Where a source talks to Windows, the *_posix.cpp beside
# it takes its place (the DLL's build leaves those out).
function(nerevo_portable_sources out)
  set(sources)
  foreach(source ${ARGN})
    if(source MATCHES "_posix\\.cpp$")
      continue()
    endif()
    string(REGEX REPLACE "\\.cpp$" "_posix.cpp" posix ${source})
    if(EXISTS ${posix})
      list(APPEND sources ${posix})
    else()
      list(APPEND sources ${source})
    endif()
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
