// lum-looks run as a whole program: folders of small looks compared (the same, one gone black, one changed a
// little, one in one folder alone, one unreadable), the sheet it writes, the check drawing real places on the
// software graphics against stored looks that match, that no longer match or that are missing, a place that
// cannot be drawn, and the command lines it refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "PngPicture.h"
#include "ToolRun.h"
#include "os/PngFile.h"
#include "testing/ChildProcess.h"
#include "testing/TempFolder.h"

namespace lum::testing {
namespace {

constexpr std::uint32_t kWidth = 16;
constexpr std::uint32_t kHeight = 9;
// Two cheap places that draw at once, for the checks that draw.
constexpr const char* kFirstPlace = "worley";
constexpr const char* kSecondPlace = "rectil";

// A small look: a gradient, with `change` added to the red of its first `changed` pixels and everything
// multiplied by `scale`.
void writeLook(const std::string& path, double scale = 1, int changed = 0, int change = 0,
               std::uint32_t width = kWidth) {
  std::vector<std::byte> pixels(std::size_t{width} * kHeight * 4);
  for (std::size_t i = 0; i < pixels.size() / 4; ++i) {
    const int red = int(40 + 10 * (i % width)) + (int(i) < changed ? change : 0);
    const int rgba[4] = {int(red * scale), int((60 + 15 * (i / width)) * scale), int(120 * scale), 255};
    for (int c = 0; c < 4; ++c) pixels[i * 4 + std::size_t(c)] = std::byte(rgba[c]);
  }
  ASSERT_TRUE(os::writePng(path, width, kHeight, pixels)) << path;
}

// The place of the first line holding `text` in the output, or npos.
std::size_t lineOf(const ToolRun& run, const std::string& text) { return run.output.find(text); }

class LooksCompare : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(before);
    std::filesystem::create_directory(after);
    for (const char* slug : {"calm", "dimmed", "gone"}) {
      writeLook(before + "/" + slug + ".png");
      writeLook(after + "/" + slug + ".png");
    }
  }
  ToolRun compare(const std::string& extra = "") {
    return runTool("lum-looks", "compare '" + before + "' '" + after + "' " + extra);
  }

  TempFolder folder;
  std::string before = folder.file("old");
  std::string after = folder.file("new");
};

TEST_F(LooksCompare, IdenticalFoldersDifferNowhere) {
  const ToolRun run = compare("--sheet '" + folder.file("sheet.png") + "'");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(says(run, "lum-looks: none of the 3 places in both folders differ")) << run.output;
  EXPECT_FALSE(exists(folder.file("sheet.png"))) << "nothing differs, so there is nothing to show";
}

// A picture gone black comes first, one a little changed after it with its share and mean, and the unchanged one
// is not listed; places in one folder alone are named with their folder.
TEST_F(LooksCompare, ThePlacesThatDifferAreListedLargestFirstAndLonePlacesNamed) {
  writeLook(after + "/gone.png", 0);
  writeLook(after + "/dimmed.png", 1, 8, 30);  // 8 of the 144 pixels changed by 30, the rest not at all
  writeLook(before + "/retired.png");
  writeLook(after + "/newcomer.png");
  const ToolRun run = compare();
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(says(run, "lum-looks: 2 of the 3 places in both folders differ, largest change first:")) << run.output;
  const std::size_t gone = lineOf(run, "  gone ");
  const std::size_t dimmed = lineOf(run, "  dimmed ");
  ASSERT_NE(gone, std::string::npos) << run.output;
  ASSERT_NE(dimmed, std::string::npos) << run.output;
  EXPECT_LT(gone, dimmed) << run.output;
  EXPECT_TRUE(says(run, "  gone             100.0 % of the pixels changed by more than 20/255")) << run.output;
  // 8 / 144 of the pixels; a mean of 8 * 30 / (144 * 3) over the colours.
  EXPECT_TRUE(says(run, "  dimmed             5.6 % of the pixels changed by more than 20/255, mean change 0.56"))
      << run.output;
  EXPECT_FALSE(says(run, "  calm ")) << run.output;
  EXPECT_TRUE(says(run, "lum-looks: retired is only in " + before)) << run.output;
  EXPECT_TRUE(says(run, "lum-looks: newcomer is only in " + after)) << run.output;
}

// A change no larger than the noticeable step still differs, with no pixel counted beyond it.
TEST_F(LooksCompare, ASmallChangeDiffersWithoutCountingAsNoticed) {
  writeLook(after + "/dimmed.png", 1, 144, 20);
  const ToolRun run = compare();
  EXPECT_TRUE(says(run, "  dimmed             0.0 % of the pixels changed by more than 20/255, mean change 6.67"))
      << run.output;
}

TEST_F(LooksCompare, LooksOfAnotherSizeCountAsWhollyChanged) {
  writeLook(after + "/calm.png", 1, 0, 0, kWidth * 2);
  writeLook(after + "/dimmed.png", 1, 9, 30);
  const ToolRun run = compare();
  EXPECT_TRUE(says(run, "  calm             the sizes differ")) << run.output;
  EXPECT_LT(lineOf(run, "  calm "), lineOf(run, "  dimmed ")) << run.output;
}

// The sheet: a row a differing place in the listed order, each its old look, its new look and the difference
// made bright.
TEST_F(LooksCompare, TheSheetShowsOldNewAndTheAmplifiedDifferenceOfEachPlaceThatDiffers) {
  writeLook(after + "/gone.png", 0);
  writeLook(after + "/dimmed.png", 1, 9, 30);
  const std::string sheet = folder.file("sheet.png");
  const ToolRun run = compare("--sheet '" + sheet + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  const auto picture = readPng(sheet);
  ASSERT_TRUE(picture) << run.output;
  const std::uint32_t gap = 4, label = 18;
  EXPECT_EQ(picture->width, 3 * kWidth + 4 * gap);
  EXPECT_EQ(picture->height, gap + 2 * (label + kHeight + gap));
  const auto at = [&](std::uint32_t x, std::uint32_t y, int channel) {
    return int(picture->rgba[(std::size_t{y} * picture->width + x) * 4 + std::size_t(channel)]);
  };
  const std::uint32_t firstRow = gap + label;
  const std::uint32_t secondRow = firstRow + kHeight + gap + label;
  // gone: its old gradient, its new black and a bright difference; the blue of 120 differs by 120, shown full.
  EXPECT_EQ(at(gap + 1, firstRow, 0), 50);
  EXPECT_EQ(at(2 * gap + kWidth + 1, firstRow, 0), 0);
  EXPECT_EQ(at(3 * gap + 2 * kWidth + 1, firstRow, 2), 255);
  // dimmed: a red change of 30 shown at eight times; where nothing changed, black.
  EXPECT_EQ(at(2 * gap + kWidth, secondRow, 0), 40 + 30);
  EXPECT_EQ(at(3 * gap + 2 * kWidth, secondRow, 0), 240);
  EXPECT_EQ(at(3 * gap + 2 * kWidth + 10, secondRow + 1, 0), 0);
}

TEST_F(LooksCompare, AnUnreadableLookOrFolderFailsTheComparison) {
  writeFile(after + "/gone.png", "not a picture");
  ToolRun run = compare();
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_TRUE(says(run, "lum-looks: cannot be read: " + after + "/gone.png")) << run.output;
  run = runTool("lum-looks", "compare '" + before + "' '" + folder.file("nowhere") + "'");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_TRUE(says(run, folder.file("nowhere") + ": not a folder")) << run.output;
}

TEST(LooksCommandLine, WordsItDoesNotUnderstandAreRefusedWithItsUsage) {
  const struct {
    const char* arguments;
    const char* said;
  } cases[] = {
      {"", "a verb is needed: draw, compare or check"},
      {"paint looks", "there is no verb 'paint': draw, compare or check"},
      {"draw", "draw takes the folder the looks go into"},
      {"draw looks nosuchplace", "no place is called 'nosuchplace'"},
      {"check nosuchplace", "no place is called 'nosuchplace'"},
      {"compare one", "compare takes two folders, OLD and NEW"},
      {"compare one two three", "compare takes two folders, OLD and NEW"},
      {"compare one two --sheet", "--sheet needs a value"},
      {"check --sheet s.png", "there is no option --sheet for check"},
      {"draw looks --references r", "there is no option --references for draw"},
      {"check --references", "--references needs a value"},
  };
  for (const auto& c : cases) {
    const ToolRun run = runTool("lum-looks", c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments;
    EXPECT_TRUE(says(run, std::string("lum-looks: ") + c.said + "\nusage: lum-looks draw DIR")) << run.output;
  }
}

// Drawn twice, two places give the same looks (the check passes against the first drawing); a stored look gone
// black fails the check by name, and so does a missing one.
TEST(LooksCheck, TheCheckPassesOnRepeatedLooksAndFailsOnOnesThatNoLongerMatch) {
  const TempFolder folder;
  const std::string stored = folder.file("stored");
  const std::string places = std::string(kFirstPlace) + " " + kSecondPlace;
  ToolRun run = runTool("lum-looks", "draw '" + stored + "' " + places);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(says(run, "lum-looks: 2 of 2 places drawn into " + stored)) << run.output;
  for (const char* slug : {kFirstPlace, kSecondPlace}) {
    const auto look = readPng(stored + "/" + slug + ".png");
    ASSERT_TRUE(look) << slug;
    EXPECT_EQ(look->width, 320u);
    EXPECT_EQ(look->height, 180u);
    EXPECT_GT(look->channelSpread(), 40) << slug << " shows something";
  }
  run = runTool("lum-looks", "check --references '" + stored + "' " + places);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(says(run, "lum-looks: check passed: 2 places within the bound of their stored looks (0 differ a little)"))
      << run.output;

  const auto look = readPng(stored + "/" + kFirstPlace + ".png");
  ASSERT_TRUE(look);
  ASSERT_TRUE(os::writePng(stored + "/" + kFirstPlace + ".png", look->width, look->height,
                           std::vector<std::byte>(std::size_t{look->width} * look->height * 4)));
  // The looks drawn for a failed check are kept for a person to look at: here, in the test's own folder.
  const std::string inFolder = "TMPDIR='" + folder.path() + "'";
  run = runTool(inFolder, "lum-looks", "check --references '" + stored + "' " + kFirstPlace);
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_TRUE(says(run, "BEYOND THE BOUND")) << run.output;
  EXPECT_TRUE(says(run, std::string("  ") + kFirstPlace + " ")) << run.output;
  EXPECT_TRUE(says(run, "lum-looks: check FAILED for 1 of 1 places")) << run.output;
  EXPECT_TRUE(says(run, "The looks drawn are kept in " + folder.path() + "/lum-looks-drawn-")) << run.output;

  std::filesystem::remove(stored + "/" + kSecondPlace + ".png");
  run = runTool(inFolder, "lum-looks", "check --references '" + stored + "' " + kSecondPlace);
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_TRUE(says(run, std::string("lum-looks: ") + kSecondPlace + " has no stored look")) << run.output;
  EXPECT_TRUE(says(run, "lum-looks: check FAILED for 1 of 1 places")) << run.output;
}

// A place whose lum-place run fails (here: no graphics to draw with) fails the check, with lum-place's own lines.
TEST(LooksCheck, APlaceThatCannotBeDrawnFailsTheCheckWithItsLastLines) {
  const TempFolder folder;
  ToolRun run;
  run.output =
      commandOutput("TMPDIR='" + folder.path() + "' VK_DRIVER_FILES=/nonexistent/icd.json '" + buildFolder() +
                        "/tools/lum-looks' check --references '" + folder.path() + "' " + kFirstPlace + " 2>&1",
                    &run.status);
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_TRUE(says(run, std::string("lum-looks: not drawn: ") + kFirstPlace + ": lum-place exited with 1"))
      << run.output;
  EXPECT_TRUE(says(run, "    | lum-place: no render device")) << run.output;
}

// A stand-in for lum-place beside a copy of lum-looks: it says what it was handed and fails, so that the check
// shows its lines.
constexpr const char* kStandIn = R"sh(#!/bin/sh
echo "arguments: $*"
while [ $# -gt 0 ]; do [ "$1" = --sound ] && sound=$2; shift; done
echo "tune: $(wc -c < "$sound") bytes"
echo "clock=$LUM_FIXED_CLOCK seeds=$LUM_FIXED_SEEDS threads=$LP_NUM_THREADS tz=$TZ locale=$LC_ALL facts=$LUM_DEPARTURE_PINNED"
echo "verbose=${LUM_VERBOSE:-unset} width=${LUM_PAINTING_TRACED_WIDTH:-unset}"
[ -d "$XDG_DATA_HOME" ] && [ -z "$(ls -A "$XDG_DATA_HOME")" ] && echo "an empty data folder"
[ -d "$LUM_PAINTING_KEPT_FOLDER" ] && [ -z "$(ls -A "$LUM_PAINTING_KEPT_FOLDER")" ] && echo "an empty kept folder"
exit 3
)sh";

// Each place (once, however often it is named) is handed its frames by its kind, the tool's own tune, the size and
// its picture's path, in an environment of fixed seeds, clock, zone, locale and thread count, with empty folders of its
// own, and without the caller's own LUM_ and LP_ settings.
TEST(LooksCheck, EachPlaceIsDrawnWithItsFramesInAFixedEnvironment) {
  const TempFolder folder;
  const std::string tools = folder.file("tools");
  std::filesystem::create_directory(tools);
  std::error_code failed;
  std::filesystem::create_hard_link(buildFolder() + "/tools/lum-looks", tools + "/lum-looks", failed);
  if (failed) std::filesystem::copy_file(buildFolder() + "/tools/lum-looks", tools + "/lum-looks");
  writeFile(tools + "/lum-place", kStandIn);
  std::filesystem::permissions(tools + "/lum-place", std::filesystem::perms::owner_all);
  ToolRun run;
  run.output =
      commandOutput("TMPDIR='" + folder.path() +
                        "' LUM_VERBOSE=1 LUM_PAINTING_TRACED_WIDTH=640 LP_NUM_THREADS=4 "
                        "TZ=Asia/Tokyo LC_ALL=fr_FR.UTF-8 '" +
                        tools + "/lum-looks' check --references '" + folder.path() +
                        "' worley delftroom dutchlace Worley 2>&1",
                    &run.status);
  EXPECT_EQ(run.status, 1) << run.output;
  const struct {
    const char* slug;
    const char* frames;
  } places[] = {{"worley", "60"}, {"delftroom", "15"}, {"dutchlace", "30"}};
  for (const auto& place : places) {
    const std::string slug = place.slug;
    EXPECT_TRUE(says(run, "lum-looks: not drawn: " + slug + ": lum-place exited with 3")) << run.output;
    EXPECT_TRUE(says(run, "| arguments: " + slug + " --size 320x180 --frames " + place.frames + " --sound "))
        << run.output;
    EXPECT_TRUE(says(run, "/" + slug + "/" + slug + ".png\n")) << run.output;
  }
  const std::string worleyFailed = "lum-looks: not drawn: worley:";
  EXPECT_EQ(run.output.find(worleyFailed), run.output.rfind(worleyFailed)) << "a place named twice is drawn once";
  EXPECT_TRUE(says(run, "| tune: ")) << run.output;
  EXPECT_FALSE(says(run, "| tune: 0 bytes")) << run.output;
  EXPECT_TRUE(says(run, "| clock=1781697600 seeds=1 threads=1 tz=UTC locale=C.UTF-8 facts=1\n")) << run.output;
  EXPECT_TRUE(says(run, "| verbose=unset width=unset\n")) << run.output;
  EXPECT_TRUE(says(run, "| an empty data folder\n")) << run.output;
  EXPECT_TRUE(says(run, "| an empty kept folder\n")) << run.output;
}

}  // namespace
}  // namespace lum::testing
