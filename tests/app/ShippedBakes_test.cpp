// The shell's lookups of shipped bakes, against a program folder made in the test.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/ShippedBakes.h"
#include "testing/TempFolder.h"

namespace lum::win {
namespace {

// The fixture builds a program folder in which Bakes/paintings/waterlilies and
// Bakes/journeys/coach are folders, Bakes/scenes is an empty folder, and Bakes/paintings/haystacks
// is a plain file, so the lookups meet a real folder, a file standing where a folder should be,
// and names that are absent.
class ShippedBakes : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder.file("Bakes/paintings/waterlilies"));
    std::filesystem::create_directories(folder.file("Bakes/journeys/coach"));
    std::filesystem::create_directories(folder.file("Bakes/scenes"));
    testing::writeFile(folder.file("Bakes/paintings/haystacks"), "a file, not a folder");
    // The program path is given a trailing slash, and every expected folder comes from
    // folder.file, so the paths the lookups return must match that joining exactly.
    program = folder.path() + "/";
  }

  testing::TempFolder folder;
  std::string program;
};

// A found folder carries an empty reason and -1 in first and second; a file in place of a folder
// is missing, with a reason naming its full path; a name that differs only in case and an empty
// program path are both expected to give the same reason.
TEST_F(ShippedBakes, APaintingsFolderIsFoundAndAnythingElseSaysWhy) {
  const BakesLookup found = findPaintingBakesIn(program, "waterlilies");
  EXPECT_EQ(found.folder, folder.file("Bakes/paintings/waterlilies"));
  EXPECT_FALSE(found.missing);
  EXPECT_EQ(found.reason, "");
  EXPECT_EQ(found.first, -1);
  EXPECT_EQ(found.second, -1);
  const BakesLookup file = findPaintingBakesIn(program, "haystacks");
  EXPECT_TRUE(file.missing);
  EXPECT_EQ(file.folder, "");
  EXPECT_EQ(file.reason, "this copy carries no baked pictures for it (" + folder.file("Bakes/paintings/haystacks") + ")");
  EXPECT_EQ(findPaintingBakesIn(program, "Haystacks").reason, "the program's folder is not known");
  EXPECT_EQ(findPaintingBakesIn("", "waterlilies").reason, "the program's folder is not known");
}

TEST_F(ShippedBakes, APlacesFolderIsFoundAndOtherwiseItIsNeverAskedAgain) {
  ::testing::internal::CaptureStdout();
  const PlaceBakesLookup found = findPlaceBakesIn(program, "journeys", "coach");
  const PlaceBakesLookup absent = findPlaceBakesIn(program, "journeys", "station");
  // Bakes/scenes exists but holds no coach folder, so this lookup is never as well, and its log
  // line names coach.
  const PlaceBakesLookup unlisted = findPlaceBakesIn(program, "scenes", "coach");
  const std::string log = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(found.folder, folder.file("Bakes/journeys/coach"));
  EXPECT_FALSE(found.never);
  EXPECT_FALSE(found.later);
  EXPECT_TRUE(absent.never);
  EXPECT_EQ(absent.folder, "");
  EXPECT_TRUE(unlisted.never);
  EXPECT_EQ(log, "bakes: coach's baked pictures are in " + folder.file("Bakes/journeys/coach") +
                     "\nbakes: station's baked pictures are not in this copy, so it is traced\n"
                     "bakes: coach's baked pictures are not in this copy, so it is traced\n");
}

// Function addresses are compared, so each hook must point at the real lookup itself.
TEST_F(ShippedBakes, InstallingSetsBothHooks) {
  installBakesHooks();
  EXPECT_EQ(paintingBakesHook, &findPaintingBakes);
  EXPECT_EQ(placeBakesHook, &findPlaceBakes);
}

}  // namespace
}  // namespace lum::win
