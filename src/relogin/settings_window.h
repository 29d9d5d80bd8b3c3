// The settings window opened from the host's plug-in menu.
#pragma once

// Shows the window modally, without owner, on the calling thread; returns when
// the user closes it.
void ShowSettingsWindow();
