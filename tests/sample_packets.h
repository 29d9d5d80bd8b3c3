// Small valid push packets as the host's hex text, for the tests that push
// them through the shell or the DLL.
#pragma once

#include <string>

#include "bridge/hex_text.h"
#include "bridge/packet_writer.h"

namespace test {

// A group message from account 10001 (group 123, sender 456) with the text
// `text` in its first text field.
inline std::string GroupMessageHex(const std::string& text) {
  PacketWriter w;
  w.WriteI64(10001);
  w.WriteU16(1);
  for (int i = 0; i < 3; ++i) w.WriteI32(0);
  w.WriteI64(123);
  w.WriteI64(456);
  w.WriteText32(text);
  return BytesToHexText(w.GetPacket());
}

}  // namespace test
