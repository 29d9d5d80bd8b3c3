# The native build (CMakeLists.txt): the kit's native part, the portable code a
# plug-in's handlers see (the base vocabulary, the host client and its
# packets, the event records and their decoders, the handler interface) and
# the test host over it, built with the system's compiler for handler tests
# without Wine. The dll build makes it (build/native) and installs it with the
# kit:
#   lib/native/libnerevo_test_host.a
#   lib/cmake/NerevoTestHost/      find_package(NerevoTestHost): Nerevo::test_host

# The host's texts are GBK: literals must be the same bytes here as in the
# DLL, which takes GCC's -fexec-charset (clang has only UTF-8).
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  message(FATAL_ERROR "the native kit needs GCC (-fexec-charset=GBK): -DCMAKE_CXX_COMPILER=g++")
endif()

add_library(nerevo_test_host STATIC ${base_sources} ${win_sources} ${table_sources} ${bridge_sources}
  ${events_sources} ${test_host_sources})
add_library(Nerevo::test_host ALIAS nerevo_test_host)
set_target_properties(nerevo_test_host PROPERTIES EXPORT_NAME test_host POSITION_INDEPENDENT_CODE ON)
# Its headers are the kit's (installed by the dll build).
target_include_directories(nerevo_test_host PUBLIC
  $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/src> $<INSTALL_INTERFACE:include/nerevo>)
target_compile_features(nerevo_test_host PUBLIC cxx_std_20)
# What the plug-in's own sources need too, as in the DLL's build.
target_compile_options(nerevo_test_host PUBLIC -finput-charset=UTF-8 -fexec-charset=GBK)
nerevo_target(nerevo_test_host)

install(TARGETS nerevo_test_host EXPORT NerevoTestHostTargets ARCHIVE DESTINATION lib/native)
install(EXPORT NerevoTestHostTargets NAMESPACE Nerevo:: DESTINATION lib/cmake/NerevoTestHost)
include(CMakePackageConfigHelpers)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/NerevoTestHostConfig.cmake.in
  ${CMAKE_BINARY_DIR}/NerevoTestHostConfig.cmake INSTALL_DESTINATION lib/cmake/NerevoTestHost)
# Architecture-independent, so that a build of another pointer size still
# reads the config and its message of what it lacks.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/NerevoTestHostConfigVersion.cmake
  VERSION ${NEREVO_KIT_VERSION} COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES ${CMAKE_BINARY_DIR}/NerevoTestHostConfig.cmake ${CMAKE_BINARY_DIR}/NerevoTestHostConfigVersion.cmake
  DESTINATION lib/cmake/NerevoTestHost)

# ---- its tests, natively (the same files run under Wine in the dll build) --
if(NEREVO_TESTS)
  nerevo_find_googletest()
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/test_host/*.cpp)
  list(APPEND test_sources ${CMAKE_SOURCE_DIR}/tests/win/gbk_conversion_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/bridge/host_text_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/bridge/host_endpoint_test.cpp)
  add_executable(native_kit_tests ${test_sources})
  nerevo_target(native_kit_tests)
  target_link_libraries(native_kit_tests PRIVATE nerevo_test_host GTest::gmock GTest::gtest_main)
endif()
