#include "relogin/settings_window.h"

void ShowSettingsWindow() {}
