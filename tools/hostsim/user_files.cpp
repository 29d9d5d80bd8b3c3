#include "user_files.h"

#include <windows.h>

#include <cstdio>

#include <nlohmann/json.hpp>

#include "console.h"
#include "win/gbk_utf16.h"
#include "win/unique_handle.h"

namespace hostsim {

// The frequent codes get short words of their own, the rest the system's text with line ends and
// full stops trimmed off, so that it fits into a longer message.
std::string ErrorText(unsigned long code, const std::string& subject) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND: return "no such file";
    case ERROR_PATH_NOT_FOUND: return "no such folder";
    case ERROR_ACCESS_DENIED: return "access denied";
    case ERROR_SHARING_VIOLATION: return "another program holds it open";
    case ERROR_BAD_EXE_FORMAT: return "not a 32-bit Windows DLL";
    default: break;
  }
  // Zeroed, so that a failed FormatMessageA leaves an empty text and the result falls back to
  // "error " and the number.
  char text[256] = {};
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text,
                 nullptr);
  // Inserts were not filled in (there is nothing to fill them from safely):
  // the subject takes their place.
  std::string reason;
  for (const char* at = text; *at; ++at) {
    if (at[0] == '%' && at[1] >= '1' && at[1] <= '9') {
      // All digits after the '%' belong to one insert. The inner loop stops on the last of them
      // and the outer ++at steps past it.
      reason += subject.empty() ? "?" : subject;
      while (at[1] >= '0' && at[1] <= '9') ++at;
    } else {
      reason += *at;
    }
  }
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.')) reason.pop_back();
  return reason.empty() ? "error " + std::to_string(code) : reason;
}

namespace {

// Length of the UTF-8 sequence at `at` and its code point; 0 when the bytes
// there are no well-formed sequence.
size_t Utf8Char(std::string_view s, size_t at, uint32_t& code) {
  // The cast keeps bytes from 0x80 up from turning negative where char is signed.
  const auto b = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t lead = b(at);
  // The high bits of the lead byte give the length. A continuation byte (0x80 to 0xBF) or one from
  // 0xF8 up cannot lead and gives 0.
  size_t n = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
  if (n == 0 || at + n > s.size()) return 0;
  // The mask strips the length bits: 0x1F for two bytes, 0x0F for three, 0x07 for four. E4 B8 AD
  // starts with 4, grows to 0x138 and ends as 0x4E2D.
  code = n == 1 ? lead : lead & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) {
    if ((b(at + i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (b(at + i) & 0x3F);
  }
  static const uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  // Refuses a code written in more bytes than it needs (C0 80 for 0), one past the end of Unicode
  // and the surrogates, which UTF-8 may not carry.
  if (code < kLeast[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return n;
}

// The GBK bytes of one code point, or false when GBK has none.
bool GbkOf(uint32_t code, std::string& out) {
  // A code above 0xFFFF takes two UTF-16 units, and the cast to one would cut it down to a
  // different character.
  if (code > 0xFFFF) return false;
  const wchar_t wide = static_cast<wchar_t>(code);
  char bytes[4];
  BOOL used_default = FALSE;
  // Without WC_NO_BEST_FIT_CHARS the system may put in a similar character. With it, a character
  // the code page lacks sets used_default, and nothing is appended.
  const int n = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes, sizeof bytes, nullptr, &used_default);
  if (n <= 0 || used_default) return false;
  out.append(bytes, static_cast<size_t>(n));
  return true;
}

}  // namespace

bool ReadUserFile(const std::string& path, const char* what, std::string& bytes, std::string& error) {
  const auto fail = [&](const std::string& reason) {
    error = std::string("cannot read the ") + what + " " + path + ": " + reason;
    return false;
  };
  // Asked first because CreateFileA refuses a folder with "access denied", which would mislead. A
  // missing path passes here and gets its reason from CreateFileA.
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return fail("it is a folder");
  // Sharing for writing lets the read succeed while another program, such as an editor, has the
  // file open for writing.
  const UniqueFileHandle f(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) return fail(ErrorText(GetLastError()));
  bytes.clear();
  char buffer[65536];
  // The end of the file is a successful read of 0 bytes; only `ok` tells it from a failure, which
  // may leave a part of the file in `bytes`.
  DWORD n = 0;
  bool ok = true;
  while ((ok = ReadFile(f.Get(), buffer, sizeof buffer, &n, nullptr)) && n > 0) bytes.append(buffer, n);
  return ok || fail(ErrorText(GetLastError()));
}

std::string PositionIn(std::string_view s, size_t offset, const std::string& file) {
  size_t line = 1, column = 1;
  // Counts what lies before `offset`; one past the end gives the position of the end. In "ab", a
  // line break, a three-byte character and "x", the x at offset 6 is at 2:2.
  for (size_t at = 0; at < offset && at < s.size(); ++at) {
    const auto c = static_cast<uint8_t>(s[at]);
    if (c == '\n') {
      ++line;
      column = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++column;  // continuation bytes belong to the character before them
    }
  }
  return file + ":" + std::to_string(line) + ":" + std::to_string(column);
}

bool Utf8FileToGbk(std::string_view utf8, const std::string& file, std::string& gbk, std::string& error) {
  if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
  gbk.clear();
  // Enough for the whole result: a character outside ASCII takes at least two bytes in UTF-8 and
  // at most two in GBK.
  gbk.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    const auto c = static_cast<uint8_t>(utf8[at]);
    // ASCII is the same byte in both encodings and needs no call to the system.
    if (c < 0x80) {
      gbk += static_cast<char>(c);
      ++at;
      continue;
    }
    uint32_t code = 0;
    const size_t n = Utf8Char(utf8, at, code);
    char hex[64];
    if (n == 0) {
      snprintf(hex, sizeof hex, "the byte 0x%02X is not UTF-8 (save the file as UTF-8)", c);
      error = PositionIn(utf8, at, file) + ": " + hex;
      return false;
    }
    // On either failure `gbk` keeps what was converted so far, so it is of use only after true.
    if (!GbkOf(code, gbk)) {
      snprintf(hex, sizeof hex, " (U+%04X) has no GBK form, the code page the plug-in speaks", code);
      error = PositionIn(utf8, at, file) + ": the character" + hex;
      return false;
    }
    at += n;
  }
  return true;
}

bool CheckAccountList(std::string_view utf8, const std::string& file, std::string& error) {
  nlohmann::json list;
  try {
    list = nlohmann::json::parse(utf8.begin(), utf8.end());
  } catch (const nlohmann::json::parse_error& e) {
    // what(): "[json.exception.parse_error.101] parse error at line 1, column 7: <why>"
    std::string why = e.what();
    // The search starts at "column" to get past the colon-free prefix and the position, which
    // PositionIn gives in its own form. If either is not found, the whole message is kept.
    const size_t colon = why.find(": ", why.find("column"));
    why = Utf8ToGbk(colon == std::string::npos ? why : why.substr(colon + 2));  // it may quote the file
    // The parser counts bytes from 1, PositionIn takes an offset from 0.
    const size_t at = e.byte > 0 ? e.byte - 1 : 0;
    error = PositionIn(utf8, at, file) + ": not valid JSON: " + why;
    return false;
  }
  if (!list.is_object()) {
    // Skips blanks and a byte-order mark, so the message points at the value itself and not at the
    // start of the file.
    size_t at = 0;
    while (at < utf8.size() && (utf8[at] == ' ' || utf8[at] == '\t' || utf8[at] == '\r' || utf8[at] == '\n' ||
                                utf8.substr(at, 3) == "\xEF\xBB\xBF")) {
      at += utf8[at] == '\xEF' ? 3 : 1;
    }
    const std::string kind = list.is_null() ? "null" : (list.is_array() ? "an " : "a ") + std::string(list.type_name());
    error = PositionIn(utf8, at, file) + ": the account list is " + kind + "; it must be a JSON object with one member per account, " +
            "e.g. {\"10001\":{\"附加信息\":\"正在执行缓存登录\"}}";
    return false;
  }
  return true;
}

}  // namespace hostsim
