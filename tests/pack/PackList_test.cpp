// The pack list's one grammar (for the list and the pack record), the small-file reader, the write probe and
// the state file.
#include "pack/PackList.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/TempFolder.h"

namespace lum::win {
namespace {

using testing::TempFolder;

// The digest mixes lower- and upper-case hex digits, and every list built from it must read back
// as the all-lowercase text that hexDigest gives.
const std::string digest = "00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF";

// Builds a valid list in the plain layout, with the given bytes line second and `extra` appended
// after the files line, so a case can add repeated or unknown keys.
std::string listWith(const std::string& bytesLine, const std::string& extra = "") {
  return "zip Sonorelume-Linux-Wide-Pack.zip\n" + bytesLine + "\nsha256 " + digest +
         "\nunpacked 2\nfiles 3\n" + extra;
}

TEST(PackListGrammar, ReadsTheSameListWhateverTheLayout) {
  // Each layout must yield the same values. The layouts use CRLF endings, lines starting with '#',
  // spaces or tabs around keys and values, keys in any order, lines with unknown keys with or
  // without a value, and a last line with no newline.
  const std::string layouts[] = {
      listWith("bytes 1"),
      "# a comment\r\n  files 3\r\n\tunpacked 2 \r\n# another\r\nsha256 " + digest +
          "\r\nbytes 1\r\nzip Sonorelume-Linux-Wide-Pack.zip\r\n",
      listWith("bytes 1", "colour blue\nzip\tSonorelume-Linux-Wide-Pack.zip\nnokey\n"),
      "zip Sonorelume-Linux-Wide-Pack.zip\nbytes    1\nsha256 " + digest + "\nunpacked 2\nfiles 3",
  };
  for (const std::string& text : layouts) {
    const auto list = parsePackList(text);
    ASSERT_TRUE(list) << text;
    EXPECT_EQ(list->zip, "Sonorelume-Linux-Wide-Pack.zip");
    EXPECT_EQ(list->bytes, 1u);
    EXPECT_EQ(list->unpacked, 2u);
    EXPECT_EQ(list->files, 3u);
    // hexDigest prints lowercase, so the upper-case half of the input digest comes back
    // lowercased.
    EXPECT_EQ(hexDigest(list->sha256), "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
  }
}

struct ListCase {
  std::string text;
  bool valid;
};

TEST(PackListGrammar, RefusesEveryBrokenForm) {
  const std::string bare = "zip Sonorelume-Linux-Wide-Pack.zip\nsha256 " + digest + "\nunpacked 2\nfiles 3\n";
  // The bytes bound is inclusive: 68719476736 (2^36) passes and one more fails. Also refused are a
  // zero count, a sign or an inner space in a number, a far larger value, a repeated key, a
  // missing bytes key, and digests of 63 or 65 digits or with a non-hex digit. So are a zip line
  // with no name or two words, and a key in another case.
  const ListCase cases[] = {
      {listWith("bytes 0"), false},
      {listWith("bytes 68719476736"), true},
      {listWith("bytes 68719476737"), false},
      {listWith("bytes +5"), false},
      {listWith("bytes 5 000"), false},
      {listWith("bytes 12345678901234567890"), false},
      {listWith("bytes 1", "files 3\n"), false},
      {listWith("bytes 1", "sha256 zz\n"), false},
      {bare, false},
      {bare + "bytes 1\nsha256 " + digest + "\n", false},
      {"zip Sonorelume-Linux-Wide-Pack.zip\nbytes 1\nsha256 " + digest.substr(1) + "\nunpacked 2\nfiles 3\n", false},
      {"zip Sonorelume-Linux-Wide-Pack.zip\nbytes 1\nsha256 " + digest + "0\nunpacked 2\nfiles 3\n", false},
      {"zip Sonorelume-Linux-Wide-Pack.zip\nbytes 1\nsha256 g" + digest.substr(1) + "\nunpacked 2\nfiles 3\n",
       false},
      {"zip\nbytes 1\nsha256 " + digest + "\nunpacked 2\nfiles 3\n", false},
      {"zip Sonorelume-Linux-Wide-Pack.zip now\nbytes 1\nsha256 " + digest + "\nunpacked 2\nfiles 3\n", false},
      {"zip Sonorelume-Linux-Wide-Pack.zip\nbytes 1\nsha256 " + digest + "\nunpacked 0\nfiles 3\n", false},
      {"zip Sonorelume-Linux-Wide-Pack.zip\nbytes 1\nsha256 " + digest + "\nunpacked 2\nfiles 0\n", false},
      {"Zip Sonorelume-Linux-Wide-Pack.zip\nbytes 1\nsha256 " + digest + "\nunpacked 2\nfiles 3\n", false},
  };
  for (const ListCase& test : cases) EXPECT_EQ(parsePackList(test.text).has_value(), test.valid) << test.text;
}

TEST(PackListGrammar, TakesTextsUpTo4096Bytes) {
  const std::string list = listWith("bytes 1");
  // Pads with one comment line so the text is exactly 4096 bytes: the list, a '#', then 4096 minus
  // the list's size minus 1 'x' characters. One byte more must be refused.
  const std::string filled = list + "#" + std::string(4096 - list.size() - 1, 'x');
  ASSERT_EQ(filled.size(), 4096u);
  EXPECT_TRUE(parsePackList(filled));
  EXPECT_FALSE(parsePackList(filled + "x"));
}

TEST(PackRecord, IsSixLinesTheParserReadsBack) {
  PackList list;
  list.zip = "N";
  list.bytes = 1;
  list.unpacked = 2;
  list.files = 3;
  list.sha256[0] = 0xAB;
  // The record is a heading comment, then one line per field in the order zip, bytes, sha256,
  // unpacked, files. The digest is written as 64 lowercase hex digits, so 0xAB followed by zero
  // bytes gives "ab" and 62 zeros.
  const std::string record = writePackRecord(list);
  EXPECT_EQ(record, "# Sonorelume for Linux: the Dual-Monitor & 32:9 Pack\nzip N\nbytes 1\nsha256 ab" +
                        std::string(62, '0') + "\nunpacked 2\nfiles 3\n");
  // The round trip uses the pack's own zip name before the record is parsed back.
  list.zip = "Sonorelume-Linux-Wide-Pack.zip";
  const auto back = parsePackList(writePackRecord(list));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->sha256, list.sha256);
  EXPECT_EQ(back->files, 3u);
}

TEST(PackFiles, ReadSmallFilesWithinTheirLimit) {
  TempFolder folder;
  testing::writeFile(folder.file("eight"), "12345678");
  // The limit is inclusive: an 8-byte file reads whole at limit 8 but reads as empty, not cut, at
  // limit 7. A missing path and a folder also read as empty.
  EXPECT_EQ(readFileUpTo(folder.file("eight"), 8), "12345678");
  EXPECT_EQ(readFileUpTo(folder.file("eight"), 7), "");
  EXPECT_EQ(readFileUpTo(folder.file("missing"), 8), "");
  EXPECT_EQ(readFileUpTo(folder.path(), 8), "");
}

TEST(PackFiles, FindTheRecordOnlyWhenItIsValid) {
  TempFolder root;
  // The record is looked for at Bakes/wide-pack.txt under the given root, so an empty root or a
  // root without that file gives false.
  EXPECT_FALSE(hasPackRecord(""));
  EXPECT_FALSE(hasPackRecord(root.path()));
  std::filesystem::create_directories(root.file("Bakes"));
  // Aggregate order is zip, bytes, sha256, unpacked, files.
  PackList list{"Sonorelume-Linux-Wide-Pack.zip", 1, {}, 2, 3};
  testing::writeFile(root.file("Bakes/wide-pack.txt"), writePackRecord(list));
  EXPECT_TRUE(hasPackRecord(root.path()));
  // Overwriting the record with a lone zip line makes it fail to parse, and then no record is
  // found.
  testing::writeFile(root.file("Bakes/wide-pack.txt"), "zip Sonorelume-Linux-Wide-Pack.zip\n");
  EXPECT_FALSE(hasPackRecord(root.path()));
}

TEST(PackFiles, ProbeAFolderWithoutLeavingAFile) {
  TempFolder root;
  const std::string deep = root.file("made/on/the/way");
  // canWrite makes the missing folders on the way and leaves the last one empty after its probe. A
  // path that is a file, or lies below one, gives false.
  EXPECT_TRUE(canWrite(deep));
  EXPECT_TRUE(std::filesystem::is_empty(deep));
  testing::writeFile(root.file("a-file"), "x");
  EXPECT_FALSE(canWrite(root.file("a-file")));
  EXPECT_FALSE(canWrite(root.file("a-file/below")));
}

TEST(PackStateFile, RemembersOnlyTheExactWish) {
  struct StateCase {
    const char* text;
    bool declined;
  };
  // A text starting "not-now 1" declines, with or without a newline and even with a "2" after it.
  // "not-now 2", another case of the key, an empty file and a key with no value do not.
  const StateCase cases[] = {{"not-now 1", true},      {"not-now 1\n", true}, {"not-now 12", true},
                             {"not-now 2\n", false},   {"Not-now 1\n", false}, {"", false},
                             {"not-now ", false}};
  TempFolder local;
  for (const StateCase& test : cases) {
    testing::writeFile(local.file("wide-pack.txt"), test.text);
    EXPECT_EQ(packNotWantedNow(local.path()), test.declined) << test.text;
  }
  // "not-now 1" is 9 bytes, so with 60 spaces the file is 69 bytes.
  testing::writeFile(local.file("wide-pack.txt"), "not-now 1" + std::string(60, ' '));
  EXPECT_FALSE(packNotWantedNow(local.path())) << "a file longer than 64 bytes is not the state file";

  // fresh/Sonorelume does not exist yet, so reading it gives false. Writing the state creates the
  // folders and a wide-pack.txt holding "not-now 1\n".
  const std::string fresh = local.file("fresh/Sonorelume");
  EXPECT_FALSE(packNotWantedNow(fresh));
  writePackNotWantedNow(fresh);
  EXPECT_EQ(testing::readFile(fresh + "/wide-pack.txt"), "not-now 1\n");
  EXPECT_TRUE(packNotWantedNow(fresh));
}

}  // namespace
}  // namespace lum::win
