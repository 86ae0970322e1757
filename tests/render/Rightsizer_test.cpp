/*
 * Tests the rightsizer, which picks for an effect the largest pixel count (a rung of its ladder)
 * and the divisor its frame time allows on this machine. It does so by timing frames at the lowest
 * and highest rungs, drawing a line through the two means, and keeping the answer in a
 * tab-separated store keyed by effect, machine and pixels. Tests drive it either through decide()
 * and then measure() until it is concluded, or through enable() and a per-frame step(), always
 * with simulated frame costs. The fixture points the user's folders at a temporary folder so the
 * store is written there. It also resets the process-wide refresh rate and lowest-rung switch
 * around each test. Tests of LUM_RIGHTSIZE rerun themselves in a child process, because the
 * variable is read once per process.
 */
#include "render/Rightsizer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "os/Places.h"
#include "os/Tunables.h"
#include "testing/ChildProcess.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"

namespace lum {
namespace {

using lum::testing::readFile;
using lum::testing::TempFolder;
using lum::testing::writeFile;

// One frame at 60 Hz, fed to measure() and step() as each simulated frame's elapsed seconds.
constexpr double frameSeconds = 1.0 / 60.0;
// The store's first two lines: every expected store file starts with them, followed by one record
// per line in the seven columns named here.
constexpr const char* header =
    "# What this machine can afford, measured on it.  See src/render/Rightsizer.\n"
    "# effect\tmachine\tpixels\tload\tdivisor\tlow_ms\thigh_ms\n";

// Points the user's folders at a temporary folder for one test, and puts them back afterwards.
class RightsizerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // HOME and XDG_DATA_HOME point into the temporary folder, so the default store path resolves
    // to storePath() there rather than to the user's real store. LUM_RIGHTSIZE_STORE is unset so
    // that this default is used.
    keep("HOME", folder_.path());
    keep("XDG_DATA_HOME", folder_.file("data"));
    keep("LUM_RIGHTSIZE_STORE", std::nullopt);
    // The refresh rate and the lowest-rung switch are process-wide, so they are reset here and
    // again in TearDown to keep one test's setting from reaching the next.
    setDisplayRefreshHz(0);
    setLowestRungsOnly(false);
  }
  void TearDown() override {
    setDisplayRefreshHz(0);
    setLowestRungsOnly(false);
  }

  // A value of nullopt unsets the variable; every change goes through environment_.
  void keep(const std::string& name, const std::optional<std::string>& value) { environment_.set(name, value); }

  // The default store location under the XDG_DATA_HOME set in SetUp.
  std::string storePath() const { return folder_.file("data/Sonorelume/rightsize.tsv"); }

  TempFolder folder_;

 private:
  lum::testing::ScopedEnvironment environment_;
};

// Share 0.75, divisors {2} unless given, and refresh 0, which these tests treat as an unknown rate
// that leaves the budget at 27.78 ms.
RightsizeAsk askFor(const char* name, std::vector<std::uint32_t> ladder, std::vector<std::int32_t> divisors = {2},
                    double refreshHz = 0, std::string machine = "test machine") {
  RightsizeAsk ask = makeRightsizeAsk(name, std::move(machine), ladder, 0.75);
  ask.divisors = std::move(divisors);
  ask.refreshHz = refreshHz;
  return ask;
}

// Feeds frames of the given length until the measuring ends (or a minute has passed): each phase's frames take
// the time the cost gives for the rung being drawn.
void measureUntilDone(Rightsizer& sizer, const std::function<double(std::uint32_t)>& frameMs,
                      double dt = frameSeconds) {
  // Bounded by 60 simulated seconds, so a sizer that never concludes ends the loop instead of
  // hanging. The cost is looked up from pixels() on every frame, so each phase sees the cost of
  // the rung it is drawing.
  for (double seconds = 0; seconds < 60 && sizer.state() != Rightsizer::concluded; seconds += dt) {
    sizer.measure(frameMs(sizer.pixels()), dt);
  }
}

// A cost that is `lowMs` at the lowest rung and `highMs` at any other, so that each phase's mean is exact.
std::function<double(std::uint32_t)> twoCosts(std::uint32_t lowest, double lowMs, double highMs) {
  // Only the lowest and highest rungs are measured, so the fitted line passes exactly through
  // (lowest, lowMs) and (highest, highMs).
  return [=](std::uint32_t pixels) { return pixels == lowest ? lowMs : highMs; };
}

TEST(FilterLadder, KeepsRungsBelowTheCapThenTheCap) {
  const std::vector<std::uint32_t> ladder{1000, 2000, 3000};
  struct Case {
    std::uint64_t cap;
    std::vector<std::uint32_t> filtered;
  } cases[] = {
      {2500, {1000, 2000, 2500}},
      {0, {1000, 2000, 3000}},
      {2000, {1000, 2000}},
      {500, {500}},
      {5000, {1000, 2000, 3000, 5000}},
      {std::uint64_t{1} << 32, {1000, 2000, 3000}},
  };
  // A cap of 2500 keeps 1000 and 2000 and adds 2500. A cap of 0 leaves the ladder as is. A cap
  // equal to a rung is not repeated. A cap of 500, below every rung, leaves only the cap, and
  // 5000, above them all, is appended. 2^32, past any 32-bit rung, gives the same result as 0.
  for (const Case& c : cases) EXPECT_EQ(filterLadder(ladder, c.cap), c.filtered) << c.cap;
}

TEST(MakeRightsizeAsk, GivesThreeQuartersOfASixtiethAfterTheShare) {
  const std::uint32_t ladder[] = {100, 200};
  const RightsizeAsk ask = makeRightsizeAsk("arrival", "machine", ladder, 0.75);
  EXPECT_EQ(ask.name, "arrival");
  // 45% of the budget must be 12.5 ms, three quarters of a 16.67 ms sixtieth, so the budget is
  // 12.5 / 0.45 ≈ 27.78 ms.
  EXPECT_NEAR(ask.budgetMs, 27.78, 0.005);
  EXPECT_NEAR(0.45 * ask.budgetMs, 12.5, 1e-9);
  EXPECT_EQ(ask.divisors, std::vector<std::int32_t>{2});
  EXPECT_EQ(ask.pixels, 0u);
  EXPECT_EQ(ask.refreshHz, 0.0);
}

TEST(RightsizeField, NamesTheUnnamedAndBlanksSeparators) {
  // An empty name gets a name, and tabs and newlines become spaces, so a machine description
  // cannot split one store line into extra fields or lines.
  EXPECT_EQ(rightsizeField(""), "unnamed machine");
  EXPECT_EQ(rightsizeField("a\tb\nc"), "a b c");
  EXPECT_EQ(rightsizeField("AMD EPYC, 8 processors"), "AMD EPYC, 8 processors");
}

TEST(DescribeMachine, NamesProcessorMemoryAndGraphics) {
  // 33285996544 bytes is exactly 31 × 2^30, reported as 31 GB.
  const os::MachineFacts facts{"AMD EPYC", 8, 33285996544};
  EXPECT_EQ(describeMachine(facts, "llvmpipe (LLVM 15.0.6, 256 bits)"),
            "AMD EPYC, 8 processors, 31 GB, llvmpipe (LLVM 15.0.6, 256 bits)");
  EXPECT_EQ(describeMachine(os::MachineFacts{}, ""), "unknown processor, 0 processors, 0 GB, unknown graphics");
  // The one-argument form must not fall back to "unknown processor" on the machine running the
  // test.
  EXPECT_EQ(describeMachine("x").find("unknown processor"), std::string::npos);
}

// The line through the two measured means, and the choice of the largest rung and the first divisor whose
// prediction fits 45% of the budget.
TEST_F(RightsizerTest, FitsALineAndTakesTheLargestRungThatFits) {
  struct Case {
    const char* what;
    std::vector<std::uint32_t> ladder;
    std::vector<std::int32_t> divisors;
    double refreshHz;
    double lowMs, highMs;
    std::uint32_t pixels, divisor;
    double predictedMs;
    bool fitted;
  } cases[] = {
      {"the middle rung fits", {100000, 200000, 400000}, {2}, 0, 4, 16, 200000, 2, 8, true},
      {"every rung fits", {100000, 200000, 400000}, {2}, 0, 2, 10, 400000, 2, 10, true},
      {"a falling line takes the top", {100000, 400000}, {2}, 0, 12, 6, 400000, 2, 6, true},
      {"only a finer divisor fits", {100000, 200000, 400000}, {2, 3}, 0, 20, 40, 200000, 3, 80.0 / 3 * 4 / 9, true},
      {"at 120 Hz the budget halves", {100000, 200000, 400000}, {2}, 120, 2, 8, 200000, 2, 4, true},
      {"at 60 Hz the same line takes the top", {100000, 200000, 400000}, {2}, 60, 2, 8, 400000, 2, 8, true},
      {"nothing fits: the safe end", {100000, 400000}, {2, 1}, 0, 30, 60, 100000, 1, 120, false},
  };
  for (const Case& c : cases) {
    Rightsizer sizer;
    // decide() returns false when measuring starts. Elsewhere it returns true when it settles at
    // once: on a stored answer, a switch, a processor device or an empty ladder.
    ASSERT_FALSE(sizer.decide(askFor(c.what, c.ladder, c.divisors, c.refreshHz))) << c.what;
    ::testing::internal::CaptureStderr();
    // First case traced: the line from 4 ms at 100000 to 16 ms at 400000 rises 0.00004 ms a pixel.
    // It predicts 8 ms at 200000, within 12.5, and 16 ms at 400000, past it, so 200000 is taken.
    measureUntilDone(sizer, twoCosts(c.ladder.front(), c.lowMs, c.highMs));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(sizer.decided()) << c.what;
    EXPECT_EQ(sizer.chosenPixels(), c.pixels) << c.what;
    // Divisor case traced: 20 to 40 ms predicts 80/3 ms at 200000 at divisor 2, too much. Divisor
    // 3 scales that by (2/3)^2 = 4/9, giving 11.85 ms, which fits, while 400000 gives 40 × 4/9 ≈
    // 17.8 ms.
    EXPECT_EQ(sizer.chosenDivisor(), c.divisor) << c.what;
    EXPECT_NEAR(sizer.predictedMs(), c.predictedMs, 1e-9) << c.what;
    // Once concluded, pixels() answers the chosen rung.
    EXPECT_EQ(sizer.pixels(), c.pixels) << c.what;
    // When nothing fits, the lowest rung is taken at the last listed divisor: divisor 1 scales 30
    // ms by 4, giving the 120 ms predicted, and the log says so.
    EXPECT_EQ(log.find("(NOTHING FITTED; this is the safe end)") != std::string::npos, !c.fitted) << c.what;
    if (c.fitted) {
      // Checked only for fitted cases, since the fallback may exceed the 45% share.
      EXPECT_LE(sizer.predictedMs(), 0.45 * sizer.ask().budgetMs + 1e-12) << c.what;
    }
  }
}

TEST_F(RightsizerTest, ReportsTheFitAndKeepsItInTheStore) {
  Rightsizer sizer;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(sizer.decide(askFor("arrival", {100000, 200000, 400000})));
  EXPECT_EQ(sizer.state(), Rightsizer::measuringLowest);
  // The first phase measures the lowest rung, so pixels() gives it right after decide().
  EXPECT_EQ(sizer.pixels(), 100000u);
  measureUntilDone(sizer, twoCosts(100000, 4, 16));
  // The log names only the lowest and highest rungs as measured. The 27.78 ms budget comes from
  // the unknown refresh rate.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Rightsizer 1.0: measuring arrival on test machine at 0 pixels, 4 seconds, 100000 then 400000.\n"
            "Rightsizer 1.0: arrival measured 4.00 ms at 100000 and 16.00 ms at 400000; taking 200000 at divisor 2, "
            "about 8.00 ms of a 27.78 ms budget.\n");
  // Columns: effect, machine, the ask's pixels (0 here), the chosen rung as load, the divisor, and
  // the two measured means.
  EXPECT_EQ(readFile(storePath()), std::string(header) + "arrival\ttest machine\t0\t200000\t2\t4\t16\n");
  // No file with ".new" appended may be left beside the store once it is written.
  EXPECT_FALSE(lum::testing::exists(storePath() + ".new"));
}

TEST_F(RightsizerTest, AKnownRefreshRateNamesItAndScalesTheBudget) {
  Rightsizer sizer;
  RightsizeAsk ask = askFor("skyline", {100000, 400000}, {2}, 120);
  // The ask's pixels are written unchanged into the record's pixels column, checked below.
  ask.pixels = 2073600;
  sizer.decide(ask);
  // At 120 Hz the budget halves to 13.89 ms, so 45% of it is 6.25 ms. The machine name gains the
  // rate, which becomes part of the store key.
  EXPECT_NEAR(sizer.ask().budgetMs, 13.89, 0.005);
  EXPECT_EQ(sizer.ask().machine, "test machine at 120 Hz");
  measureUntilDone(sizer, twoCosts(100000, 2, 5));
  const auto records = readRightsizeStore();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].machine, "test machine at 120 Hz");
  EXPECT_EQ(records[0].pixels, 2073600u);
  EXPECT_NEAR(0.45 * sizer.ask().budgetMs, 6.25, 1e-9);
}

TEST_F(RightsizerTest, MeasuringNothingUsableTakesTheLowestRungAndStoresNothing) {
  struct Case {
    const char* what;
    std::vector<std::uint32_t> ladder;
    double refreshHz;
    double dt;
    std::function<double(std::uint32_t)> cost;
    const char* line;
  } cases[] = {
      {"one rung",
       {300000},
       0,
       frameSeconds,
       [](std::uint32_t) { return 5.0; },
       "Rightsizer 1.0: one rung measured nothing usable (5.00, 5.00 ms); taking 300000 at divisor 3 and NOT "
       "storing it.\n"},
      {"no time at the lowest rung",
       {100000, 400000},
       0,
       frameSeconds,
       twoCosts(100000, 0, 9),
       "Rightsizer 1.0: no time at the lowest rung measured nothing usable (0.00, 9.00 ms); "
       "taking 100000 at divisor 3 and NOT storing it.\n"},
      {"too few frames",
       {100000, 400000},
       0,
       0.25,
       twoCosts(100000, 4, 9),
       "Rightsizer 1.0: too few frames measured nothing usable (0.00, 0.00 ms); taking 100000 at divisor 3 and NOT "
       "storing it.\n"},
      {"too few frames in ten seconds",
       {100000, 400000},
       60,
       1.0,
       twoCosts(100000, 4, 9),
       "Rightsizer 1.0: too few frames in ten seconds measured nothing usable (0.00, 0.00 ms); taking 100000 at "
       "divisor 3 and NOT storing it.\n"},
  };
  for (const Case& c : cases) {
    Rightsizer sizer;
    sizer.decide(askFor(c.what, c.ladder, {2, 3}, c.refreshHz));
    ::testing::internal::CaptureStderr();
    // Each case measures nothing usable. A single rung gives no second point. A zero mean arises
    // at the lowest rung. Frames of 0.25 s, or 1 s with a known 60 Hz rate, leave too few samples
    // and both means stay 0. Each falls back to the lowest rung at the last divisor, 3 of {2, 3}.
    measureUntilDone(sizer, c.cost, c.dt);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line) << c.what;
    EXPECT_EQ(sizer.chosenPixels(), c.ladder.front()) << c.what;
    EXPECT_EQ(sizer.chosenDivisor(), 3u) << c.what;
    EXPECT_EQ(sizer.state(), Rightsizer::concluded) << c.what;
  }
  // None of the four cases writes a store.
  EXPECT_FALSE(lum::testing::exists(storePath()));
}

TEST_F(RightsizerTest, APhaseWaitsForTwelveSamplesWhenTheRefreshRateIsKnown) {
  // At two frames a second, twelve samples after the settling take until 6.5 s into each phase.
  Rightsizer sizer;
  // A known rate makes each phase wait for twelve samples. At 0.5 s a frame after the settling,
  // that ends at 6.5 s.
  sizer.decide(askFor("slow", {100000, 400000}, {2}, 60));
  double seconds = 0;
  while (sizer.state() == Rightsizer::measuringLowest && seconds < 20) {
    sizer.measure(4, 0.5);
    seconds += 0.5;
  }
  EXPECT_DOUBLE_EQ(seconds, 6.5);
  // msFirst() is the lowest rung's mean, here exactly the constant 4.
  EXPECT_DOUBLE_EQ(sizer.msFirst(), 4);
}

TEST_F(RightsizerTest, AnEmptyLadderDecidesNothing) {
  Rightsizer sizer;
  ::testing::internal::CaptureStderr();
  // An empty ladder returns true yet leaves decided() false, the state idle and pixels() 0, since
  // there is no rung to fall back to.
  EXPECT_TRUE(sizer.decide(askFor("empty", {})));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Rightsizer 1.0: 'empty' asked with an empty ladder; nothing to decide.\n");
  EXPECT_FALSE(sizer.decided());
  EXPECT_EQ(sizer.pixels(), 0u);
  EXPECT_EQ(sizer.state(), Rightsizer::idle);
}

TEST_F(RightsizerTest, AnEmptyDivisorListMeasuresAtTwo) {
  Rightsizer sizer;
  // No divisors behaves like {2}: 2 to 8 ms predicts 8 ms at 400000, within 12.5.
  sizer.decide(askFor("nodivisors", {100000, 400000}, {}));
  measureUntilDone(sizer, twoCosts(100000, 2, 8));
  EXPECT_EQ(sizer.chosenDivisor(), 2u);
  EXPECT_EQ(sizer.chosenPixels(), 400000u);
}

TEST_F(RightsizerTest, MachineDescriptionsAreStoredAsFields) {
  struct Case {
    std::string machine;
    std::string stored;
  } cases[] = {{"", "unnamed machine"}, {"a\tb\nc", "a b c"}};
  for (const Case& c : cases) {
    Rightsizer sizer;
    sizer.decide(askFor("field", {100000, 400000}, {2}, 0, c.machine));
    measureUntilDone(sizer, twoCosts(100000, 2, 8));
    const auto records = readRightsizeStore();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].machine, c.stored);
    // Clears the store so the next case's count of 1 is its own record.
    forgetRightsizeStore();
  }
}

TEST_F(RightsizerTest, ReadingTheStorePassesOverLinesThatDoNotParse) {
  // Only "good", "trailing" and "last" parse. The blank line, the '#'-led line, the six-field
  // line, letters, a negative and a load past 32 bits are passed over. A number followed by other
  // text keeps its leading number, a leading space is accepted, a seventh-column extra field is
  // ignored, and the last line is read without a newline.
  writeFile(folder_.file("store.tsv"), std::string(header) +
                                           "good\tm\t1\t2\t3\t4.5\t6.5\n"
                                           "\n"
                                           "#commented\tm\t1\t2\t3\t4\t5\n"
                                           "short\tm\t1\t2\t3\t4\n"
                                           "letters\tm\tx\t2\t3\t4\t5\n"
                                           "negative\tm\t-1\t2\t3\t4\t5\n"
                                           "toolarge\tm\t1\t4294967296\t3\t4\t5\n"
                                           "trailing\tm\t12abc\t7\t2\t 4ms\t5e-07 and more\textra\n"
                                           "last\tm\t18446744073709551615\t4294967295\t1\t0\t1");
  keep("LUM_RIGHTSIZE_STORE", folder_.file("store.tsv"));
  const auto records = readRightsizeStore();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].effect, "good");
  EXPECT_EQ(records[0].pixels, 1u);
  EXPECT_EQ(records[0].load, 2u);
  EXPECT_EQ(records[0].divisor, 3u);
  EXPECT_EQ(records[0].lowMs, 4.5);
  EXPECT_EQ(records[0].highMs, 6.5);
  EXPECT_EQ(records[1].effect, "trailing");
  EXPECT_EQ(records[1].pixels, 12u);
  EXPECT_EQ(records[1].lowMs, 4.0);
  EXPECT_EQ(records[1].highMs, 5e-7);
  // The pixels column holds 64 bits, the load column 32.
  EXPECT_EQ(records[2].pixels, 18446744073709551615u);
  EXPECT_EQ(records[2].load, 4294967295u);
}

TEST_F(RightsizerTest, KeepingARecordReplacesEveryOneWithItsKey) {
  keep("LUM_RIGHTSIZE_STORE", folder_.file("store.tsv"));
  writeFile(folder_.file("store.tsv"), std::string(header) +
                                           "sky\tm\t100\t1\t2\t1\t2\n"
                                           "sea\tm\t100\t2\t2\t1\t2\n"
                                           "sky\tm\t100\t3\t2\t1\t2\n"
                                           "sky\tm\t200\t4\t2\t1\t2\n"
                                           "sky\tn\t100\t5\t2\t1\t2\n");
  // The key is effect, machine and pixels. Both sky/m/100 records go and the new one is appended
  // last, while sky/m/200 and sky/n/100 stay. Numbers are written to six significant digits.
  EXPECT_TRUE(keepRightsizeRecord({"sky", "m", 100, 6, 1, 0.123456789, 1234567.0}, Rightsizer::tag));
  EXPECT_EQ(readFile(folder_.file("store.tsv")), std::string(header) +
                                                     "sea\tm\t100\t2\t2\t1\t2\n"
                                                     "sky\tm\t200\t4\t2\t1\t2\n"
                                                     "sky\tn\t100\t5\t2\t1\t2\n"
                                                     "sky\tm\t100\t6\t1\t0.123457\t1.23457e+06\n");
}

TEST_F(RightsizerTest, TheStoreVariableChoosesTheFile) {
  keep("LUM_RIGHTSIZE_STORE", folder_.file("elsewhere/chosen.tsv"));
  // With the variable set, the default file is never touched.
  EXPECT_EQ(rightsizeStorePath(), folder_.file("elsewhere/chosen.tsv"));
  Rightsizer sizer;
  sizer.decide(askFor("chosen", {100000, 400000}));
  measureUntilDone(sizer, twoCosts(100000, 2, 8));
  EXPECT_FALSE(lum::testing::exists(storePath()));
  EXPECT_EQ(readFile(folder_.file("elsewhere/chosen.tsv")),
            std::string(header) + "chosen\ttest machine\t0\t400000\t2\t2\t8\n");
}

TEST_F(RightsizerTest, WithoutALocalFolderThereIsNoStore) {
  // With neither variable set there is no folder: the path is empty, measuring still concludes,
  // and reading gives nothing.
  keep("HOME", std::nullopt);
  keep("XDG_DATA_HOME", std::nullopt);
  EXPECT_EQ(rightsizeStorePath(), "");
  Rightsizer sizer;
  sizer.decide(askFor("nowhere", {100000, 400000}));
  measureUntilDone(sizer, twoCosts(100000, 2, 8));
  EXPECT_TRUE(sizer.decided());
  EXPECT_EQ(sizer.chosenPixels(), 400000u);
  EXPECT_TRUE(readRightsizeStore().empty());
}

TEST_F(RightsizerTest, AStoreThatCannotBeWrittenIsReportedAndTheAnswerKept) {
  // A regular file where the store's folder should be makes the write fail. The failure is logged,
  // but the chosen answer is kept.
  writeFile(folder_.file("blocker"), "a file where a folder should be");
  const std::string path = folder_.file("blocker/rightsize.tsv");
  keep("LUM_RIGHTSIZE_STORE", path);
  Rightsizer sizer;
  sizer.decide(askFor("blocked", {100000, 400000}));
  ::testing::internal::CaptureStderr();
  measureUntilDone(sizer, twoCosts(100000, 2, 8));
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(
      log.find("Rightsizer 1.0: could not write " + path + ", so this machine will be measured again next launch.\n"),
      std::string::npos)
      << log;
  EXPECT_TRUE(sizer.decided());
  EXPECT_EQ(sizer.pixels(), 400000u);
}

// What an effect that enables the per-frame step hands it: its key, its ladder and the share every effect uses.
void askSkyline(RightsizeAsk& ask, const std::string& hostMachine) {
  // Areas of 640x360, 960x540, 1280x720 and 1920x1080 pictures.
  static const std::uint32_t ladder[] = {230400, 518400, 921600, 2073600};
  ask = makeRightsizeAsk("skyline", hostMachine, ladder, 0.75);
}

// One effect's run: each frame the effect draws the picture the rightsizer gives and reports what that cost,
// on a machine where a frame costs 1 ms plus 10 ms for each million pixels.
struct SkylineRun {
  // enable() hands the sizer this run as its handle, plus the machine description; without it
  // step() does nothing.
  explicit SkylineRun(Rightsizer& sizer) : sizer(sizer) { sizer.enable(this, "AMD EPYC, 8 processors"); }

  void frames(int count, PixelSize drawable) {
    for (int i = 0; i < count; ++i) {
      // Each frame, step() may build an ask through askSkyline and advance measuring.
      // pictureSize() then gives the size to draw within the drawable, and the simulated cost of
      // that size is stored through frameMs().
      sizer.step(askSkyline, frameSeconds, "skyline", "SkylineEffect 1.0", drawable.area());
      drawn = sizer.pictureSize(drawable, drawable);
      // Traced: 230400 pixels cost 3.30 ms and 2073600 cost 21.74 ms. The line predicts 10.22 ms
      // at 921600, within 12.5 ms, but 21.74 at the top, so the cap becomes 921600, drawn as
      // 1280x720.
      sizer.frameMs()->store(1.0 + 10.0 * double(drawn.area()) / 1e6);
    }
  }

  Rightsizer& sizer;
  PixelSize drawn;
};

TEST_F(RightsizerTest, TheStoreCarriesTheAnswerToTheNextRun) {
  const PixelSize drawable{1920, 1080};
  ::testing::internal::CaptureStderr();
  {
    Rightsizer sizer;
    SkylineRun run(sizer);
    run.frames(1, drawable);
    EXPECT_TRUE(sizer.measuring());
    // The first phase draws the lowest rung scaled to the drawable's aspect.
    EXPECT_EQ(run.drawn, scaledToPixels(drawable, 230400));
    run.frames(400, drawable);
    EXPECT_FALSE(sizer.measuring());
    EXPECT_EQ(sizer.drawCap(), 921600u);
    EXPECT_EQ(run.drawn, (PixelSize{1280, 720}));
  }
  const std::string first = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(first.find("Rightsizer 1.0: skyline measured 3.30 ms at 230400 and 21.74 ms at 2073600; taking 921600 "
                       "at divisor 2, about 10.22 ms of a 27.78 ms budget.\n"),
            std::string::npos)
      << first;
  EXPECT_NE(first.find("SkylineEffect 1.0: skyline draws at most 921600 pixels on this computer from here on "
                       "(3.30 ms at 230400, 21.74 at 2073600, 10.22 predicted).\n"),
            std::string::npos)
      << first;
  const auto records = readRightsizeStore();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].machine, "AMD EPYC, 8 processors");

  ::testing::internal::CaptureStderr();
  Rightsizer again;
  SkylineRun second(again);
  // The stored answer is found on the first frame, so nothing is measured and the same cap
  // applies.
  second.frames(1, drawable);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Rightsizer 1.0: skyline on AMD EPYC, 8 processors at 0 pixels was measured before: 921600, divisor 2.\n");
  EXPECT_FALSE(again.measuring());
  EXPECT_EQ(again.drawCap(), 921600u);
  EXPECT_EQ(second.drawn, (PixelSize{1280, 720}));
}

TEST_F(RightsizerTest, StepWaitsForAHandle) {
  Rightsizer sizer;
  sizer.step(askSkyline, frameSeconds, "skyline", "SkylineEffect 1.0", 2073600);
  EXPECT_FALSE(sizer.measuring());
  EXPECT_EQ(sizer.drawCap(), 0u);
  // Without a handle there is no cap, and pictureSize() returns the drawable unchanged.
  EXPECT_EQ(sizer.pictureSize({1920, 1080}, {1920, 1080}), (PixelSize{1920, 1080}));
}

TEST_F(RightsizerTest, ANewPictureSizeAsksAgainOnlyWithAKnownRefreshRate) {
  Rightsizer sizer;
  SkylineRun run(sizer);
  run.frames(400, {1920, 1080});
  EXPECT_FALSE(sizer.measuring());
  run.frames(1, {1280, 720});
  // With an unknown rate, a changed drawable keeps the earlier answer.
  EXPECT_FALSE(sizer.measuring()) << "an unknown refresh rate keeps the answer";

  setDisplayRefreshHz(60);
  Rightsizer capped;
  SkylineRun cappedRun(capped);
  cappedRun.frames(1, {1280, 720});
  EXPECT_TRUE(capped.measuring());
  // With 60 Hz known, the drawable's area becomes the ask's pixels and the ladder is cut there, as
  // filterLadder cuts it. The machine gains " at 60 Hz".
  EXPECT_EQ(capped.ask().pixels, 921600u);
  EXPECT_EQ(capped.ask().ladder, (std::vector<std::uint32_t>{230400, 518400, 921600}));
  EXPECT_EQ(capped.ask().machine, "AMD EPYC, 8 processors at 60 Hz");
  cappedRun.frames(400, {1280, 720});
  EXPECT_FALSE(capped.measuring());
  cappedRun.frames(1, {640, 360});
  EXPECT_TRUE(capped.measuring()) << "a new picture size asks again";
  // 640x360 is 230400 pixels, leaving a single rung.
  EXPECT_EQ(capped.ask().ladder, (std::vector<std::uint32_t>{230400}));
}

TEST(ScaledToPixels, KeepsTheAspectAndAtLeastOnePixel) {
  struct Case {
    PixelSize size;
    std::uint64_t pixels;
    PixelSize scaled;
  } cases[] = {
      {{1920, 1080}, 518400, {960, 540}},
      {{1920, 1080}, 2073600, {1920, 1080}},
      {{1280, 720}, 230400, {640, 360}},
      {{1920, 1080}, 0, {1, 1}},
      {{100, 1}, 25, {50, 1}},
      {{0, 1080}, 518400, {0, 1080}},
  };
  for (const Case& c : cases) {
    // 518400 is a quarter of 1920x1080, so each side halves. 0 still gives 1x1. 25 from 100x1
    // halves the sides to 50 by 0.5, with the height held at 1. A zero width comes back unchanged.
    EXPECT_EQ(scaledToPixels(c.size, c.pixels), c.scaled) << c.size.width << "x" << c.size.height << " " << c.pixels;
  }
}

// LUM_RIGHTSIZE is read once a process, so each of these tests runs itself again in a child process with the
// variable set, and checks its outcome there.
void runAgainWith(const char* value, const char* test) {
  // Runs this same test binary, filtered to one test, with LUM_RIGHTSIZE set. Exit code 0 means
  // the child's expectations held.
  lum::testing::ChildProcess child(os::executablePath(), {std::string("--gtest_filter=") + test},
                                   {{"LUM_RIGHTSIZE", std::string(value)}});
  ASSERT_TRUE(child.started());
  EXPECT_EQ(child.waitForExit(120), 0) << test << " with LUM_RIGHTSIZE=" << value;
}

// In the parent the variable differs, so the test reruns itself; in the child it runs its body.
bool runningWith(const char* value) { return tunableText("LUM_RIGHTSIZE") == std::optional<std::string>(value); }

void storeOneAnswer(const char* name) {
  // Matches the key askFor() gives: machine "test machine", pixels 0. The answer stored is 400000
  // at divisor 2.
  keepRightsizeRecord({name, "test machine", 0, 400000, 2, 2, 8}, Rightsizer::tag);
}

TEST_F(RightsizerTest, WithoutTheSwitchAStoredAnswerIsTaken) {
  storeOneAnswer("stored");
  Rightsizer sizer;
  // The stored answer is taken without measuring.
  EXPECT_TRUE(sizer.decide(askFor("stored", {100000, 400000})));
  EXPECT_TRUE(sizer.decided());
  EXPECT_EQ(sizer.pixels(), 400000u);
}

TEST_F(RightsizerTest, SwitchedOffEveryEffectKeepsItsOwnDefault) {
  // Returning here ends the parent's copy once the child has run.
  if (!runningWith("off")) return runAgainWith("off", "RightsizerTest.SwitchedOffEveryEffectKeepsItsOwnDefault");
  storeOneAnswer("stored");
  Rightsizer sizer;
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(sizer.decide(askFor("stored", {100000, 400000})));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Rightsizer 1.0: LUM_RIGHTSIZE=off, so 'stored' keeps its own default.\n");
  EXPECT_FALSE(sizer.decided());
  EXPECT_EQ(sizer.state(), Rightsizer::idle);
  EXPECT_EQ(sizer.pixels(), 100000u) << "idle and undecided answers the lowest rung";

  Rightsizer stepped;
  SkylineRun run(stepped);
  run.frames(10, {1920, 1080});
  EXPECT_FALSE(stepped.measuring());
  EXPECT_EQ(stepped.drawCap(), 0u);
  // With the switch off, step() never caps the picture.
  EXPECT_EQ(run.drawn, (PixelSize{1920, 1080}));
}

// On a device that draws with the processor every ask takes its lowest rung at once: a stored answer for the
// same key is passed over, nothing is measured and nothing is written; the per-frame step caps the picture too.
TEST_F(RightsizerTest, OnTheProcessorEveryAskTakesItsLowestRungAtOnce) {
  storeOneAnswer("stored");
  const std::string before = readFile(storePath());
  setLowestRungsOnly(true);
  Rightsizer sizer;
  ::testing::internal::CaptureStderr();
  // The lowest rung is taken at the last divisor, 3, and the store is left byte for byte as it
  // was.
  EXPECT_TRUE(sizer.decide(askFor("stored", {100000, 400000}, {2, 3})));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Rightsizer 1.0: stored on test machine draws with the processor, so it takes its lowest rung, "
            "100000 at divisor 3.\n");
  EXPECT_TRUE(sizer.decided());
  EXPECT_EQ(sizer.state(), Rightsizer::idle);
  EXPECT_EQ(sizer.pixels(), 100000u);
  EXPECT_EQ(sizer.chosenDivisor(), 3u);
  EXPECT_EQ(readFile(storePath()), before);

  Rightsizer stepped;
  SkylineRun run(stepped);
  run.frames(3, {1920, 1080});
  EXPECT_FALSE(stepped.measuring());
  // The per-frame step caps at the ladder's first rung.
  EXPECT_EQ(stepped.drawCap(), stepped.ask().ladder.front());
  EXPECT_LE(run.drawn.area(), std::uint64_t{stepped.ask().ladder.front()});
}

TEST_F(RightsizerTest, AgainForgetsTheStoreAtEveryDecision) {
  if (!runningWith("again")) return runAgainWith("again", "RightsizerTest.AgainForgetsTheStoreAtEveryDecision");
  storeOneAnswer("stored");
  ASSERT_TRUE(lum::testing::exists(storePath()));
  Rightsizer sizer;
  // "again" deletes the store at decide(), then measuring writes it back. The next decide()
  // measures once more.
  EXPECT_FALSE(sizer.decide(askFor("stored", {100000, 400000})));
  EXPECT_FALSE(lum::testing::exists(storePath()));
  measureUntilDone(sizer, twoCosts(100000, 4, 16));
  EXPECT_TRUE(lum::testing::exists(storePath()));
  Rightsizer next;
  EXPECT_FALSE(next.decide(askFor("stored", {100000, 400000}))) << "measured again";
}

TEST_F(RightsizerTest, AnyOtherSwitchValueIsReportedAndIgnored) {
  if (!runningWith("Off")) return runAgainWith("Off", "RightsizerTest.AnyOtherSwitchValueIsReportedAndIgnored");
  storeOneAnswer("stored");
  Rightsizer sizer;
  ::testing::internal::CaptureStderr();
  // The match is case-sensitive: 'Off' is reported and ignored, so the stored answer is taken.
  EXPECT_TRUE(sizer.decide(askFor("stored", {100000, 400000})));
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Rightsizer 1.0: LUM_RIGHTSIZE='Off' is neither 'off' nor 'again', so it is ignored.\n"),
            std::string::npos)
      << log;
  EXPECT_TRUE(sizer.decided());
}

}  // namespace
}  // namespace lum
