# Building plug-ins on the shell, in this source tree and from an installed kit
# (find_package(NerevoSdk)). The file that includes this one first sets
# NEREVO_SDK_TEMPLATES to the folder of the shell's two templates (src/shell/
# here, share/nerevo/ in a kit) and NEREVO_SDK_HEADERS to the folder of the
# kit's headers (src/ here, include/nerevo/ in a kit).
#
# nerevo_add_plugin(<target> NAME <name> AUTHOR <author> VERSION <version>
#                   DESCRIPTION <text> SOURCES <file>...)
#   <name>.dll: the sources (the plug-in's handlers, NEREVO_PLUGIN), the shell
#   from Nerevo::sdk, the host's twelve exports under their GBK names at
#   ordinals 1 to 12 (the pushes' from nerevo_push_exports) with <name>.dll as the module
#   name, and kPluginIdentity
#   holding the four texts (UTF-8 here, GBK in the DLL). The runtime is linked
#   statically: the DLL imports system libraries only. The plug-in's own
#   sources are compiled with debug information (-g), which goes into a file
#   beside the DLL, <name>.dll.debug, that the DLL names (.gnu_debuglink): the
#   host simulator names a crash's source file and line from it, and
#   i686-w64-mingw32-addr2line and gdb read it too. -DNEREVO_PLUGIN_DEBUG_INFO=OFF
#   leaves it out.
#
# nerevo_add_scenario_test(<test> PLUGIN <target> SCENARIO <file>)
#   A ctest entry that runs the host simulator with the plug-in's DLL and the
#   scenario; it passes when every step of the scenario does. Checked when
#   configuring: the scenario file must exist, and PLUGIN must be a target
#   made with nerevo_add_plugin (anywhere in the project: the check runs at
#   the end of the top-level CMakeLists.txt).
if(NOT NEREVO_SDK_TEMPLATES OR NOT NEREVO_SDK_HEADERS)
  message(FATAL_ERROR "nerevo_plugin.cmake: set NEREVO_SDK_TEMPLATES and NEREVO_SDK_HEADERS before including it")
endif()
set_property(GLOBAL PROPERTY NEREVO_SDK_TEMPLATES "${NEREVO_SDK_TEMPLATES}")
set_property(GLOBAL PROPERTY NEREVO_SDK_HEADERS "${NEREVO_SDK_HEADERS}")

# The export table's lines of the pushes, "<entry>" = Push<Name>@4
# @<ordinal>, one for each row of events/event_push_list.h: the compiler's
# preprocessor expands the list through the shell's push_exports.def.h, and a
# .def template takes the lines as @NEREVO_PUSH_EXPORTS@.
function(nerevo_push_exports out)
  get_property(headers GLOBAL PROPERTY NEREVO_SDK_HEADERS)
  get_property(templates GLOBAL PROPERTY NEREVO_SDK_TEMPLATES)
  execute_process(
    COMMAND ${CMAKE_CXX_COMPILER} -E -P -x c++ -I${headers} ${templates}/push_exports.def.h
    OUTPUT_VARIABLE expanded RESULT_VARIABLE result ERROR_VARIABLE error)
  string(FIND "${expanded}" "NEREVO_EXPORT_LINE" first)
  if(NOT result EQUAL 0 OR first LESS 0)
    message(FATAL_ERROR "nerevo_push_exports: could not expand the list of pushes "
      "(${templates}/push_exports.def.h): ${error}")
  endif()
  string(STRIP "${expanded}" expanded)
  string(REGEX REPLACE " *NEREVO_EXPORT_LINE " "\n  " lines "${expanded}")
  string(REGEX REPLACE "^\n" "" lines "${lines}")
  set(${out} "${lines}" PARENT_SCOPE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${headers}/events/event_push_list.h ${templates}/push_exports.def.h)
endfunction()

# The text as the body of a C++ string literal.
function(_nerevo_literal out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

option(NEREVO_PLUGIN_DEBUG_INFO "Plug-ins keep debug information in <name>.dll.debug" ON)

# Debug information for the target's own sources, moved out of the DLL into
# <file>.debug beside it, which the DLL names: the DLL stays as small as
# without it.
function(nerevo_split_debug_info target)
  target_compile_options(${target} PRIVATE -g)
  if(NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "nerevo_split_debug_info(${target}): no objcopy was found (the toolchain's, i686-w64-mingw32-objcopy)")
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-debug --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug $<TARGET_FILE:${target}>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    VERBATIM)
endfunction()

function(nerevo_add_plugin target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME;AUTHOR;VERSION;DESCRIPTION" "SOURCES")
  set(where "nerevo_add_plugin(${target})")
  set(form "NAME <name> AUTHOR <author> VERSION <version> DESCRIPTION <text> SOURCES <file>...")
  if(arg_UNPARSED_ARGUMENTS)
    list(JOIN arg_UNPARSED_ARGUMENTS " " unknown)
    message(FATAL_ERROR "${where}: unknown arguments: ${unknown}\nexpected: ${form}")
  endif()
  foreach(key NAME AUTHOR VERSION DESCRIPTION SOURCES)
    if("${arg_${key}}" STREQUAL "")
      message(FATAL_ERROR "${where}: ${key} is missing\nexpected: ${form}")
    endif()
  endforeach()
  # The name is the DLL's file name and its module name in the export table.
  if(arg_NAME MATCHES "[\"\\\\/:*?<>|\t\n]")
    message(FATAL_ERROR "${where}: NAME \"${arg_NAME}\" cannot be a file name "
      "(none of \" \\ / : * ? < > | may be in it)")
  endif()

  get_property(templates GLOBAL PROPERTY NEREVO_SDK_TEMPLATES)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/nerevo_plugin/${target})
  file(MAKE_DIRECTORY ${dir})

  # The export table, kept readable as UTF-8 and converted to GBK here: the
  # linker takes the .def file's bytes as the export names.
  set(NEREVO_PLUGIN_MODULE "${arg_NAME}.dll")
  nerevo_push_exports(NEREVO_PUSH_EXPORTS)
  configure_file(${templates}/exports.def.in ${dir}/exports.def.utf8 @ONLY)
  execute_process(
    COMMAND iconv -f UTF-8 -t GBK ${dir}/exports.def.utf8
    OUTPUT_FILE ${dir}/exports.def.new RESULT_VARIABLE iconv_result ERROR_VARIABLE iconv_error)
  if(NOT iconv_result EQUAL 0)
    message(FATAL_ERROR "${where}: could not convert the export table to GBK: ${iconv_error}")
  endif()
  file(COPY_FILE ${dir}/exports.def.new ${dir}/${arg_NAME}.def ONLY_IF_DIFFERENT)

  # The identity the shell introduces the plug-in with.
  foreach(key NAME AUTHOR VERSION DESCRIPTION)
    _nerevo_literal(NEREVO_PLUGIN_${key} "${arg_${key}}")
  endforeach()
  configure_file(${templates}/plugin_identity.cpp.in ${dir}/plugin_identity.cpp @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${templates}/exports.def.in ${templates}/plugin_identity.cpp.in)

  add_library(${target} SHARED ${arg_SOURCES} ${dir}/plugin_identity.cpp ${dir}/${arg_NAME}.def)
  set_target_properties(${target} PROPERTIES NEREVO_PLUGIN_NAME "${arg_NAME}")
  set_property(GLOBAL APPEND PROPERTY NEREVO_PLUGIN_TARGETS ${target})
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME "${arg_NAME}" SUFFIX ".dll")
  # Nerevo::sdk brings the shell and its compile requirements: C++20, UTF-8
  # sources with GBK literals, the Windows definitions its headers expect.
  target_link_libraries(${target} PRIVATE Nerevo::sdk)
  # One file to drop into the host's folder: no runtime DLLs beside it.
  target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++ -Wl,--enable-stdcall-fixup)
  if(NEREVO_PLUGIN_DEBUG_INFO)
    nerevo_split_debug_info(${target})
  endif()
endfunction()

function(nerevo_add_scenario_test test)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PLUGIN;SCENARIO" "")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_PLUGIN OR NOT arg_SCENARIO)
    message(FATAL_ERROR "nerevo_add_scenario_test(${test}): expected PLUGIN <target> SCENARIO <file>")
  endif()
  set(where "nerevo_add_scenario_test(${test}) in ${CMAKE_CURRENT_LIST_FILE}")
  get_filename_component(scenario "${arg_SCENARIO}" ABSOLUTE)
  if(NOT EXISTS "${scenario}" OR IS_DIRECTORY "${scenario}")
    message(FATAL_ERROR "${where}: SCENARIO ${arg_SCENARIO}: no such file (${scenario}); "
      "SCENARIO names a file of steps, relative to ${CMAKE_CURRENT_SOURCE_DIR} or absolute")
  endif()
  # The simulator is a Windows program: it runs through the toolchain's
  # emulator (Wine).
  add_test(NAME ${test}
    COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:Nerevo::hostsim> $<TARGET_FILE:${arg_PLUGIN}>
            --scenario ${scenario})
  # The plug-in may be made further on: it is looked for once every target
  # is known (the texts go in bracket arguments, as values, not references).
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [==[${CMAKE_SOURCE_DIR}]==] CALL _nerevo_check_scenario_plugin [==[${where}]==] [==[${arg_PLUGIN}]==])")
endfunction()

function(_nerevo_check_scenario_plugin where plugin)
  get_property(plugins GLOBAL PROPERTY NEREVO_PLUGIN_TARGETS)
  if(plugin IN_LIST plugins)
    return()
  endif()
  # A near miss: the plug-in's NAME, or its target in other letter cases.
  string(TOLOWER "${plugin}" lower)
  set(close "")
  foreach(p IN LISTS plugins)
    get_target_property(name ${p} NEREVO_PLUGIN_NAME)
    string(TOLOWER "${p}" lower_p)
    if(lower STREQUAL lower_p OR plugin STREQUAL name)
      set(close " (did you mean ${p}?)")
    endif()
  endforeach()
  if(plugins)
    list(JOIN plugins ", " known)
    set(known "the plug-ins of this project: ${known}")
  else()
    set(known "this project makes no plug-in")
  endif()
  if(TARGET ${plugin})
    set(what "is a target, but no plug-in made with nerevo_add_plugin")
  else()
    set(what "is no target of this project")
  endif()
  message(FATAL_ERROR "${where}: PLUGIN ${plugin} ${what}${close}; PLUGIN takes the target that "
    "nerevo_add_plugin(<target> ...) made (${known})")
endfunction()
