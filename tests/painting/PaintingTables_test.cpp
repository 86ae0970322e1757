// The painting's small rules: its byte and seeds hashes, its shader key, traced sizes, settling, the wider
// picture's limits, its descriptions and rows, its parameter block and the cloth grid.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "cloth/ClothGrid.h"
#include "painting/PaintingKeys.h"
#include "painting/PaintingParameters.h"
#include "painting/PaintingRows.h"
#include "painting/SettleCurve.h"
#include "painting/ThingPlace.h"
#include "rays/KeptKey.h"
#include "testing/TempFolder.h"

namespace lum::testing {
namespace {

// Equal results for the empty string, a seed count of 0 and one of -3 show that a count of zero or
// below hashes as no bytes at all; a count of 1 gives another value, and 2 yet another.
TEST(PaintingKeys, HashesOfBytesAndSeeds) {
  EXPECT_EQ(byteHash(""), 0xCBF29CE44FD0BFC1ull);
  EXPECT_EQ(byteHash("abc"), 0xE71FA219E25EF552ull);
  EXPECT_EQ(byteHash("abcdefgh"), 0x3919EEB1FF377DBDull);
  EXPECT_EQ(seedsHash(0), 0xCBF29CE44FD0BFC1ull);
  EXPECT_EQ(seedsHash(-3), 0xCBF29CE44FD0BFC1ull);
  EXPECT_EQ(seedsHash(1), 0xC942D4C2D452E504ull);
  EXPECT_NE(seedsHash(2), seedsHash(1));
}

// The ofstream is a temporary, so the file is flushed and closed at the end of the statement,
// before the next lookup reads it; binary mode writes the carriage-return pairs exactly as given.
void write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The lookup falls through three levels. With no files the key is 0, and with the library file
// alone it is the byte hash of that file's contents. A line naming the painting in
// painting_shaders.txt gives its hexadecimal key. A painting with no line there still falls back
// to the library's hash. The last check shows shaderKeyOf gives 0 for a line still ending in a
// carriage return, so the dropping happens when paintingShaderKey reads the file.
TEST(PaintingKeys, TheShaderKeyComesFromItsLineElseFromTheLibrary) {
  TempFolder folder;
  EXPECT_EQ(paintingShaderKey(folder.path(), "delftroom"), 0u) << "neither file";
  write(folder.path() + "/" + kShaderLibraryFile, "library");
  EXPECT_EQ(paintingShaderKey(folder.path(), "delftroom"), byteHash("library"));
  write(folder.path() + "/painting_shaders.txt", "dutchlace 00000000000000aa\r\ndelftroom 0123456789abcdef\r\n");
  EXPECT_EQ(paintingShaderKey(folder.path(), "delftroom"), 0x0123456789abcdefull) << "a carriage return is dropped";
  EXPECT_EQ(paintingShaderKey(folder.path(), "plunge"), byteHash("library")) << "no line for it";
  EXPECT_EQ(shaderKeyOf("delftroom 0123456789abcdef\r\n", "delftroom"), 0u) << "the key text itself keeps no CR";
}

// A part of -1 gives the plain group name, while part 1 adds the mover and a level of 0; an empty
// root folder yields an empty path rather than a relative one.
TEST(PaintingKeys, KeptNamesAndFolders) {
  RaysKeptKey key;
  key.part = -1, key.groupIndex = 0;
  EXPECT_EQ(keptFileName(key), "group0.kept");
  key.part = 1, key.groupIndex = 12;
  EXPECT_EQ(keptFileName(key), "mover1_group12_level0.kept");
  EXPECT_EQ(sizeTag(1920, 1200), "1920x1200");
  EXPECT_EQ(sizeTag(0, 0), "0x0");
  EXPECT_EQ(keptFolderPath("/k", "paintings", "cloister"), "/k/paintings/cloister");
  EXPECT_EQ(keptFolderPath("", "paintings", "cloister"), "");
}

// Each case pins the size tracedSize reads from a width setting, and whether a picture of that
// width may be kept with no keep folder.
TEST(PaintingKeys, TracedSizesAndKeeping) {
  struct Case {
    const char* width;
    std::uint32_t w, h;
    bool keepsWithoutFolder;
  };
  // Height follows at 16 by 10, rounded to nearest: 1366 gives 853.75 and so 854, and 1364 gives
  // 852.5 and so 853. Widths above 7680 fall back to 1920 by 1200, and so do a small one like 15,
  // a sign, a leading space, trailing letters or a number too long to fit. Only that default size
  // keeps without a folder. A folder of "/k" always allows keeping, and an empty one acts as none.
  const Case cases[] = {{nullptr, 1920, 1200, true}, {"3840", 3840, 2400, false}, {"7680", 7680, 4800, false},
                        {"7681", 1920, 1200, true},  {"15", 1920, 1200, true},     {"+320", 1920, 1200, true},
                        {" 320", 1920, 1200, true},  {"320px", 1920, 1200, true},  {"1920", 1920, 1200, true},
                        {"1366", 1366, 854, false},  {"1364", 1364, 853, false},   {"1000", 1000, 625, false},
                        {"99999999999", 1920, 1200, true}};
  for (const Case& c : cases) {
    const TracedSize size = tracedSize(c.width);
    EXPECT_EQ(size.width, c.w) << (c.width ? c.width : "unset");
    EXPECT_EQ(size.height, c.h) << (c.width ? c.width : "unset");
    EXPECT_EQ(tracedWidthAllowsKeeping(c.width, nullptr), c.keepsWithoutFolder) << (c.width ? c.width : "unset");
    EXPECT_TRUE(tracedWidthAllowsKeeping(c.width, "/k"));
    EXPECT_EQ(tracedWidthAllowsKeeping(c.width, ""), c.keepsWithoutFolder);
  }
}

// Without pictures beside the program a painting traces the 16 by 10 picture as its window shows it: as high as
// the window, or as wide where the window is narrower, never more than the shared size; a width set, pictures
// beside the program or a window not known keep the size they name. On a device that draws with the processor the
// picture is traced at no more than 640 by 360's pixels, 607 by 379 at 16 by 10, and a smaller window keeps its own.
TEST(PaintingKeys, TheTracedSizeFollowsTheWindowWithoutPicturesBeside) {
  // Each case gives the window, whether the device draws with the processor, a width setting,
  // whether pictures sit beside the program, and the size expected.
  struct Case {
    const char* what;
    bool processor;
    const char* width;
    bool beside;
    std::uint32_t windowWidth, windowHeight;
    std::uint32_t w, h;
  };
  // A 640 by 360 window is wider than 16 by 10, so its height of 360 holds and the width is 360 ×
  // 1.6 = 576. A 400 by 900 window is narrower, so its width holds and the height is 400 / 1.6 =
  // 250. On the processor, 607 by 379 is 230,053 pixels, just under 640 × 360 = 230,400. A window
  // of 20 by 8 or 0 by 0 falls back to 1920 by 1200.
  const Case cases[] = {
      {"a 16 by 9 window", false, nullptr, false, 640, 360, 576, 360},
      {"a larger one", false, nullptr, false, 1280, 720, 1152, 720},
      {"a tall window", false, nullptr, false, 400, 900, 400, 250},
      {"larger than the shared size", false, nullptr, false, 3840, 2160, 1920, 1200},
      {"too small to trace", false, nullptr, false, 20, 8, 1920, 1200},
      {"a window not known", false, nullptr, false, 0, 0, 1920, 1200},
      {"pictures beside the program", false, nullptr, true, 640, 360, 1920, 1200},
      {"a width set", false, "320", false, 640, 360, 320, 200},
      {"the processor, a 16 by 9 window of 640 by 360", true, nullptr, false, 640, 360, 576, 360},
      {"the processor, a window of 1280 by 720", true, nullptr, false, 1280, 720, 607, 379},
      {"the processor, a window of 3840 by 2160", true, nullptr, false, 3840, 2160, 607, 379},
      {"the processor, a tall window", true, nullptr, false, 400, 900, 400, 250},
      {"the processor, a narrow window wider than the share", true, nullptr, false, 700, 2000, 607, 379},
      {"the processor, a window not known", true, nullptr, false, 0, 0, 1920, 1200},
      {"the processor, pictures beside the program", true, nullptr, true, 1280, 720, 1920, 1200},
      {"the processor, a width set", true, "1280", false, 1280, 720, 1280, 800},
  };
  for (const Case& c : cases) {
    const TracedSize size = tracedSizeFor(c.width, c.beside, c.windowWidth, c.windowHeight, c.processor);
    EXPECT_EQ(size.width, c.w) << c.what;
    EXPECT_EQ(size.height, c.h) << c.what;
  }
}

// The first sweep's divisor keeps its film within four path budgets where a divisor of 4 can; the default size
// on slow graphics (a budget of 60,000 pixels) traces its first sweep at 480 by 300.
TEST(PaintingKeys, TheFirstSweepIsTracedSmallOnSlowGraphics) {
  struct Case {
    std::uint32_t width, height, budget;
    std::int32_t divisor;
  };
  // The divisor is the smallest from 1 to 3 whose film fits four budgets, else 4 even if that
  // still does not fit. 1920 by 1200 is 2,304,000 pixels, exactly 4 × 576,000, so that budget
  // takes 1 and one less takes 2. Halved, the film is 576,000 = 4 × 144,000, so 143,999 needs 3. A
  // budget of 60,000 gives 4, which traces 480 by 300.
  const Case cases[] = {{1920, 1200, 60'000, 4},    {1920, 1200, 4'000'000, 1}, {1920, 1200, 576'000, 1},
                        {1920, 1200, 575'999, 2},   {1920, 1200, 144'000, 2},   {1920, 1200, 143'999, 3},
                        {320, 200, 60'000, 1},      {640, 400, 60'000, 2},      {7680, 4800, 60'000, 4},
                        {64, 40, 500, 2},           {64, 40, 0, 4},             {1, 1, 0, 4}};
  for (const Case& c : cases) {
    EXPECT_EQ(firstSweepDivisor(c.width, c.height, c.budget), c.divisor)
        << c.width << "x" << c.height << ", budget " << c.budget;
  }
}

TEST(PaintingKeys, TheWiderPictureIsChosenByItsModeFilesAndTheWindowsShape) {
  EXPECT_EQ(widePictureSize().width, 4266u);
  EXPECT_EQ(widePictureSize().height, 1200u);
  struct Mode {
    const char* setting;
    std::int32_t mode;
  };
  // Only the exact text "1" gives mode 1 and "0" gives mode 2; a missing or empty setting, a
  // leading zero, a word or a trailing space all leave mode 0.
  for (const Mode& m : {Mode{nullptr, 0}, Mode{"1", 1}, Mode{"0", 2}, Mode{"", 0}, Mode{"01", 0}, Mode{"yes", 0},
                        Mode{"1 ", 0}}) {
    EXPECT_EQ(wideMode(m.setting), m.mode) << (m.setting ? m.setting : "unset");
  }
  WideState fitted;
  fitted.offered = fitted.fitted = true;
  struct Case {
    const char* what;
    void (*change)(WideState&);
    std::uint32_t width, height;
    bool chosen;
  };
  // In mode 0 the choice needs several things at once. The drawable must be at least 2.5 times as
  // wide as high: 3840 by 1080 passes, while 3440 by 1440, about 2.39, does not. The files must
  // fit or be downloaded, the picture must be offered, and no keeping setting may be on. Mode 1
  // takes any shape and unfitted files but still needs the offer. Mode 2 refuses.
  const Case cases[] = {
      {"two monitors", [](WideState&) {}, 3840, 1080, true},
      {"a wide monitor", [](WideState&) {}, 3440, 1440, false},
      {"exactly 2.5", [](WideState&) {}, 2500, 1000, true},
      {"no drawable", [](WideState&) {}, 0, 0, false},
      {"no files fit", [](WideState& w) { w.fitted = false; }, 3840, 1080, false},
      {"downloaded", [](WideState& w) { w.fitted = false, w.downloaded = true; }, 3840, 1080, true},
      {"a keeping setting", [](WideState& w) { w.keepingSettings = true; }, 3840, 1080, false},
      {"not offered", [](WideState& w) { w.offered = false; }, 3840, 1080, false},
      {"always", [](WideState& w) { w.mode = 1, w.fitted = false; }, 1280, 720, true},
      {"always, not offered", [](WideState& w) { w.mode = 1, w.offered = false; }, 3840, 1080, false},
      {"never", [](WideState& w) { w.mode = 2; }, 3840, 1080, false},
  };
  for (const Case& c : cases) {
    WideState state = fitted;
    c.change(state);
    EXPECT_EQ(wideChosen(state, c.width, c.height), c.chosen) << c.what;
  }
}

// Hooks whose folders sit under different roots, so each result shows which hook answered.
BakesLookup shippedFolder(std::string_view name) { return {"/shipped/" + std::string(name), false, "", -1, -1}; }
BakesLookup packFolder(std::string_view name) { return {"/pack/" + std::string(name), false, "", -1, -1}; }

// Where a painting's pictures are looked for: the pack holds only the wider pictures.
TEST(PaintingKeys, PicturesAreLookedForBesideTheProgramOrInThePack) {
  // The global hooks are saved here and put back at the end; only EXPECT checks come between, so
  // the restore always runs and later tests see the program's own hooks.
  const PaintingBakesHook shipped = paintingBakesHook, pack = widePictureBakesHook;
  paintingBakesHook = nullptr, widePictureBakesHook = nullptr;
  // With no hooks the lookup reports the folder missing, with a reason and a first index of -1.
  const BakesLookup none = paintingPictures("plunge", false, true);
  EXPECT_TRUE(none.folder.empty());
  EXPECT_TRUE(none.missing);
  EXPECT_EQ(none.reason, "the program does not say where its pictures are");
  EXPECT_EQ(none.first, -1);
  paintingBakesHook = shippedFolder;
  EXPECT_EQ(paintingPictures("plunge", false, true).folder, "/shipped/plunge") << "no pack lookup";
  widePictureBakesHook = packFolder;
  // The pack hook answers only when the second argument is false and the third true; flipping
  // either sends the lookup back to the shipped hook.
  EXPECT_EQ(paintingPictures("plunge", false, true).folder, "/pack/plunge");
  EXPECT_EQ(paintingPictures("plunge", false, false).folder, "/shipped/plunge");
  EXPECT_EQ(paintingPictures("plunge", true, true).folder, "/shipped/plunge");
  paintingBakesHook = nullptr;
  // With no shipped hook the lookup fails even when the pack is not asked.
  EXPECT_EQ(paintingPictures("plunge", false, false).reason, "the program does not say where its pictures are");
  paintingBakesHook = shipped, widePictureBakesHook = pack;
}

TEST(PaintingSettling, LumPaintingDoneReplacesTheThreshold) {
  struct Case {
    const char* setting;
    double seconds;
  };
  // Unset, empty, zero, negative, fractional and part-numeric settings keep the default of 45
  // seconds. Otherwise the setting sets the threshold, 50 giving 37.5 and 80 giving 60. Any value
  // from 100 up, overflowing ones too, is held at 120.
  const Case cases[] = {{nullptr, 45},   {"", 45},     {"0", 45},       {"-5", 45},   {"60", 45}, {"80", 60},
                        {"50", 37.5},    {"100", 120}, {"250", 120},    {"12a", 45},  {"1.5", 45},
                        {"99999999999999999999", 120},  {"-99999999999999999999", 45}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(doneThreshold(c.setting, 45), c.seconds) << (c.setting ? c.setting : "unset");
  }
}

TEST(PaintingSettling, ThresholdsPercentsAndTheWiderPicturesLimits) {
  EXPECT_DOUBLE_EQ(settleThreshold(0.6), 45);
  EXPECT_DOUBLE_EQ(settleThreshold(0.9), 75);
  EXPECT_DOUBLE_EQ(settleThreshold(0.95), 90);
  EXPECT_DOUBLE_EQ(settleThreshold(1.2), 120);
  EXPECT_DOUBLE_EQ(settleThreshold(0.5), 37.5);
  // Over 0 to 119 seconds settleThreshold undoes settleEffort scaled by 1/75, so a threshold
  // turned into an effort and back lands where it began.
  for (double t : {0.0, 30.0, 60.0, 70.0, 80.0, 100.0, 119.0}) {
    EXPECT_NEAR(settleThreshold(settleEffort(t) / 75), t, 1e-9) << "the threshold inverts the curve at " << t;
  }
  // With no ray limit (last argument 0) the percent matches the second field over the threshold,
  // 30 / 45 floored to 66. With a limit of 256 it matches 200 / 256 floored to 78. A nonzero third
  // field holds a finished bake at 99.
  EXPECT_EQ(bakePercent({0, 30, 0}, 45, 0), 66);
  EXPECT_EQ(bakePercent({200, 30, 0}, 45, 256), 78);
  EXPECT_EQ(bakePercent({256, 1, 0}, 45, 256), 100);
  EXPECT_EQ(bakePercent({256, 1, 1}, 45, 256), 99) << "a keeping in flight holds it below done";
  EXPECT_EQ(bakePercent({0, 45, 0}, 45, 0), 100);
  struct Case {
    bool shown;
    std::uint32_t w, h;
    bool wanted;
  };
  // At a height of 1000 the answer flips between widths 2599 and 2600 when the second argument is
  // false, and between 2404 and 2403 the other way when it is true; a zero width or height gives
  // false.
  const Case cases[] = {{false, 2600, 1000, true}, {false, 2599, 1000, false}, {true, 2404, 1000, false},
                        {true, 2403, 1000, true},  {false, 0, 800, false},     {false, 1920, 0, false}};
  for (const Case& c : cases) EXPECT_EQ(widerPictureWanted(true, c.shown, false, c.w, c.h), c.wanted) << c.w;
  EXPECT_FALSE(widerPictureWanted(false, false, false, 4000, 1000)) << "no wider picture";
  EXPECT_TRUE(widerPictureWanted(true, true, true, 4000, 1000)) << "refused since";
}

TEST(PaintingRows, DescriptionsFramingRowsAndVoidRows) {
  // The one description is refilled for each name, and a null name leaves an empty name; lookups
  // by name match whole names only, as "longwaterx", "bluehou" and "parasols" show.
  PaintingDescription d;
  paintingDescription(d, "laboca");
  EXPECT_EQ(d.framingRow, nullptr);
  EXPECT_EQ(d.heldCount, 38);
  EXPECT_TRUE(d.shipped);
  EXPECT_EQ(d.raysAtMost, 256u);
  paintingDescription(d, "bluehour");
  EXPECT_NE(d.framingRow, nullptr);
  EXPECT_FALSE(d.shipped);
  EXPECT_EQ(d.raysAtMost, 0u);
  EXPECT_DOUBLE_EQ(d.settleValue, 0.6);
  paintingDescription(d, "longwater");
  EXPECT_DOUBLE_EQ(d.settleValue, 0.5);
  EXPECT_EQ(d.composeEvery, 2);
  paintingDescription(d, nullptr);
  EXPECT_STREQ(d.name, "");
  EXPECT_EQ(framingRowByName("longwaterx"), nullptr);
  EXPECT_FALSE(paintingHasLiveThings("parasols"));
  EXPECT_FALSE(paintingHasLiveThings("bluehou"));
  ASSERT_NE(framingRowByName("delftroom"), nullptr);
  EXPECT_EQ(framingRowByName("delftroom")->groupCount, 8);
  EXPECT_EQ(framingRowByName("nightoffice")->groups[6].turn, 6);
  EXPECT_EQ(framingRowByName("copperkitchen")->groups[0].kind, 2);
  // A painting's rows take part once its scene holds their functions; the lacemaker's carries its curtain.
  paintingDescription(d, "delftroom");
  // The list from delftroom's description is searched for other paintings' rows too, so rows are
  // picked by painting name and by index among that name's rows.
  ASSERT_NE(paintingRow("delftroom", 0, d.liveThingRows, d.liveThingRowCount), nullptr);
  EXPECT_EQ(paintingRow("delftroom", 1, d.liveThingRows, d.liveThingRowCount), nullptr) << "it has one row";
  const LiveThingRow* lace = paintingRow("dutchlace", 0, d.liveThingRows, d.liveThingRowCount);
  ASSERT_NE(lace, nullptr);
  ASSERT_NE(lace->cloth, nullptr);
  EXPECT_EQ(lace->cloth->thing, 6u);
  EXPECT_NE(paintingRow("nightoffice", 1, d.liveThingRows, d.liveThingRowCount), nullptr);
  EXPECT_STREQ(lace->cloth->coverVertex, "dutchLaceCurtainCoverVertex");
  EXPECT_STREQ(lace->cloth->coverFragment, "dutchLaceCurtainCoverFragment");
  // Every row of the nine paintings with live things takes part.
  const struct {
    const char* painting;
    int rows;
  } paintings[] = {{"plunge", 1},      {"laboca", 2},    {"parasol", 2},     {"delftroom", 1},    {"longwater", 2},
                   {"dutchlace", 1},   {"spanishlace", 2}, {"nightoffice", 2}, {"copperkitchen", 2}};
  for (const auto& p : paintings) {
    for (int k = 0; k < p.rows; ++k) {
      EXPECT_NE(paintingRow(p.painting, k, d.liveThingRows, d.liveThingRowCount), nullptr) << p.painting << " " << k;
    }
  }
  // For these three rows the third hook has both its box and its phase functions set.
  for (const FramingRow* row : {framingRowByName("delftroom"), framingRowByName("nightoffice"),
                                framingRowByName("dutchlace")}) {
    EXPECT_NE(row->hooks[2].box, nullptr) << row->name;
    EXPECT_NE(row->hooks[2].phase, nullptr) << row->name << ": its painted area says its shape";
  }
}

// Functions of the signatures a row expects, so a row can be made usable without drawing anything.
ScreenBox someBox(const Framing&, float, float) { return {1, 0, 0, 1, 1}; }
void someLive(float*, std::uint32_t, std::span<const float>, float, const Framing&) {}

TEST(PaintingRows, AUsableRowNeedsItsFunctionsAndSaneCounts) {
  LiveThingRow good;
  good.name = "p", good.valueCount = 4, good.box = someBox, good.live = someLive, good.fragment = "f";
  EXPECT_TRUE(rowUsable(good));
  struct Case {
    const char* what;
    void (*spoil)(LiveThingRow&);
  };
  // Each case spoils one field of a copy of the usable row, so that rule alone decides. A thing
  // index of 24 is refused, as is a value count outside 1 to 64. A missing box or live function,
  // empty fragment or variant text, a wake count above the 4 values, and a divisor of 0 or 5 are
  // refused too.
  const Case cases[] = {
      {"thing 24", [](LiveThingRow& r) { r.thing = 24; }},
      {"no values", [](LiveThingRow& r) { r.valueCount = 0; }},
      {"65 values", [](LiveThingRow& r) { r.valueCount = 65; }},
      {"no box", [](LiveThingRow& r) { r.box = nullptr; }},
      {"no live", [](LiveThingRow& r) { r.live = nullptr; }},
      {"empty fragment", [](LiveThingRow& r) { r.fragment = ""; }},
      {"empty variant", [](LiveThingRow& r) { r.fragmentVariant = ""; }},
      {"wake above values", [](LiveThingRow& r) { r.wakeCount = 5; }},
      {"divisor 0", [](LiveThingRow& r) { r.divisor = 0; }},
      {"divisor 5", [](LiveThingRow& r) { r.divisor = 5; }},
  };
  for (const Case& c : cases) {
    LiveThingRow row = good;
    c.spoil(row);
    EXPECT_FALSE(rowUsable(row)) << c.what;
  }
  LiveThingRow second = good;
  second.fragment = "g";
  const LiveThingRow* list[] = {&good, &second};
  // With two rows of the same painting name, index 1 picks the second, and a longer name that
  // starts with it matches neither.
  EXPECT_EQ(paintingRow("p", 1, list, 2), &second);
  EXPECT_EQ(paintingRow("pp", 0, list, 2), nullptr);
}

TEST(PaintingParameters, TheBlockFromAFraming) {
  // A colour of 6500 kelvin is plain white; 2700 is redder than blue yet scaled so its luminance
  // by the Rec. 709 weights stays 1, so the temperature changes hue and not brightness.
  EXPECT_EQ(kelvinColour(6500), (std::array<float, 3>{1, 1, 1}));
  const std::array<float, 3> warm = kelvinColour(2700);
  EXPECT_GT(warm[0], warm[2]);
  EXPECT_NEAR(0.2126f * warm[0] + 0.7152f * warm[1] + 0.0722f * warm[2], 1.0f, 1e-5f);
  Framing f;
  f.focalLength = 35;
  f.freeLamps[0] = {1, 1, 1, 2, 3, 0, 0, 6500};
  f.freeLamps[1] = {1, 1, 0, 0, 0, 9, 0, 6500};
  f.freeLamps[2] = {0, 1, 5, 5, 5, 1, 0, 6500};
  f.things[5].present = 1, f.things[5].shown = 0;
  f.things[0] = {1, 1, 1, 0, 0, 90, 2, 1, 0.5f};
  f.things[1] = {1, 1, 1, 0, 0, 0, 1, 1, 1, 0};
  f.things[1].cordGiven = 1, f.things[1].cord = 3;
  PaintingParameters p;
  paintingParameters(p, f, 2, 3);
  // The value is 12 over the focal length, 12 / 35 here; below, a focal length of 5 gives 2.4
  // clamped to 1, and 1000 gives 0.012 raised to 0.04.
  EXPECT_FLOAT_EQ(p.rows[0][3], 12.0f / 35);
  // The eye-to-look distance here is 3; with the eye on the look point it is held at 0.01 rather
  // than 0.
  EXPECT_FLOAT_EQ(p.rows[2][1], 3.0f) << "eye to look";
  EXPECT_EQ(p.rows[2][3], 2.0f);
  EXPECT_EQ(p.rows[9][3], 0.01f);
  EXPECT_EQ(p.rows[10][3], 5.0f);
  EXPECT_EQ(p.rows[12], (std::array<float, 4>{2, 2, 2, 3}));
  EXPECT_EQ(p.rows[11], (std::array<float, 4>{}));
  EXPECT_EQ(p.rows[14], (std::array<float, 4>{}));
  EXPECT_EQ(p.rows[20][3], 0.0f) << "thing 5 present but not shown";
  EXPECT_EQ(p.rows[70], (std::array<float, 4>{1, 0, 0, 0})) << "an absent thing";
  // Thing 1 stands on thing 0's top, turned with it.
  EXPECT_NEAR(p.rows[16][0], 1.0f, 1e-6f);
  EXPECT_NEAR(p.rows[16][1], 0.5f, 1e-6f);
  EXPECT_NEAR(p.rows[16][2], 1.0f, 1e-6f);
  // The 90 set on thing 0 appears in radians, 90 × π / 180 ≈ 1.5708, and the cord of 3 set on
  // thing 1 comes out clamped to 1.
  EXPECT_NEAR(p.rows[64][2], 90 * 0.017453292f, 1e-6f);
  EXPECT_EQ(p.rows[64][3], 1.0f) << "the cord clamped";
  f.focalLength = 5;
  f.eye = f.look;
  paintingParameters(p, f, -1, 0);
  EXPECT_FLOAT_EQ(p.rows[0][3], 1.0f);
  EXPECT_FLOAT_EQ(p.rows[2][1], 0.01f);
  f.focalLength = 1000;
  EXPECT_FLOAT_EQ(paintingParameters(p, f, -1, 0).rows[0][3], 0.04f);
}

// A 2 by 2 grid gives 4 particles of 3 floats each and two triangles over its one cell, particles
// numbered row by row; its cell list and compliance are pinned as shown.
TEST(ClothGrid, ParticlesTrianglesAndCells) {
  ClothMesh mesh;
  clothGrid(mesh, 2, 2, 1, 1, {0, 0, 0}, {1, 0, 0}, {0, -1, 0});
  EXPECT_EQ(mesh.particles.size(), 4u * 3);
  EXPECT_EQ(mesh.triangles, (std::vector<std::uint32_t>{0, 2, 3, 0, 3, 1}));
  EXPECT_EQ(mesh.cells, (std::vector<std::uint32_t>{0, 3, 1, 2}));
  EXPECT_FLOAT_EQ(mesh.compliance, 0.15f);
  // In a 3 by 2 grid the second cell splits along the other diagonal, so diagonals alternate from
  // cell to cell; particle 5, the last, sits at x = 2 across a width of 2.
  clothGrid(mesh, 3, 2, 2, 1, {0, 0, 0}, {1, 0, 0}, {0, -1, 0});
  EXPECT_EQ(std::vector<std::uint32_t>(mesh.triangles.begin() + 6, mesh.triangles.end()),
            (std::vector<std::uint32_t>{1, 4, 2, 2, 4, 5}))
      << "the diagonals alternate";
  EXPECT_FLOAT_EQ(mesh.particles[3 * 5], 2.0f);
  // A single column leaves the mesh with no particles, though the earlier calls had filled it, so
  // each call clears the mesh first.
  clothGrid(mesh, 1, 5, 1, 1, {0, 0, 0}, {1, 0, 0}, {0, -1, 0});
  EXPECT_TRUE(mesh.particles.empty());
}

}  // namespace
}  // namespace lum::testing
