# The dll build (CMakeLists.txt): Nerevo.dll, the plug-in author's kit, the
# host simulator, the benchmarks, the soak and the tests, for 32-bit Windows.

# Executables and the DLL land side by side, so tests find Nerevo.dll.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

include(cmake/embed.cmake)

# ---- the plug-in author's kit (Nerevo::sdk), shared by the DLL, the tests --
# and the tools: every floor of src/ up to the plug-in shell (src/shell/,
# exports included): the host client, the event records, the objects. What
# is Nerevo's own (the re-login worker, its settings, its handlers) sits on
# the floors above and is left out, and so is the test host (below).
add_library(nerevo_core STATIC ${base_sources} ${win_sources} ${table_sources} ${bridge_sources}
  ${events_sources} ${script_sources} ${shell_sources})
add_library(Nerevo::sdk ALIAS nerevo_core)
set_target_properties(nerevo_core PROPERTIES EXPORT_NAME sdk OUTPUT_NAME nerevo_sdk)
# Headers keep their folder: "base/bytes.h" here and in an installed kit.
target_sources(nerevo_core PUBLIC FILE_SET HEADERS BASE_DIRS ${CMAKE_SOURCE_DIR}/src FILES ${NEREVO_KIT_HEADERS})
# What every source that includes these headers needs, a plug-in's too.
# Everything the host exchanges with us is code page 936: Chinese literals in
# the UTF-8 sources (the headers' host function names among them) become GBK
# bytes. Only on targets that link this library: the third-party test
# framework holds characters that GBK lacks.
target_compile_features(nerevo_core PUBLIC cxx_std_20)
target_compile_options(nerevo_core PUBLIC -finput-charset=UTF-8 -fexec-charset=GBK)
target_compile_definitions(nerevo_core PUBLIC WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
nerevo_target(nerevo_core)
embed_text_files(nerevo_core ${CMAKE_SOURCE_DIR}/src/script)
target_link_libraries(nerevo_core PUBLIC bcrypt ole32 oleaut32 uuid user32 gdi32 comctl32)

# The test host (src/test_host/), the kit's host for handler tests: shipped
# in the kit's native part (the native build); here a library of its own for
# the tests under Wine, outside the one the kit ships.
add_library(nerevo_test_host STATIC ${test_host_sources})
nerevo_target(nerevo_test_host)
target_link_libraries(nerevo_test_host PUBLIC nerevo_core)

# ---- Nerevo's own floors: the re-login worker, then Nerevo.dll -------------
add_library(nerevo_relogin STATIC ${relogin_sources})
nerevo_target(nerevo_relogin)
target_link_libraries(nerevo_relogin PUBLIC nerevo_core)

set(NEREVO_SDK_TEMPLATES ${CMAKE_SOURCE_DIR}/src/shell)
set(NEREVO_SDK_HEADERS ${CMAKE_SOURCE_DIR}/src)
include(cmake/nerevo_plugin.cmake)
nerevo_add_plugin(Nerevo NAME Nerevo AUTHOR Tamsel VERSION ${PROJECT_VERSION}
  DESCRIPTION 每一分钟检测未失效账号并登录 SOURCES ${nerevo_sources})
nerevo_target(Nerevo)
target_link_libraries(Nerevo PRIVATE nerevo_relogin)

# ---- host simulator: its host side is a library the tests link too --------
add_library(hostsim_host STATIC ${hostsim_sources})
target_include_directories(hostsim_host PUBLIC ${CMAKE_SOURCE_DIR}/tools)
# The JSON reader that checks account list files (Debian's nlohmann-json3-dev,
# header only). Its package names the system's whole include folder, whose C
# library headers are Linux ones: this build sees a folder holding only the
# reader's own headers.
find_package(nlohmann_json 3 CONFIG REQUIRED)
get_target_property(json_include nlohmann_json::nlohmann_json INTERFACE_INCLUDE_DIRECTORIES)
find_path(json_headers nlohmann/json.hpp PATHS ${json_include} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(JSON_INCLUDE ${CMAKE_BINARY_DIR}/third_party/json)
file(MAKE_DIRECTORY ${JSON_INCLUDE})
file(CREATE_LINK ${json_headers}/nlohmann ${JSON_INCLUDE}/nlohmann SYMBOLIC)
target_include_directories(hostsim_host SYSTEM PRIVATE ${JSON_INCLUDE})
nerevo_target(hostsim_host)
# The demo reads account names as the worker does.
target_link_libraries(hostsim_host PUBLIC nerevo_relogin)
add_executable(hostsim ${CMAKE_SOURCE_DIR}/tools/hostsim/main.cpp)
add_executable(Nerevo::hostsim ALIAS hostsim)
nerevo_target(hostsim)
target_link_libraries(hostsim PRIVATE hostsim_host)
target_link_options(hostsim PRIVATE -static)

# ---- the plug-in author's kit: cmake --install build --prefix <dir> --------
#   include/nerevo/<folder>/*.h    the public headers, included as "bridge/host_api.h"
#   lib/libnerevo_sdk.a            the library (CMake package NerevoSdk,
#   lib/cmake/NerevoSdk/           target Nerevo::sdk, nerevo_add_plugin)
#   lib/native/libnerevo_test_host.a  the native part with the test host (CMake
#   lib/cmake/NerevoTestHost/      package NerevoTestHost, target Nerevo::test_host)
#   share/nerevo/                  the toolchain file and the shell's templates
#   bin/hostsim.exe, bin/wine-run  the host simulator and its Wine runner
#   share/doc/nerevo/              the simulator's and the kit's documentation
set(NEREVO_SHARE_DIR share/nerevo)
set(NEREVO_INCLUDE_DIR include/nerevo)
install(TARGETS nerevo_core EXPORT NerevoSdkTargets ARCHIVE DESTINATION lib
  FILE_SET HEADERS DESTINATION ${NEREVO_INCLUDE_DIR})
install(TARGETS hostsim EXPORT NerevoSdkTargets RUNTIME DESTINATION bin)
install(PROGRAMS scripts/wine-run DESTINATION bin)
install(FILES cmake/mingw-i686.cmake src/shell/exports.def.in src/shell/push_exports.def.h src/shell/plugin_identity.cpp.in
  DESTINATION ${NEREVO_SHARE_DIR})
# The documents and the example the kit installs (the test installed_docs
# holds them to speaking of the kit as installed).
set(NEREVO_KIT_DOCS docs/hostsim.md docs/writing-a-plugin.md CHANGELOG.md)
set(NEREVO_KIT_EXAMPLE examples/echo)
install(FILES ${NEREVO_KIT_DOCS} DESTINATION share/doc/nerevo)
# The example, to be copied out and built as it is (CMakePresets.json).
install(DIRECTORY ${NEREVO_KIT_EXAMPLE} DESTINATION ${NEREVO_SHARE_DIR}/examples PATTERN "build*" EXCLUDE)
install(EXPORT NerevoSdkTargets NAMESPACE Nerevo:: DESTINATION lib/cmake/NerevoSdk)
include(CMakePackageConfigHelpers)
configure_package_config_file(cmake/NerevoSdkConfig.cmake.in ${CMAKE_BINARY_DIR}/NerevoSdkConfig.cmake
  INSTALL_DESTINATION lib/cmake/NerevoSdk PATH_VARS NEREVO_SHARE_DIR NEREVO_INCLUDE_DIR)
# Not refused by pointer size here: the config itself tells a build without
# the toolchain file what it lacks.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/NerevoSdkConfigVersion.cmake
  VERSION ${NEREVO_KIT_VERSION} COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES ${CMAKE_BINARY_DIR}/NerevoSdkConfig.cmake ${CMAKE_BINARY_DIR}/NerevoSdkConfigVersion.cmake
  cmake/nerevo_plugin.cmake DESTINATION lib/cmake/NerevoSdk)

# ---- the kit's native part: this project's native build (the native preset),
# made with the system's compiler in build/native, rebuilt when a source
# changes, and installed with the kit
include(ExternalProject)
find_program(NEREVO_NATIVE_CXX NAMES g++ REQUIRED)
ExternalProject_Add(native_kit
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/native
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${NEREVO_NATIVE_CXX} -DNEREVO_TESTS=${NEREVO_TESTS}
  INSTALL_COMMAND "")
file(GLOB_RECURSE native_inputs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/* ${CMAKE_SOURCE_DIR}/tests/*
  ${CMAKE_SOURCE_DIR}/cmake/*)
ExternalProject_Add_StepDependencies(native_kit build ${CMAKE_SOURCE_DIR}/CMakeLists.txt ${native_inputs})
install(CODE "execute_process(COMMAND \"${CMAKE_COMMAND}\" --install \"${CMAKE_BINARY_DIR}/native\"
  --prefix \"\${CMAKE_INSTALL_PREFIX}\" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR \"installing the kit's native part failed\")
  endif()")

# ---- benchmarks: programs that print figures, not tests ---------------------
file(GLOB BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
foreach(src ${BENCH_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  nerevo_target(${name})
  target_link_libraries(${name} PRIVATE nerevo_relogin hostsim_host)
  target_link_options(${name} PRIVATE -static)
  add_dependencies(${name} Nerevo)
endforeach()

# ---- the soak: Nerevo.dll over a long run (./nerevo soak), not a test -------
add_executable(soak ${CMAKE_SOURCE_DIR}/tools/soak/soak.cpp)
nerevo_target(soak)
target_include_directories(soak PRIVATE ${CMAKE_SOURCE_DIR}/tests)  # the memory probe of test_support.h
target_link_libraries(soak PRIVATE hostsim_host)
target_link_options(soak PRIVATE -static)
add_dependencies(soak Nerevo)

if(NOT NEREVO_TESTS)
  return()
endif()

# ---- tests: one executable (and one ctest entry) per folder of tests/ -------
enable_testing()
nerevo_find_googletest()

# One main for every test program: a crash ends it with a failing exit code.
add_library(nerevo_test_main STATIC ${CMAKE_SOURCE_DIR}/tests/test_main.cpp)
target_link_libraries(nerevo_test_main PUBLIC GTest::gmock GTest::gtest)
file(GLOB test_dirs LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/tests/*)
foreach(dir ${test_dirs})
  if(IS_DIRECTORY ${dir})
    file(GLOB test_sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(test_sources)
      get_filename_component(folder ${dir} NAME)
      set(exe ${folder}_tests)
      add_executable(${exe} ${test_sources})
      nerevo_target(${exe})
      # The reference models of fuzz/reference/ serve the tests too.
      target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/fuzz)
      target_link_libraries(${exe} PRIVATE hostsim_host nerevo_test_host nerevo_core nerevo_test_main GTest::gtest)
      target_link_options(${exe} PRIVATE -static)
      add_dependencies(${exe} Nerevo hostsim)
      add_test(NAME ${folder} COMMAND ${exe})
      # Wine's own report of a fault, should one get past the test main.
      set_tests_properties(${folder} PROPERTIES TIMEOUT 900 FAIL_REGULAR_EXPRESSION "wine: Unhandled|Unhandled exception:")
    endif()
  endif()
endforeach()

# docs/hostsim.md inside the simulator's tests, which hold its table of push
# steps to the simulator's own.
set(hostsim_doc ${CMAKE_BINARY_DIR}/generated/docs/hostsim_md.inc)
add_custom_command(OUTPUT ${hostsim_doc}
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/docs/hostsim.md -DOUT=${hostsim_doc}
          -P ${CMAKE_SOURCE_DIR}/cmake/embed_one.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/hostsim.md ${CMAKE_SOURCE_DIR}/cmake/embed_one.cmake VERBATIM)
target_sources(hostsim_tests PRIVATE ${hostsim_doc})
target_include_directories(hostsim_tests PRIVATE ${CMAKE_BINARY_DIR}/generated)

# src/bridge/host_api.h inside the bridge's tests, which hold its parameter
# names to the catalogue's argument names.
set(host_api_header ${CMAKE_BINARY_DIR}/generated/bridge/host_api_h.inc)
add_custom_command(OUTPUT ${host_api_header}
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/src/bridge/host_api.h -DOUT=${host_api_header}
          -P ${CMAKE_SOURCE_DIR}/cmake/embed_one.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/src/bridge/host_api.h ${CMAKE_SOURCE_DIR}/cmake/embed_one.cmake VERBATIM)
target_sources(bridge_tests PRIVATE ${host_api_header})
target_include_directories(bridge_tests PRIVATE ${CMAKE_BINARY_DIR}/generated)

# The huge-push test alone is large-address-aware: a host text of 1.5 GiB
# needs more than the 2 GiB a 32-bit program gets otherwise.
target_link_options(huge_push_tests PRIVATE -Wl,--large-address-aware)

# Plug-ins other than Nerevo.dll that the simulator's tests drive (their
# export tables UTF-8 here, converted to GBK for the linker).
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)
# The pushes' export lines come from the one list of them.
nerevo_push_exports(NEREVO_PUSH_EXPORTS)
# Each takes the shell's own export table under its own module name.
function(nerevo_test_plugin target source)
  set(gbk_def ${CMAKE_BINARY_DIR}/generated/${target}.def)
  set(NEREVO_PLUGIN_MODULE "${target}.dll")
  configure_file(${CMAKE_SOURCE_DIR}/src/shell/exports.def.in ${gbk_def}.utf8 @ONLY)
  execute_process(COMMAND iconv -f UTF-8 -t GBK ${gbk_def}.utf8 OUTPUT_FILE ${gbk_def}.new RESULT_VARIABLE iconv_result)
  if(NOT iconv_result EQUAL 0)
    message(FATAL_ERROR "could not convert the export table of ${target} to GBK")
  endif()
  file(COPY_FILE ${gbk_def}.new ${gbk_def} ONLY_IF_DIFFERENT)
  add_library(${target} SHARED ${source} ${gbk_def})
  set_target_properties(${target} PROPERTIES PREFIX "")
  nerevo_target(${target})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE nerevo_core)
  target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++ -Wl,--enable-stdcall-fixup)
  nerevo_split_debug_info(${target})  # as a kit's plug-in: a crash is named with its source line
  add_dependencies(hostsim_tests ${target})
endfunction()
# hostsim_probe.dll reports every record it decodes; hostsim_broken.dll
# breaks on purpose (a fault, a step that never ends, an exception).
nerevo_test_plugin(hostsim_probe ${CMAKE_SOURCE_DIR}/tests/hostsim/probe/probe_plugin.cpp)
nerevo_test_plugin(hostsim_broken ${CMAKE_SOURCE_DIR}/tests/hostsim/broken/broken_plugin.cpp)

# The kit's native part, tested natively (its test files run under Wine
# too, in test_host_tests, win_tests and bridge_tests).
add_test(NAME native_kit COMMAND ${CMAKE_BINARY_DIR}/native/native_kit_tests)

# The native lane (scripts/native-lane: its own build trees, the fuzz presets),
# a test like the others: ctest's selection (-R, -E, -L native) picks it or not.
add_test(NAME native_lane COMMAND ${CMAKE_SOURCE_DIR}/scripts/native-lane test)
set_tests_properties(native_lane PROPERTIES TIMEOUT 1800 LABELS native)

# The example plug-in, built against the installed kit alone and run
# through its scenario in the simulator.
add_test(NAME example_echo COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-example ${CMAKE_BINARY_DIR} echo Echo.dll)
set_tests_properties(example_echo PROPERTIES TIMEOUT 900)
# Byte-wise uses of a HostText do not compile, and say what to use instead.
add_test(NAME host_text_misuse COMMAND ${CMAKE_COMMAND} -DCOMPILER=${NEREVO_NATIVE_CXX}
  -DINCLUDE=${CMAKE_SOURCE_DIR}/src -DSOURCE=${CMAKE_SOURCE_DIR}/tests/bridge/compile_fail/host_text_misuse.cpp
  "-DEXPECT=HostText::find counts bytes and can match inside a GBK character: use Find or Contains;HostText::substr can cut a GBK character;a byte of a HostText may be half a GBK character"
  -P ${CMAKE_SOURCE_DIR}/cmake/expect_compile_error.cmake)
# The kit's documents and example name no path or command of the checkout.
add_test(NAME installed_docs COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-installed-docs ${NEREVO_KIT_DOCS}
  ${NEREVO_KIT_EXAMPLE} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
# The previous release's example, built against the kit as it is now.
add_test(NAME previous_example COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-previous-example ${CMAKE_BINARY_DIR})
set_tests_properties(previous_example PROPERTIES TIMEOUT 900)
# The kit's answers to its users' mistakes (configuring and compiling only).
add_test(NAME kit_mistakes COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-kit-mistakes ${CMAKE_BINARY_DIR})
set_tests_properties(kit_mistakes PROPERTIES TIMEOUT 900)

# ---- the floors of src/: no include, and no symbol of an object file, against
# the direction (the objects of every library of src/ and of Nerevo.dll)
add_test(NAME floors COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check-floors $<TARGET_OBJECTS:nerevo_core>
  $<TARGET_OBJECTS:nerevo_test_host> $<TARGET_OBJECTS:nerevo_relogin> $<TARGET_OBJECTS:Nerevo>)
