// The text length scan: every form against the byte loop, at every alignment,
// with no read past a text whose 0 byte is the last accessible byte, and the
// form chosen for the process.
#include "base/text_length.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/processor_features.h"
#include "base/text_length_forms.h"
#include "guarded_page.h"

namespace {

using TextLengthForm = uint32_t (*)(const char*);
struct NamedTextLength {
  const char* name;
  TextLengthForm form;
};
// The forms this processor can run.
std::vector<NamedTextLength> Forms() {
  std::vector<NamedTextLength> forms;
  if (ThisProcessor().avx2) forms.push_back({"avx2", text_length_forms::Avx2});
  if (ThisProcessor().sse2) forms.push_back({"sse2", text_length_forms::Sse2});
  forms.push_back({"words", text_length_forms::Words});
  forms.push_back({"bytes", text_length_forms::Bytes});
  return forms;
}

TEST(TextLength, EveryFormCountsLikeTheByteLoop) {
  std::vector<char> text(200, 'x');
  for (size_t offset = 0; offset < 64; ++offset) {
    for (size_t length = 0; offset + length < text.size() - 1; ++length) {
      std::fill(text.begin(), text.end(), static_cast<char>(0xB0));
      text[offset + length] = 0;
      for (const NamedTextLength& f : Forms()) {
        ASSERT_EQ(f.form(text.data() + offset), length) << f.name << " " << offset << " " << length;
      }
    }
  }
}

TEST(TextLength, NeverReadsPastTheLastCommittedByte) {
  GuardedPage page;
  const uint8_t zero = 0;
  const uint8_t* last = page.End(&zero, 1);
  ASSERT_FALSE(IsBadReadPtr(last, 1));
  ASSERT_TRUE(IsBadReadPtr(last + 1, 1));  // the guard is really there
  std::string text(200, 'q');
  for (size_t length = 0; length < text.size(); ++length) {
    // The text's 0 byte is the last accessible byte.
    const char* at = reinterpret_cast<const char*>(page.End(text.c_str() + text.size() - length, length + 1));
    for (const NamedTextLength& f : Forms()) ASSERT_EQ(f.form(at), length) << f.name;
  }
}

// Runs the scope with TextLength limited to the given features.
class ScopedTextLengthForm {
 public:
  explicit ScopedTextLengthForm(const ProcessorFeatures& features) { OverrideProcessorFeaturesForTest(features); }
  ~ScopedTextLengthForm() { RestoreProcessorFeaturesForTest(); }
  ScopedTextLengthForm(const ScopedTextLengthForm&) = delete;
  ScopedTextLengthForm& operator=(const ScopedTextLengthForm&) = delete;
};

TEST(TextLength, EveryChosenFormCountsAndMissingTextsAreEmpty) {
  GuardedPage page;
  ProcessorFeatures all = ThisProcessor();
  ProcessorFeatures sse2_only;
  sse2_only.sse2 = true;
  for (const ProcessorFeatures& features : {all, sse2_only, ProcessorFeatures{}}) {
    ScopedTextLengthForm scope(features);
    for (size_t length : {0u, 1u, 3u, 4u, 15u, 16u, 31u, 32u, 33u, 100u, 4000u}) {
      std::string text(length, '\xB0');
      const char* at = reinterpret_cast<const char*>(page.End(text.c_str(), length + 1));
      ASSERT_EQ(TextLength(at), length);
    }
    EXPECT_EQ(TextLength(nullptr), 0u);
  }
}

// The bounded scan: the first 0 byte among `count`, or `count`, at every
// alignment and with the bytes ending at the last accessible byte.
TEST(TextLengthWithin, StopsAtTheFirstZeroOrAtTheCount) {
  std::vector<uint8_t> bytes(200);
  for (size_t offset = 0; offset < 40; ++offset) {
    for (size_t count = 0; offset + count <= 120; ++count) {
      for (size_t zero : {size_t{0}, count / 2, count, count + 1, size_t{150}}) {
        std::fill(bytes.begin(), bytes.end(), uint8_t{0xB0});
        bytes[offset + zero] = 0;
        const size_t expected = std::min(zero, count);
        ASSERT_EQ(TextLengthWithin(bytes.data() + offset, count), expected) << offset << " " << count << " " << zero;
      }
    }
  }
  GuardedPage page;
  const std::vector<uint8_t> filled(100, 0x41);
  for (size_t count = 0; count <= filled.size(); ++count) {
    ASSERT_EQ(TextLengthWithin(page.End(filled.data(), count), count), count);
  }
}

// A packet's text read into a text that is kept: the bytes up to the first 0
// byte, whatever the text held before (shorter, longer, in a block of its
// own), at every alignment, with nothing read past the count.
TEST(AssignTextWithin, TakesTheBytesUpToTheFirstZeroIntoTheTextKept) {
  std::vector<uint8_t> bytes(64);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(0x81 + i * 7);
  const GbkText before_texts[] = {"", "ab", std::string(15, 'p'), std::string(40, 'q')};
  GuardedPage page;
  for (size_t count = 0; count <= 40; ++count) {
    for (size_t offset = 0; offset < 8; ++offset) {
      for (size_t zero : {count, size_t{0}, count / 2, count > 0 ? count - 1 : 0, size_t{3}, size_t{9}}) {
        if (zero > count) continue;
        std::vector<uint8_t> source(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                                    bytes.begin() + static_cast<std::ptrdiff_t>(offset + count));
        if (zero < count) source[zero] = 0;
        const GbkText expected(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(zero));
        for (const GbkText& before : before_texts) {
          GbkText text = before;
          const size_t kept = text.capacity();
          AssignTextWithin(text, page.End(source.data(), count), count);
          ASSERT_EQ(text, expected) << count << " " << offset << " " << zero << " " << before.size();
          ASSERT_EQ(text.c_str()[text.size()], '\0');
          if (expected.size() <= kept) {
            ASSERT_EQ(text.capacity(), kept) << "a new block for a text that fit";
          }
        }
      }
    }
  }
  GbkText text = "kept";
  AssignTextWithin(text, nullptr, 0);
  EXPECT_EQ(text, "");
}

}  // namespace
