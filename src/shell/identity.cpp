#include "shell/identity.h"

#include <new>
#include <optional>
#include <utility>

#include "bridge/hex_text.h"
#include "bridge/host_api.h"
#include "bridge/host_api_connection.h"
#include "bridge/host_call_thunk.h"
#include "bridge/host_connection.h"
#include "shell/plugin_state.h"
#include "table/hash_table.h"
#include "win/md5.h"
#include "win/module_folder.h"

namespace {

constexpr int kIdentityEntries = 7;

GbkText TextOf(const char* text) { return text ? GbkText(text) : GbkText(); }

}  // namespace

GbkText BuildIdentity(const PluginIdentity& identity, uint32_t callback_address) {
  PluginInfo info;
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
  // An identity short of an entry or of its signature is no identity.
  if (info.signature.empty() || table.Count() != kIdentityEntries) throw std::bad_alloc();

  // The host is called back while its own Init_Vora call is still running.
  FetchHostFunctionTable(callback_address, info.signature);

  std::optional<ByteBuffer> bytes = table.Serialize();
  if (!bytes) throw std::bad_alloc();
  GbkText text = BytesToHexText(*bytes);
  Plugin() = std::move(info);
  return text;
}

void FetchHostFunctionTable(uint32_t callback_address, const GbkText& signature) {
  // No arguments: the calling convention makes no difference, but the call
  // still goes through the one place that calls the host by address.
  const GbkText text =
      callback_address ? CopyHostText(reinterpret_cast<const char*>(CallHostEntry(callback_address, nullptr, 0)))
                       : GbkText();
  // Built whole before the worker can see it; calls running on the connection
  // it replaces finish on that one.
  if (auto connection = MakeHostConnection(HexTextToBytes(text), signature)) {
    HostApiConnection::Connect(Host(), std::move(connection));
  }
}
