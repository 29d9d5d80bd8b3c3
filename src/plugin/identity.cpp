#include "plugin/identity.h"

#include <utility>

#include "bridge/hex_text.h"
#include "bridge/host_api.h"
#include "bridge/host_call_thunk.h"
#include "bridge/host_connection.h"
#include "plugin/md5.h"
#include "win/module_folder.h"
#include "plugin/plugin_state.h"
#include "table/hash_table.h"

GbkText BuildIdentity(uint32_t callback_address) {
  PluginInfo& info = Plugin();
  info.name = "Nerevo";
  info.author = "Tamsel";
  info.description = "每一分钟检测未失效账号并登录";
  info.version = "1.0.1";
  info.latest = "1.0.1";
  info.directory = ModuleFolder() + "\\data\\plugin\\" + info.name;

  HashTable identity;
  identity.Init(table_kind::kText, table_kind::kText);
  identity.Set("名称", info.name);
  identity.Set("作者", info.author);
  identity.Set("版本", info.version);
  identity.Set("最新", info.latest);
  identity.Set("说明", info.description);
  identity.Set("目录", info.directory);

  // After name and author, so that it always matches them.
  const GbkText signed_text = info.name + "|" + info.author;
  info.signature = Md5HexDigest(signed_text.data(), signed_text.size());
  identity.Set("签名", info.signature);

  // The host is called back while its own Init_Vora call is still running.
  FetchHostFunctionTable(callback_address);

  return BytesToHexText(identity.Serialize().value_or(ByteBuffer()));
}

void FetchHostFunctionTable(uint32_t callback_address) {
  // No arguments: the calling convention makes no difference, but the call
  // still goes through the one place that calls the host by address.
  const GbkText text =
      callback_address ? CopyHostText(reinterpret_cast<const char*>(CallHostEntry(callback_address, nullptr, 0)))
                       : GbkText();
  // Built whole before the worker can see it; calls running on the connection
  // it replaces finish on that one.
  if (auto connection = MakeHostConnection(HexTextToBytes(text), Plugin().signature)) {
    Host().Connect(std::move(connection));
  }
}
