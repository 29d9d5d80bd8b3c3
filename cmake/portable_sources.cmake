# The sources of native builds of the portable code: the fuzz lane (fuzz/)
# and the kit's native part (native/).
#
# nerevo_portable_core(<out> <root>): what both build: the base vocabulary,
#   the table, hex text and packets, the event decoders and the GBK
#   conversions.
# nerevo_portable_sources(<out> <source>...): the sources as a native build
#   takes them: where a source talks to Windows, the *_posix.cpp beside it
#   takes its place (the DLL's build leaves those out).
function(nerevo_portable_core out root)
  file(GLOB core CONFIGURE_DEPENDS ${root}/src/base/*.cpp ${root}/src/table/*.cpp)
  list(APPEND core
    ${root}/src/bridge/hex_text.cpp
    ${root}/src/bridge/hex_text_x86.cpp
    ${root}/src/bridge/packet_reader.cpp
    ${root}/src/bridge/packet_writer.cpp
    ${root}/src/bridge/process_heap.cpp
    ${root}/src/events/event_decoders.cpp
    ${root}/src/events/push_scratch.cpp
    ${root}/src/win/gbk_utf16.cpp)
  set(${out} ${core} PARENT_SCOPE)
endfunction()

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
