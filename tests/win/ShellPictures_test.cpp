// The user's chosen pictures over real picture files in a folder of the test's own, with scripted pickers: the
// start-up scan of the kept list, a choice tested and kept, the choices that change nothing and what they say,
// Stop Showing and Resume, one job at a time, and the start-up scan giving way to a newer choice.
#include "win/ShellPictures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "os/PngFile.h"
#include "testing/BoundedWait.h"
#include "testing/TempFolder.h"
#include "win/PictureChoice.h"
#include "win/ScriptedChoiceDialogs.h"

namespace lum::win {
namespace {

using testing::TempFolder;

// Counts non-overlapping matches, since each search restarts past the end of the last one.
std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// Writes a 4 by 3 PNG with four bytes per pixel, all 200. An ASSERT failure here returns from this
// helper only, not from the test.
void writePicture(const std::string& path) {
  const std::vector<std::byte> pixels(4 * 3 * 4, std::byte{200});
  ASSERT_TRUE(os::writePng(path, 4, 3, pixels)) << path;
}

// Every text the holder asked to keep, in order.
struct KeptTexts {
  // Held by shared pointers so that the writer given to ShellPictures shares the record with the
  // fixture and can be called from job threads.
  std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
  std::shared_ptr<std::vector<std::string>> texts = std::make_shared<std::vector<std::string>>();
  std::function<void(std::string)> writer() const {
    return [mutex = mutex, texts = texts](std::string text) {
      std::lock_guard lock(*mutex);
      texts->push_back(std::move(text));
    };
  }
  std::vector<std::string> all() const {
    std::lock_guard lock(*mutex);
    return *texts;
  }
};

class ShellPicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The three named pictures are the only ones a scan should find: the hidden PNG, the text file
    // and the folder named inner.png must all be passed over.
    std::filesystem::create_directories(folder);
    for (const char* name : {"b.png", "a.png", "Photo 10.png"}) writePicture(folder + "/" + name);
    writePicture(folder + "/.hidden.png");
    testing::writeFile(folder + "/notes.txt", "not a picture");
    std::filesystem::create_directories(folder + "/inner.png");
  }

  // The tools of this computer with the scripted dialogs and a fixed list of extensions.
  ChoiceTools tools() const {
    // The extensions are fixed so the picker's ask can be compared exactly, whatever this computer
    // would offer.
    ChoiceTools made = pictureTools(dialogs);
    made.extensions = [] { return std::vector<std::string>{".jpg", ".png"}; };
    return made;
  }

  std::vector<std::string> shown(const ShellPictures& pictures) const {
    // The count that snapshot also gives is not needed here.
    std::uint32_t count = 0;
    return pictures.choice()->snapshot(count);
  }

  TempFolder home;
  const std::string folder = home.file("Pictures");
  std::shared_ptr<ScriptedChoiceDialogs> dialogs = std::make_shared<ScriptedChoiceDialogs>();
  KeptTexts kept;
};

TEST_F(ShellPicturesTest, AtStartWhatWasChosenLastTimeIsShownWithoutAWord) {
  // The text has a kept folder, a gone path, a "use = " line the parser passes over, and one
  // set-aside path. That gives 3 pictures, 1 path not there, and 1 line passed over.
  const std::string text = std::string(kPicturesHeader) + "use=" + folder + "\nuse=" + home.file("gone") +
                           "\nuse = " + folder + "\naway=" + home.file("aside") + "\n";
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  ShellPictures pictures(text, kept.writer(), tools());
  // The scan runs off the test's thread, so the outputs are read only after the list has changed
  // once.
  const bool scanned = waitForChanges(*pictures.choice(), 1);
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string errors = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(scanned);
  EXPECT_EQ(shown(pictures),
            (std::vector<std::string>{folder + "/a.png", folder + "/b.png", folder + "/Photo 10.png"}));
  EXPECT_NE(out.find("pictures: 3 found in what was chosen last time (1 of it not there)\n"), std::string::npos)
      << out;
  EXPECT_NE(errors.find("pictures: 1 lines of the pictures kept passed over\n"), std::string::npos) << errors;
  EXPECT_TRUE(kept.all().empty()) << "the scan writes nothing";
  EXPECT_TRUE(dialogs->notices().empty());
  const MenuChoiceState menu = pictures.menuState(true, {"The Rattles"});
  // An away line with no use line lost is enough to make the choice count as both chosen and set
  // aside.
  EXPECT_TRUE(menu.chosen && menu.setAside && !menu.busy && menu.placeShowsThem);
  EXPECT_EQ(menu.places, std::vector<std::string>{"The Rattles"});
}

TEST_F(ShellPicturesTest, NoKeptTextStartsEmptyWithoutAScan) {
  ShellPictures pictures(std::nullopt, kept.writer(), tools());
  // With no kept text, no scan starts, so the list never changes.
  EXPECT_EQ(pictures.choice()->changes(), 0u);
  const MenuChoiceState menu = pictures.menuState(false, {});
  EXPECT_FALSE(menu.chosen || menu.setAside || menu.busy);
}

TEST_F(ShellPicturesTest, APickIsTestedKeptInNameOrderAndShown) {
  ShellPictures pictures(std::nullopt, kept.writer(), tools());
  // The picker's answer is set before the file it names exists; the file must only exist by the
  // time choose runs the job.
  dialogs->answerPictures({folder + "/Photo 10.png", home.file("elsewhere/Photo 2.png"), folder + "/b.png"});
  std::filesystem::create_directories(home.file("elsewhere"));
  writePicture(home.file("elsewhere/Photo 2.png"));
  ::testing::internal::CaptureStdout();
  pictures.choose(nullptr);
  ASSERT_TRUE(finishJob(pictures));
  const std::string out = ::testing::internal::GetCapturedStdout();
  // Sorted by file name in natural order, not by full path: b, Photo 2, Photo 10, even though
  // Photo 2 lives in another folder.
  const std::vector<std::string> ordered = {folder + "/b.png", home.file("elsewhere/Photo 2.png"),
                                            folder + "/Photo 10.png"};
  EXPECT_EQ(shown(pictures), ordered);
  EXPECT_EQ(pictures.lists().use, ordered);
  ASSERT_EQ(kept.all().size(), 1u);
  // The kept text is the header, then one "use=" line per path, each ending in a line feed.
  EXPECT_EQ(kept.all()[0], std::string(kPicturesHeader) + "use=" + ordered[0] + "\nuse=" + ordered[1] + "\nuse=" +
                               ordered[2] + "\n");
  EXPECT_NE(out.find("pictures: 3 chosen\n"), std::string::npos) << out;
  // The first picker ever opens in the Pictures folder; later ones in the folder that holds the first of the
  // pictures chosen last, or in the folder chosen last itself (also once it is set aside).
  dialogs->answerPictures({folder});
  pictures.choose(nullptr);
  ASSERT_TRUE(finishJob(pictures));
  const std::vector<std::string> wholeFolder = {folder + "/a.png", folder + "/b.png", folder + "/Photo 10.png"};
  EXPECT_EQ(shown(pictures), wholeFolder) << "a whole folder gives its visible pictures in natural order";
  // Set aside so that the third picker shows where a set-aside folder makes it open; the empty
  // answer then cancels without a change.
  pictures.stopShowing();
  dialogs->answerPictures({});
  pictures.choose(nullptr);
  ASSERT_TRUE(finishJob(pictures));
  const std::vector<os::PicturePickAsk> asks = dialogs->pictureAsks();
  ASSERT_EQ(asks.size(), 3u);
  EXPECT_EQ(asks[0].startPath, "");
  EXPECT_EQ(asks[1].startPath, folder) << "beside " << ordered[0];
  EXPECT_EQ(asks[2].startPath, folder) << "the folder itself, not " << home.path();
  for (const os::PicturePickAsk& ask : asks) EXPECT_EQ(ask.start, os::StartFolder::pictures);
  EXPECT_EQ(asks[0].extensions, (std::vector<std::string>{".jpg", ".png"}));
  EXPECT_EQ(asks[0].folderLabel, "Use This Whole Folder");
  // The second text kept is the whole-folder choice; stopShowing writes another after it.
  ASSERT_GE(kept.all().size(), 2u);
  EXPECT_EQ(kept.all()[1], std::string(kPicturesHeader) + "use=" + folder + "\n");
}

struct FailedPick {
  const char* name;
  std::vector<std::string> picked;  // in the home folder, but for a path that cannot be kept
  std::string caption;              // empty: ends without a word
  // Whether the notice must mention HEIC files.
  bool heicNote;
  // How many " did not open: " lines stderr must show.
  std::size_t didNotOpen;
};

TEST_F(ShellPicturesTest, APickThatShowsNothingChangesNothingAndSaysWhy) {
  std::filesystem::create_directories(home.file("texts"));
  testing::writeFile(home.file("texts/readme.txt"), "words");
  std::filesystem::create_directories(home.file("phone"));
  testing::writeFile(home.file("phone/IMG_1.HEIC"), "heic");
  testing::writeFile(home.file("phone/IMG_2.heif"), "heif");
  std::filesystem::create_directories(home.file("damaged"));
  // 150 damaged files, so the test can see that tries stop after the first 100.
  for (int i = 0; i < 150; ++i) testing::writeFile(home.file("damaged/" + std::to_string(i) + ".png"), "no PNG");

  const FailedPick cases[] = {
      {"cancelled", {}, "", false, 0},
      {"a path that cannot be kept", {"relative/a.png"}, "", false, 0},
      {"a folder of no pictures", {"texts"}, "No pictures to show", false, 0},
      {"HEIC files and no loader for them", {"phone"}, "No pictures to show", true, 0},
      {"only damaged pictures: the first 100 are tried", {"damaged"}, "No pictures could be opened", false, 100},
      {"what was picked is gone", {"gone.png", "gone"}, "Your pictures cannot be found", false, 0},
  };
  ShellPictures pictures(std::nullopt, kept.writer(), tools());
  for (const FailedPick& c : cases) {
    std::vector<std::string> picked;
    // The relative path stays relative so it cannot be kept; every other path is placed under the
    // home folder.
    for (const std::string& path : c.picked) picked.push_back(path.starts_with("relative") ? path : home.file(path));
    dialogs->answerPictures(picked);
    // Notices accumulate on the shared dialogs over the cases, so each case compares against the
    // count before it.
    const std::size_t noticesBefore = dialogs->notices().size();
    ::testing::internal::CaptureStderr();
    pictures.choose(nullptr);
    const bool ended = finishJob(pictures);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ended) << c.name;
    EXPECT_EQ(countOf(errors, " did not open: "), c.didNotOpen) << c.name;
    const std::vector<ChoiceNotice> notices = dialogs->notices();
    if (c.caption.empty()) {
      EXPECT_EQ(notices.size(), noticesBefore) << c.name;
    } else {
      ASSERT_EQ(notices.size(), noticesBefore + 1) << c.name;
      EXPECT_EQ(notices.back().caption, c.caption) << c.name;
      EXPECT_EQ(notices.back().text.find("Windows"), std::string::npos) << c.name;
      EXPECT_EQ(notices.back().text.find("HEIC files") != std::string::npos, c.heicNote) << c.name;
      EXPECT_EQ(notices.back().text.find("Resume My Pictures"), std::string::npos)
          << c.name << ": nothing is set aside, so the menu has no Resume";
    }
    // A pick that shows nothing must keep nothing and leave both lists and the change count as
    // they were, for every case.
    EXPECT_TRUE(kept.all().empty()) << c.name;
    EXPECT_EQ(pictures.choice()->changes(), 0u) << c.name;
    EXPECT_TRUE(pictures.lists().use.empty() && pictures.lists().away.empty()) << c.name;
  }
}

TEST_F(ShellPicturesTest, StopShowingSetsTheChoiceAsideAndResumeBringsItBack) {
  ShellPictures pictures(std::nullopt, kept.writer(), tools());
  dialogs->answerPictures({folder});
  pictures.choose(nullptr);
  ASSERT_TRUE(finishJob(pictures));
  ASSERT_EQ(shown(pictures).size(), 3u);

  pictures.stopShowing();
  EXPECT_TRUE(shown(pictures).empty()) << "the places show no pictures at once";
  // Stop Showing keeps the choice at once, as an away line in place of its use line.
  EXPECT_EQ(kept.all().back(), std::string(kPicturesHeader) + "away=" + folder + "\n");
  MenuChoiceState menu = pictures.menuState(true, {});
  EXPECT_TRUE(!menu.chosen && menu.setAside);

  // The folder unplugged: Resume says so and keeps what was set aside.
  std::filesystem::rename(folder, home.file("unplugged"));
  pictures.resume(nullptr);
  ASSERT_TRUE(finishJob(pictures));
  ASSERT_FALSE(dialogs->notices().empty());
  EXPECT_EQ(dialogs->notices().back().caption, "Your pictures cannot be found");
  EXPECT_NE(dialogs->notices().back().text.find("File > Resume My Pictures again"), std::string::npos)
      << "the menu still offers Resume";
  // A failed Resume leaves the choice set aside, so the menu can offer Resume again.
  EXPECT_EQ(pictures.lists().away, std::vector<std::string>{folder});
  EXPECT_TRUE(shown(pictures).empty());

  std::filesystem::rename(home.file("unplugged"), folder);
  pictures.resume(nullptr);
  ASSERT_TRUE(finishJob(pictures));
  EXPECT_EQ(shown(pictures).size(), 3u);
  EXPECT_EQ(pictures.lists().use, std::vector<std::string>{folder});
  EXPECT_TRUE(pictures.lists().away.empty());
  EXPECT_EQ(kept.all().back(), std::string(kPicturesHeader) + "use=" + folder + "\n");
  menu = pictures.menuState(true, {});
  EXPECT_TRUE(menu.chosen && !menu.setAside);
  // The only picker ever opened is the one from the first choose; neither Resume opens one.
  EXPECT_TRUE(dialogs->pictureAsks().size() == 1) << "a resume opens no picker";
}

TEST_F(ShellPicturesTest, WhileAJobRunsChoosingAndStopShowingDoNothing) {
  const std::string text = std::string(kPicturesHeader) + "use=" + folder + "\n";
  ShellPictures pictures(text, kept.writer(), tools());
  ASSERT_TRUE(waitForChanges(*pictures.choice(), 1));
  // With the gate shut, the picker blocks the job thread, so the job stays running for as long as
  // the test needs.
  dialogs->setGate(false);
  dialogs->answerPictures({folder + "/a.png"});
  pictures.choose(nullptr);
  // Waiting for the ask proves the job has started before the calls that must be ignored.
  ASSERT_TRUE(dialogs->waitForPictureAsks(1));
  EXPECT_TRUE(pictures.busy());
  EXPECT_TRUE(pictures.menuState(true, {}).busy);
  // Each of these calls arrives while the job runs and must do nothing: no second picker, no
  // set-aside, no resume.
  pictures.choose(nullptr);
  pictures.stopShowing();
  pictures.resume(nullptr);
  EXPECT_EQ(shown(pictures).size(), 3u) << "Stop Showing is ignored while a job runs";
  EXPECT_TRUE(kept.all().empty());
  // Opening the gate lets the blocked picker answer and the job end with a.png.
  dialogs->setGate(true);
  ASSERT_TRUE(finishJob(pictures));
  EXPECT_EQ(dialogs->pictureAsks().size(), 1u) << "the second choice was dropped";
  EXPECT_EQ(shown(pictures), std::vector<std::string>{folder + "/a.png"});
}

// A look whose first question about "/slow" waits for the test (within the wait limit, so that a test that ended
// without letting it go still ends the scan), so that a pick can overtake the start-up scan.
struct SlowLook {
  // Shared with the look's functions, which are copied into ShellPictures and called from the
  // scan's thread.
  std::shared_ptr<std::atomic<bool>> open = std::make_shared<std::atomic<bool>>(false);
  PictureLook look() const {
    const PictureLook disk = fileSystemLook();
    return {[disk, open = open](const std::string& path) {
              // Paths other than "/slow" go to the real disk; only "/slow" waits, then reports a
              // folder.
              if (path != "/slow") return disk.kindOf(path);
              if (!testing::waitUntil([&] { return open->load(); })) {
                ADD_FAILURE() << "the test did not let the look at /slow go within " << testing::waitLimit.count()
                              << " s";
              }
              return PathKind::folder;
            },
            [disk](const std::string& path) {
              // "/slow" lists one picture, s.png, so a scan that lands shows just "/slow/s.png".
              return path == "/slow" ? std::vector<FolderItem>{{"s.png", false, false}} : disk.itemsOf(path);
            }};
  }
};

TEST_F(ShellPicturesTest, TheStartUpScanGivesWayToAChoiceAppliedFirst) {
  const std::string text = std::string(kPicturesHeader) + "use=/slow\n";
  {
    // The scan ends first: its pictures show until the choice is applied.
    SlowLook slow;
    ChoiceTools made = tools();
    made.look = slow.look();
    ShellPictures pictures(text, kept.writer(), made);
    // Released before waiting, so the scan lands before any choice is made.
    slow.open->store(true);
    ASSERT_TRUE(waitForChanges(*pictures.choice(), 1));
    EXPECT_EQ(shown(pictures), std::vector<std::string>{"/slow/s.png"});
    dialogs->answerPictures({folder + "/a.png"});
    pictures.choose(nullptr);
    ASSERT_TRUE(finishJob(pictures));
    EXPECT_EQ(shown(pictures), std::vector<std::string>{folder + "/a.png"});
  }
  {
    // The choice is applied first: the scan's result is dropped when it lands.
    SlowLook slow;
    ChoiceTools made = tools();
    made.look = slow.look();
    ShellPictures pictures(text, kept.writer(), made);
    // The look is never released here, so the scan stays blocked while the choice is applied
    // first.
    dialogs->answerPictures({folder + "/b.png"});
    pictures.choose(nullptr);
    ASSERT_TRUE(finishJob(pictures));
    // One change, from the choice; the blocked scan has not changed the list.
    EXPECT_EQ(pictures.choice()->changes(), 1u);
    ::testing::internal::CaptureStdout();
    slow.open->store(true);
    // The scan holds the list it offers its result to until it has offered it: once the keeper's is the only
    // hold left, the scan's result has landed or been dropped.
    const std::shared_ptr<PictureChoice>& choice = pictures.choice();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (choice.use_count() > 1 && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(choice.use_count(), 1) << "the scan ended";
    // The scan still logs what it found even when its result is dropped.
    ASSERT_NE(out.find("pictures: 1 found in what was chosen last time (0 of it not there)\n"), std::string::npos);
    EXPECT_EQ(shown(pictures), std::vector<std::string>{folder + "/b.png"});
    // The late result must neither replace the choice nor count as a change.
    EXPECT_EQ(pictures.choice()->changes(), 1u);
  }
}

TEST(DecodeChosenPicture, APictureThatDoesNotOpenIsLoggedAndEmpty) {
  TempFolder home;
  writePicture(home.file("good.png"));
  testing::writeFile(home.file("bad.png"), "not a PNG");
  // A picture that opens comes back at its own 4 by 3, since it is already under the height of
  // 100.
  const DecodedImage good = decodeChosenPicture(home.file("good.png"), 100);
  EXPECT_EQ(good.width, 4u);
  EXPECT_EQ(good.height, 3u);
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(decodeChosenPicture(home.file("bad.png"), 100).empty());
  const std::string errors = ::testing::internal::GetCapturedStderr();
  // rfind at position 0 checks that the log starts with this text, whatever the reason after it.
  EXPECT_EQ(errors.rfind("pictures: " + home.file("bad.png") + " was passed over: ", 0), 0u) << errors;
}

}  // namespace
}  // namespace lum::win
