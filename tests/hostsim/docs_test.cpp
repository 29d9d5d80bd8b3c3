// docs/hostsim.md held to the tables it describes: its table of push steps
// to the simulator's push kinds (the plug-in's packet tables), its record
// forms to the catalogue's reply records.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "bridge/host_catalogue.h"
#include "hostsim/push_layouts.h"
#include "hostsim_runs.h"

namespace {

// docs/hostsim.md, as it is in the tree (UTF-8).
const unsigned char kHostsimDoc[] = {
#include "docs/hostsim_md.inc"
};

std::string_view Doc() { return reinterpret_cast<const char*>(kHostsimDoc); }

TEST(HostsimDocs, ListEveryPushKindAsTheSimulatorHasIt) {
  for (const hostsim::PushStep& kind : hostsim::PushSteps()) {
    std::string row = "| `" + std::string(kind.step) + (kind.record ? "" : " <hex>") + "` | `" +
                      test::Utf8(std::string(kPushEntryPrefix) + kind.entry) + "` | ";
    for (size_t i = 0; i < kind.fields.size(); ++i) {
      const EventFieldInfo& f = kind.fields[i];
      row += std::string(i ? ", " : "") + f.name + (f.alias ? std::string(" (") + f.alias + ")" : "") +
             (f.widened ? " (an i32, read as 64 bits)" : "");
    }
    if (kind.record) row += " |\n";
    EXPECT_NE(Doc().find(row), std::string_view::npos) << "docs/hostsim.md lacks the row\n" << row;
  }
}

TEST(HostsimDocs, GiveEveryListAndRecordReplyItsFields) {
  int rows = 0;
  for (const HostFunction& f : kHostFunctions) {
    if (f.reply != Reply::kRecordList && f.reply != Reply::kRecord && f.reply != Reply::kIdList) continue;
    std::string form;
    for (const RecordField& field : FieldsOf(f.record)) form += std::string(form.empty() ? "<" : " <") + field.name + ">";
    const std::string row = " | " + test::Utf8(f.name) + " | `" + form + "`";
    EXPECT_NE(Doc().find(row), std::string_view::npos) << "docs/hostsim.md lacks\n" << row;
    ++rows;
  }
  EXPECT_GT(rows, 0);
}

}  // namespace
