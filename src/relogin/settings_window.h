// The settings window opened from the host's plug-in menu: a modal dialog
// without owner that shows the two delays of the settings file and writes
// every change straight back, reduced to its digits. It has no buttons;
// closing it ends the call.
//
// A change that cannot be written (the folder is read-only, say, or memory
// ran out) is reported in the host log, once per open window.
#pragma once

#include <windows.h>

class HostApi;

// Shows the window on the calling thread; returns when the user closes it.
// Failures are reported through `host` (none when it is null).
void ShowSettingsWindow(HostApi* host = nullptr);

// The handlers of the form's events, run on the window's thread.
void OnSettingsWindowCreated(HWND window);  // fills both boxes from the file
void OnStartDelayChanged(HWND window);      // 编辑框1 -> "启动延迟"
void OnIntervalChanged(HWND window);        // 编辑框2 -> "每次延迟"
