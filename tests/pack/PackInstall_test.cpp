// Moving the unpacked pictures into place, whole size folders at a time, and putting everything back when a
// move fails.
#include "pack/PackInstall.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/TempFolder.h"

namespace lum::win {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

// U is the unpacking folder and F the installed one, both under one temporary root. Each writer
// creates the parent folders first, then the file under paintings.
class PackInstalling : public ::testing::Test {
 protected:
  void unpacked(const std::string& relative, const std::string& bytes) {
    fs::create_directories(fs::path(u("paintings/" + relative)).parent_path());
    writeFile(u("paintings/" + relative), bytes);
  }
  void installed(const std::string& relative, const std::string& bytes) {
    fs::create_directories(fs::path(f("paintings/" + relative)).parent_path());
    writeFile(f("paintings/" + relative), bytes);
  }
  std::string u(const std::string& relative) const { return root_.file("U/" + relative); }
  std::string f(const std::string& relative) const { return root_.file("F/" + relative); }
  TempFolder root_;
};

// cabin/4266x1200 is replaced whole, so old-only.png goes. cabin/1920x1080 has no new pictures and
// stays. advent is added new. The replaced cabin folder ends up in U/old.
TEST_F(PackInstalling, ReplacesEachSizeFolderWhole) {
  installed("cabin/4266x1200/old-only.png", "old");
  installed("cabin/4266x1200/cabin.png", "old cabin");
  installed("cabin/1920x1080/cabin.png", "another size stays");
  unpacked("cabin/4266x1200/cabin.png", "new cabin");
  unpacked("advent/4266x1200/advent.png", "new advent");
  // An empty folder in the unpacking, to see that it does not leave a folder with anything in it
  // under F.
  fs::create_directories(u("paintings/empty"));

  const PackOutcome outcome = installWidePictures(root_.file("U"), root_.file("F"));
  EXPECT_EQ(outcome.kind, PackOutcomeKind::got) << outcome.text;
  EXPECT_EQ(readFile(f("paintings/cabin/4266x1200/cabin.png")), "new cabin");
  EXPECT_FALSE(fs::exists(f("paintings/cabin/4266x1200/old-only.png")));
  EXPECT_EQ(readFile(f("paintings/cabin/1920x1080/cabin.png")), "another size stays");
  EXPECT_EQ(readFile(f("paintings/advent/4266x1200/advent.png")), "new advent");
  EXPECT_EQ(readFile(u("old/cabin/4266x1200/cabin.png")), "old cabin");
  // Passes when F/paintings/empty is missing or empty.
  EXPECT_FALSE(fs::exists(f("paintings/empty")) && !fs::is_empty(f("paintings/empty")));
}

// The cabin move can go ahead, but the village move fails. The check then expects the old cabin
// back in F, the new cabin back in U and nothing left in U/old.
TEST_F(PackInstalling, AFailedMovePutsTheOlderPicturesBack) {
  installed("cabin/4266x1200/cabin.png", "old cabin");
  unpacked("cabin/4266x1200/cabin.png", "new cabin");
  unpacked("village/4266x1200/village.png", "new village");
  // Something that is not a folder where the village's painting folder must go: its move cannot succeed.
  fs::create_directories(f("paintings"));
  writeFile(f("paintings/village"), "in the way");

  const PackOutcome outcome = installWidePictures(root_.file("U"), root_.file("F"));
  EXPECT_EQ(outcome.kind, PackOutcomeKind::cannotSave);
  EXPECT_EQ(outcome.text.rfind("a wide picture could not be moved into ", 0), 0u) << outcome.text;
  EXPECT_EQ(readFile(f("paintings/cabin/4266x1200/cabin.png")), "old cabin");
  EXPECT_EQ(readFile(u("paintings/cabin/4266x1200/cabin.png")), "new cabin");
  // The old cabin's copy under U/old must be gone once it has been put back in F.
  EXPECT_FALSE(fs::exists(u("old/cabin/4266x1200")));
}

// Neither U nor F exists here. Only the text is checked, not the kind.
TEST_F(PackInstalling, SaysWhenThereIsNothingToList) {
  EXPECT_EQ(installWidePictures(root_.file("U"), root_.file("F")).text, "the unpacking could not be listed");
}

}  // namespace
}  // namespace lum::win
