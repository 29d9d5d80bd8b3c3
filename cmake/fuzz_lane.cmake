# The fuzz build (CMakeLists.txt, presets fuzz-m32 and fuzz-m64): the portable
# code built for Linux with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, its fuzz targets (libFuzzer) and the table tests
# that need no Windows; scripts/native-lane makes and runs it. NEREVO_BITS 32
# gives the DLL's layout (4-byte pointers), 64 the other one. The fuzz-m32
# preset puts -m32 into the compiler's flags, so that CMake and the packages
# it finds see the layout too, and SSE arithmetic, so that the reference
# models round floating-point results once, as the table does.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "the native lane needs clang (libFuzzer): -DCMAKE_CXX_COMPILER=clang++")
endif()
set(NEREVO_BITS 32 CACHE STRING "32: the DLL's layout; 64: the other one")
math(EXPR pointer_bytes "${NEREVO_BITS} / 8")
if(NOT CMAKE_SIZEOF_VOID_P EQUAL pointer_bytes)
  message(FATAL_ERROR "NEREVO_BITS is ${NEREVO_BITS}, but the compiler makes ${CMAKE_SIZEOF_VOID_P}-byte pointers: \
configure with the fuzz-m${NEREVO_BITS} preset")
endif()

# Every finding stops the run: a sanitizer report is a crash, not a warning.
set(sanitize -fsanitize=address,undefined -fno-sanitize-recover=all)
add_compile_options(-g -O1 -fno-omit-frame-pointer ${sanitize})
add_link_options(${sanitize})

# ---- the portable code: every folder's sources that need no Windows ---------
add_library(portable_core STATIC ${base_sources} ${win_sources} ${table_sources} ${bridge_sources}
  ${events_sources} ${script_sources} ${relogin_sources})
target_include_directories(portable_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
# Coverage for libFuzzer in the code under test.
nerevo_target(portable_core)
target_compile_options(portable_core PRIVATE -fsanitize=fuzzer-no-link)

# ---- fuzz targets: fuzz/<name>_fuzz.cpp becomes fuzz_<name> -----------------
file(GLOB targets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp)
foreach(source ${targets})
  get_filename_component(name ${source} NAME_WE)
  string(REGEX REPLACE "_fuzz$" "" name ${name})
  add_executable(fuzz_${name} ${source})
  target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
  # The target's own code (its checks and reference models) is left without
  # coverage instrumentation: libFuzzer steers by the code under test.
  nerevo_target(fuzz_${name})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_${name} PRIVATE portable_core)
endforeach()

# ---- table tests that need no Windows, under the sanitizers ------------------
nerevo_find_googletest()
set(table_tests ${CMAKE_SOURCE_DIR}/tests/table/hash_table_values_test.cpp)
if(NEREVO_BITS EQUAL 32)
  # Its block and page figures are those of 4-byte references.
  list(APPEND table_tests ${CMAKE_SOURCE_DIR}/tests/table/small_block_pool_test.cpp)
endif()
add_executable(native_table_tests ${table_tests})
target_include_directories(native_table_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
nerevo_target(native_table_tests)
target_link_libraries(native_table_tests PRIVATE portable_core GTest::gtest GTest::gtest_main)
