// The settings window opened from the host's plug-in menu: a modal dialog
// without owner that shows the two delays of the settings file and writes
// every change straight back, reduced to its digits. It has no buttons;
// closing it ends the call.
#pragma once

#include <windows.h>

// Shows the window on the calling thread; returns when the user closes it.
void ShowSettingsWindow();

// The handlers of the form's events, run on the window's thread.
void OnSettingsWindowCreated(HWND window);  // fills both boxes from the file
void OnStartDelayChanged(HWND window);      // 编辑框1 -> "启动延迟"
void OnIntervalChanged(HWND window);        // 编辑框2 -> "每次延迟"
