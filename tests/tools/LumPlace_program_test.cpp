// lum-place run as a whole program on the software graphics: Threadwell and the Spark over a click track and over
// silence, their grabs read back and compared, the Catch and its trace, runs repeated, the lobby, and the refusals
// of bad names and bad arguments.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "PngPicture.h"
#include "os/PngFile.h"
#include "testing/ChildProcess.h"
#include "testing/TempFolder.h"
#include "ToolRun.h"

namespace lum::testing {
namespace {

constexpr const char* kSize = "320x180";

std::string toolPath(const std::string& name) { return buildFolder() + "/tools/" + name; }

// The lines of the output that start with `start`.
std::vector<std::string> linesStarting(const std::string& output, const std::string& start) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(start, 0) == 0) lines.push_back(line);
  }
  return lines;
}

// The count of frames that heard an onset, from the run's summary line; -1 without one.
int onsetFrames(const std::string& output) {
  std::smatch match;
  const std::regex summary("; ([0-9]+) frames heard an onset");
  return std::regex_search(output, match, summary) ? std::stoi(match[1]) : -1;
}

class LumPlace : public ::testing::Test {
 protected:
  void SetUp() override {
    const ToolRun made = runTool("lum-sounds", "'" + clicks() + "' clicks 120 5");
    ASSERT_EQ(made.status, 0) << made.output;
  }

  std::string clicks() const { return folder_.file("clicks.wav"); }
  std::string file(const std::string& name) const { return folder_.file(name); }

  // Threadwell for `frames` frames, a grab every 60 into `stem`-NNNN.png.
  ToolRun threadwell(const std::string& sound, int frames, const std::string& stem) const {
    return runTool("lum-place", "threadwell --size " + std::string(kSize) + " --frames " + std::to_string(frames) +
                                    " " + sound + " --png '" + file(stem + ".png") + "' --every 60");
  }

  std::vector<PngPicture> grabs(const std::string& stem, int frames) const {
    std::vector<PngPicture> pictures;
    for (int frame = 60; frame <= frames; frame += 60) {
      char name[64];
      std::snprintf(name, sizeof name, "%s-%04d.png", stem.c_str(), frame);
      const auto picture = readPng(file(name));
      EXPECT_TRUE(picture) << name;
      if (picture) pictures.push_back(*picture);
    }
    return pictures;
  }

  TempFolder folder_;
};

// The same frames with the clicks and in silence. Silence launches no rings and lights no bands: the filaments
// and the well still turn, slowly (a grab a second apart moves by about 1 of 255), and dimmer than with the
// clicks. With the clicks each second's grab moves many times more, and from the second second on the picture
// is far from the silent one at the same frame.
TEST_F(LumPlace, ThreadwellMovesWithTheClicksAndDriftsSlowlyInSilence) {
  const ToolRun loud = threadwell("--sound '" + clicks() + "'", 240, "loud");
  ASSERT_EQ(loud.status, 0) << loud.output;
  EXPECT_GT(onsetFrames(loud.output), 4) << loud.output;
  const ToolRun quiet = threadwell("--silence", 240, "quiet");
  ASSERT_EQ(quiet.status, 0) << quiet.output;
  EXPECT_EQ(onsetFrames(quiet.output), 0) << quiet.output;
  const std::vector<PngPicture> heard = grabs("loud", 240);
  const std::vector<PngPicture> silent = grabs("quiet", 240);
  ASSERT_EQ(heard.size(), 4u);
  ASSERT_EQ(silent.size(), 4u);
  for (std::size_t i = 0; i < heard.size(); ++i) {
    EXPECT_EQ(heard[i].width, 320u);
    EXPECT_EQ(heard[i].height, 180u);
    EXPECT_GT(heard[i].channelSpread(), 64) << "grab " << i + 1;
    EXPECT_GT(silent[i].channelSpread(), 32) << "grab " << i + 1;
    EXPECT_LT(silent[i].meanLevel(), heard[i].meanLevel()) << "grab " << i + 1;
    if (i > 0) {
      EXPECT_GT(meanDifference(heard[i], silent[i]), 5.0) << "grab " << i + 1 << " with the clicks and in silence";
      EXPECT_GT(meanDifference(heard[i - 1], heard[i]), 5.0) << "grabs " << i << " and " << i + 1;
      const double drift = meanDifference(silent[i - 1], silent[i]);
      EXPECT_GT(drift, 0.0) << "grabs " << i << " and " << i + 1 << " in silence";
      EXPECT_LT(drift, 5.0) << "grabs " << i << " and " << i + 1 << " in silence";
    }
  }
}

TEST_F(LumPlace, TheSameArgumentsGiveTheSameRun) {
  const ToolRun first = threadwell("--sound '" + clicks() + "'", 120, "first");
  const ToolRun second = threadwell("--sound '" + clicks() + "'", 120, "second");
  ASSERT_EQ(first.status, 0) << first.output;
  ASSERT_EQ(second.status, 0) << second.output;
  const std::vector<std::string> summary = linesStarting(first.output, "lum-place: threadwell drew ");
  ASSERT_EQ(summary.size(), 1u) << first.output;
  EXPECT_EQ(linesStarting(second.output, "lum-place: threadwell drew "), summary);
  const std::vector<PngPicture> once = grabs("first", 120);
  const std::vector<PngPicture> again = grabs("second", 120);
  ASSERT_EQ(once.size(), 2u);
  ASSERT_EQ(again.size(), 2u);
  for (std::size_t i = 0; i < once.size(); ++i) {
    EXPECT_GT(once[i].channelSpread(), 64) << "grab " << i + 1;
    EXPECT_TRUE(once[i].rgba == again[i].rgba) << "the grabs of frame " << 60 * (i + 1) << " differ";
  }
}

// The Mist shows the time and the date on its clock: with the clock fixed it shows the same on every run, and
// another fixed moment (another hour, minute, day and month) shows otherwise.
TEST_F(LumPlace, AFixedClockHoldsTheTimeTheMistShows) {
  const auto mist = [&](const char* clock, const std::string& stem) {
    const ToolRun run = runTool(std::string("TZ=UTC LC_ALL=C.UTF-8 LUM_FIXED_CLOCK=") + clock, "lum-place",
                                "mist --size 320x180 --frames 10 --silence --png '" + file(stem + ".png") + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    return readPng(file(stem + ".png"));
  };
  const auto noon = mist("1781697600", "noon");  // Wednesday 17 June 2026, 12:00
  const auto noonAgain = mist("1781697600", "noon-again");
  const auto evening = mist("1804541700", "evening");  // Monday 8 March 2027, 21:35
  ASSERT_TRUE(noon && noonAgain && evening);
  EXPECT_TRUE(noon->rgba == noonAgain->rgba) << "the same fixed time, the same picture";
  // The clock's digits at the right of the screen.
  std::size_t changed = 0;
  for (std::uint32_t y = 80; y < 130; ++y) {
    for (std::uint32_t x = 240; x < 320; ++x) {
      const std::size_t at = (std::size_t{y} * noon->width + x) * 4;
      changed += noon->rgba[at] != evening->rgba[at] ? 1 : 0;
    }
  }
  EXPECT_GT(changed, 40u) << "the clock shows another time and date";
}

TEST_F(LumPlace, AResizeAndACommandGoThroughTheRealPath) {
  const ToolRun run = runTool("lum-place", "threadwell --size 160x90 --frames 40 --silence --resize 20:200x100 "
                                       "--command 10:1:1 --png '" + file("resized.png") + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("frame 20: the picture is now 200x100"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("frame 10: command 1 (1) not handled"), std::string::npos) << run.output;
  const auto picture = readPng(file("resized.png"));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 200u);
  EXPECT_EQ(picture->height, 100u);
  EXPECT_GT(picture->channelSpread(), 32);
}

TEST_F(LumPlace, TheLobbyDrawsItsTitleCard) {
  const ToolRun run = runTool("lum-place", "lobby --frames 60 --size 640x360 --png '" + file("lobby.png") + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  const auto picture = readPng(file("lobby.png"));
  ASSERT_TRUE(picture);
  EXPECT_GT(picture->channelSpread(), 64);
}

// The Spark over ten seconds of clicks and of silence. With the clicks the spark spreads: every grab differs from
// the one before and from the silent grab of the same frame. In silence nothing spreads while the lit points
// cool, so the last grab is darker than the first.
TEST_F(LumPlace, TheSparkSpreadsWithTheClicksAndCoolsInSilence) {
  const ToolRun made = runTool("lum-sounds", "'" + file("clicks10.wav") + "' clicks 120 10");
  ASSERT_EQ(made.status, 0) << made.output;
  const auto spark = [&](const std::string& sound, const std::string& stem) {
    return runTool("lum-place", "spark --size " + std::string(kSize) + " --frames 600 " + sound + " --png '" +
                                    file(stem + ".png") + "' --every 150");
  };
  const ToolRun loud = spark("--sound '" + file("clicks10.wav") + "'", "spark");
  ASSERT_EQ(loud.status, 0) << loud.output;
  const ToolRun quiet = spark("--silence", "still");
  ASSERT_EQ(quiet.status, 0) << quiet.output;
  std::vector<PngPicture> heard;
  std::vector<PngPicture> silent;
  for (int frame = 150; frame <= 600; frame += 150) {
    char name[64];
    std::snprintf(name, sizeof name, "-%04d.png", frame);
    const auto withClicks = readPng(file(std::string("spark") + name));
    const auto inSilence = readPng(file(std::string("still") + name));
    ASSERT_TRUE(withClicks && inSilence) << name;
    heard.push_back(*withClicks);
    silent.push_back(*inSilence);
  }
  for (std::size_t i = 0; i < heard.size(); ++i) {
    EXPECT_GT(heard[i].channelSpread(), 64) << "grab " << i + 1;
    EXPECT_GT(meanDifference(heard[i], silent[i]), 0.5) << "grab " << i + 1 << " with the clicks and in silence";
    if (i > 0) {
      EXPECT_GT(meanDifference(heard[i - 1], heard[i]), 0.5) << "grabs " << i << " and " << i + 1;
    }
  }
  EXPECT_LT(silent.back().meanLevel(), silent.front().meanLevel());
}

TEST_F(LumPlace, TheSparkOpensAtTheLargeSize) {
  const ToolRun run = runTool("lum-place", "spark --size 1280x720 --frames 3 --sound '" + clicks() + "' --png '" +
                                               file("large.png") + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  const auto picture = readPng(file("large.png"));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 1280u);
  EXPECT_GT(picture->channelSpread(), 64);
}

// No display reports a refresh rate to lum-place, so it tells the places the rate the program paces at then,
// sixty: the Skyline's ask names it, and on these graphics takes its lowest rung rather than measuring.
TEST_F(LumPlace, PlacesHearSixtyHertzAsFromADisplayThatReportsNone) {
  const ToolRun run = runTool("lum-place", "skyline --size 160x90 --frames 2 --sound '" + clicks() + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(says(run, " at 60 Hz draws with the processor, so it takes its lowest rung")) << run.output;
  EXPECT_FALSE(says(run, "Rightsizer 1.0: measuring")) << run.output;
}

// The Catch with its trace on and a picture scale below the least: the scale is refused in words, the loudness is
// reported every five seconds, and its grabs show gems over clouds that change from grab to grab.
TEST_F(LumPlace, TheCatchTracesItsGameAndItsGrabsChange) {
  const ToolRun made = runTool("lum-sounds", "'" + file("clicks12.wav") + "' clicks 120 12");
  ASSERT_EQ(made.status, 0) << made.output;
  ToolRun run;
  run.output = commandOutput("LUM_CATCH_TRACE=1 LUM_CATCH_SCALE=0.4 "
                             "VK_DRIVER_FILES=/usr/share/vulkan/icd.d/lvp_icd.json '" +
                                 toolPath("lum-place") + "' catch --size " + std::string(kSize) +
                                 " --frames 720 --sound '" + file("clicks12.wav") + "' --png '" + file("catch.png") +
                                 "' --every 240 2>&1",
                             &run.status);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("CatchEffect 1.0: LUM_CATCH_SCALE=0.4 is ignored; it must lie between 0.42 and 1.\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(linesStarting(run.output, "CATCH LOUDNESS at 5 s: ").size(), 1u) << run.output;
  EXPECT_EQ(linesStarting(run.output, "CATCH LOUDNESS at 10 s: ").size(), 1u) << run.output;
  std::vector<PngPicture> pictures;
  for (const char* name : {"catch-0240.png", "catch-0480.png", "catch-0720.png"}) {
    const auto picture = readPng(file(name));
    ASSERT_TRUE(picture) << name;
    EXPECT_GT(picture->channelSpread(), 64) << name;
    pictures.push_back(*picture);
  }
  EXPECT_GT(meanDifference(pictures[0], pictures[1]), 0.2);
  EXPECT_GT(meanDifference(pictures[1], pictures[2]), 0.2);
}

TEST_F(LumPlace, TheCatchOpensAtTheLargeSize) {
  const ToolRun run = runTool("lum-place", "catch --size 1280x720 --frames 2 --sound '" + clicks() + "' --png '" +
                                               file("large.png") + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  const auto picture = readPng(file("large.png"));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 1280u);
  EXPECT_GT(picture->channelSpread(), 64);
  EXPECT_TRUE(linesStarting(run.output, "CATCH ").empty()) << "no trace unless asked for";
}

// The user's pictures are made from the path as the shell makes them from its kept list, and listed before the
// place opens.
TEST_F(LumPlace, ChosenPicturesAreListedBeforeThePlaceOpens) {
  const std::string folder = file("Holiday");
  ASSERT_EQ(std::system(("mkdir -p '" + folder + "' && cp '" + clicks() + "' '" + folder + "/not-a-picture.wav'").c_str()),
            0);
  const std::vector<std::byte> pixels(4 * 4 * 4, std::byte{64});
  ASSERT_TRUE(os::writePng(folder + "/a.png", 4, 4, pixels));
  ASSERT_TRUE(os::writePng(folder + "/b.png", 4, 4, pixels));
  const ToolRun run = runTool("lum-place", "threadwell --frames 2 --silence --size 64x36 --pictures '" + folder + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("pictures: 2 found in what was chosen last time (0 of it not there)\n"), std::string::npos)
      << run.output;
  EXPECT_LT(run.output.find("pictures: 2 found"), run.output.find("lum-place: threadwell open at"));
}

// A run takes the pipelines the program keeps in the user's data folder and keeps what it made there, so that a
// run after it starts as the program's second start does. A file the driver cannot take is set aside, and the run
// puts a whole one in its place.
TEST_F(LumPlace, ARunKeepsItsPipelinesInTheProgramsCacheForTheNext) {
  const std::string data = "XDG_DATA_HOME='" + file("data") + "'";
  const std::string cache = file("data/Sonorelume/pipelines.bin");
  const std::string arguments = "threadwell --frames 2 --silence --size 64x36";
  const ToolRun first = runTool(data, "lum-place", arguments);
  ASSERT_EQ(first.status, 0) << first.output;
  EXPECT_TRUE(says(first, "pipelines: none kept from an earlier run\n")) << first.output;
  const std::string kept = readFile(cache);
  EXPECT_GT(kept.size(), 64u) << "a header and the driver's data";
  writeFile(cache, "not a cache of pipelines, only bytes that look nothing like one at all");
  const ToolRun spoiled = runTool(data, "lum-place", arguments);
  ASSERT_EQ(spoiled.status, 0) << spoiled.output;
  EXPECT_TRUE(says(spoiled, "pipelines: the pipelines kept from an earlier run are set aside: ")) << spoiled.output;
  EXPECT_GT(readFile(cache).size(), 64u) << "a whole file kept in its place";
  const ToolRun again = runTool(data, "lum-place", arguments);
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_TRUE(says(again, " MB kept from an earlier run, taken\n")) << again.output;
}

TEST_F(LumPlace, AnUnknownPlaceIsRefusedByName) {
  const ToolRun run = runTool("lum-place", "nowhere --frames 2");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("no place is called 'nowhere'"), std::string::npos) << run.output;
}

// A copy of the tool away from the build folder finds no Shaders folder beside it, so Threadwell cannot make its
// pipeline and refuses to open.
TEST_F(LumPlace, APlaceThatCannotBeMadeReadyEndsTheRun) {
  const std::string copy = file("tools/lum-place");
  int status = -1;
  commandOutput("mkdir -p '" + file("tools") + "' && cp '" + toolPath("lum-place") + "' '" + copy + "'", &status);
  ASSERT_EQ(status, 0);
  ToolRun run;
  run.output = commandOutput("'" + copy + "' threadwell --frames 2 2>&1", &run.status);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("threadwell did not open (at making it ready)"), std::string::npos) << run.output;
}

// The words of Threadwell's fragment shader as the build compiled it.
std::vector<std::uint32_t> threadwellFragmentWords() {
  const std::string text = readFile(buildFolder() + "/Shaders/threadwellFragment.spv");
  std::vector<std::uint32_t> words(text.size() / 4);
  std::memcpy(words.data(), text.data(), words.size() * 4);
  return words;
}

// The place of the first instruction for which `wanted(its words)` holds; the module's length when there is none.
template <class Wanted>
std::size_t instructionWhere(const std::vector<std::uint32_t>& words, Wanted wanted) {
  std::size_t at = 5;
  while (at < words.size() && (words[at] >> 16) != 0 && at + (words[at] >> 16) <= words.size()) {
    if (wanted(&words[at])) return at;
    at += words[at] >> 16;
  }
  return words.size();
}

// A copy of the tool in the test's folder, beside the build's shaders with Threadwell's fragment replaced by
// `fragment`, run on Threadwell for one frame in silence.
ToolRun threadwellWithFragment(const TempFolder& folder, const std::vector<std::uint32_t>& fragment) {
  ToolRun run;
  commandOutput("mkdir -p '" + folder.file("tools") + "' '" + folder.file("Shaders") + "' && cp '" +
                    toolPath("lum-place") + "' '" + folder.file("tools/lum-place") + "' && ln -s '" + buildFolder() +
                    "'/Shaders/*.spv '" + folder.file("Shaders") + "/' && ln -s '" + buildFolder() +
                    "/beatnet_ballroom.bin' '" + folder.file("beatnet_ballroom.bin") + "'",
                &run.status);
  if (run.status != 0) return run;
  std::remove(folder.file("Shaders/threadwellFragment.spv").c_str());
  writeFile(folder.file("Shaders/threadwellFragment.spv"),
            std::string(reinterpret_cast<const char*>(fragment.data()), fragment.size() * 4));
  run.output = commandOutput("VK_DRIVER_FILES=/usr/share/vulkan/icd.d/lvp_icd.json XDG_DATA_HOME='" +
                                 folder.file("data") + "' '" + folder.file("tools/lum-place") +
                                 "' threadwell --frames 1 --silence 2>&1",
                             &run.status);
  return run;
}

// A shader that uses an id nothing defines is refused by the validator before the driver sees it (a driver may
// crash on it), and the place says why it did not open.
TEST_F(LumPlace, AShaderTheValidatorRejectsNeverReachesTheDriver) {
  std::vector<std::uint32_t> words = threadwellFragmentWords();
  const std::uint32_t undefined = words[3]++;  // an id within the bound that no instruction defines
  constexpr std::uint32_t kStore = 62;
  const std::size_t at = instructionWhere(words, [](const std::uint32_t* in) { return (in[0] & 0xFFFF) == kStore; });
  ASSERT_LT(at, words.size()) << "the fragment stores its colour";
  words[at + 2] = undefined;
  const ToolRun run = threadwellWithFragment(folder_, words);
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("the SPIR-V validator refuses it ("), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("threadwell did not open"), std::string::npos) << run.output;
}

// Threadwell's fragment moved to read its picture at a texture index its pass binds nothing at: the place opens
// and draws its frame, but the pass checks refuse its one draw, and a run with a single refused draw fails.
TEST_F(LumPlace, ARunWhoseDrawsAreRefusedFails) {
  std::vector<std::uint32_t> words = threadwellFragmentWords();
  constexpr std::uint32_t kDecorate = 71, kBinding = 33, kFirstTexture = 96;
  const std::size_t at = instructionWhere(words, [](const std::uint32_t* in) {
    return (in[0] & 0xFFFF) == kDecorate && (in[0] >> 16) == 4 && in[2] == kBinding && in[3] == kFirstTexture;
  });
  ASSERT_LT(at, words.size()) << "the fragment reads the previous picture at the first texture index";
  words[at + 3] = kFirstTexture + 1;
  const ToolRun run = threadwellWithFragment(folder_, words);
  EXPECT_NE(run.output.find("lum-place: threadwell drew 1 frames"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("reads fragment texture 1"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("statistic: draws refused = 1\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("draws were refused by the pass checks"), std::string::npos) << run.output;
  EXPECT_EQ(run.status, 1) << "a run whose draws were refused ended as if it had passed:\n" << run.output;
}

TEST_F(LumPlace, AMissingSoundFileIsRefused) {
  const ToolRun run = runTool("lum-place", "threadwell --frames 2 --sound '" + file("absent.wav") + "'");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("absent.wav"), std::string::npos) << run.output;
}

TEST_F(LumPlace, BadArgumentsGiveTheUsage) {
  const struct {
    const char* arguments;
    const char* problem;
  } cases[] = {
      {"", "the place's name (its slug) is needed"},
      {"threadwell --frames 0", "--frames takes a whole number"},
      {"threadwell --frames", "--frames needs a value"},
      {"threadwell --size 320x", "--size takes WxH"},
      {"threadwell --size 0x10", "--size takes WxH"},
      {"threadwell --silence --sound x.wav", "--sound FILE.wav or --silence, once"},
      {"threadwell --bright", "there is no option --bright"},
      {"threadwell batcat", "one place at a time"},
      {"threadwell --command 5:300:1", "--command takes FRAME:CODE:ARG"},
      {"threadwell --command 5:1", "--command takes FRAME:CODE:ARG"},
      {"threadwell --frames 10 --resize 11:64x64", "--resize names frame 11, after the last of 10 frames"},
      {"threadwell --every 5", "--every needs --png"},
      {"threadwell --frames 10 --every 11 --png x.png", "--every 11 grabs nothing in 10 frames"},
      {"threadwell --pictures", "--pictures needs a value"},
      {"threadwell --videos ''", "--videos takes a path"},
  };
  for (const auto& given : cases) {
    const ToolRun run = runTool("lum-place", given.arguments);
    EXPECT_EQ(run.status, 2) << given.arguments;
    EXPECT_NE(run.output.find(given.problem), std::string::npos) << given.arguments << "\n" << run.output;
    EXPECT_NE(run.output.find("usage: lum-place SLUG"), std::string::npos) << given.arguments;
  }
}

}  // namespace
}  // namespace lum::testing
