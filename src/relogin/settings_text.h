// What the settings file's texts mean, apart from reading them: whether a
// number is written plainly, and in which encoding the file's bytes are.
// Each finding that makes a value mean nothing gets a short name in the
// host's language, for the settings line (settings_in_effect.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "base/bytes.h"

// How a number's text reads, blanks at its ends aside (the profile functions
// cut them, and one pair of surrounding quotes, before).
enum class NumberText {
  kEmpty,        // nothing: the key's default
  kPlain,        // an optional sign and digits only
  kTrailing,     // digits, then other characters ("3x", "30s")
  kFullWidth,    // a full-width digit (０ to ９) in it
  kNoDigits,     // no digit to begin with ("abc")
};
NumberText ClassifyNumber(std::string_view text);
// Why a text of that kind means nothing ("数字后有多余字符", ...); the empty
// text for kEmpty and kPlain.
GbkText NumberProblem(NumberText kind);

// The encoding of the settings file's bytes. The profile functions read the
// file as code page 936 (a file with a UTF-16 byte order mark as UTF-16), so
// in a UTF-8 file no Chinese key or section is found.
enum class FileEncoding {
  kGbk,     // code page 936 (plain ASCII among it), or UTF-16 with its mark
  kUtf8,    // a UTF-8 byte order mark, or UTF-8 characters beyond ASCII
  kNotGbk,  // bytes that are no GBK character (0x80, 0xFF, a lead byte alone)
};
FileEncoding ClassifyFileEncoding(std::string_view bytes);

// At most `limit` bytes of `text`, cut at a character's end, "…" after a cut.
GbkText Excerpt(std::string_view text, size_t limit = 16);
