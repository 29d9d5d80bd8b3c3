// The identity the in-process tests of this program run the shell with:
// Nerevo's, as Nerevo.dll is built with it.
#include "shell/plugin_handlers.h"

const PluginIdentity kPluginIdentity = {"Nerevo", "Tamsel", "1.0.1", "每一分钟检测未失效账号并登录"};
