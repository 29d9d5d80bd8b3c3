# Cross toolchain: 32-bit Windows with the posix thread model (std::mutex,
# std::thread), run under Wine. The same file serves the source tree (cmake/)
# and an installed kit (share/nerevo/).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

get_filename_component(_nerevo_kit "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
if(EXISTS "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run")
  set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run")
elseif(EXISTS "${_nerevo_kit}/bin/wine-run")
  # An installed kit: its runner, and its package found without further flags.
  set(CMAKE_CROSSCOMPILING_EMULATOR "${_nerevo_kit}/bin/wine-run")
  list(APPEND CMAKE_PREFIX_PATH "${_nerevo_kit}")
endif()
