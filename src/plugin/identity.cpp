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

namespace {

GbkText TextOf(const char* text) { return text ? GbkText(text) : GbkText(); }

}  // namespace

GbkText BuildIdentity(const PluginIdentity& identity, uint32_t callback_address) {
  PluginInfo& info = Plugin();
  info.name = TextOf(identity.name);
  info.author = TextOf(identity.author);
  info.description = TextOf(identity.description);
  info.version = TextOf(identity.version);
  info.latest = info.version;
  info.directory = ModuleFolder() + "\\data\\plugin\\" + info.name;

  HashTable table;
  table.Init(table_kind::kText, table_kind::kText);
  table.Set("名称", info.name);
  table.Set("作者", info.author);
  table.Set("版本", info.version);
  table.Set("最新", info.latest);
  table.Set("说明", info.description);
  table.Set("目录", info.directory);

  // After name and author, so that it always matches them.
  const GbkText signed_text = info.name + "|" + info.author;
  info.signature = Md5HexDigest(signed_text.data(), signed_text.size());
  table.Set("签名", info.signature);

  // The host is called back while its own Init_Vora call is still running.
  FetchHostFunctionTable(callback_address);

  return BytesToHexText(table.Serialize().value_or(ByteBuffer()));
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
