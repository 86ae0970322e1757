// Kept pictures' files: the hash, the names, the shader keys, the header's checks in their order, the pixel
// records and the pruning of other sizes' folders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "rays/KeptFile.h"
#include "rays/KeptHash.h"
#include "rays/KeptKey.h"
#include "rays/RaysKeeper.h"
#include "rays/RaysPlaceKeeper.h"
#include "testing/TempFolder.h"
#include "win/HalfFloat.h"

namespace lum::testing {
namespace {

// Pins keptHash to fixed values for inputs of 0, 3 and 8 bytes. Any change to the hash fails here
// first, before kept headers and shader keys built with it silently stop matching.
TEST(KeptHashTest, KnownBlocks) {
  struct Case {
    std::string bytes;
    std::uint64_t hash;
  } cases[] = {{"", 0xCBF29CE44FD0BFC1ull}, {"abc", 0xE71FA219E25EF552ull}, {"abcdefgh", 0x3919EEB1FF377DBDull}};
  for (const Case& c : cases) EXPECT_EQ(keptHash(c.bytes), c.hash) << '"' << c.bytes << '"';
  // The two inputs share their first eight bytes. This checks that a byte after a whole eight-byte
  // block still changes the result.
  EXPECT_NE(keptHash("abcdefghi"), keptHash("abcdefgh")) << "a ninth byte after a whole word counts";
}

// The baseline key that the header tests copy and then vary one field at a time. Its width of 4
// and height of 2 make 8 pixels, the count recordsOf(8) is built for.
RaysKeptKey sampleKey() {
  RaysKeptKey key;
  key.name = "box";
  key.shaderKey = 7;
  key.sceneHash = 11;
  key.dice = 3;
  key.width = 4;
  key.height = 2;
  key.groupCount = 2;
  key.groupIndex = 1;
  key.bounces = 2;
  return key;
}

TEST(KeptNamesTest, FileFolderAndSizeNames) {
  RaysKeptKey key = sampleKey();
  // With the part left as sampleKey leaves it, the name carries only the group index.
  key.groupIndex = 0;
  EXPECT_EQ(keptFileName(key), "group0.kept");
  // Setting the part switches to the mover form, which names the part, the group and
  // thingFields[2] as the level.
  key.part = 1;
  key.groupIndex = 12;
  key.thingFields[2] = 0;
  EXPECT_EQ(keptFileName(key), "mover1_group12_level0.kept");
  // The level is stored unsigned, so -2 wraps to the top of the range. The name must still print
  // it back as a signed -2.
  key.thingFields[2] = static_cast<std::uint32_t>(-2);
  EXPECT_EQ(keptFileName(key), "mover1_group12_level-2.kept");
  EXPECT_EQ(sizeTag(1920, 1200), "1920x1200");
  EXPECT_EQ(sizeTag(0, 0), "0x0");
  EXPECT_EQ(keptFolderPath("C:/k", "paintings", "cloister"), "C:/k/paintings/cloister");
  // If any of root, category or place is empty, the result is an empty path rather than a path
  // with a missing segment.
  EXPECT_EQ(keptFolderPath("", "paintings", "cloister"), "");
  EXPECT_EQ(keptFolderPath("/k", "", "cloister"), "");
  EXPECT_EQ(keptFolderPath("/k", "paintings", ""), "");
}

TEST(ShaderKeyTest, TheFirstLineOfTheNameDecides) {
  const std::string digits = "0123456789abcdef";
  struct Case {
    const char* what;
    std::string text;
    std::string library;
    std::uint64_t key;
  } cases[] = {
      {"its line", "dutchlace " + digits + "\n", "dutchlace", 0x0123456789abcdefull},
      {"at the end without a line feed", "other 1111111111111111\ndutchlace " + digits, "dutchlace", 0x0123456789abcdefull},
      {"a shorter name", "dutchlace " + digits + "\n", "dutch", 0},
      {"a carriage return left", "dutchlace " + digits + "\r\n", "dutchlace", 0},
      {"capital letters", "dutchlace 0123456789ABCDEF\n", "dutchlace", 0},
      {"fifteen digits", "dutchlace 0123456789abcde\n", "dutchlace", 0},
      {"a second space", "dutchlace 01234567 89abcdef\n", "dutchlace", 0},
      {"a malformed first line wins", "dutchlace 12\ndutchlace " + digits + "\n", "dutchlace", 0},
      {"no line", "\n\nnone\n", "dutchlace", 0},
  };
  // A key line is the library name, one space and exactly sixteen lower-case hex digits. Only the
  // first line that begins with the name counts, so a malformed first line gives 0 even when a
  // good one follows. "dutch" does not match "dutchlace", and a carriage return left on the line
  // spoils it.
  for (const Case& c : cases) EXPECT_EQ(shaderKeyOf(c.text, c.library), c.key) << c.what;
}

TEST(ShaderKeyTest, AKeyFileReadAsTextDropsCarriageReturns) {
  TempFolder folder;
  // The file is written in binary, so the CRLF line ends reach the disk unchanged.
  std::ofstream(folder.file("ray_shaders.txt"), std::ios::binary) << "box 00000000000000ff\r\ncoach 12\r\n";
  // keyFileText drops the carriage returns, so the box line parses to 0xFF. The malformed coach
  // line is never asked for.
  EXPECT_EQ(shaderKeyOf(keyFileText(folder.file("ray_shaders.txt")), "box"), 0xFFu);
  // A missing file reads as empty text, so shaderKeyOf then finds no key.
  EXPECT_EQ(keyFileText(folder.file("missing.txt")), "");
}

// Fills pixels × 4 distinct floats (0.1, 0.47, 0.84, …) and packs them with keptRecords. For 8
// pixels that is 32 floats.
std::vector<std::uint8_t> recordsOf(std::size_t pixels) {
  std::vector<float> rgba(pixels * 4);
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = 0.1f + 0.37f * static_cast<float>(i);
  return keptRecords(rgba.data(), pixels);
}

// Each header change and the reason it must give, in the order of the checks: an earlier test decides.
TEST(KeptHeaderTest, ChecksInTheirOrder) {
  const RaysKeptKey key = sampleKey();
  const std::vector<std::uint8_t> records = recordsOf(8);
  RaysProgress progress;
  progress.raysPerPixel = 64;
  progress.passes = 64;
  progress.sweeps = 64;
  progress.seconds = 2;
  // The size a whole file must have: the fixed header plus the record bytes. The last case takes
  // one byte off this.
  const std::uint64_t fileSize = kKeptHeaderBytes + records.size();
  // The header hash covers the first 192 bytes, which is exactly where headerHash sits. A case
  // that edits a header field and wants a later check to fire must rehash, or it stops at
  // headerDamaged. The damaged-header case flips dice without rehashing for that reason.
  auto rehash = [](KeptHeader& h) { h.headerHash = keptHash(&h, 192); };
  struct Case {
    const char* what;
    // Each change gets the stored header, the key being asked for and the file size, so a case can
    // spoil whichever side its check compares.
    std::function<void(KeptHeader&, RaysKeptKey&, std::uint64_t&)> change;
    KeptReason reason;
  } cases[] = {
      {"as written", [](KeptHeader&, RaysKeptKey&, std::uint64_t&) {}, KeptReason::takenUp},
      {"version 1", [&](KeptHeader& h, RaysKeptKey&, std::uint64_t&) { h.version = 1, rehash(h); }, KeptReason::notThisFormat},
      {"a damaged header", [](KeptHeader& h, RaysKeptKey&, std::uint64_t&) { h.dice ^= 1; }, KeptReason::headerDamaged},
      {"another name", [&](KeptHeader&, RaysKeptKey& k, std::uint64_t&) { k.name = "bax"; }, KeptReason::anotherPlaces},
      {"a 40-byte name", [&](KeptHeader&, RaysKeptKey& k, std::uint64_t&) { k.name = std::string(40, 'b'); },
       KeptReason::anotherPlaces},
      {"framed again", [&](KeptHeader& h, RaysKeptKey&, std::uint64_t&) { h.framingHash = 1, rehash(h); }, KeptReason::framedAgain},
      {"other shaders", [&](KeptHeader&, RaysKeptKey& k, std::uint64_t&) { k.shaderKey = 8; }, KeptReason::shadersChanged},
      {"scene and bounces both: bounces first",
       [&](KeptHeader&, RaysKeptKey& k, std::uint64_t&) { k.sceneHash = 12, k.bounces = 3; }, KeptReason::otherBounces},
      {"another size before the scene", [&](KeptHeader&, RaysKeptKey& k, std::uint64_t&) { k.sceneHash = 12, k.width = 8; },
       KeptReason::anotherSize},
      {"other dice", [&](KeptHeader&, RaysKeptKey& k, std::uint64_t&) { k.dice = 4; }, KeptReason::otherGroups},
      {"another part", [&](KeptHeader&, RaysKeptKey& k, std::uint64_t&) { k.thingFields[6] = 1; }, KeptReason::anotherPart},
      {"another scene", [&](KeptHeader&, RaysKeptKey& k, std::uint64_t&) { k.sceneHash = 12; }, KeptReason::sceneChanged},
      {"no whole sweep", [&](KeptHeader& h, RaysKeptKey&, std::uint64_t&) { h.raysPerPixel = 0, rehash(h); },
       KeptReason::noWholeSweep},
      {"seconds not a number",
       [&](KeptHeader& h, RaysKeptKey&, std::uint64_t&) { h.seconds = std::nan(""), rehash(h); }, KeptReason::noWholeSweep},
      {"band past its sweep", [&](KeptHeader& h, RaysKeptKey&, std::uint64_t&) { h.band = 1, rehash(h); },
       KeptReason::noWholeSweep},
      {"negative zero seconds", [&](KeptHeader& h, RaysKeptKey&, std::uint64_t&) { h.seconds = -0.0, rehash(h); },
       KeptReason::takenUp},
      {"one byte short", [](KeptHeader&, RaysKeptKey&, std::uint64_t& size) { --size; }, KeptReason::cutShort},
  };
  // Every case starts from a freshly built header, a fresh copy of the key and the full size, so
  // no case leaks into the next.
  for (const Case& c : cases) {
    KeptHeader header = keptHeaderOf(key, progress, records);
    RaysKeptKey asked = key;
    std::uint64_t size = fileSize;
    c.change(header, asked, size);
    // Two cases change two things at once: bounces with the scene, and the width with the scene.
    // In both, the reason of the earlier check is returned. A NaN seconds value, a band of 1 and
    // zero rays per pixel all count as no whole sweep, while negative zero seconds is accepted.
    EXPECT_EQ(checkKeptHeader(header, size, asked), c.reason) << c.what;
  }
  // A file of another format counts as outdated (1). A damaged header does not (0).
  EXPECT_EQ(keptReasonOutdated(KeptReason::notThisFormat), 1);
  EXPECT_EQ(keptReasonOutdated(KeptReason::headerDamaged), 0);
  EXPECT_STREQ(keptReasonText(KeptReason::pixelsDamaged), "its pixels are damaged");
}

// A 39-byte name fills name[0] to name[38] and still leaves name[39] zero. So the field holds at
// least 40 bytes, and 39 is the longest name that keeps its terminator.
TEST(KeptHeaderTest, ThirtyNineByteNameEndsInAZero) {
  RaysKeptKey key = sampleKey();
  key.name = std::string(39, 'n');
  const KeptHeader header = keptHeaderOf(key, RaysProgress{}, recordsOf(8));
  EXPECT_EQ(header.name[38], 'n');
  EXPECT_EQ(header.name[39], 0);
  // These offsets pin the on-disk layout. headerHash at 192 matches the span that rehash above
  // hashes, so the hash covers every field before it.
  EXPECT_EQ(offsetof(KeptHeader, headerHash), 192u);
  EXPECT_EQ(offsetof(KeptHeader, band), 136u);
  EXPECT_EQ(offsetof(KeptHeader, seconds), 168u);
}

// Rounding the colour to half floats keeps the fourth channel's difference from the squared luminance.
TEST(KeptRecordsTest, TheFourthChannelKeepsItsDifferenceThroughRounding) {
  // One pixel: RGB, then a fourth channel of 12.5, well above the squared luminance (about 5.74).
  const float film[4] = {0.1234567f, 3.3333333f, 0.7777777f, 12.5f};
  const std::vector<std::uint8_t> records = keptRecords(film, 1);
  // One pixel becomes 10 bytes of records.
  ASSERT_EQ(records.size(), 10u);
  // Passing false asks for full floats, 16 bytes for the pixel.
  const std::vector<std::uint8_t> back = filmPixelsOf(records.data(), 1, false);
  float out[4];
  std::memcpy(out, back.data(), 16);
  // The weights 0.229, 0.6917 and 0.0793 sum to 1.0. Worked example: L ≈ 0.028 + 2.306 + 0.062 ≈
  // 2.396, L² ≈ 5.74, so before ≈ 12.5 − 5.74 ≈ 6.76.
  auto luminance = [](const float* c) { return std::fma(c[2], 0.0793f, std::fma(c[0], 0.229f, c[1] * 0.6917f)); };
  const float before = film[3] - luminance(film) * luminance(film);
  const float after = out[3] - luminance(out) * luminance(out);
  // Green came back changed, so rounding did happen. Yet the difference below holds to 1e-5, so
  // the fourth channel must follow the rounded colour rather than stay as stored.
  EXPECT_NE(out[1], film[1]) << "the colour was rounded";
  EXPECT_NEAR(after, before, 1e-5f);
  // Passing true asks for four half floats, 8 bytes for the pixel.
  const std::vector<std::uint8_t> half = filmPixelsOf(records.data(), 1, true);
  ASSERT_EQ(half.size(), 8u);
  std::uint16_t halves[4];
  std::memcpy(halves, half.data(), 8);
  // The half output carries the same rounded green as the float output.
  EXPECT_FLOAT_EQ(fromHalf(halves[1]), out[1]);
}

TEST(KeptSizesTest, SizeTagsAreStrict) {
  // A tag is digits, an "x", then digits. Nine digits pass on the width side, while ten digits, a
  // leading zero, a suffix, an empty side or a third part are refused.
  for (const char* yes : {"1920x1080", "1x1", "999999999x1"}) EXPECT_TRUE(isSizeTag(yes)) << yes;
  for (const char* no : {"0640x480", "backup", "1920x1080b", "x1", "1x", "1x1x1", "1234567890x1", ""}) {
    EXPECT_FALSE(isSizeTag(no)) << no;
  }
}

TEST(KeptSizesTest, OnlyTheOldestSizeFolderIsPruned) {
  namespace fs = std::filesystem;
  TempFolder root;
  const auto now = fs::file_time_type::clock::now();
  struct Folder {
    const char* name;
    int daysOld;
  } folders[] = {{"1920x1080", 0}, {"3840x2160", 1}, {"960x540", 7}, {"0640x480", 30}, {"backup", 30},
                 {"1920x1080b", 30}};
  // Each folder gets a group0.kept, so it looks like a folder of pictures.
  for (const Folder& f : folders) {
    fs::create_directories(root.file(f.name));
    std::ofstream(root.file(std::string(f.name) + "/group0.kept")) << "x";
  }
  // An unfinished .writing file in 960x540 does not save that folder, as the check below shows.
  std::ofstream(root.file("960x540/mover1_group0_level2.kept.writing")) << "x";
  std::ofstream(root.file("3840x2160/mover1_group0_level2.kept.new")) << "x";
  // The ages are set after the files are written, because adding a file updates its folder's time.
  for (const Folder& f : folders) fs::last_write_time(root.file(f.name), now - std::chrono::hours(24 * f.daysOld));
  // The current size is 1920x1080. Among the other folders that are strict size tags, 3840x2160 is
  // 1 day old and 960x540 is 7, so only 960x540 goes. The 30-day folders are older but are not
  // size tags, so they are left alone.
  pruneKeptSizes(root.path(), "1920x1080");
  for (const Folder& f : folders) {
    EXPECT_EQ(fs::exists(root.file(f.name)), std::string(f.name) != "960x540") << f.name;
  }
  EXPECT_TRUE(fs::exists(root.file("3840x2160/mover1_group0_level2.kept.new")));

  // Second pass: 10x10, at 60 days, is now the oldest size folder, but it also holds notes.txt.
  fs::create_directories(root.file("10x10"));
  std::ofstream(root.file("10x10/group0.kept")) << "x";
  std::ofstream(root.file("10x10/notes.txt")) << "x";
  fs::last_write_time(root.file("10x10"), now - std::chrono::hours(24 * 60));
  pruneKeptSizes(root.path(), "1920x1080");
  // Its kept file goes while the folder and its other file stay.
  EXPECT_FALSE(fs::exists(root.file("10x10/group0.kept")));
  EXPECT_TRUE(fs::exists(root.file("10x10/notes.txt"))) << "a folder holding anything else stays";

  // Gatherings are kept at their boxes' sizes: newer folders of them alone do not push out a size of pictures.
  for (const char* box : {"12x12", "16x15"}) {
    fs::create_directories(root.file(box));
    // These folders hold only mover files and carry no time set here.
    std::ofstream(root.file(std::string(box) + "/mover2_group0_level1.kept")) << "x";
  }
  // After this pass both picture folders still exist alongside the two box folders.
  pruneKeptSizes(root.path(), "1920x1080");
  for (const char* kept : {"1920x1080/group0.kept", "3840x2160/group0.kept", "12x12/mover2_group0_level1.kept",
                           "16x15/mover2_group0_level1.kept"}) {
    EXPECT_TRUE(fs::exists(root.file(kept))) << kept;
  }
}

TEST(KeeperTest, OpenTakesUpAndPaths) {
  RaysKeeper keeper;
  // With null handles and keep mode off, the keeper is open but cannot take up.
  keeper.open(nullptr, nullptr, "/nowhere", "test", false);
  EXPECT_TRUE(keeper.isOpen());
  EXPECT_FALSE(keeper.canTakeUp()) << "neither handles nor keep mode";
  int handle = 0;
  // Any non-null handles allow taking up. The address of one int serves as both here.
  keeper.open(&handle, &handle, "/nowhere", "test", false);
  EXPECT_TRUE(keeper.canTakeUp());
  // The path is the folder, then the width×height tag, then the key's file name. groupIndex 1
  // gives group1.kept.
  EXPECT_EQ(keeper.pathFor(sampleKey(), RaysSize{4, 2, 1}), "/nowhere/4x2/group1.kept");
  // With nothing queued, waiting with 0 returns and no keeping is in flight.
  keeper.waitForKeepings(0);
  EXPECT_FALSE(keeper.isKeeping());
  // An empty folder closes the keeper even with keep mode on.
  keeper.open(nullptr, nullptr, "", "test", true);
  EXPECT_FALSE(keeper.isOpen()) << "an empty folder closes it";
}

}  // namespace
}  // namespace lum::testing
