// The note of the place being opened: written before an opening, cleared after it, taken once at start.
#include <gtest/gtest.h>

#include "app/OpeningNote.h"
#include "testing/TempFolder.h"

namespace lum::win {
namespace {

TEST(OpeningNote, NamesThePlaceUntilTheOpeningEnds) {
  testing::TempFolder folder;
  const OpeningNote note(folder.file("opening.txt"));
  EXPECT_EQ(note.takeLeftOver(), "") << "no note, no place";
  note.note("threadwell");
  EXPECT_EQ(testing::readFile(folder.file("opening.txt")), "threadwell\n");
  note.clear();
  EXPECT_FALSE(testing::exists(folder.file("opening.txt")));
  note.note("braid");
  EXPECT_EQ(note.takeLeftOver(), "braid");
  EXPECT_FALSE(testing::exists(folder.file("opening.txt"))) << "taken once";
}

TEST(OpeningNote, AFileThatIsNoNoteOfOursNamesNoPlace) {
  testing::TempFolder folder;
  testing::writeFile(folder.file("opening.txt"), std::string(300, 'x'));
  EXPECT_EQ(OpeningNote(folder.file("opening.txt")).takeLeftOver(), "");
  EXPECT_EQ(OpeningNote("").takeLeftOver(), "");
}

}  // namespace
}  // namespace lum::win
