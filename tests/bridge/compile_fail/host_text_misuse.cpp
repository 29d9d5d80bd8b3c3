// Byte-wise uses of a HostText that can cut a GBK character: each must be
// refused when compiled, naming what to use instead (cmake/expect_compile_error.cmake).
#include <string>

#include "bridge/host_text.h"

bool HasWeather(const HostText& message) { return message.find("天气") != std::string::npos; }
HostText FirstTwoBytes(const HostText& message) { return message.substr(0, 2); }
char FirstByte(const HostText& message) { return message[0]; }
