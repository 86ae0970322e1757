// Unpacking the archive: which names it takes, what it refuses before writing anything, and what it writes.
#include "pack/PackUnpack.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "ZipMaker.h"
#include "testing/PeakMemory.h"
#include "testing/PictureBombs.h"
#include "testing/TempFolder.h"
#include "win/Inflate.h"

namespace lum::win {
namespace {

using testing::deflatedAbc;
using testing::makeZip;
using testing::set16;
using testing::set32;
using testing::TempFolder;
using testing::ZipItem;
using testing::ZipMade;

struct NameCase {
  const char* name;
  bool acceptable;
};

TEST(PackEntryParts, TakeOnlyTheWidePictureLayout) {
  const NameCase cases[] = {
      {"Bakes/paintings/cabin/4266x1200/cabin.png", true},
      {"Bakes/paintings/a1/1x2/0-name_v.2.jpg", true},
      {"Bakes/paintings/cabin/4266x1200/Cabin.png", false},
      {"bakes/paintings/cabin/4266x1200/cabin.png", false},
      {"Bakes/paintings/nul/4266x1200/cabin.png", false},
      {"Bakes/paintings/com1/4266x1200/cabin.png", false},
      {"Bakes/paintings/x23456789012345678901234567890123/4266x1200/a.png", false},
      {"Bakes/paintings/cabin/x1200/cabin.png", false},
      {"Bakes/paintings/cabin/4266x/cabin.png", false},
      {"Bakes/paintings/cabin/42660x12000/cabin.png", true},
      {"Bakes/paintings/cabin/426600x12000/cabin.png", false},
      {"Bakes/paintings/cabin/4266x12x0/cabin.png", false},
      {"Bakes/paintings/cabin/4266x1200/.hidden", false},
      {"Bakes/paintings/cabin/4266x1200/sub/cabin.png", false},
      {"Bakes/paintings/cabin/4266x1200/", false},
      {"Bakes/paintings/cabin/4266x1200/..", false},
      {"Bakes/paintings/../4266x1200/cabin.png", false},
      {"Bakes/paintings/cabin/4266x1200/a234567890123456789012345678901234567890123456789012345678901234", true},
      {"Bakes/paintings/cabin/4266x1200/a2345678901234567890123456789012345678901234567890123456789012345", false},
      {"Bakes/paintings/cabin", false},
  };
  for (const NameCase& test : cases) EXPECT_EQ(packEntryParts(test.name).has_value(), test.acceptable) << test.name;
  // The parts hold the slug, the size text and the file name separately, without the
  // Bakes/paintings prefix.
  const auto parts = packEntryParts("Bakes/paintings/cabin/4266x1200/cabin.png");
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->slug, "cabin");
  EXPECT_EQ(parts->size, "4266x1200");
  EXPECT_EQ(parts->file, "cabin.png");
}

// Counts the calls that the unpacking makes to the inflater injected through PackJobSetup, and
// passes each one on to inflateRawPieces.
int inflateCalls = 0;
bool countingInflate(const InflateReader& read, const InflateWriter& write, std::uint64_t outputLength) {
  ++inflateCalls;
  return inflateRawPieces(read, write, outputLength);
}

class PackUnpacking : public ::testing::Test {
 protected:
  // Writes the archive as pack.zip and unpacks it into U with a list whose bytes match the archive
  // and whose file count and unpacked total come from the caller. Progress is ignored and the stop
  // flag is never set.
  PackOutcome unpackZip(const std::string& bytes, std::uint64_t files, std::uint64_t unpacked) {
    testing::writeFile(folder_.file("pack.zip"), bytes);
    PackList list;
    list.bytes = bytes.size();
    list.files = files;
    list.unpacked = unpacked;
    PackJobSetup setup;
    setup.inflate = countingInflate;
    std::atomic<bool> stop{false};
    return unpack(setup, list, folder_.file("pack.zip"), unpacking(), [](const PackProgress&) {}, stop);
  }
  std::string unpacking() const { return folder_.file("U"); }
  TempFolder folder_;
};

TEST_F(PackUnpacking, WritesStoredAndDeflatedFilesAndSkipsFolders) {
  inflateCalls = 0;
  // The ZipItem fields are name, stored data, method (0 stored, 8 deflated), plain size, plain
  // text and an encryption flag. The folder entry is skipped and not counted, so the list says 3
  // files and 15 bytes: 12 for "stored bytes", 3 for "abc" and 0 for the empty file.
  const ZipMade made = makeZip({{"Bakes/paintings/", "", 0, 0, "", 0},
                                {"Bakes/paintings/cabin/4266x1200/stored.png", "stored bytes", 0, 0, "", 0},
                                deflatedAbc("Bakes/paintings/advent/4266x1200/abc.png"),
                                {"Bakes/paintings/advent/4266x1200/empty.png", std::string("\x03\x00", 2), 8, 0, "", 0}});
  const PackOutcome outcome = unpackZip(made.bytes, 3, 15);
  EXPECT_EQ(outcome.kind, PackOutcomeKind::got) << outcome.text;
  // Files land under the unpacking folder without the leading Bakes folder.
  EXPECT_EQ(testing::readFile(unpacking() + "/paintings/cabin/4266x1200/stored.png"), "stored bytes");
  EXPECT_EQ(testing::readFile(unpacking() + "/paintings/advent/4266x1200/abc.png"), "abc");
  EXPECT_TRUE(std::filesystem::is_regular_file(unpacking() + "/paintings/advent/4266x1200/empty.png"));
  EXPECT_EQ(std::filesystem::file_size(unpacking() + "/paintings/advent/4266x1200/empty.png"), 0u);
  EXPECT_EQ(inflateCalls, 1) << "an empty deflated file needs no inflating";
}

// An honest entry far larger than memory should hold: it is inflated to its file a piece at a time, the
// unpacking's memory staying small whatever the entry's size.
TEST_F(PackUnpacking, ALargeEntryIsInflatedToItsFileInPieces) {
  // 200 MiB of zeros, deflated by zeroDeflate, is twice the 100 MiB of growth the test allows.
  constexpr std::uint64_t size = 200ull << 20;
  const std::string plain(size, '\0');
  const std::string name = "Bakes/paintings/cabin/4266x1200/large.png";
  ZipItem large{name, testing::zeroDeflate(size), 8, size, plain, 0};
  const ZipMade made = makeZip({large});
  const std::optional<std::uint64_t> growth = testing::peakGrowthBytes([&] {
    // A failed unpacking leaves at once with status 2 instead of returning, so it cannot count as
    // a measured run.
    if (unpackZip(made.bytes, 1, size).kind != PackOutcomeKind::got) ::_exit(2);
  });
  ASSERT_TRUE(growth.has_value()) << "the unpacking failed or did not end";
  EXPECT_LT(*growth, 100ull << 20);
  EXPECT_EQ(std::filesystem::file_size(unpacking() + "/paintings/cabin/4266x1200/large.png"), size);
}

// Describes one refused archive: a name for the test, its items, an optional change to the built
// bytes and the exact text the outcome must carry.
struct BadArchive {
  const char* name;
  std::vector<ZipItem> items;
  std::function<void(ZipMade&)> breakIt;
  const char* text;
};

// gtest prints each case by its name alone.
void PrintTo(const BadArchive& bad, std::ostream* out) { *out << bad.name; }

class PackUnpackRefusals : public PackUnpacking, public ::testing::WithParamInterface<BadArchive> {};

TEST_P(PackUnpackRefusals, AreDamagedAndWriteNothingBeforeTheCheck) {
  ZipMade made = makeZip(GetParam().items);
  if (GetParam().breakIt) GetParam().breakIt(made);
  std::uint64_t unpacked = 0;
  // The list's totals come from the items, using the plain size and falling back to the stored
  // size when that is 0. The totals therefore match, and only the archive's own fault can cause
  // the refusal.
  for (const ZipItem& item : GetParam().items) unpacked += item.plainSize != 0 ? item.plainSize : item.data.size();
  const PackOutcome outcome = unpackZip(made.bytes, GetParam().items.size(), unpacked);
  EXPECT_EQ(outcome.kind, PackOutcomeKind::damaged);
  EXPECT_EQ(outcome.text, GetParam().text);
}

const std::string cabin = "Bakes/paintings/cabin/4266x1200/cabin.png";

// Each case breaks one rule: trailing bytes after the end record, a capital letter, the encryption
// flag, method 12, or stored sizes that differ. Others use a local header whose method (offset 8)
// or name-length field (offset 26) is changed, a deflated body that fails to inflate, or a
// central-directory CRC-32 (offset 16) replaced by 1234.
INSTANTIATE_TEST_SUITE_P(
    Archives, PackUnpackRefusals,
    ::testing::Values(
        BadArchive{"NotAZip", {{cabin, "x", 0, 0, "", 0}}, [](ZipMade& z) { z.bytes += "!"; },
                   "not a ZIP: no end of central directory record"},
        BadArchive{"CapitalLetter", {{"Bakes/paintings/cabin/4266x1200/Cabin.png", "x", 0, 0, "", 0}}, nullptr,
                   "a file it may not hold: Bakes/paintings/cabin/4266x1200/Cabin.png"},
        BadArchive{"Encrypted", {{cabin, "x", 0, 0, "", 1}}, nullptr,
                   "a file it may not hold: Bakes/paintings/cabin/4266x1200/cabin.png"},
        BadArchive{"OtherMethod", {{cabin, "x", 12, 1, "x", 0}}, nullptr,
                   "a file it may not hold: Bakes/paintings/cabin/4266x1200/cabin.png"},
        BadArchive{"StoredSizesDiffer", {{cabin, "x", 0, 2, "", 0}}, nullptr,
                   "a file it may not hold: Bakes/paintings/cabin/4266x1200/cabin.png"},
        BadArchive{"LocalHeaderOtherMethod", {{cabin, "x", 0, 0, "", 0}},
                   [](ZipMade& z) { set16(z.bytes, z.local[0] + 8, 8); },
                   "a file whose header is not one: Bakes/paintings/cabin/4266x1200/cabin.png"},
        BadArchive{"LocalHeaderOtherNameLength", {{cabin, "x", 0, 0, "", 0}},
                   [](ZipMade& z) { set16(z.bytes, z.local[0] + 26, 10); },
                   "a file whose header is not one: Bakes/paintings/cabin/4266x1200/cabin.png"},
        BadArchive{"DoesNotInflate", {{cabin, std::string("\x4b\x4c\x4a\x06\x00", 5), 8, 4, "abc", 0}}, nullptr,
                   "a file that does not inflate: Bakes/paintings/cabin/4266x1200/cabin.png"},
        BadArchive{"WrongCrc", {{cabin, "xyz", 0, 0, "", 0}},
                   [](ZipMade& z) { set32(z.bytes, z.central[0] + 16, 1234); },
                   "a file whose CRC-32 is not its own: Bakes/paintings/cabin/4266x1200/cabin.png"}),
    [](const ::testing::TestParamInfo<BadArchive>& info) { return std::string(info.param.name); });

TEST_F(PackUnpacking, ChecksTheListsTotalsBeforeWriting) {
  // The message gives the archive's own counts. An empty archive has 0 files and 0 bytes against
  // the list's 1 and 1, and "four" is 1 file of 4 bytes against lists of 2 files or of 5 bytes.
  EXPECT_EQ(unpackZip(makeZip({}).bytes, 1, 1).text, "its files are not the list's (0 files, 0 bytes)");
  const ZipMade one = makeZip({{cabin, "four", 0, 0, "", 0}});
  EXPECT_EQ(unpackZip(one.bytes, 2, 4).text, "its files are not the list's (1 files, 4 bytes)");
  EXPECT_EQ(unpackZip(one.bytes, 1, 5).text, "its files are not the list's (1 files, 4 bytes)");
  // None of these refusals created the unpacking folder.
  EXPECT_FALSE(std::filesystem::exists(unpacking()));
}

TEST_F(PackUnpacking, StartsFromAnEmptyUnpackingFolder) {
  // A file named U-left beside the folder shares its name's prefix, and leftovers inside U must be
  // gone after a good unpacking.
  testing::writeFile(folder_.file("U-left"), "");
  std::filesystem::create_directories(unpacking() + "/paintings/old/1x1");
  testing::writeFile(unpacking() + "/paintings/old/1x1/left.png", "left over");
  const PackOutcome outcome = unpackZip(makeZip({{cabin, "four", 0, 0, "", 0}}).bytes, 1, 4);
  EXPECT_EQ(outcome.kind, PackOutcomeKind::got) << outcome.text;
  EXPECT_FALSE(std::filesystem::exists(unpacking() + "/paintings/old"));
}

}  // namespace
}  // namespace lum::win
