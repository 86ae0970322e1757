// Gathering chosen files from a scripted file system, their natural order, and path extensions.
#include "win/GatherChosen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "testing/TempFolder.h"

#include "win/NaturalOrder.h"
#include "win/PathExtension.h"

namespace lum::win {
namespace {

// Extensions are lower case with their dot; b.JPG below still matches.
const std::vector<std::string> kPictures = {".jpg", ".jpeg", ".png"};

// A file system of a few folders (by their paths as written, without a trailing "/") and loose files.
struct ScriptedDisk {
  // Keys are written without a trailing slash, and look() trims each query to match them.
  std::map<std::string, std::vector<FolderItem>> folders;
  std::vector<std::string> files;

  // As the file system reads a path: doubled slashes and a trailing one make no difference.
  static std::string trimmed(const std::string& path) {
    // A slash is skipped when the kept text already ends in one, so "//pics/" becomes "/pics/",
    // and the loop below gives "/pics"; a lone "/" survives because that loop stops at size one.
    std::string plain;
    for (const char c : path) {
      if (c != '/' || plain.empty() || plain.back() != '/') plain.push_back(c);
    }
    while (plain.size() > 1 && plain.back() == '/') plain.pop_back();
    return plain;
  }
  PictureLook look() const {
    return {[this](const std::string& path) {
              // A path is a folder before it is a file; anything else is missing.
              if (folders.contains(trimmed(path))) return PathKind::folder;
              return std::find(files.begin(), files.end(), path) != files.end() ? PathKind::file : PathKind::missing;
            },
            [this](const std::string& folder) {
              const auto found = folders.find(trimmed(folder));
              return found == folders.end() ? std::vector<FolderItem>{} : found->second;
            }};
  }
};

struct GatherCase {
  const char* name;
  std::vector<std::string> chosen;
  std::vector<std::string> extensions;
  std::vector<std::string> found;
  std::uint64_t missing, heic;
};

TEST(GatherChosen, GathersFilesAndFoldersInOrderWithoutDuplicates) {
  ScriptedDisk disk;
  // Only a.png and b.JPG qualify: notes.txt has another extension, dot names and the empty name
  // are skipped, and c.jpg and d.jpg each set one of the item flags.
  disk.folders["/pics"] = {{"b.JPG", false, false},   {"a.png", false, false},  {"notes.txt", false, false},
                           {"._a.jpg", false, false}, {"c.jpg", false, true},   {"d.jpg", true, false},
                           {".e.jpg", false, false},  {"", false, false}};
  disk.folders["/photos"] = {{"Photo 10.jpg", false, false}, {"Photo 2.jpg", false, false},
                             {"Photo 1.jpg", false, false}, {"x7.jpg", false, false}, {"x007.jpg", false, false}};
  disk.folders["/Pics"] = {{"a.png", false, false}};
  disk.folders["/phone"] = {{"one.HEIC", false, false}, {"two.heif", false, false}, {"._three.heic", false, false}};
  disk.files = {"/notes/readme.txt", "/pics/a.png"};

  const std::vector<std::string> withHeic = {".jpg", ".heic"};
  // Photo 2 precedes Photo 10, and x007 precedes x7 because more leading zeros go first on equal
  // numbers. A chosen file is not repeated by its folder, while /Pics is another key. The HEIC
  // count is two without a decoder and one, the .heif, when only .heic is listed; the hidden file
  // is never counted.
  const GatherCase cases[] = {
      {"a folder: visible pictures only, extensions in any case", {"/pics"}, kPictures,
       {"/pics/a.png", "/pics/b.JPG"}, 0, 0},
      {"natural order", {"/photos"}, kPictures,
       {"/photos/Photo 1.jpg", "/photos/Photo 2.jpg", "/photos/Photo 10.jpg", "/photos/x007.jpg", "/photos/x7.jpg"},
       0, 0},
      {"the same folder twice, once with a trailing slash and once with doubled slashes",
       {"/pics", "/pics/", "//pics"}, kPictures, {"/pics/a.png", "/pics/b.JPG"}, 0, 0},
      {"a chosen file before its folder, and another letter case is another folder",
       {"/pics/a.png", "/pics", "/Pics"}, kPictures, {"/pics/a.png", "/pics/b.JPG", "/Pics/a.png"}, 0, 0},
      {"a missing path is counted, a chosen file is taken whatever its extension",
       {"/gone", "/notes/readme.txt", "/gone/too"}, kPictures, {"/notes/readme.txt"}, 2, 0},
      {"HEIC without a decoder", {"/phone"}, kPictures, {}, 0, 2},
      {"HEIC with one", {"/phone"}, withHeic, {"/phone/one.HEIC"}, 0, 1},
      {"nothing chosen", {}, kPictures, {}, 0, 0},
  };
  for (const GatherCase& c : cases) {
    const GatherResult result = gatherChosen(c.chosen, disk.look(), c.extensions);
    EXPECT_EQ(result.found, c.found) << c.name;
    EXPECT_EQ(result.missing, c.missing) << c.name;
    EXPECT_EQ(result.heicUnopenable, c.heic) << c.name;
  }
}

TEST(GatherChosen, WithoutALookEveryPathIsMissing) {
  const std::vector<std::string> chosen = {"/a.jpg", "/b"};
  // A default PictureLook has no functions, so each path counts as missing.
  const GatherResult result = gatherChosen(chosen, PictureLook{}, kPictures);
  EXPECT_TRUE(result.found.empty());
  EXPECT_EQ(result.missing, 2u);
  // Calling everything a folder without a lister finds nothing.
  PictureLook foldersOnly{[](const std::string&) { return PathKind::folder; }, nullptr};
  EXPECT_TRUE(gatherChosen(chosen, foldersOnly, kPictures).found.empty());
}

TEST(GatherChosen, StopsAtTheMostFiles) {
  std::vector<FolderItem> items;
  // Numbered names sort numerically, so the first kMostGathered of /many fill the result, ending
  // at 99999, and /more adds nothing.
  for (std::size_t i = 0; i < kMostGathered + 5; ++i) items.push_back({std::to_string(i) + ".jpg", false, false});
  const PictureLook look{[](const std::string&) { return PathKind::folder; },
                         [&items](const std::string&) { return items; }};
  const std::vector<std::string> chosen = {"/many", "/more"};
  const GatherResult result = gatherChosen(chosen, look, kPictures);
  ASSERT_EQ(result.found.size(), kMostGathered);
  EXPECT_EQ(result.found.front(), "/many/0.jpg");
  EXPECT_EQ(result.found.back(), "/many/99999.jpg");
}

// Over this computer's file system: names that differ in letter case are different files, dot-files are hidden,
// a folder inside is not entered, and a folder written with a trailing "/" gives the same paths.
TEST(GatherChosen, OverTheFileSystem) {
  testing::TempFolder home;
  const std::string folder = home.file("Pictures");
  // A folder named inner.jpg is neither taken as a picture nor entered, so deeper.jpg stays out.
  std::filesystem::create_directories(folder + "/inner.jpg");
  for (const char* name : {"a.jpg", "A.jpg", "Photo 10.JPEG", "Photo 9.png", ".hidden.jpg", "notes.txt"}) {
    testing::writeFile(folder + "/" + name, "x");
  }
  testing::writeFile(folder + "/inner.jpg/deeper.jpg", "x");
  // The folder and its slashed form give one set of files; notes.txt, chosen alone, follows the
  // pictures, and gone is the one missing path.
  const std::vector<std::string> chosen = {folder, folder + "/", folder + "/notes.txt", home.file("gone")};
  const GatherResult result = gatherChosen(chosen, fileSystemLook(), kPictures);
  // Names equal but for case put upper case first, so A.jpg precedes a.jpg.
  EXPECT_EQ(result.found, (std::vector<std::string>{folder + "/A.jpg", folder + "/a.jpg", folder + "/Photo 9.png",
                                                     folder + "/Photo 10.JPEG", folder + "/notes.txt"}));
  EXPECT_EQ(result.missing, 1u);
}

TEST(GatherChosen, JoinPathAddsOneSlash) {
  EXPECT_EQ(joinPath("/pics", "a.jpg"), "/pics/a.jpg");
  // No slash is doubled, and an empty folder gives the bare name.
  EXPECT_EQ(joinPath("/pics/", "a.jpg"), "/pics/a.jpg");
  EXPECT_EQ(joinPath("", "a.jpg"), "a.jpg");
}

// Equal numbers put more leading zeros first, so 00 precedes 0 and IMG_0007 precedes img_7; case
// is ignored before upper case breaks a tie; a space and punctuation precede digits.
TEST(NaturalOrder, OrdersNamesAsPeopleReadThem) {
  // Each name comes before the next.
  const std::vector<std::string> ordered = {
      " blank", "!bang", "-dash", "00", "0", "01", "1", "2", "10", "A.jpg", "a.jpg", "IMG_0007", "img_7",
      "IMG_8", "Photo 1", "Photo 2", "Photo 10", "photo 10a", "x007.jpg", "x7.jpg", "zebra", "\xc3\xa9t\xc3\xa9"};
  for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
    // Both directions are checked, so the result must be exactly -1 or 1.
    EXPECT_EQ(naturalCompare(ordered[i], ordered[i + 1]), -1) << ordered[i] << " < " << ordered[i + 1];
    EXPECT_EQ(naturalCompare(ordered[i + 1], ordered[i]), 1) << ordered[i + 1] << " > " << ordered[i];
  }
  for (const std::string& name : ordered) EXPECT_EQ(naturalCompare(name, name), 0) << name;
  EXPECT_EQ(naturalCompare("", ""), 0);
  EXPECT_EQ(naturalCompare("", "a"), -1);
  EXPECT_EQ(naturalCompare("a1", "a-"), 1) << "a digit comes after punctuation";
  EXPECT_EQ(naturalCompare("a1", "ab"), -1) << "and before a letter";
}

TEST(NaturalOrder, PickedFilesGoByNameThenByPath) {
  // The file name decides first, so /z/Photo 2.jpg precedes /a/Photo 10.jpg; only equal names fall
  // back to the whole path.
  EXPECT_TRUE(pickedPathLess("/z/Photo 2.jpg", "/a/Photo 10.jpg"));
  EXPECT_TRUE(pickedPathLess("/a/same.jpg", "/b/same.jpg"));
  EXPECT_FALSE(pickedPathLess("/b/same.jpg", "/a/same.jpg"));
  EXPECT_FALSE(pickedPathLess("/a/same.jpg", "/a/same.jpg"));
  EXPECT_TRUE(pickedPathLess("1.jpg", "/x/2.jpg"));
}

TEST(PathExtension, TakesTheLastDotOfTheLastPartInLowerCase) {
  // Only the text after the last slash counts, so "/dir.d/file" has none; a trailing dot gives
  // empty, a leading dot counts, and bytes beyond ASCII stay as they are.
  const std::pair<const char*, const char*> cases[] = {
      {"/home/ann/Photo.JPG", ".jpg"}, {"a.tar.GZ", ".gz"}, {"noext", ""},      {"ends.", ""},
      {"/dir.d/file", ""},             {".hidden", ".hidden"}, {"x.\xc3\x89", ".\xc3\x89"}, {"", ""}};
  for (const auto& [path, expected] : cases) EXPECT_EQ(extensionOf(path), expected) << path;
}

}  // namespace
}  // namespace lum::win
