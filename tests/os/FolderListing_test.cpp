// What the file system tells of a chosen path and a chosen folder's items, and the gathering over it.
#include "os/FolderListing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "testing/TempFolder.h"

namespace lum::os {
namespace {

using testing::TempFolder;

// Links are followed: a link to a folder counts as a folder. A link to nothing is missing to
// natureOf, yet it is still listed, as an entry that is not a folder.
TEST(FolderListing, TellsFilesFoldersAndHiddenNamesFollowingLinks) {
  TempFolder home;
  std::filesystem::create_directories(home.file("inner"));
  testing::writeFile(home.file("a.jpg"), "a");
  testing::writeFile(home.file(".dot.jpg"), "dot");
  std::filesystem::create_directory_symlink(home.file("inner"), home.file("link-to-inner"));
  std::filesystem::create_symlink(home.file("a.jpg"), home.file("link-to-a.jpg"));
  std::filesystem::create_symlink(home.file("nowhere"), home.file("broken.jpg"));

  EXPECT_EQ(natureOf(home.path()), PathNature::folder);
  EXPECT_EQ(natureOf(home.file("a.jpg")), PathNature::file);
  EXPECT_EQ(natureOf(home.file("link-to-inner")), PathNature::folder);
  EXPECT_EQ(natureOf(home.file("broken.jpg")), PathNature::missing);
  EXPECT_EQ(natureOf(home.file("gone")), PathNature::missing);
  EXPECT_EQ(natureOf(""), PathNature::missing);

  std::vector<FolderEntry> entries = folderEntries(home.path(), 100);
  // Entries are sorted by name, so the comparison does not rest on the order the listing returns
  // them in.
  std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  struct Expected {
    const char* name;
    bool isFolder;
    bool hidden;
  };
  // Only the name starting with a dot is marked hidden.
  const Expected expected[] = {{".dot.jpg", false, true},     {"a.jpg", false, false},
                               {"broken.jpg", false, false}, {"inner", true, false},
                               {"link-to-a.jpg", false, false}, {"link-to-inner", true, false}};
  ASSERT_EQ(entries.size(), std::size(expected));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].name, expected[i].name);
    EXPECT_EQ(entries[i].isFolder, expected[i].isFolder) << expected[i].name;
    EXPECT_EQ(entries[i].hidden, expected[i].hidden) << expected[i].name;
  }
  // With a limit of 2, only 2 of the 6 entries come back.
  EXPECT_EQ(folderEntries(home.path(), 2).size(), 2u) << "the listing stops at the most asked for";
  // A file or an absent path lists as empty rather than failing.
  EXPECT_TRUE(folderEntries(home.file("a.jpg"), 100).empty());
  EXPECT_TRUE(folderEntries(home.file("gone"), 100).empty());
}

}  // namespace
}  // namespace lum::os
