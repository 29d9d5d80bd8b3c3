// The folder part of the library's path, found in whole GBK characters.
#include "win/module_folder.h"

#include <gtest/gtest.h>

namespace {

TEST(FolderOfPath, CutsAtTheLastSeparatorThatIsACharacterOfItsOwn) {
  const std::pair<GbkText, GbkText> cases[] = {
      {"C:\\host\\plugins\\Nerevo.dll", "C:\\host\\plugins"},
      {"C:/host/Nerevo.dll", "C:/host"},
      {"C:\\插件\\Nerevo.dll", "C:\\插件"},
      {"C:\\a\x95\x5C\\Nerevo.dll", "C:\\a\x95\x5C"},  // a trail byte 0x5C is no backslash
      {"C:\\a\x80\\Nerevo.dll", "C:\\a\x80"},          // the euro sign is one byte: the next one counts
      {"C:\\a\xFF\\Nerevo.dll", "C:\\a\xFF"},
      {"\\Nerevo.dll", ""},
      {"Nerevo.dll", ""},
      {"", ""},
  };
  for (const auto& [path, folder] : cases) EXPECT_EQ(FolderOfPath(path), folder) << path;
}

}  // namespace
