// The settings window of a copy of Nerevo.dll, opened through _菜单 on a thread
// of its own and driven from the test thread the way a user would: keystrokes
// and edits as messages to its edit boxes, then the close box. Needs a display
// (the test command runs a headless one).
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"
#include "win/unique_handle.h"

namespace {

constexpr LONG_PTR kStartDelayBoxFormId = 369294025;  // 编辑框1
constexpr LONG_PTR kIntervalBoxFormId = 369294028;    // 编辑框2

struct Expected {
  LONG_PTR form_id;
  const wchar_t* class_name;
  int left, top, width, height;
  const wchar_t* text;  // null: an edit box, filled from the file
};

const Expected kControls[] = {
    {369294032, L"Static", 96, 144, 120, 24, L"单位都是秒，默认60秒"},
    {369294027, L"Static", 72, 96, 88, 32, L"每次检测延迟"},
    {369294028, L"Edit", 168, 96, 48, 24, nullptr},
    {369294026, L"Static", 72, 56, 56, 32, L"启动延迟"},
    {369294025, L"Edit", 136, 56, 48, 24, nullptr},
};

std::wstring TextOf(HWND window) {
  wchar_t buffer[256] = {};
  GetWindowTextW(window, buffer, 256);
  return buffer;
}

class SettingsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_.Reset(LoadLibraryA(folder_.CopyDll().c_str()));
    ASSERT_TRUE(module_);
    menu_ = reinterpret_cast<void(__stdcall*)()>(reinterpret_cast<void*>(GetProcAddress(module_.Get(), "_菜单")));
    ASSERT_NE(menu_, nullptr);
  }
  void TearDown() override {
    if (thread_) {
      if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
      WaitForSingleObject(thread_.Get(), 10000);
      thread_.Reset();
    }
    module_.Reset();
  }

  // Calls _菜单 on a new thread and waits for its window to show.
  void Open() {
    thread_.Reset(CreateThread(nullptr, 0, &SettingsWindowTest::MenuThread, this, 0, &thread_id_));
    ASSERT_TRUE(thread_);
    for (int i = 0; i < 200 && !window_; ++i) {
      Sleep(50);
      EnumThreadWindows(thread_id_, &SettingsWindowTest::NoteWindow, reinterpret_cast<LPARAM>(&window_));
    }
    ASSERT_NE(window_, nullptr) << "no window (is DISPLAY set?)";
  }

  // Closes the window with its close box; true when _菜单 has returned.
  bool Close() {
    PostMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
    window_ = nullptr;
    return WaitForSingleObject(thread_.Get(), 10000) == WAIT_OBJECT_0;
  }

  HWND Control(LONG_PTR form_id) const {
    for (HWND child = GetWindow(window_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      if (GetWindowLongPtrW(child, GWLP_USERDATA) == form_id) return child;
    }
    return nullptr;
  }

  void Type(HWND box, const wchar_t* keys) {
    for (const wchar_t* k = keys; *k; ++k) SendMessageW(box, WM_CHAR, *k, 1);
  }

  // The key as the file holds it; "<missing>" when it is not there.
  std::string FileValue(const char* key) const {
    char buffer[256] = {};
    GetPrivateProfileStringA("延迟配置", key, "<missing>", buffer, sizeof buffer, folder_.File("配置.ini").c_str());
    return buffer;
  }
  std::string FileBytes() const { return test::ReadFileBytes(folder_.File("配置.ini")); }
  void WriteFileBytes(const std::string& bytes) const { test::WriteFileBytes(folder_.File("配置.ini"), bytes); }

  static DWORD WINAPI MenuThread(void* self) {
    static_cast<SettingsWindowTest*>(self)->menu_();
    return 0;
  }
  static BOOL CALLBACK NoteWindow(HWND window, LPARAM found) {
    if (!IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }

  test::TempFolder folder_;
  UniqueModule module_;
  void(__stdcall* menu_)() = nullptr;
  UniqueThread thread_;
  DWORD thread_id_ = 0;
  HWND window_ = nullptr;
};

TEST_F(SettingsWindowTest, ShowsTheFormAndClosingReturnsFromMenu) {
  ASSERT_NO_FATAL_FAILURE(Open());
  RECT frame{};
  GetWindowRect(window_, &frame);
  EXPECT_EQ(frame.left, 50);
  EXPECT_EQ(frame.top, 50);
  EXPECT_EQ(frame.right - frame.left, 380);
  EXPECT_EQ(frame.bottom - frame.top, 250);
  EXPECT_EQ(GetWindow(window_, GW_OWNER), nullptr);
  EXPECT_FALSE(TextOf(window_).empty());

  for (const Expected& e : kControls) {
    HWND control = Control(e.form_id);
    ASSERT_NE(control, nullptr) << e.form_id;
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, e.left) << e.form_id;
    EXPECT_EQ(r.top, e.top) << e.form_id;
    EXPECT_EQ(r.right - r.left, e.width) << e.form_id;
    EXPECT_EQ(r.bottom - r.top, e.height) << e.form_id;
    wchar_t class_name[32] = {};
    GetClassNameW(control, class_name, 32);
    EXPECT_EQ(_wcsicmp(class_name, e.class_name), 0) << e.form_id;
    if (e.text) {
      EXPECT_EQ(TextOf(control), e.text) << e.form_id;
    }
  }

  // No file: both boxes show the default, and opening writes nothing.
  EXPECT_EQ(TextOf(Control(kStartDelayBoxFormId)), L"60");
  EXPECT_EQ(TextOf(Control(kIntervalBoxFormId)), L"60");
  EXPECT_EQ(GetFileAttributesA(folder_.File("配置.ini").c_str()), INVALID_FILE_ATTRIBUTES);

  EXPECT_TRUE(Close());
}

TEST_F(SettingsWindowTest, EveryKeystrokeWritesTheDigitsTypedSoFar) {
  ASSERT_NO_FATAL_FAILURE(Open());
  HWND box = Control(kStartDelayBoxFormId);
  ASSERT_NE(box, nullptr);
  SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  EXPECT_EQ(FileValue("启动延迟"), "");
  const struct {
    const wchar_t* key;
    const char* file;
  } steps[] = {{L"1", "1"}, {L"2", "12"}, {L"a", "12"}, {L"3", "123"}};
  for (const auto& step : steps) {
    Type(box, step.key);
    EXPECT_EQ(FileValue("启动延迟"), step.file);
  }
  EXPECT_EQ(TextOf(box), L"12a3");
  EXPECT_EQ(FileValue("每次延迟"), "<missing>");  // the other box was not touched
  EXPECT_TRUE(Close());
}

TEST_F(SettingsWindowTest, EditsAreWrittenAsTheirDigitsOnly) {
  ASSERT_NO_FATAL_FAILURE(Open());
  HWND box = Control(kIntervalBoxFormId);
  ASSERT_NE(box, nullptr);
  const struct {
    const wchar_t* shown;
    const char* written;
  } cases[] = {{L"-5", "5"}, {L"2.5", "25"}, {L"007", "007"}, {L"１２", ""}, {L" 4 5 ", "45"}, {L"", ""}};
  for (const auto& c : cases) {
    SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.shown));
    EXPECT_EQ(FileValue("每次延迟"), c.written) << c.written;
    EXPECT_EQ(TextOf(box), c.shown);
  }
  // Cleared: the key stays, with nothing after the equals sign.
  EXPECT_NE(FileBytes().find("每次延迟=\r\n"), std::string::npos) << FileBytes();
  EXPECT_TRUE(Close());
}

TEST_F(SettingsWindowTest, ShowsValuesAsReadAndOpeningChangesNothing) {
  const std::string content = "[延迟配置]\r\n启动延迟=30s\r\n每次延迟=15\r\n";
  WriteFileBytes(content);
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(TextOf(Control(kStartDelayBoxFormId)), L"30s");
  EXPECT_EQ(TextOf(Control(kIntervalBoxFormId)), L"15");
  EXPECT_TRUE(Close());
  EXPECT_EQ(FileBytes(), content);
}

}  // namespace
