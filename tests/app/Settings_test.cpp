/*
 * Tests the settings text format and the two layers that keep it on disk. readSettings reads text
 * over the defaults and records, in a SettingsReading, the lines it passed over and whether the
 * text was too large. settingsText writes the canonical form: the header, the nine lines always
 * written, the optional place, monitor and window lines in fixed slots, then the kept unknown
 * keys. Most cases compare canonical texts, so a reading is judged by what it would write back.
 * SettingsKeeper queues writes through a WriteBehind that the tests drain. readSettingsFile runs
 * against a real temporary folder, including files it must move aside.
 */
#include "app/Settings.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "app/WriteBehind.h"
#include "testing/TempFolder.h"

namespace lum::win {
namespace {

using lum::testing::readFile;
using lum::testing::TempFolder;
using lum::testing::writeFile;

// First line of every written text; readSettings skips it as a comment.
constexpr char header[] = "# Sonorelume's settings, written by the program: changed by hand at your own risk.\n";

// What Settings{} writes: the place, monitor and window lines are absent until set.
const std::string defaultText = std::string(header) +
                                "fullscreen=0\n"
                                "span=0\n"
                                "repeat=0\n"
                                "wallpaper=0\n"
                                "cycle=0\n"
                                "within=volume\n"
                                "minutes=5\n"
                                "frametimes=0\n"
                                "favorites=\n";

// The canonical text with one line of the default text replaced, or a line inserted before another.
std::string defaultsWith(const std::string& oldLine, const std::string& newLine) {
  // oldLine must occur in the default text; otherwise find gives npos and replace throws
  // std::out_of_range.
  std::string text = defaultText;
  // When newLine ends with oldLine, the replacement inserts a line. For example,
  // ("fullscreen=0\n", "place=x\nfullscreen=0\n") puts place in its slot before fullscreen.
  return text.replace(text.find(oldLine), oldLine.size(), newLine);
}

TEST(SettingsText, DefaultsAreTheHeaderAndTheNineAlwaysWrittenLines) {
  EXPECT_EQ(settingsText(Settings{}), defaultText);
  SettingsReading reading;
  // An empty text reads as the defaults with nothing passed over and nothing too large.
  EXPECT_EQ(settingsText(readSettings("", &reading)), defaultText);
  EXPECT_EQ(reading.passedOver, 0u);
  EXPECT_FALSE(reading.tooLarge);
}

// One line read on top of the defaults: what the canonical text becomes and how many lines were passed over.
struct LineCase {
  std::string line;
  std::string text;  // the canonical text after reading
  std::uint64_t passedOver;
};

// Slugs are 1 to 64 lowercase letters and digits, with no dash or capital. Booleans are exactly 0
// or 1. Minutes run from 1 to 1440, with no sign, trailing junk or overflow. Space and tabs around
// the key and value are trimmed, and a trailing carriage return is dropped.
TEST(ReadSettings, EachKeyTakesOnlyValuesOfItsGrammar) {
  // 64 characters is the longest slug accepted; one more and the line is passed over.
  const std::string slug64(64, 'z');
  // A window is left,top,right,bottom@dpi. Each edge lies within ±1,000,000, and left must be
  // below right and top below bottom, each side at most 100,000. The dpi runs from 48 to 960, with
  // no sign or inner space. Favorites drop repeats but refuse empty items or capitals. Unknown
  // keys of up to 64 characters, with values up to 1024, are kept verbatim. Comments and blank
  // lines are skipped without counting.
  const LineCase cases[] = {
      {"place=threadwell2", defaultsWith("fullscreen=0\n", "place=threadwell2\nfullscreen=0\n"), 0},
      {"place=" + slug64, defaultsWith("fullscreen=0\n", "place=" + slug64 + "\nfullscreen=0\n"), 0},
      {"place=" + slug64 + "z", defaultText, 1},
      {"place=Threadwell", defaultText, 1},
      {"place=", defaultText, 1},
      {"place=thread-well", defaultText, 1},
      {"fullscreen=1", defaultsWith("fullscreen=0", "fullscreen=1"), 0},
      {"span=1", defaultsWith("span=0", "span=1"), 0},
      {"repeat=1", defaultsWith("repeat=0", "repeat=1"), 0},
      {"wallpaper=1", defaultsWith("wallpaper=0", "wallpaper=1"), 0},
      {"cycle=1", defaultsWith("cycle=0", "cycle=1"), 0},
      {"frametimes=1", defaultsWith("frametimes=0", "frametimes=1"), 0},
      {"fullscreen=yes", defaultText, 1},
      {"fullscreen=01", defaultText, 1},
      {"fullscreen=2", defaultText, 1},
      {"monitor=DELL U2720Q (DP-1)", defaultsWith("wallpaper=0\n", "monitor=DELL U2720Q (DP-1)\nwallpaper=0\n"), 0},
      {"monitor=" + std::string(65, 'M'), defaultText, 1},
      {"monitor=caf\xC3\xA9", defaultText, 1},
      {"within=favorites", defaultsWith("within=volume", "within=favorites"), 0},
      {"within=all", defaultsWith("within=volume", "within=all"), 0},
      {"within=All", defaultText, 1},
      {"minutes=1", defaultsWith("minutes=5", "minutes=1"), 0},
      {"minutes=1440", defaultsWith("minutes=5", "minutes=1440"), 0},
      {"minutes = 7 \t", defaultsWith("minutes=5", "minutes=7"), 0},
      {"  minutes\t=\t7\r", defaultsWith("minutes=5", "minutes=7"), 0},
      {"minutes=0", defaultText, 1},
      {"minutes=1441", defaultText, 1},
      {"minutes=+5", defaultText, 1},
      {"minutes=5x", defaultText, 1},
      {"minutes=-5", defaultText, 1},
      {"minutes=4294967301", defaultText, 1},
      {"minutes=", defaultText, 1},
      {"window=-1000000,-5,-900000,5@960",
       defaultsWith("wallpaper=0\n", "window=-1000000,-5,-900000,5@960\nwallpaper=0\n"), 0},
      {"window=900000,-1000000,1000000,-999999@96",
       defaultsWith("wallpaper=0\n", "window=900000,-1000000,1000000,-999999@96\nwallpaper=0\n"), 0},
      {"window=-1000000,-5,0,5@960", defaultText, 1},  // a million pixels wide
      {"window=0,0,100000,1@48", defaultsWith("wallpaper=0\n", "window=0,0,100000,1@48\nwallpaper=0\n"), 0},
      {"window=10,0,10,5@96", defaultText, 1},
      {"window=0,0,100001,5@96", defaultText, 1},
      {"window=0,0,5,100001@96", defaultText, 1},
      {"window=0,0,5,5@47", defaultText, 1},
      {"window=0,0,5,5@961", defaultText, 1},
      {"window=0,0,5,5@+96", defaultText, 1},
      {"window=0,0,5,5", defaultText, 1},
      {"window=0,0,5@96", defaultText, 1},
      {"window=0,0,5,5,5@96", defaultText, 1},
      {"window=0, 0,5,5@96", defaultText, 1},
      {"window=-1000001,0,5,5@96", defaultText, 1},
      {"window=5,5,0,0@96", defaultText, 1},
      {"favorites=a,b,a", defaultsWith("favorites=", "favorites=a,b"), 0},
      {"favorites= a\t, b ", defaultsWith("favorites=", "favorites=a,b"), 0},
      {"favorites=a,,b", defaultText, 1},
      {"favorites=a,b,", defaultText, 1},
      {"favorites=a,B", defaultText, 1},
      {"colour=blue", defaultText + "colour=blue\n", 0},
      {"Place=Blue Sky", defaultText + "Place=Blue Sky\n", 0},
      {std::string(64, 'k') + "=v", defaultText + std::string(64, 'k') + "=v\n", 0},
      {std::string(65, 'k') + "=v", defaultText, 1},
      {"colour=" + std::string(1024, 'v'), defaultText + "colour=" + std::string(1024, 'v') + "\n", 0},
      {"colour=" + std::string(1025, 'v'), defaultText, 1},
      {"my colour=blue", defaultText, 1},
      {"=5", defaultText, 1},
      // A key of white space alone would be written back as "=colour" and lost at the next reading.
      {"\r=colour", defaultText, 1},
      {"\v\f =colour", defaultText, 1},
      {"no equals sign", defaultText, 1},
      {"# a comment=1", defaultText, 0},
      {" \t# an indented comment", defaultText, 0},
      {" \t\r", defaultText, 0},
  };
  // Each case is read alone over the defaults, so its count holds only its own line.
  for (const LineCase& c : cases) {
    SettingsReading reading;
    EXPECT_EQ(settingsText(readSettings(c.line, &reading)), c.text) << c.line;
    EXPECT_EQ(reading.passedOver, c.passedOver) << c.line;
  }
}

TEST(ReadSettings, LaterLinesOverrideAndBadLinesLeaveTheEarlierValue) {
  SettingsReading reading;
  // The second favorites line replaces the first rather than adding to it. minutes=0 is refused,
  // so 9 stays and one line is counted.
  Settings settings = readSettings("favorites=a,b\nfavorites=c\nminutes=9\nminutes=0\n", &reading);
  EXPECT_EQ(settings.favorites, (std::vector<std::string>{"c"}));
  EXPECT_EQ(settings.minutes, 9);
  EXPECT_EQ(reading.passedOver, 1u);

  // The same reading is reused and shows 3, not 4, so each readSettings call starts its count
  // afresh. The refused favorites lines leave a,b in place.
  settings = readSettings("favorites=a,b\nfavorites=a,,b\nfavorites=a,b,\nfavorites=x,Y", &reading);
  EXPECT_EQ(settings.favorites, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(reading.passedOver, 3u);

  // An empty favorites value is valid and clears the earlier list.
  EXPECT_TRUE(readSettings("favorites=a,b\nfavorites=", nullptr).favorites.empty());

  settings = readSettings("window=1,2,3,4@96\nwindow=10,20,30,40@47\n", nullptr);
  // The dpi 47 refuses the whole second line, so right stays 3 and dpi stays 96 from the first.
  EXPECT_EQ(placementOf(settings).right, 3) << "a bad window value stores none of its five numbers";
  EXPECT_EQ(settings.dpi, 96u);
}

TEST(ReadSettings, FavoritesHoldAtMost256DistinctSlugs) {
  std::string value;
  // Builds f0 to f255: exactly 256 distinct slugs.
  for (int i = 0; i < 256; ++i) value += (i ? ",f" : "f") + std::to_string(i);
  Settings settings = readSettings("favorites=" + value + ",f0", nullptr);
  EXPECT_EQ(settings.favorites.size(), 256u) << "a repeat is not a 257th slug";
  SettingsReading reading;
  // A 257th distinct slug refuses the whole line, so the earlier "a" stands and one line is
  // counted.
  settings = readSettings("favorites=a\nfavorites=" + value + ",f256", &reading);
  EXPECT_EQ(settings.favorites, (std::vector<std::string>{"a"}));
  EXPECT_EQ(reading.passedOver, 1u);
}

TEST(ReadSettings, OtherKeysAreKeptTwiceOverButNoMoreThanSixtyFour) {
  std::string text = "colour=blue\ncolour=red\n";
  // Two colour lines plus 63 more make 65 kept lines, one over the cap: key62 is dropped.
  for (int i = 0; i < 63; ++i) text += "key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  text += "bad key=1\n";
  SettingsReading reading;
  const Settings settings = readSettings(text, &reading);
  ASSERT_EQ(settings.kept.size(), 64u);
  EXPECT_EQ(settings.kept[0], (std::pair<std::string, std::string>{"colour", "blue"}));
  EXPECT_EQ(settings.kept[1], (std::pair<std::string, std::string>{"colour", "red"}));
  EXPECT_EQ(settings.kept[63].first, "key61");
  EXPECT_EQ(reading.passedOver, 1u) << "the 65th kept line is dropped without being counted; the blank key is counted";
  const std::string written = settingsText(settings);
  // Kept lines follow favorites in the order they were read, repeats included.
  EXPECT_NE(written.find("favorites=\ncolour=blue\ncolour=red\nkey0=0\n"), std::string::npos) << written;
  EXPECT_EQ(written.find("key62="), std::string::npos);
}

TEST(ReadSettings, AFileOverSixtyFourKibibytesIsNotRead) {
  const std::string line = "minutes=7\n";
  // 10 + 1 + (65536 − 12) + 1 = 65536 bytes, the largest size read.
  std::string text = line + "#" + std::string(largestSettingsFile - line.size() - 2, '-') + "\n";
  ASSERT_EQ(text.size(), 65536u);
  SettingsReading reading;
  EXPECT_EQ(readSettings(text, &reading).minutes, 7);
  EXPECT_FALSE(reading.tooLarge);

  // One byte over, the whole text is ignored: defaults, tooLarge set, nothing counted.
  text += "x";
  ASSERT_EQ(text.size(), 65537u);
  EXPECT_EQ(settingsText(readSettings(text, &reading)), defaultText);
  EXPECT_TRUE(reading.tooLarge);
  EXPECT_EQ(reading.passedOver, 0u);
}

TEST(ReadSettings, ByteOrderMarkAndCarriageReturnsReadAsWithout) {
  const std::string plain = "place=sea\nminutes=12\nfavorites=sea,rain\nbad\ncolour=blue";
  // Byte order mark, CRLF endings and a final CRLF that plain lacks; both readings count only
  // "bad".
  std::string windows = "\xEF\xBB\xBF";
  for (char c : plain) windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
  windows += "\r\n";
  SettingsReading plainReading;
  SettingsReading windowsReading;
  EXPECT_EQ(settingsText(readSettings(windows, &windowsReading)), settingsText(readSettings(plain, &plainReading)));
  EXPECT_EQ(windowsReading.passedOver, 1u);
  EXPECT_EQ(plainReading.passedOver, 1u);
}

TEST(SettingsText, WritesOnlyWhatCanBeReadBack) {
  Settings settings;
  settings.place = "Sea";  // not a slug
  settings.monitor = std::string(65, 'M');
  settings.left = 10;
  settings.right = 10;  // no width
  settings.top = 0;
  settings.bottom = 10;
  // An unknown within value is written as the default volume.
  settings.within = static_cast<Within>(7);
  settings.favorites = {"sea", "Rain", "sea", "", "fire"};
  const std::string text = settingsText(settings);
  // Place, monitor and window are left out, not written wrong. Favorites lose "Rain", the empty
  // item and the repeated sea.
  EXPECT_EQ(text, defaultsWith("favorites=", "favorites=sea,fire"));

  // 302 distinct valid slugs in all. The text keeps the first 256 (sea, fire, f0 to f253), so
  // rereading it is not refused.
  for (int i = 0; i < 300; ++i) settings.favorites.push_back("f" + std::to_string(i));
  const Settings reread = readSettings(settingsText(settings), nullptr);
  EXPECT_EQ(reread.favorites.size(), 256u);
  EXPECT_EQ(reread.favorites.back(), "f253");
}

TEST(SettingsText, EveryFieldSurvivesARoundTrip) {
  Settings settings;
  settings.place = "threadwell";
  // Fullscreen, span and the monitor come from the placement, shown by the written fullscreen=1,
  // span=1 and monitor lines.
  takePlacement(settings, WindowPlacement{true, -1920, 0, 0, 1080, 144, true, false, "HDMI-1"});
  settings.cycle = true;
  settings.within = Within::favorites;
  settings.minutes = 30;
  settings.frametimes = true;
  settings.wallpaper = true;
  settings.favorites = {"sea", "rain"};
  settings.kept = {{"colour", "blue"}};
  const std::string text = settingsText(settings);
  EXPECT_EQ(text, std::string(header) +
                      "place=threadwell\nfullscreen=1\nspan=1\nrepeat=0\nmonitor=HDMI-1\nwindow=-1920,0,0,1080@144\n"
                      "wallpaper=1\ncycle=1\nwithin=favorites\nminutes=30\nframetimes=1\nfavorites=sea,rain\n"
                      "colour=blue\n");
  SettingsReading reading;
  // Writing the reread settings gives back the same text, with nothing passed over.
  EXPECT_EQ(settingsText(readSettings(text, &reading)), text);
  EXPECT_EQ(reading.passedOver, 0u);
}

class SettingsKeeperTest : public ::testing::Test {
 protected:
  TempFolder folder;
  std::string path = folder.file("Sonorelume/settings.txt");
  WriteBehind writer;
};

TEST_F(SettingsKeeperTest, QueuesAWriteOnlyWhenTheTextChanged) {
  const std::string handEdited = defaultText + "# my note\nbad line\n";
  writeFile(folder.file("settings.txt"), handEdited);
  path = folder.file("settings.txt");
  // The keeper starts from the settings read from the file, so its first save has nothing new to
  // write.
  SettingsKeeper keeper(path, readSettings(handEdited, nullptr), writer);
  keeper.save();
  writer.drain();
  // The note and bad line survive, because the file is compared through its canonical text, not
  // its bytes.
  EXPECT_EQ(readFile(path), handEdited) << "a file that needs no change is not written while running";

  keeper.settings().minutes = 6;
  keeper.save();
  writer.drain();
  // A change rewrites the canonical text, dropping the hand note and the bad line.
  EXPECT_EQ(readFile(path), defaultsWith("minutes=5", "minutes=6"));

  std::remove(path.c_str());
  keeper.save();
  writer.drain();
  // With the file removed, saving unchanged settings queues nothing, so readFile finds no content.
  EXPECT_EQ(readFile(path), "") << "the same text is not queued twice";
}

TEST_F(SettingsKeeperTest, WritesAtTheEndAfterEverythingQueued) {
  SettingsKeeper keeper(path, Settings{}, writer);
  keeper.settings().minutes = 6;
  keeper.save();
  keeper.takePlacement(WindowPlacement{false, 0, 0, 800, 600, 96, false, false, "DP-2"});
  keeper.saveAtWindowsEnd();
  // No drain: saveAtWindowsEnd has written the file when it returns, with the queued minutes and
  // the later placement.
  EXPECT_EQ(readFile(path), std::string(header) +
                                "fullscreen=0\nspan=0\nrepeat=0\nmonitor=DP-2\nwindow=0,0,800,600@96\nwallpaper=0\n"
                                "cycle=0\nwithin=volume\nminutes=6\nframetimes=0\nfavorites=\n");
}

TEST_F(SettingsKeeperTest, WithoutAPathNothingIsWritten) {
  SettingsKeeper keeper("", Settings{}, writer);
  keeper.settings().cycle = true;
  keeper.save();
  keeper.saveAtWindowsEnd();
  // With an empty path nothing is written, not even the folder the fixture's path names.
  EXPECT_FALSE(lum::testing::exists(folder.file("Sonorelume")));
}

// The start's reading of the file itself: a missing file gives the defaults quietly; one that is there but
// cannot be read, or is too large, is moved aside whole before anything could write over it.
class SettingsFileTest : public ::testing::Test {
 protected:
  // Captures what readSettingsFile prints to stderr so the test can check the exact message.
  StartSettings readLogged() {
    ::testing::internal::CaptureStderr();
    StartSettings read = readSettingsFile(path);
    log = ::testing::internal::GetCapturedStderr();
    return read;
  }
  void expectSetAside(const std::string& why) {
    // The message names the file, why it was refused and where it went, and the original path must
    // be gone.
    EXPECT_EQ(log, "settings: " + path + " " + why + ", so it was moved to " + aside +
                       " and the defaults are used\n");
    EXPECT_FALSE(lum::testing::exists(path));
  }

  TempFolder folder;
  std::string path = folder.file("settings.txt");
  std::string aside = path + ".unread";
  std::string log;
};

TEST_F(SettingsFileTest, AMissingFileGivesTheDefaultsQuietly) {
  const StartSettings read = readLogged();
  EXPECT_EQ(settingsText(read.settings), defaultText);
  EXPECT_TRUE(read.keepable);
  EXPECT_EQ(log, "");
  // An empty path also gives the defaults.
  EXPECT_EQ(settingsText(readSettingsFile("").settings), defaultText);
}

TEST_F(SettingsFileTest, ReadsTheFileAndCountsTheLinesPassedOver) {
  writeFile(path, "minutes=9\nbad line\n=7\n");
  const StartSettings read = readLogged();
  EXPECT_EQ(read.settings.minutes, 9);
  // "bad line" and "=7" are passed over; minutes=9 is still taken.
  EXPECT_EQ(log, "settings: 2 lines passed over\n");
}

TEST_F(SettingsFileTest, AFileTooLargeIsMovedAsideUnchangedReplacingAnOlderOne) {
  const std::string largest = "minutes=9\n" + std::string(largestSettingsFile - 10, '#');
  writeFile(path, largest);
  // A file of exactly largestSettingsFile bytes is read, with no message.
  EXPECT_EQ(readLogged().settings.minutes, 9) << "65,536 bytes are read";
  EXPECT_EQ(log, "");

  const std::string large = "minutes=9\n" + std::string(70000 - 10, '#');
  writeFile(path, large);
  // An older set-aside file already exists and is replaced by the move.
  writeFile(aside, "an older unread file\n");
  const StartSettings read = readLogged();
  EXPECT_EQ(settingsText(read.settings), defaultText);
  // keepable stays true once the file has been moved out of the way.
  EXPECT_TRUE(read.keepable);
  expectSetAside("is larger than 65536 bytes");
  EXPECT_EQ(readFile(aside), large);
}

// Reading is refused by the permissions; skipped where they do not bind (the superuser, or a capability that
// overrides them), found by trying.
TEST_F(SettingsFileTest, AFileThatCannotBeReadIsMovedAsideUnchanged) {
  writeFile(path, "minutes=9\n");
  // Mode 0 should refuse reading; the probe checks whether it really does for this process.
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  const int probe = ::open(path.c_str(), O_RDONLY);
  if (probe >= 0) {
    ::close(probe);
    GTEST_SKIP() << "permissions do not bind this process";
  }
  const StartSettings read = readLogged();
  EXPECT_EQ(settingsText(read.settings), defaultText);
  expectSetAside("could not be read (Permission denied)");
  ::chmod(aside.c_str(), 0644);
  EXPECT_EQ(readFile(aside), "minutes=9\n");
}

TEST_F(SettingsFileTest, ANamedPipeOrAFolderInItsPlaceIsMovedAsideAtOnce) {
  // The type is checked before reading: opening a FIFO for reading would block until a writer
  // appears.
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  readLogged();
  expectSetAside("could not be read (not a regular file)");
  struct stat facts {};
  EXPECT_TRUE(::stat(aside.c_str(), &facts) == 0 && S_ISFIFO(facts.st_mode));

  // A folder now sits at the path while the pipe still occupies the aside name.
  ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
  const StartSettings read = readLogged();
  // rename cannot put a folder over the pipe, so the path stays in place and keepable is false.
  EXPECT_FALSE(read.keepable) << "a folder cannot replace the pipe set aside before it";
  EXPECT_NE(log.find(" could not be read (not a regular file) and could not be moved aside (error "),
            std::string::npos)
      << log;
}

}  // namespace
}  // namespace lum::win
