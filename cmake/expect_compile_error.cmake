# Compiles SOURCE with COMPILER (syntax only) and passes when that fails with
# every text of EXPECT (a list) in its messages: the misuses a kit's type
# refuses at build time, held to their messages.
#   cmake -DCOMPILER=g++ -DINCLUDE=<src> -DSOURCE=<file> -DEXPECT="a;b" -P expect_compile_error.cmake
execute_process(
  COMMAND ${COMPILER} -std=c++20 -finput-charset=UTF-8 -fexec-charset=GBK -fsyntax-only -I${INCLUDE} ${SOURCE}
  RESULT_VARIABLE result ERROR_VARIABLE messages OUTPUT_VARIABLE messages)
if(result EQUAL 0)
  message(FATAL_ERROR "${SOURCE} compiled; every use in it must be refused")
endif()
foreach(text IN LISTS EXPECT)
  string(FIND "${messages}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${SOURCE}: the compiler's messages lack \"${text}\":\n${messages}")
  endif()
endforeach()
message(STATUS "${SOURCE}: refused as expected")
