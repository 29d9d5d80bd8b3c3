// The settings window's form: the window and its five controls, in the form's
// order, with their positions and sizes in pixels (controls relative to the
// window's client area) and their texts.
//
// Form identifiers are 32-bit numbers that do not fit the 16-bit identifier of
// a Windows control; each control is created with its small `control_id` and
// keeps its form identifier as data (the control's user data).
#pragma once

#include <cstdint>

struct FormControl {
  enum Kind { kLabel, kEditBox };
  const char* name;  // the control's name in the form
  Kind kind;
  uint32_t form_id;
  uint16_t control_id;
  int left, top, width, height;
  const char* text;  // labels only; edit boxes are filled from the settings file
};

struct SettingsForm {
  static constexpr uint32_t kFormId = 1375926984;
  static constexpr int kLeft = 50, kTop = 50, kWidth = 380, kHeight = 250;

  static constexpr uint16_t kStartDelayBoxId = 101;  // 编辑框1
  static constexpr uint16_t kIntervalBoxId = 102;    // 编辑框2

  static constexpr FormControl kControls[] = {
      {"标签3", FormControl::kLabel, 369294032, 103, 96, 144, 120, 24, "单位都是秒，默认60秒"},
      {"标签2", FormControl::kLabel, 369294027, 104, 72, 96, 88, 32, "每次检测延迟"},
      {"编辑框2", FormControl::kEditBox, 369294028, kIntervalBoxId, 168, 96, 48, 24, nullptr},
      {"标签1", FormControl::kLabel, 369294026, 105, 72, 56, 56, 32, "启动延迟"},
      {"编辑框1", FormControl::kEditBox, 369294025, kStartDelayBoxId, 136, 56, 48, 24, nullptr},
  };
};
