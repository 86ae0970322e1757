// The strict ZIP reader: every reason it gives, the ZIP64 form it accepts, and the local header check.
#include "pack/ZipDirectory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "ZipMaker.h"

namespace lum::win {
namespace {

using testing::makeZip;
using testing::set16;
using testing::set32;
using testing::ZipItem;
using testing::ZipMade;

// Fails any read running past the end; testing offset first keeps bytes.size() - offset from
// wrapping. The string is held by reference, so it must outlive every use of the reader.
ZipReader readerOver(const std::string& bytes) {
  return [&bytes](std::uint64_t offset, std::span<std::byte> into) {
    if (offset > bytes.size() || into.size() > bytes.size() - offset) return false;
    std::memcpy(into.data(), bytes.data() + offset, into.size());
    return true;
  };
}

// 100000 is high enough for these archives; CountsEntriesAgainstTheMostAllowed passes smaller
// limits.
ZipDirectory read(const std::string& bytes, std::uint64_t mostEntries = 100000) {
  return readZipDirectory(bytes.size(), readerOver(bytes), mostEntries);
}

// The second item's data, "second!", is 7 bytes, the size checked below; each name is 37 bytes,
// which the extra-field offsets below rely on.
const std::vector<ZipItem> twoFiles = {{"Bakes/paintings/cabin/4266x1200/a.png", "first", 0, 0, "", 0},
                                       {"Bakes/paintings/cabin/4266x1200/b.png", "second!", 0, 0, "", 0}};

struct Breakage {
  const char* name;
  bool zip64;
  std::function<void(ZipMade&)> breakIt;
  const char* reason;
};

// Lets gtest print a failing case by its name.
void PrintTo(const Breakage& breakage, std::ostream* out) { *out << breakage.name; }

class ZipBreakages : public ::testing::TestWithParam<Breakage> {};

TEST_P(ZipBreakages, AreRefusedWithTheirReason) {
  // Built fresh for each case, so no breakage carries into the next.
  ZipMade made = makeZip(twoFiles, GetParam().zip64);
  GetParam().breakIt(made);
  const ZipDirectory directory = read(made.bytes);
  EXPECT_FALSE(directory.read);
  EXPECT_EQ(directory.reason, GetParam().reason);
}

// Offsets into the 22-byte end record: +4 disk number, +8 entries on this disk, +10 total entries,
// +12 directory size, +20 comment length; a comment length of 1 makes the record claim a byte the
// file lacks.
INSTANTIATE_TEST_SUITE_P(
    Reader, ZipBreakages,
    ::testing::Values(
        Breakage{"TwentyOneBytes", false, [](ZipMade& z) { z.bytes.resize(21); }, "too short to be a ZIP"},
        Breakage{"AByteAppended", false, [](ZipMade& z) { z.bytes += 'x'; }, "no end of central directory record"},
        Breakage{"ACommentLongerThanTheFile", false, [](ZipMade& z) { set16(z.bytes, z.end + 20, 1); },
                 "no end of central directory record"},
        Breakage{"SeveralDisks", false, [](ZipMade& z) { set16(z.bytes, z.end + 4, 1); },
                 "a ZIP spread over several disks"},
        Breakage{"EntriesOnThisDiskDiffer", false, [](ZipMade& z) { set16(z.bytes, z.end + 8, 1); },
                 "a ZIP spread over several disks"},
        Breakage{"SixtyFourBitWithNoRoomForALocator", false,
                 [](ZipMade& z) {
                   // Keeps only the end record, so nothing lies before it where a 20-byte locator
                   // could be.
                   z.bytes = z.bytes.substr(z.end);
                   set16(z.bytes, 8, 0xFFFF);
                   set16(z.bytes, 10, 0xFFFF);
                 },
                 "a 64-bit ZIP with no locator"},
        Breakage{"SixtyFourBitWithoutLocator", false,
                 [](ZipMade& z) {
                   // In a plain archive the 0xFFFF counts send the reader to the 20 bytes before
                   // the end record, which hold directory bytes, not a locator.
                   set16(z.bytes, z.end + 8, 0xFFFF);
                   set16(z.bytes, z.end + 10, 0xFFFF);
                 },
                 "a 64-bit ZIP whose locator is not one"},
        Breakage{"LocatorOnTwoDisks", true, [](ZipMade& z) { set32(z.bytes, z.end - 4, 2); },
                 "a 64-bit ZIP whose locator is not one"},
        Breakage{"EndRecordPastTheLocator", true, [](ZipMade& z) { set32(z.bytes, z.end - 12, z.end - 20 - 55); },
                 "a 64-bit end record outside the archive"},
        Breakage{"EndRecordSignatureBroken", true, [](ZipMade& z) { z.bytes[z.end - 20 - 56] = 'X'; },
                 "a 64-bit end record that is not one, or several disks"},
        Breakage{"DirectoryPastItsEnd", false, [](ZipMade& z) { set32(z.bytes, z.end + 12, 4000); },
                 "a central directory outside the archive"},
        Breakage{"EntrySignatureBroken", false, [](ZipMade& z) { z.bytes[z.central[1]] = 'X'; },
                 "a central directory entry that is not one"},
        Breakage{"NameRunningPastTheDirectory", false, [](ZipMade& z) { set16(z.bytes, z.central[1] + 28, 500); },
                 "a central directory entry that ends short"},
        Breakage{"ExtraFieldPastItsArea", true, [](ZipMade& z) { set16(z.bytes, z.central[0] + 46 + 37 + 2, 25); },
                 "an extra field that ends short"},
        Breakage{"SixtyFourBitFieldTooShort", true,
                 [](ZipMade& z) {
                   // The field says 4 bytes and the rest of the area is a second, empty field.
                   set16(z.bytes, z.central[0] + 46 + 37 + 2, 4);
                   // Field headers of 4 bytes: a first field of 4 data bytes and a second of 16
                   // exactly fill the 28-byte area, so only the 64-bit field is short, with 4
                   // bytes where three 8-byte values are needed.
                   set16(z.bytes, z.central[0] + 46 + 37 + 8, 99);
                   set16(z.bytes, z.central[0] + 46 + 37 + 10, 16);
                 },
                 "a 64-bit field that ends short"},
        Breakage{"SixtyFourBitValueWithoutField", false, [](ZipMade& z) { set32(z.bytes, z.central[0] + 20, 0xFFFFFFFF); },
                 "a 64-bit entry with no 64-bit field"},
        Breakage{"EntryOnAnotherDisk", false, [](ZipMade& z) { set16(z.bytes, z.central[0] + 34, 1); },
                 "an entry on another disk"},
        Breakage{"LocalHeaderInsideTheDirectory", false,
                 [](ZipMade& z) { set32(z.bytes, z.central[1] + 42, static_cast<std::uint32_t>(z.central[0]) - 29); },
                 "an entry outside the archive"}),
    [](const ::testing::TestParamInfo<Breakage>& info) { return std::string(info.param.name); });

TEST(ZipReader, ReadsPlainAndSixtyFourBitArchivesAlike) {
  for (const bool zip64 : {false, true}) {
    const ZipMade made = makeZip(twoFiles, zip64);
    const ZipDirectory directory = read(made.bytes);
    ASSERT_TRUE(directory.read) << directory.reason;
    ASSERT_EQ(directory.entries.size(), 2u);
    EXPECT_EQ(directory.entries[1].name, twoFiles[1].name);
    EXPECT_EQ(directory.entries[1].compressedSize, 7u);
    EXPECT_EQ(directory.entries[1].uncompressedSize, 7u);
    // Both forms must give the same entry values, the 64-bit one reading them from its extra
    // field.
    EXPECT_EQ(directory.entries[1].localHeaderOffset, made.local[1]);
    EXPECT_EQ(directory.directoryOffset, made.central[0]);
  }
}

TEST(ZipReader, CountsEntriesAgainstTheMostAllowed) {
  const ZipMade made = makeZip(twoFiles);
  // A limit equal to the entry count is accepted; one below it is refused.
  EXPECT_TRUE(read(made.bytes, 2).read);
  EXPECT_EQ(read(made.bytes, 1).reason, "more entries than a pack holds");
}

TEST(ZipReader, ReadsAnEmptyArchiveAsNoEntries) {
  // With no items the archive is a lone 22-byte end record.
  const ZipDirectory directory = read(makeZip({}).bytes);
  EXPECT_TRUE(directory.read);
  EXPECT_TRUE(directory.entries.empty());
}

TEST(ZipReader, FindsDataOnlyBehindAMatchingLocalHeader) {
  ZipMade made = makeZip(twoFiles);
  const ZipDirectory directory = read(made.bytes);
  ASSERT_TRUE(directory.read);
  const auto data = zipEntryData(directory.entries[1], directory.directoryOffset, readerOver(made.bytes));
  ASSERT_TRUE(data);
  // zipEntryData yields the offset where the entry's data starts, past the local header and its
  // name.
  EXPECT_EQ(made.bytes.substr(*data, 7), "second!");

  struct LocalBreak {
    std::size_t at;
    char value;
  };
  // Each copy breaks one local header field: the signature, the method (+8), the name length (+26,
  // 36 instead of 37), and the name's last byte.
  for (const LocalBreak change : {LocalBreak{made.local[1], 'X'}, LocalBreak{made.local[1] + 8, 8},
                                  LocalBreak{made.local[1] + 26, 36}, LocalBreak{made.local[1] + 30 + 36, 'Q'}}) {
    std::string broken = made.bytes;
    broken[change.at] = change.value;
    EXPECT_FALSE(zipEntryData(directory.entries[1], directory.directoryOffset, readerOver(broken)))
        << "byte " << change.at;
  }
  ZipEntry tooLong = directory.entries[1];
  // 1000 bytes from the data's start would run past the directory offset.
  tooLong.compressedSize = 1000;
  EXPECT_FALSE(zipEntryData(tooLong, directory.directoryOffset, readerOver(made.bytes)));
}

}  // namespace
}  // namespace lum::win
