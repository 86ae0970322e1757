// lum-place opening the busy boxes on the software graphics over a 120-beat song: each toy opens at the small
// size and the large one, its grabs change from frame to frame, the music changes the picture against silence,
// the ring stacker and the carousel lay out alike on two runs, the xylophone, the rattles, the marble wall, the
// fire engines and the bead maze write their frame logs and the talking animals report what they heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "PngPicture.h"
#include "hearing/WavFile.h"
#include "testing/ChildProcess.h"
#include "testing/TempFolder.h"
#include "ToolRun.h"

namespace lum::testing {
namespace {

class LumPlaceBusyBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    const ToolRun made = runTool("", "lum-sounds", "'" + song() + "' song 120 12");
    ASSERT_EQ(made.status, 0) << made.output;
  }

  std::string song() const { return folder_.file("song.wav"); }
  std::string file(const std::string& name) const { return folder_.file(name); }

  TempFolder folder_;
};

// One toy a case, so that each stays short.
class LumPlaceBusyBox : public LumPlaceBusyBoxes, public ::testing::WithParamInterface<const char*> {};

TEST_P(LumPlaceBusyBox, OpensMovesWithTheMusicAndDiffersFromSilence) {
  const char* slug = GetParam();
  const std::string stem = file(slug);
  const ToolRun loud = runTool("", "lum-place",
                               std::string(slug) + " --size 320x180 --frames 240 --sound '" + song() + "' --png '" +
                                   stem + ".png' --every 120");
  ASSERT_EQ(loud.status, 0) << slug << loud.output;
  const ToolRun quiet = runTool(
      "", "lum-place", std::string(slug) + " --size 320x180 --frames 240 --silence --png '" + stem + "-still.png'");
  ASSERT_EQ(quiet.status, 0) << slug << quiet.output;
  const auto first = readPng(stem + "-0120.png");
  const auto second = readPng(stem + "-0240.png");
  const auto still = readPng(stem + "-still.png");
  ASSERT_TRUE(first && second && still) << slug;
  EXPECT_GT(first->channelSpread(), 64) << slug << ": not a near-uniform picture";
  EXPECT_GT(meanDifference(*first, *second), 0.2) << slug << ": the grabs change";
  EXPECT_GT(meanDifference(*second, *still), 0.2) << slug << ": music against silence";
  const ToolRun large = runTool(
      "", "lum-place", std::string(slug) + " --size 1280x720 --frames 2 --silence --png '" + stem + "-large.png'");
  ASSERT_EQ(large.status, 0) << slug << large.output;
}

INSTANTIATE_TEST_SUITE_P(Toys, LumPlaceBusyBox,
                         ::testing::Values("ringstacker", "carousel", "xylophone", "littletrain", "shapesorter",
                                           "talkinganimals", "rattles", "marblewall", "fireengines",
                                           "beadmaze", "backhoe", "dinosaur", "latchboard",
                                           "littledoors"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_F(LumPlaceBusyBoxes, TheRingStackerAndTheCarouselLayOutAlikeOnTwoRuns) {
  for (const char* slug : {"ringstacker", "carousel"}) {
    std::vector<PngPicture> runs;
    for (int run = 0; run < 2; ++run) {
      const std::string grab = file(std::string(slug) + std::to_string(run) + ".png");
      const ToolRun made = runTool("LUM_LAUNCH_SEED=1", "lum-place",
                                   std::string(slug) + " --size 320x180 --frames 30 --silence --png '" + grab + "'");
      ASSERT_EQ(made.status, 0) << slug << made.output;
      const auto picture = readPng(grab);
      ASSERT_TRUE(picture) << slug;
      runs.push_back(*picture);
    }
    EXPECT_EQ(meanDifference(runs[0], runs[1]), 0.0) << slug;
  }
}

TEST_F(LumPlaceBusyBoxes, TheXylophoneLogsItsSeedAndItsStrikes) {
  const std::string log = file("xy.tsv");
  const ToolRun run = runTool("LUM_XYLOPHONE_LOG='" + log + "'", "lum-place",
                              "xylophone --size 320x180 --frames 600 --sound '" + song() + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  std::ifstream in(log);
  std::string first, line, last;
  std::getline(in, first);
  EXPECT_EQ(first, "# xylophone frame log\tseed\t2415085369");
  while (std::getline(in, line)) last = line;
  std::istringstream fields(last);
  std::string field;
  for (int i = 0; i < 23; ++i) std::getline(fields, field, '\t');
  EXPECT_GE(std::stoi(field), 10) << "strikes, the 23rd field of " << last;
}

TEST_F(LumPlaceBusyBoxes, TheRattlesLogEveryBandAndReportHowTheyMove) {
  const std::string log = file("r.tsv");
  const std::string grabs = file("r.png");
  const ToolRun run = runTool("LUM_RATTLES_LOG='" + log + "'", "lum-place",
                              "rattles --size 320x180 --frames 600 --sound '" + song() + "' --png '" + grabs +
                                  "' --every 150");
  ASSERT_EQ(run.status, 0) << run.output;
  std::ifstream in(log);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "# rattles frame log\tseed\t1386705205");
  std::getline(in, line);
  EXPECT_EQ(line.rfind("frame\tseconds\tstep\trms\t", 0), 0u) << line;
  int rows = 0;
  while (std::getline(in, line)) {
    ++rows;
    // The row number, 15 values and the barrel's tilt, then the 192 band levels.
    ASSERT_EQ(std::count(line.begin(), line.end(), '\t') + 1, 16 + 192) << "row " << rows;
  }
  EXPECT_EQ(rows, 600);
  std::size_t at = 0;
  for (const char* name : {"ball roll", "ring rock", "barrel turn", "paddles open", "roly-poly lean",
                           "flower shake", "swell"}) {
    const std::size_t found = run.output.find(std::string("statistic: ") + name + " = ", at);
    ASSERT_NE(found, std::string::npos) << name << " in order in\n" << run.output;
    at = found;
  }
  const auto first = readPng(file("r-0150.png"));
  const auto last = readPng(file("r-0600.png"));
  ASSERT_TRUE(first && last);
  EXPECT_GT(first->channelSpread(), 64) << "not a near-uniform picture";
  EXPECT_GT(meanDifference(*first, *last), 0.2) << "the grabs differ";
}

TEST_F(LumPlaceBusyBoxes, TheMarbleWallLogsItsSeedAndLetsMarblesGo) {
  const std::string drums = file("drums.wav");
  const ToolRun made = runTool("", "lum-sounds", "'" + drums + "' song 120 40");
  ASSERT_EQ(made.status, 0) << made.output;
  const std::string log = file("m.tsv");
  // The log's positions are those of a 1280 by 720 picture whatever is drawn, so a small picture keeps it quick.
  const ToolRun run = runTool("LUM_MARBLEWALL_LOG='" + log + "'", "lum-place",
                              "marblewall --size 160x90 --frames 2400 --sound '" + drums + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  std::ifstream in(log);
  std::string first, line, last;
  std::getline(in, first);
  EXPECT_EQ(first, "# marble wall frame log\tseed\t1296126540\tballs\t4");
  while (std::getline(in, line)) last = line;
  std::istringstream fields(last);
  std::string field;
  for (int i = 0; i < 8; ++i) std::getline(fields, field, '\t');
  EXPECT_GE(std::stoi(field), 4) << "released, the 8th field of " << last.substr(0, 120);
}

// The sandpit does not depend on the picture's size, so the smallest picture keeps the minute of drums quick.
TEST_F(LumPlaceBusyBoxes, TheBackhoeDigsRoundsToTheDrumsAndNoneInSilence) {
  const std::string drums = file("backhoe-drums.wav");
  const ToolRun made = runTool("", "lum-sounds", "'" + drums + "' song 120 60");
  ASSERT_EQ(made.status, 0) << made.output;
  struct Case {
    std::string run;
    int fewest;
    int most;
  };
  // Silence digs nothing from its first frame, so a tenth of the run shows it.
  const Case cases[] = {{"--frames 3600 --sound '" + drums + "'", 5, 1000}, {"--frames 360 --silence", 0, 0}};
  for (const Case& c : cases) {
    const ToolRun run = runTool("", "lum-place", "backhoe --size 64x36 " + c.run);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::size_t at = run.output.find("statistic: rounds dug = ");
    ASSERT_NE(at, std::string::npos) << run.output;
    const int rounds = std::stoi(run.output.substr(at + 24));
    EXPECT_GE(rounds, c.fewest) << c.run;
    EXPECT_LE(rounds, c.most) << c.run;
  }
}

TEST_F(LumPlaceBusyBoxes, TheBeadMazeLogsItsSeedAndCarriesBeadsOnTheDrums) {
  const std::string drums = file("drums.wav");
  const ToolRun made = runTool("", "lum-sounds", "'" + drums + "' song 120 30");
  ASSERT_EQ(made.status, 0) << made.output;
  const std::string log = file("b.tsv");
  // The log does not depend on the picture's size, so a small picture keeps the long run quick.
  const ToolRun run = runTool("LUM_BEADMAZE_LOG='" + log + "'", "lum-place",
                              "beadmaze --size 160x90 --frames 1800 --sound '" + drums + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  std::ifstream in(log);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "# beadmaze frame log\tseed\t3199023662\tbands\t192");
  std::getline(in, line);
  int rows = 0;
  int travelling = 0;
  while (std::getline(in, line)) {
    ++rows;
    std::istringstream fields(line);
    std::string field;
    // The row number, dt, kick, section, the 192 bands and the 16 beads' places; then the five wires' flags.
    for (int i = 0; i < 4 + 192 + 16; ++i) std::getline(fields, field, '\t');
    for (int wire = 0; wire < 5 && std::getline(fields, field, '\t'); ++wire) travelling += field == "1";
  }
  EXPECT_EQ(rows, 1800);
  EXPECT_GT(travelling, 0) << "no wire carried its beads";
}

// The hand-chosen start holds the day and the visitor to their ranges; the program's fixed seeds show seed 0.
TEST_F(LumPlaceBusyBoxes, TheDinosaurStartsAtTheChosenHourWithTheChosenVisitor) {
  const ToolRun run = runTool("LUM_DINOSAUR_DAY=9 LUM_DINOSAUR_VISITOR=7", "lum-place",
                              "dinosaur --size 64x36 --frames 60 --silence");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("statistic: showing's seed = 0\n"), std::string::npos) << run.output;
  const std::size_t at = run.output.find("statistic: time of day = ");
  ASSERT_NE(at, std::string::npos) << run.output;
  EXPECT_NEAR(std::stod(run.output.substr(at + 25)), 5.999, 1e-4) << "held below 6, and not moved by silence";
}

// The door lines do not depend on the picture's size, so the smallest picture keeps the minute of drums quick.
TEST_F(LumPlaceBusyBoxes, TheLatchBoardLogsItsFriendsAndItsDoorsOpening) {
  const std::string drums = file("latch-drums.wav");
  const ToolRun made = runTool("", "lum-sounds", "'" + drums + "' song 120 60");
  ASSERT_EQ(made.status, 0) << made.output;
  const ToolRun run = runTool("LUM_LATCHBOARD_LOG=1", "lum-place",
                              "latchboard --size 64x36 --frames 3600 --sound '" + drums + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  std::istringstream lines(run.output);
  std::string line;
  int starts = 0, opened = 0;
  while (std::getline(lines, line)) {
    starts += line.rfind("latchboard-start: showing ", 0) == 0;
    opened += line.rfind("latchboard-open: ", 0) == 0;
  }
  EXPECT_EQ(starts, 1) << run.output;
  EXPECT_GE(opened, 1) << run.output;
}

// The openings report asks for verbose lines; half a minute of drums at the smallest size keeps it quick.
TEST_F(LumPlaceBusyBoxes, TheLittleDoorsReportTheirOpenings) {
  const std::string drums = file("doors-drums.wav");
  const ToolRun made = runTool("", "lum-sounds", "'" + drums + "' song 120 30");
  ASSERT_EQ(made.status, 0) << made.output;
  const ToolRun run = runTool("LUM_VERBOSE=1", "lum-place",
                              "littledoors --size 64x36 --frames 1800 --sound '" + drums + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("LittleDoorsEffect 1.0: every door worked out at every pixel (no quad vote here)\n"),
            std::string::npos) << run.output;
  EXPECT_NE(run.output.find("LittleDoorsEffect 1.0: opening 1, door "), std::string::npos) << run.output;
}

// 30 s of the song, 4 s of silence and 26 s more, as one mono file.
void writeSongWithAGap(const std::string& path, const std::string& scratch) {
  std::vector<float> mono;
  double rate = 48000;
  for (const char* seconds : {"30", "26"}) {
    const ToolRun made = runTool("", "lum-sounds", "'" + scratch + "' song 120 " + seconds);
    ASSERT_EQ(made.status, 0) << made.output;
    const std::optional<WavSound> part = readWav(scratch);
    ASSERT_TRUE(part);
    rate = part->sampleRate;
    mono.insert(mono.end(), part->mono.begin(), part->mono.end());
    if (mono.size() == part->mono.size()) mono.insert(mono.end(), std::size_t(4 * rate), 0.0f);
  }
  std::ofstream(path, std::ios::binary) << encodeWav(mono, int(rate), 1);
}

TEST_F(LumPlaceBusyBoxes, TheFireEnginesThrowWaterAndChangeTheBoardWhenTheMusicComesBack) {
  const std::string gap = file("gap.wav");
  writeSongWithAGap(gap, file("part.wav"));
  const std::string log = file("f.tsv");
  // The log does not depend on the picture's size, so a small picture keeps the long run quick.
  const ToolRun run = runTool("LUM_FIREENGINES_LOG='" + log + "'", "lum-place",
                              "fireengines --size 160x90 --frames 3600 --sound '" + gap + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  std::ifstream in(log);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "# fireengines frame log\tseed\t4046327413\tbands\t192");
  std::getline(in, line);
  int rows = 0;
  while (std::getline(in, line)) {
    ++rows;
    ASSERT_EQ(std::count(line.begin(), line.end(), '\t') + 1, 11 + 192 + 5 + 16 + 1) << "row " << rows;
  }
  EXPECT_EQ(rows, 3600);
  const auto count = [&](const std::string& name) {
    const std::size_t at = run.output.find("statistic: " + name + " = ");
    return at == std::string::npos ? -1 : std::stoi(run.output.substr(at + name.size() + 14));
  };
  EXPECT_GT(count("drops thrown"), 0) << run.output;
  EXPECT_GT(count("drops landed"), 0) << run.output;
  EXPECT_EQ(count("board changes"), 2) << "the first music and the music back after the gap\n" << run.output;
}

TEST_F(LumPlaceBusyBoxes, TheTalkingAnimalsSayWhatTheyHeardEveryFiveSecondsWhenVerbose) {
  const ToolRun run = runTool("LUM_VERBOSE=1", "lum-place",
                              "talkinganimals --size 320x180 --frames 660 --sound '" + song() + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  std::istringstream lines(run.output);
  std::string line;
  int heard = 0;
  while (std::getline(lines, line)) heard += line.rfind("TalkingAnimalsEffect 1.0: heard", 0) == 0;
  EXPECT_EQ(heard, 2) << run.output;
}

}  // namespace
}  // namespace lum::testing
