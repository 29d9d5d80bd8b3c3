// The settings file in a folder of its own: defaults, empty values, hand-edited
// values and the first write.
#include <gtest/gtest.h>

#include "win/module_folder.h"
#include "relogin/settings_file.h"
#include "test_support.h"
#include "win/unique_handle.h"

namespace {

// Points the library folder (and so the settings file) at a fresh temporary
// folder: the folder of a copy of Nerevo.dll loaded from there.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const UniqueModule copy(LoadLibraryA(folder_.CopyDll().c_str()));
    ASSERT_TRUE(copy);
    RecordModuleFolder(copy.Get());
    ASSERT_EQ(ModuleFolder(), folder_.path());
  }
  void TearDown() override { RecordModuleFolder(GetModuleHandleA(nullptr)); }

  std::string FileBytes() const { return test::ReadFileBytes(folder_.File("配置.ini")); }
  void WriteFileBytes(const std::string& bytes) const { test::WriteFileBytes(folder_.File("配置.ini"), bytes); }
  bool FileExists() const { return GetFileAttributesA(folder_.File("配置.ini").c_str()) != INVALID_FILE_ATTRIBUTES; }

  test::TempFolder folder_;
};

TEST_F(SettingsFileTest, LivesBesideTheLibrary) { EXPECT_EQ(SettingsFile::Path(), folder_.File("配置.ini")); }

// A folder whose name ends in the one-byte euro sign of code page 936: the
// backslash after it still ends the folder.
TEST_F(SettingsFileTest, LivesBesideTheLibraryWhateverItsFolderIsCalled) {
  const std::string euro = folder_.File("a\x80");
  ASSERT_TRUE(CreateDirectoryA(euro.c_str(), nullptr));
  const std::string dll = euro + "\\Nerevo.dll";
  ASSERT_TRUE(CopyFileA(test::BuiltDllPath().c_str(), dll.c_str(), FALSE));
  UniqueModule copy(LoadLibraryA(dll.c_str()));
  ASSERT_TRUE(copy);
  RecordModuleFolder(copy.Get());
  copy.Reset();
  SettingsFile::Write("启动延迟", "5");
  EXPECT_EQ(SettingsFile::Path(), euro + "\\配置.ini");
  EXPECT_NE(GetFileAttributesA((euro + "\\配置.ini").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(FileExists());  // not in the folder above
}

TEST_F(SettingsFileTest, NoFileGivesSixtyForBothKeysAndCreatesNothing) {
  EXPECT_EQ(SettingsFile::Read("启动延迟"), "60");
  EXPECT_EQ(SettingsFile::Read("每次延迟"), "60");
  EXPECT_FALSE(FileExists());
}

TEST_F(SettingsFileTest, FirstWriteCreatesFileAndSection) {
  SettingsFile::Write("每次延迟", "5");
  ASSERT_TRUE(FileExists());
  const std::string bytes = FileBytes();
  EXPECT_NE(bytes.find("[延迟配置]"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("每次延迟=5"), std::string::npos) << bytes;
  EXPECT_EQ(SettingsFile::Read("每次延迟"), "5");
  EXPECT_EQ(SettingsFile::Read("启动延迟"), "60");  // still missing

  SettingsFile::Write("每次延迟", "7");  // overwrites
  EXPECT_EQ(SettingsFile::Read("每次延迟"), "7");
  EXPECT_EQ(FileBytes().find("每次延迟=5"), std::string::npos);
}

TEST_F(SettingsFileTest, EmptyValueStaysAndReadsAsEmptyText) {
  SettingsFile::Write("启动延迟", "");
  EXPECT_NE(FileBytes().find("启动延迟="), std::string::npos);
  EXPECT_EQ(SettingsFile::Read("启动延迟"), "");
}

TEST_F(SettingsFileTest, HandEditedValuesReadAsWritten) {
  WriteFileBytes("[延迟配置]\r\n启动延迟=30s\r\n每次延迟=-5\r\n");
  EXPECT_EQ(SettingsFile::Read("启动延迟"), "30s");
  EXPECT_EQ(SettingsFile::Read("每次延迟"), "-5");

  WriteFileBytes("[其他]\r\n启动延迟=1\r\n");  // another section only
  EXPECT_EQ(SettingsFile::Read("启动延迟"), "60");
}

TEST_F(SettingsFileTest, OverlongValueIsCutToTheReadBuffer) {
  WriteFileBytes("[延迟配置]\r\n启动延迟=" + std::string(20000, '9') + "\r\n");
  const GbkText value = SettingsFile::Read("启动延迟");
  EXPECT_EQ(value.size(), 10239u);
  EXPECT_EQ(value.find_first_not_of('9'), std::string::npos);
}

TEST_F(SettingsFileTest, TuningKeysLiveInTheirOwnSectionAndReadEmptyWhenMissing) {
  EXPECT_EQ(SettingsFile::ReadTuning("最多尝试").text, "");  // no file
  EXPECT_FALSE(FileExists());
  WriteFileBytes("[延迟配置]\r\n最多尝试=9\r\n[重登配置]\r\n重试间隔=3x\r\n记录结果=\r\n");
  EXPECT_EQ(SettingsFile::ReadTuning("最多尝试").text, "");  // in the other section only
  EXPECT_EQ(SettingsFile::ReadTuning("重试间隔").text, "3x");
  EXPECT_EQ(SettingsFile::ReadTuning("记录结果").text, "");
  EXPECT_EQ(SettingsFile::Read("最多尝试"), "9");  // the delays' section keeps its own
}

// The profile functions cut blanks at both ends of a value and one pair of
// quotes around it (as the README tells); blanks inside stay.
TEST_F(SettingsFileTest, ValuesLoseTheBlanksAndQuotesAroundThem) {
  WriteFileBytes("[重登配置]\r\n触发状态=  离线 | 掉线  \r\n最多尝试=\"3\"\r\n重试间隔= ' 60 ' \r\n");
  EXPECT_EQ(SettingsFile::ReadTuning("触发状态").text, "离线 | 掉线");
  EXPECT_EQ(SettingsFile::ReadTuning("最多尝试").text, "3");
  EXPECT_EQ(SettingsFile::ReadTuning("重试间隔").text, " 60 ");
}

// A tuning text is read whole, so that the last status text of a long list
// is not cut into a shorter one; beyond the limit it reads as missing, and
// says it was too long.
TEST_F(SettingsFileTest, LongTuningValuesReadWholeUpToTheLimit) {
  std::string chinese;
  for (int i = 0; i < 10000; ++i) chinese += "東线";  // 東 ends in 7C
  const struct {
    std::string value;
    bool whole;
  } cases[] = {
      {std::string(10000, '9'), true},
      {chinese, true},  // 40,000 bytes
      {std::string(SettingsFile::kLongestTuningValue - 2, 'a') + "東", true},  // the longest
      {std::string(SettingsFile::kLongestTuningValue + 1, 'a'), false},
  };
  for (const auto& c : cases) {
    WriteFileBytes("[重登配置]\r\n触发状态=" + c.value + "\r\n");
    const TuningText tuning = SettingsFile::ReadTuning("触发状态");
    const GbkText& read = tuning.text;
    EXPECT_EQ(read.size(), c.whole ? c.value.size() : 0u) << c.value.size();
    EXPECT_EQ(tuning.too_long, !c.whole) << c.value.size();  // named in the settings line
    if (c.whole) {
      EXPECT_TRUE(read == c.value) << c.value.size();
    }
  }
}

// The file's encoding as the settings line names it: a UTF-8 file (as many
// editors save one) has none of its Chinese keys found.
TEST_F(SettingsFileTest, TellsAFileThatIsNotGbk) {
  EXPECT_EQ(SettingsFile::Encoding(), FileEncoding::kGbk);  // no file
  const std::string utf8 = "[\xE5\xBB\xB6\xE8\xBF\x9F\xE9\x85\x8D\xE7\xBD\xAE]\r\n"  // [延迟配置]
                           "\xE5\x90\xAF\xE5\x8A\xA8\xE5\xBB\xB6\xE8\xBF\x9F=5\r\n";  // 启动延迟=5
  const struct {
    std::string bytes;
    FileEncoding encoding;
  } cases[] = {
      {"[延迟配置]\r\n启动延迟=5\r\n", FileEncoding::kGbk},
      {"[x]\r\na=1\r\n", FileEncoding::kGbk},
      {utf8, FileEncoding::kUtf8},
      {"\xEF\xBB\xBF" + utf8, FileEncoding::kUtf8},
      {"[延迟配置]\r\n启动延迟=5\x80\r\n", FileEncoding::kNotGbk},
  };
  for (const auto& c : cases) {
    WriteFileBytes(c.bytes);
    EXPECT_EQ(SettingsFile::Encoding(), c.encoding) << c.bytes;
  }
  WriteFileBytes(utf8);
  EXPECT_EQ(SettingsFile::Read("启动延迟"), "60");  // what the settings line warns of
}

}  // namespace
