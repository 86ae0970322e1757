/*
 * Tests for MachineTier, which picks and adjusts a rendering tier. They cover naming the tiers,
 * guessing a tier from a graphics device name, and choosing the processor rung from the device
 * type. They also exercise the per-frame controller: it smooths the ratio of frame time to budget,
 * nudges a render scale on every call, and changes tier at most once per 90-call hold. The last
 * group covers storing the tier as a one-word text file. Those tests use a fixture that points
 * HOME and XDG_DATA_HOME at a temporary folder, so stores and reads never touch the real user
 * folders.
 */
#include "effect/MachineTier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "os/Log.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"

namespace lum {
namespace {

using lum::testing::readFile;
using lum::testing::TempFolder;
using lum::testing::writeFile;

TEST(MachineTierNames, NameEachTierAndNothingElse) {
  // Names are the exact words the tier file stores and reads back.
  EXPECT_STREQ(MachineTier::name(MachineTier::modest), "modest");
  EXPECT_STREQ(MachineTier::name(MachineTier::standard), "standard");
  EXPECT_STREQ(MachineTier::name(MachineTier::high), "high");
  EXPECT_STREQ(MachineTier::name(MachineTier::gonzo), "gonzo");
  // A number that is none of the four tiers names "unknown".
  EXPECT_STREQ(MachineTier::name(4), "unknown");
}

TEST(MachineTierGuess, FromTheGraphicsName) {
  struct Case {
    const char* device;
    std::uint32_t tier;
  } cases[] = {
      {"Apple M5", MachineTier::gonzo},
      {"Apple M5 Pro", MachineTier::gonzo},
      {"M6", MachineTier::gonzo},
      {"Apple M7 Max", MachineTier::gonzo},
      {"Apple M50", MachineTier::standard},
      {"XM5 Pro", MachineTier::high},
      {"XM5 M5", MachineTier::standard},  // only the first "M5" is looked at, and it is not a word
      {"NVIDIA GeForce RTX 4090", MachineTier::standard},
      {"Radeon Pro W7900", MachineTier::high},
      {"Apple M4 Max", MachineTier::high},
      {"Apple M2 Ultra", MachineTier::high},
      {"llvmpipe (LLVM 15.0.6, 256 bits)", MachineTier::standard},
      {"Pr", MachineTier::standard},
      {"", MachineTier::standard},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(MachineTier::name(MachineTier::guess(c.device)), MachineTier::name(c.tier)) << c.device;
}

// Only the device's own type gives the processor's rung: a software device starts at "modest" whatever its
// name says, and a graphics card named like one is guessed from its name as before.
TEST(MachineTierForDevice, TheDeviceTypeAloneGivesTheProcessorRung) {
  struct Case {
    const char* device;
    bool drawsOnProcessor;
    std::uint32_t tier;
    bool processor;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true, MachineTier::modest, true},
      {"SwiftShader Device (Subzero)", true, MachineTier::modest, true},
      {"Apple M5 Pro", true, MachineTier::modest, true},
      {"llvmpipe (LLVM 15.0.6, 256 bits)", false, MachineTier::standard, false},
      {"Radeon Pro W7900", false, MachineTier::high, false},
      {"Apple M5", false, MachineTier::gonzo, false},
      {"NVIDIA GeForce RTX 4090", false, MachineTier::standard, false},
      {"", false, MachineTier::standard, false},
  };
  for (const Case& c : cases) {
    // A device that draws on the processor gives modest and processor true whatever its name says.
    // Otherwise the result matches guess and processor is false.
    const DeviceTier tier = MachineTier::forDevice(c.device, c.drawsOnProcessor);
    EXPECT_STREQ(MachineTier::name(tier.tier), MachineTier::name(c.tier)) << c.device << " " << c.drawsOnProcessor;
    EXPECT_EQ(tier.processor, c.processor) << c.device << " " << c.drawsOnProcessor;
  }
}

// Steps the controller `count` times at the ratio; answers the calls that changed the tier, counted from 1.
std::vector<int> stepsAt(MachineTier& controller, double ratio, int count) {
  std::vector<int> changes;
  for (int call = 1; call <= count; ++call) {
    // Time and budget are scaled by the same 0.016, so their ratio is exactly the given ratio;
    // step answers true only on a call that changed the tier.
    if (controller.step(ratio * 0.016, 0.016)) changes.push_back(call);
  }
  return changes;
}

TEST(MachineTierStep, HoldsNinetyFramesBetweenSteps) {
  MachineTier controller(MachineTier::gonzo);
  // The hold starts at 90, so the first step comes on call 91, and each step renews the hold.
  // Gonzo falls through high and standard to modest, and the 27 calls after call 273 leave 90 - 27
  // on the hold.
  EXPECT_EQ(stepsAt(controller, 1.0, 300), (std::vector<int>{91, 182, 273}));
  EXPECT_EQ(controller.tier(), MachineTier::modest);
  EXPECT_EQ(controller.hold(), 90 - 27);
}

TEST(MachineTierStep, SteppingUpStopsAtHigh) {
  MachineTier controller(MachineTier::modest);
  // A ratio of 0.3 keeps asking to step up, yet after modest to standard to high no third change
  // comes.
  EXPECT_EQ(stepsAt(controller, 0.3, 400), (std::vector<int>{91, 182}));
  EXPECT_EQ(controller.tier(), MachineTier::high);
}

TEST(MachineTierStep, TheThresholdsThemselvesDoNotStep) {
  struct Case {
    double ratio;
    std::uint32_t after;
  } cases[] = {
      {0.92, MachineTier::standard},
      {0.62, MachineTier::standard},
      {0.9201, MachineTier::modest},
      {0.6199, MachineTier::high},
  };
  for (const Case& c : cases) {
    MachineTier controller(MachineTier::standard);
    // A constant time keeps the smoothed ratio exactly at it.
    for (int call = 0; call < 200; ++call) controller.step(c.ratio, 1.0);
    EXPECT_EQ(controller.tier(), c.after) << c.ratio;
  }
}

TEST(MachineTierStep, SmoothsTheRatioAndMovesTheScaleEveryFrame) {
  MachineTier controller(MachineTier::standard);
  // The first reading becomes the smoothed ratio outright instead of being blended up from zero.
  controller.step(1.0, 1.0);
  EXPECT_DOUBLE_EQ(controller.ratio(), 1.0);
  EXPECT_DOUBLE_EQ(controller.scale(), 1.0 - 0.012 * 0.25);
  controller.step(0.5, 1.0);
  // Later readings weigh 0.2: 0.8 * 1.0 + 0.2 * 0.5 = 0.9. The scale falls by 0.012 times the
  // smoothed ratio less 0.75 on every call: 0.25 and then 0.15.
  EXPECT_DOUBLE_EQ(controller.ratio(), 0.9);
  EXPECT_NEAR(controller.scale(), 1.0 - 0.012 * 0.25 - 0.012 * 0.15, 1e-12);

  MachineTier stepped(MachineTier::high);
  double before = 0;
  // At a ratio of 0.95, above 0.92, high steps down to standard on call 91.
  for (int call = 0; call < 91; ++call) {
    before = stepped.scale();
    stepped.step(0.95, 1.0);
  }
  ASSERT_EQ(stepped.tier(), MachineTier::standard);
  for (int call = 0; call < 90; ++call) {
    EXPECT_LT(stepped.scale(), before) << "the scale moves while the tier is held";
    before = stepped.scale();
    EXPECT_FALSE(stepped.step(0.95, 1.0));
  }
}

TEST(MachineTierStep, TheScaleStaysBetweenItsEnds) {
  MachineTier slow(MachineTier::standard);
  for (int call = 0; call < 2000; ++call) slow.step(10.0, 1.0);
  // Sustained slow frames drive the scale down to its floor of 0.18, and fast ones hold it at its
  // ceiling of 1.0.
  EXPECT_DOUBLE_EQ(slow.scale(), 0.18);
  MachineTier fast(MachineTier::standard);
  for (int call = 0; call < 2000; ++call) fast.step(0.01, 1.0);
  EXPECT_DOUBLE_EQ(fast.scale(), 1.0);
}

TEST(MachineTierStep, TimesThatAreNotAboveZeroChangeNothing) {
  MachineTier controller(MachineTier::standard);
  const double nan = std::nan("");
  for (const auto& [time, budget] :
       std::vector<std::pair<double, double>>{{0, 1}, {1, 0}, {-1, 1}, {1, -1}, {nan, 1}}) {
    EXPECT_FALSE(controller.step(time, budget));
  }
  EXPECT_EQ(controller.hold(), 90);
  EXPECT_EQ(controller.ratio(), 0.0);
  EXPECT_EQ(controller.scale(), 1.0);
}

TEST(MachineTierStep, SaysWhenItStepsOnlyWhenVerbose) {
  const bool wasVerbose = verbose();
  for (const bool on : {false, true}) {
    setVerbose(on);
    MachineTier controller(MachineTier::high);
    ::testing::internal::CaptureStdout();
    // Call 91 steps down from high at a ratio of 1.0. The ratio of 0.1 then smooths down long
    // before the 90-call hold ends, so the step back up logs 10%.
    stepsAt(controller, 1.0, 91);
    stepsAt(controller, 0.1, 200);
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(log, on ? "MachineTier: 100% of budget, stepping down to standard\n"
                        "MachineTier: 10% of budget, stepping up to high\n"
                      : "");
  }
  // The verbose flag is global, so it is put back for the tests that follow.
  setVerbose(wasVerbose);
}

// Points the user's folders at a temporary folder for one test, and puts them back afterwards.
class MachineTierFile : public ::testing::Test {
 protected:
  void SetUp() override {
    keep("HOME", folder_.path());
    keep("XDG_DATA_HOME", folder_.file("data"));
  }
  // A value of nullopt unsets the variable; ScopedEnvironment puts every changed variable back
  // afterwards.
  void keep(const std::string& name, const std::optional<std::string>& value) { environment_.set(name, value); }
  // Where store is expected to write, below XDG_DATA_HOME.
  std::string path() const { return folder_.file("data/Sonorelume/machine-tier.txt"); }

  TempFolder folder_;

 private:
  lum::testing::ScopedEnvironment environment_;
};

TEST_F(MachineTierFile, IsKeptWholeAndReadBack) {
  std::uint32_t tier = MachineTier::modest;
  // With no file present, readStored answers false.
  EXPECT_FALSE(MachineTier::readStored(tier)) << "nothing stored yet";
  MachineTier::store(MachineTier::high);
  EXPECT_EQ(readFile(path()), "high\n");
  // The finished store leaves no file with the ".new" suffix beside the tier file.
  EXPECT_FALSE(lum::testing::exists(path() + ".new"));
  ASSERT_TRUE(MachineTier::readStored(tier));
  EXPECT_EQ(tier, MachineTier::high);
  MachineTier::store(MachineTier::gonzo);
  ASSERT_TRUE(MachineTier::readStored(tier));
  EXPECT_EQ(tier, MachineTier::gonzo);
  MachineTier::store(7);
  // A number that is no tier is stored as "unknown", which readStored then refuses.
  EXPECT_EQ(readFile(path()), "unknown\n");
  EXPECT_FALSE(MachineTier::readStored(tier));
}

TEST_F(MachineTierFile, OnlyAnExactNameCounts) {
  struct Case {
    std::string text;
    std::optional<std::uint32_t> tier;
  } cases[] = {
      {"modest\n", MachineTier::modest},
      {"  standard  and more\n", MachineTier::standard},
      {"gonzo", MachineTier::gonzo},
      {"High\n", std::nullopt},
      {"highest\n", std::nullopt},
      {"", std::nullopt},
      {"\n\n", std::nullopt},
      {std::string(40, 'a') + "\n", std::nullopt},
  };
  // One store creates the file that each case then overwrites with its own text.
  MachineTier::store(MachineTier::modest);
  for (const Case& c : cases) {
    writeFile(path(), c.text);
    std::uint32_t tier = 99;
    EXPECT_EQ(MachineTier::readStored(tier), c.tier.has_value()) << c.text;
    EXPECT_EQ(tier, c.tier.value_or(99)) << c.text;
  }
}

TEST_F(MachineTierFile, FailuresAreSilent) {
  // A plain file where the data folder belongs makes both writing and reading fail; neither may
  // print to stderr or change the tier.
  writeFile(folder_.file("data"), "a file where the data folder should be");
  ::testing::internal::CaptureStderr();
  MachineTier::store(MachineTier::high);
  std::uint32_t tier = MachineTier::modest;
  EXPECT_FALSE(MachineTier::readStored(tier));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(tier, MachineTier::modest);

  keep("HOME", std::nullopt);
  keep("XDG_DATA_HOME", std::nullopt);
  // With neither variable set there is no path, and store and readStored simply do nothing.
  EXPECT_EQ(MachineTier::storePath(), "");
  MachineTier::store(MachineTier::high);
  EXPECT_FALSE(MachineTier::readStored(tier));
}

// What a place does: guess from the graphics, let a stored tier override the guess, and keep each change.
TEST_F(MachineTierFile, AStoredTierOverridesTheGuessAndChangesAreKept) {
  const auto startingTier = [] {
    std::uint32_t tier = MachineTier::guess("Radeon Pro W7900");
    // readStored's answer is ignored: with no stored tier the guess stands, otherwise the stored
    // tier replaces it.
    MachineTier::readStored(tier);
    return tier;
  };
  EXPECT_EQ(startingTier(), MachineTier::high);
  MachineTier controller(startingTier());
  for (int call = 0; call < 91; ++call) {
    // Ratio 2.0 steps high down to standard on call 91; storing only when step answers true keeps
    // the file in step with each change.
    if (controller.step(2.0, 1.0)) MachineTier::store(controller.tier());
  }
  EXPECT_EQ(readFile(path()), "standard\n");
  EXPECT_EQ(startingTier(), MachineTier::standard);
}

}  // namespace
}  // namespace lum
