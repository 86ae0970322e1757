// What opening chooses before it makes anything: the names made from a trace fragment's stem, the pipelines
// made ahead from a painting's rows, the divisor its live things are drawn at, and the table of random numbers.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "painting/FunctionTables.h"
#include "painting/MadeAhead.h"
#include "painting/PaintingParameters.h"
#include "painting/PaintingRows.h"
#include "painting/RandomTable.h"
#include "painting/RefusedWide.h"
#include "painting/ShaderNames.h"

namespace lum::testing {
namespace {

// Only a name ending exactly in "TraceFragment" with something before it has a stem; every other
// name gives the empty stem, and stemmedName then gives the empty string rather than a bare
// suffix.
TEST(ShaderNames, StemsAndTheNamesMadeFromThem) {
  struct Case {
    const char* trace;
    const char* stem;
  };
  // "TraceFragment" alone, a name missing "Fragment", one with text after "Fragment" and the empty
  // string all give the empty stem, so only the first two cases make a name.
  const Case cases[] = {{"plungeTraceFragment", "plunge"}, {"xTraceFragment", "x"}, {"TraceFragment", ""},
                        {"plungeTrace", ""},                {"plungeTraceFragmentDirect", ""}, {"", ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(paintingStem(c.trace), c.stem) << c.trace;
    // When the stem is empty the expected name is empty too, so stemmedName never returns only the
    // suffix it is given.
    EXPECT_EQ(stemmedName(c.trace, "GuideFragment"), *c.stem ? std::string(c.stem) + "GuideFragment" : "")
        << c.trace;
  }
  // The suffix replaces "TraceFragment", so "delftRoom" plus "TraceGroupsKernel" gives
  // "delftRoomTraceGroupsKernel".
  EXPECT_EQ(stemmedName("delftRoomTraceFragment", "TraceGroupsKernel"), "delftRoomTraceGroupsKernel");
  // directName appends "Direct" to whatever name it is given.
  EXPECT_EQ(directName("plungeCast"), "plungeCastDirect");
}

// noPartName reads LUM_PAINTING_NO_PART on its first call and keeps that answer, so setting the
// variable afterwards must not change it.
TEST(ShaderNames, TheLeftOutPartIsReadOnce) {
  // This first call fixes the value; the setenv below picks a value that is sure to differ from
  // it, so an unchanged answer proves the value was not read again.
  const std::string first = noPartName();
  ::setenv("LUM_PAINTING_NO_PART", first == "cast" ? "plate" : "cast", 1);
  EXPECT_EQ(noPartName(), first) << "a part left out stays so while the program runs";
  ::unsetenv("LUM_PAINTING_NO_PART");
}

// The set matches whole names only: a prefix, a longer name and the empty name are all absent, and
// adding the same name twice is harmless.
TEST(RefusedWidePaintings, APaintingRefusedStaysRefusedByItsWholeName) {
  RefusedWidePaintings refused;
  EXPECT_FALSE(refused.has("plunge"));
  refused.add("plunge");
  refused.add("plunge");
  EXPECT_TRUE(refused.has("plunge"));
  EXPECT_FALSE(refused.has("plung"));
  EXPECT_FALSE(refused.has("plunge2"));
  EXPECT_FALSE(refused.has(""));
  // refusedWidePaintings returns the same object on every call, so a refusal recorded anywhere is
  // seen everywhere in the process.
  EXPECT_EQ(&refusedWidePaintings(), &refusedWidePaintings()) << "one set for the process";
}

// Blocks are laid out view by view with the lamp groups inside each view, so with 2 groups view v
// covers blocks 2v and 2v+1, and the fifth block belongs to no view.
TEST(WideBlocks, ViewsMarkedKeepTheirWidthOfSceneAndTheRestTheirHeight) {
  // Two camera views of two lamp groups, and a fifth block past them.
  std::vector<PaintingParameters> blocks(5);
  // Each block gets a different rows[0][3] (0.3, 0.4, ... 0.7) so that a change to the wrong block
  // would show.
  for (std::size_t b = 0; b < blocks.size(); ++b) blocks[b].rows[0][3] = 0.3f + 0.1f * static_cast<float>(b);
  struct Case {
    const char* what;
    int views;
    std::int32_t extraCount;
    std::array<bool, 5> narrowed;
  };
  // extraCount acts as a mask over views: 2 marks view 1 (blocks 2 and 3), 3 marks both views, and
  // 4 is a bit past the two views so nothing is narrowed; with no views nothing is narrowed
  // whatever the mask.
  const Case cases[] = {
      {"no view marked", 2, 0, {}},
      {"the second view marked", 2, 2, {false, false, true, true, false}},
      {"both marked", 2, 3, {true, true, true, true, false}},
      {"marked, but no camera views", 0, 3, {}},
      {"a bit past the views", 2, 4, {}},
  };
  for (const Case& c : cases) {
    const std::vector<PaintingParameters> wide = wideBlocks(blocks, 2, c.views, c.extraCount);
    ASSERT_EQ(wide.size(), blocks.size()) << c.what;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      // A narrowed block's rows[0][3] is multiplied by 1.6 / (4266 / 1200), about 0.45, so block
      // 2's 0.5 becomes about 0.225; any other block keeps its value.
      const float expected = blocks[b].rows[0][3] * (c.narrowed[b] ? 1.6f / (4266.0f / 1200.0f) : 1.0f);
      EXPECT_FLOAT_EQ(wide[b].rows[0][3], expected) << c.what << ", block " << b;
      EXPECT_EQ(wide[b].rows[1], blocks[b].rows[1]) << "only the lens changes";
    }
  }
}

// The baseline passes, and each case spoils exactly one fact, which shows that every fact is
// needed on its own.
TEST(FunctionTables, LampGroupsAreTracedTogetherOnlyWhenEveryConditionHolds) {
  // Every fact starts at its passing value; the group count of 3 passes where the case below shows
  // that 1 fails.
  const GroupsAtOnceFacts all{true, true, 3, false, true, false, false};
  EXPECT_TRUE(tracesGroupsAtOnce(all));
  struct Case {
    const char* what;
    void (*change)(GroupsAtOnceFacts&);
  };
  const Case cases[] = {
      {"no kernel", [](GroupsAtOnceFacts& f) { f.kernelExists = false; }},
      {"graphics without tables of functions", [](GroupsAtOnceFacts& f) { f.functionTables = false; }},
      {"one lamp group", [](GroupsAtOnceFacts& f) { f.groups = 1; }},
      {"groups kept apart", [](GroupsAtOnceFacts& f) { f.keptApart = true; }},
      {"not flat out", [](GroupsAtOnceFacts& f) { f.flatOut = false; }},
      {"showing the pictures beside the program", [](GroupsAtOnceFacts& f) { f.tracesNone = true; }},
      {"swinging", [](GroupsAtOnceFacts& f) { f.swings = true; }},
  };
  for (const Case& c : cases) {
    GroupsAtOnceFacts facts = all;
    c.change(facts);
    EXPECT_FALSE(tracesGroupsAtOnce(facts)) << c.what;
  }
}

// thingsTableOf keeps only the table at kThingsSlot together with its functions and drops the
// others; an empty list gives an empty result.
TEST(FunctionTables, TheThingsTableIsTheOneTheLiveDrawsTake) {
  const std::vector<FunctionTable> tables{{kThingsSlot, {"pThing0", "pThing1"}},
                                          {kMeetsSlot, {"pTracedMeets"}},
                                          {kLampOnSlot, {"pTracedLampOn"}}};
  const std::vector<FunctionTable> things = thingsTableOf(tables);
  ASSERT_EQ(things.size(), 1u);
  EXPECT_EQ(things[0].tag, 22);
  EXPECT_EQ(things[0].functions.size(), 2u);
  EXPECT_TRUE(thingsTableOf({}).empty());
}

ScreenBox someBox(const Framing&, float, float) { return {1, 0, 0, 1, 1}; }
void someLive(float*, std::uint32_t, std::span<const float>, float, const Framing&) {}

// valueCount is 8, so a wakeCount of 9 set later on is larger than the row's values and makes the
// row unusable.
LiveThingRow usableRow(const char* name, const char* fragment) {
  LiveThingRow row;
  row.name = name, row.valueCount = 8, row.box = someBox, row.live = someLive, row.fragment = fragment;
  return row;
}

TEST(MadeAhead, ThePaintingsRowsChooseWhatIsMadeAhead) {
  LiveThingRow first = usableRow("plunge", "plungeLiveFragment");
  first.castKernel = "plungeCast", first.castSizeKernel = "plungeCastSize";
  first.fragmentVariant = "plungeLiveHalfFragment";
  LiveThingRow other = usableRow("parasol", "parasolCloudsFragment");
  LiveThingRow second = usableRow("plunge", "plungeSecondFragment");
  const LiveThingRow* rows[] = {&other, &first, &second};

  // Rows are matched by name and taken in list order: the parasol row is skipped, the first plunge
  // row gives the first fragment and both cast kernels, and the second plunge row gives the second
  // fragment.
  PaintingMadeAhead ahead = paintingMadeAhead("plunge", 3, rows, 3, false);
  EXPECT_STREQ(ahead.firstFragment, "plungeLiveFragment");
  EXPECT_STREQ(ahead.secondFragment, "plungeSecondFragment");
  EXPECT_STREQ(ahead.castKernel, "plungeCast");
  EXPECT_STREQ(ahead.castSizeKernel, "plungeCastSize");
  // With the variant asked for, a row's fragmentVariant is used in place of its fragment where it
  // has one.
  EXPECT_STREQ(paintingMadeAhead("plunge", 3, rows, 3, true).firstFragment, "plungeLiveHalfFragment");
  EXPECT_STREQ(paintingMadeAhead("plunge", 3, rows, 3, true).secondFragment, "plungeSecondFragment")
      << "a row without a variant keeps its fragment";

  struct Case {
    const char* what;
    std::int32_t groups;
    std::size_t rowCount;
    void (*spoil)(LiveThingRow&);
    bool first, cast;
  };
  // Up to 16 groups are made ahead and 17 are not; a cast needs both of its kernels, so a missing
  // size kernel keeps the first fragment but drops the cast; a row whose wakeCount exceeds its
  // valueCount gives neither.
  const Case cases[] = {
      {"16 groups", 16, 3, [](LiveThingRow&) {}, true, true},
      {"17 groups", 17, 3, [](LiveThingRow&) {}, false, false},
      {"no rows", 3, 0, [](LiveThingRow&) {}, false, false},
      {"no cast size kernel", 3, 3, [](LiveThingRow& r) { r.castSizeKernel = nullptr; }, true, false},
      {"wake above values", 3, 3, [](LiveThingRow& r) { r.wakeCount = 9; }, false, false},
  };
  for (const Case& c : cases) {
    LiveThingRow spoilt = first;
    c.spoil(spoilt);
    const LiveThingRow* list[] = {&other, &spoilt, &second};
    // The list's first entry is always the parasol row, so with rowCount 0 no plunge row is
    // reached at all.
    ahead = paintingMadeAhead("plunge", c.groups, list, c.rowCount, false);
    EXPECT_EQ(ahead.firstFragment != nullptr, c.first) << c.what;
    EXPECT_EQ(ahead.castKernel != nullptr && ahead.castSizeKernel != nullptr, c.cast) << c.what;
  }
  EXPECT_EQ(paintingMadeAhead("", 3, rows, 3, false).firstFragment, nullptr) << "no row has an empty name";
}

// The divisor is taken only from the first row whose name matches; the second row's divisor of 3
// is never used, even when the first row cannot be used.
TEST(MadeAhead, TheLiveDivisorComesFromTheFirstUsableRow) {
  LiveThingRow first = usableRow("laboca", "laBocaLiveFragment");
  first.divisor = 1, first.divisorVariant = 2;
  LiveThingRow second = usableRow("laboca", "laBocaDerrickFragment");
  second.divisor = 3;
  const LiveThingRow* rows[] = {&first, &second};
  EXPECT_EQ(liveDivisor("laboca", rows, 2, false).divisor, 1);
  // With the variant asked for, divisorVariant (2) replaces divisor (1), unless the variant is 0.
  EXPECT_EQ(liveDivisor("laboca", rows, 2, true).divisor, 2);
  first.divisorVariant = 0;
  EXPECT_EQ(liveDivisor("laboca", rows, 2, true).divisor, 1) << "a variant of 0 keeps the divisor";
  first.followsTrace = true;
  EXPECT_TRUE(liveDivisor("laboca", rows, 2, false).followsTrace);
  first.wakeCount = 9;
  // A wakeCount of 9 over 8 values makes the first row unusable: the divisor falls back to 1 and
  // followsTrace goes back to false, although the row still has it set.
  const LiveDivisor unusable = liveDivisor("laboca", rows, 2, false);
  EXPECT_EQ(unusable.divisor, 1) << "the second row does not stand in for an unusable first";
  EXPECT_FALSE(unusable.followsTrace);
}

// The table holds 65,536 floats (262,144 bytes); each entry is a whole number over 2^24, so every
// entry lies in [0, 1), and the same seed always gives the same table.
TEST(RandomTable, TwentyFourBitsOfTheMersenneTwister) {
  const std::vector<float> table = randomTable(5489);
  ASSERT_EQ(table.size(), 65'536u);
  EXPECT_EQ(table.size() * sizeof(float), 262'144u);
  EXPECT_EQ(table[0], 13668795.0f / 16777216.0f);
  for (const float value : table) ASSERT_TRUE(value >= 0.0f && value < 1.0f) << value;
  EXPECT_NE(randomTable(5490)[0], table[0]);
  EXPECT_EQ(randomTable(5489), table) << "a seed repeats its table";
}

}  // namespace
}  // namespace lum::testing
