#include "relogin/settings_window.h"

#include <windows.h>

#include <iterator>
#include <string>
#include <vector>

#include "bridge/host_api.h"
#include "relogin/filter_digits.h"
#include "relogin/settings_file.h"
#include "relogin/settings_form.h"
#include "shell/barrier.h"
#include "win/gui_font.h"
#include "win/module_folder.h"
#include "win/wide_text.h"

namespace {

constexpr int kFontPixels = 12;   // 9 points at 96 dpi
constexpr int kEditLimit = 12;    // characters; more than any delay needs
const wchar_t kTitle[] = L"Nerevo 设置";

GbkText BoxText(HWND window, int box_id) {
  HWND box = GetDlgItem(window, box_id);
  std::wstring wide(static_cast<size_t>(GetWindowTextLengthW(box)) + 1, L'\0');
  wide.resize(GetWindowTextW(box, wide.data(), static_cast<int>(wide.size())));
  return Utf16ToGbk(wide);
}

void SetBoxText(HWND window, int box_id, const GbkText& text) {
  SetWindowTextW(GetDlgItem(window, box_id), GbkToUtf16<wchar_t>(text).c_str());
}

// What one open window holds, reachable from its dialog procedure.
struct WindowState {
  HostApi* host = nullptr;
  UniqueFont font = CreateGuiFont(kFontPixels);  // outlives the controls that draw with it
  bool filling = false;  // the boxes are being filled from the file
  bool reported = false;  // a failure went to the host log: one line per open window

  void Report(const GbkText& line) noexcept {
    if (reported || !host) return;
    reported = true;
    try {
      host->OutputLog(line);
    } catch (...) {
    }
  }
};

WindowState* StateOf(HWND window) { return reinterpret_cast<WindowState*>(GetWindowLongPtrW(window, DWLP_USER)); }

void WriteFiltered(HWND window, int box_id, const char* key) {
  if (SettingsFile::Write(key, FilterDigits(BoxText(window, box_id)))) return;
  const DWORD error = GetLastError();
  if (WindowState* state = StateOf(window)) {
    state->Report("设置未能写入" + SettingsFile::Path() + "（错误 " + std::to_string(error) + "）");
  }
}

INT_PTR HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Created in reverse form order, which is reading order: Tab then moves from
// the start-delay box to the interval box.
void CreateControls(HWND window, HFONT font) {
  const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE));
  for (auto it = std::rbegin(SettingsForm::kControls); it != std::rend(SettingsForm::kControls); ++it) {
    const FormControl& c = *it;
    const bool edit = c.kind == FormControl::kEditBox;
    const DWORD style = WS_CHILD | WS_VISIBLE |
                        (edit ? WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT : SS_LEFT | SS_NOPREFIX | SS_LEFTNOWORDWRAP);
    HWND control = CreateWindowExW(edit ? WS_EX_CLIENTEDGE : 0, edit ? L"EDIT" : L"STATIC",
                                   c.text ? GbkToUtf16<wchar_t>(c.text).c_str() : L"", style, c.left, c.top, c.width, c.height,
                                   window, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(c.control_id)), instance,
                                   nullptr);
    if (!control) continue;
    SetWindowLongPtrW(control, GWLP_USERDATA, static_cast<LONG_PTR>(c.form_id));
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (edit) SendMessageW(control, EM_LIMITTEXT, kEditLimit, 0);
  }
}

// The window procedure is called by the system: no exception may leave it. A
// change that fails (no memory, say) is not written; the window stays open.
INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  INT_PTR result = FALSE;
  const auto report = [window](const GbkText& line) {
    if (WindowState* state = StateOf(window)) state->Report(line);
  };
  if (!RunBehindBarrier("设置窗口", report, [&] { result = HandleMessage(window, message, wparam, lparam); })) {
    return message == WM_COMMAND ? TRUE : FALSE;
  }
  return result;
}

INT_PTR HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* state = StateOf(window);
  switch (message) {
    case WM_INITDIALOG: {
      state = reinterpret_cast<WindowState*>(lparam);
      SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
      SetWindowPos(window, nullptr, SettingsForm::kLeft, SettingsForm::kTop, SettingsForm::kWidth,
                   SettingsForm::kHeight, SWP_NOZORDER);
      CreateControls(window, state->font.Get());
      state->filling = true;
      OnSettingsWindowCreated(window);
      state->filling = false;
      // Focus goes to the start-delay box once the window is shown: focusing
      // a child of the still hidden dialog can keep it from being activated.
      PostMessageW(window, WM_NEXTDLGCTL,
                   reinterpret_cast<WPARAM>(GetDlgItem(window, SettingsForm::kStartDelayBoxId)), TRUE);
      return FALSE;
    }
    case WM_COMMAND:
      if (HIWORD(wparam) == EN_CHANGE && state && !state->filling) {
        if (LOWORD(wparam) == SettingsForm::kStartDelayBoxId) OnStartDelayChanged(window);
        if (LOWORD(wparam) == SettingsForm::kIntervalBoxId) OnIntervalChanged(window);
        return TRUE;
      }
      if (LOWORD(wparam) == IDCANCEL || LOWORD(wparam) == IDOK) {  // close box, Esc, Enter
        EndDialog(window, 0);
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      EndDialog(window, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

// An in-memory dialog template without controls: they are created in pixels
// once the dialog exists, since a template measures in dialog units.
std::vector<WORD> DialogTemplate() {
  DLGTEMPLATE header{};
  header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK;
  header.cx = 200;
  header.cy = 120;
  std::vector<WORD> words(sizeof header / sizeof(WORD));
  memcpy(words.data(), &header, sizeof header);
  words.push_back(0);  // no menu
  words.push_back(0);  // the standard dialog class
  for (const wchar_t* p = kTitle; *p; ++p) words.push_back(static_cast<WORD>(*p));
  words.push_back(0);
  return words;
}

}  // namespace

void OnSettingsWindowCreated(HWND window) {
  SetBoxText(window, SettingsForm::kStartDelayBoxId, SettingsFile::Read(SettingsFile::kStartDelay));
  SetBoxText(window, SettingsForm::kIntervalBoxId, SettingsFile::Read(SettingsFile::kInterval));
}

void OnStartDelayChanged(HWND window) {
  WriteFiltered(window, SettingsForm::kStartDelayBoxId, SettingsFile::kStartDelay);
}

void OnIntervalChanged(HWND window) {
  WriteFiltered(window, SettingsForm::kIntervalBoxId, SettingsFile::kInterval);
}

void ShowSettingsWindow(HostApi* host) {
  WindowState state;
  state.host = host;
  const std::vector<WORD> dialog = DialogTemplate();
  DialogBoxIndirectParamW(ThisModule(), reinterpret_cast<const DLGTEMPLATE*>(dialog.data()), nullptr, DialogProc,
                          reinterpret_cast<LPARAM>(&state));
}
