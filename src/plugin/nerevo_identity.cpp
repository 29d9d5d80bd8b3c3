// Nerevo's identity, as the host lists it.
#include "plugin/plugin_handlers.h"

const PluginIdentity kPluginIdentity = {
    "Nerevo",
    "Tamsel",
    "1.0.1",
    "每一分钟检测未失效账号并登录",
};
