// The user's chosen folder of videos with a scripted picker, file system and player: a folder chosen, tested by
// one frame and kept; what changes nothing and what it says; the start-up scan's line.
#include "win/ShellVideos.h"

#include <gtest/gtest.h>

#include <map>

#include "win/ScriptedChoiceDialogs.h"

namespace lum::win {
namespace {

// The search resumes past the end of each match, so matches never overlap: "aaaa" holds "aa"
// twice, not three times.
std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// Folders by path, each with the names it holds; a name beginning with "bad" does not play.
ChoiceTools scriptedTools(std::shared_ptr<ScriptedChoiceDialogs> dialogs,
                          std::map<std::string, std::vector<std::string>> folders, bool ready = true) {
  ChoiceTools tools;
  tools.dialogs = std::move(dialogs);
  // Only a path that is a key of the map is a folder; every other path, such as "/gone" or
  // "/unplugged" below, reports as missing.
  tools.look.kindOf = [folders](const std::string& path) {
    return folders.contains(path) ? PathKind::folder : PathKind::missing;
  };
  // at throws for a path that is not in the map, and each name is listed as an item with both of
  // its flags false.
  tools.look.itemsOf = [folders](const std::string& path) {
    std::vector<FolderItem> items;
    for (const std::string& name : folders.at(path)) items.push_back({name, false, false});
    return items;
  };
  // The extensions are given in lower case only, yet the first test expects "b.MKV" to be kept, so
  // matching ignores case.
  tools.extensions = [] { return std::vector<std::string>{".mkv", ".mp4"}; };
  // "/bad-quiet" also contains "/bad", so it fails at the first check, but it leaves why empty;
  // the quiet case expects that reported as "it gave no picture".
  tools.opens = [](const std::string& path, std::string& why) {
    if (path.find("/bad") == std::string::npos) return true;
    if (path.find("/bad-quiet") == std::string::npos) why = "its stream is damaged";
    return false;
  };
  // When not ready, a reason is set; the case that cannot play at all expects that reason on its
  // error line.
  tools.ready = [ready](std::string& why) {
    if (!ready) why = "libavcodec is missing";
    return ready;
  };
  return tools;
}

TEST(ShellVideos, AChosenFolderIsTestedKeptAndShown) {
  auto dialogs = std::make_shared<ScriptedChoiceDialogs>();
  std::vector<std::string> texts;
  // No saved text is given (nullopt), and every text the videos write is collected in texts so the
  // test can see what would be kept.
  ShellVideos videos(std::nullopt, [&texts](std::string text) { texts.push_back(std::move(text)); },
                     scriptedTools(dialogs, {{"/home/ann/Videos", {"bad.mp4", "b.MKV", "a.mp4", "notes.txt"}}}));
  // The dialog's answer is queued before choose, which takes it from the script.
  dialogs->answerFolder({os::FolderPick::Outcome::chosen, "/home/ann/Videos"});
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  videos.choose(nullptr);
  ASSERT_TRUE(finishJob(videos));
  // Both captures are read before any ASSERT can return, so neither capture is left running when a
  // check fails.
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string errors = ::testing::internal::GetCapturedStderr();
  std::uint32_t count = 0;
  // The kept list is sorted by name and drops notes.txt by its extension: "b.MKV" sorts before
  // "bad.mp4" because '.' comes before 'a'. bad.mp4 stays even though it cannot play.
  EXPECT_EQ(videos.choice()->snapshot(count),
            (std::vector<std::string>{"/home/ann/Videos/a.mp4", "/home/ann/Videos/b.MKV", "/home/ann/Videos/bad.mp4"}));
  EXPECT_EQ(texts, std::vector<std::string>{std::string(kVideosHeader) + "use=/home/ann/Videos\n"});
  EXPECT_NE(out.find("videos: 3 chosen\n"), std::string::npos) << out;
  // a.mp4 comes first and plays, so bad.mp4 is never tried and nothing reaches stderr.
  EXPECT_TRUE(errors.empty()) << "the first video played: " << errors;
  ASSERT_EQ(dialogs->folderAsks().size(), 1u);
  EXPECT_EQ(dialogs->folderAsks()[0].start, os::StartFolder::videos) << "the first choice ever starts in Videos";
  EXPECT_EQ(dialogs->folderAsks()[0].acceptLabel, "Use This Folder");

  // A default FolderPick is the cancelled answer here.
  dialogs->answerFolder({});
  videos.choose(nullptr);
  ASSERT_TRUE(finishJob(videos));
  // Once a folder has been chosen, the next ask carries no start folder.
  EXPECT_EQ(dialogs->folderAsks()[1].start, os::StartFolder::none);
  EXPECT_EQ(texts.size(), 1u) << "a cancelled choice writes nothing";
  EXPECT_TRUE(dialogs->notices().empty()) << "and says nothing";
}

// An empty caption means no notice is expected, and an empty errorLine means no particular line is
// looked for; didNotPlay is the expected count of " did not play: " in stderr.
struct FailedChoice {
  const char* name;
  os::FolderPick pick;
  bool ready;
  std::string caption;
  std::size_t didNotPlay;
  std::string errorLine;
};

TEST(ShellVideos, AChoiceThatShowsNothingChangesNothingAndSaysWhy) {
  std::vector<std::string> damaged;
  // There are 31 videos, and all of them fail, more than the 20 that the damaged case expects to
  // be tried.
  for (int i = 0; i < 30; ++i) damaged.push_back("bad" + std::to_string(i) + ".mp4");
  damaged.push_back("bad-quiet.mp4");
  const std::map<std::string, std::vector<std::string>> folders = {
      {"/texts", {"readme.txt"}}, {"/damaged", damaged}, {"/quiet", {"bad-quiet.mp4"}}, {"/fine", {"a.mp4"}}};
  using Outcome = os::FolderPick::Outcome;
  // The "relative" case is chosen but not absolute, so it expects no notice, no error line and
  // nothing kept, like the silent outcome of videoChoiceLists("Videos") below.
  const FailedChoice cases[] = {
      {"a folder of no videos", {Outcome::chosen, "/texts"}, true, "No videos to show", 0, ""},
      {"damaged videos: the first 20 are tried", {Outcome::chosen, "/damaged"}, true, "No videos could be opened", 20,
       "videos: /damaged/bad0.mp4 did not play: its stream is damaged\n"},
      {"a video without a reason", {Outcome::chosen, "/quiet"}, true, "No videos could be opened", 1,
       "videos: /quiet/bad-quiet.mp4 did not play: it gave no picture\n"},
      {"the folder is gone", {Outcome::chosen, "/gone"}, true, "Your videos cannot be found", 0, ""},
      {"no folder of the file system", {Outcome::notOnDisk, ""}, true, "That is not a folder on this computer", 0, ""},
      {"a folder that cannot be kept", {Outcome::chosen, "relative"}, true, "", 0, ""},
      {"videos cannot play here at all", {Outcome::chosen, "/fine"}, false, "This computer cannot play videos here", 0,
       "videos: none can be played on this computer: libavcodec is missing\n"},
  };
  // Each case builds fresh dialogs and a fresh ShellVideos so that no answer, notice or kept text
  // carries over from the previous case.
  for (const FailedChoice& c : cases) {
    auto dialogs = std::make_shared<ScriptedChoiceDialogs>();
    std::vector<std::string> texts;
    ShellVideos videos(std::nullopt, [&texts](std::string text) { texts.push_back(std::move(text)); },
                       scriptedTools(dialogs, folders, c.ready));
    dialogs->answerFolder(c.pick);
    ::testing::internal::CaptureStderr();
    videos.choose(nullptr);
    const bool ended = finishJob(videos);
    // stderr is read before ASSERT_TRUE(ended), so the capture ends even when the job does not
    // finish.
    const std::string errors = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ended) << c.name;
    EXPECT_EQ(countOf(errors, " did not play: "), c.didNotPlay) << c.name << errors;
    if (!c.errorLine.empty()) {
      EXPECT_NE(errors.find(c.errorLine), std::string::npos) << c.name << errors;
    }
    const std::vector<ChoiceNotice> notices = dialogs->notices();
    if (c.caption.empty()) {
      EXPECT_TRUE(notices.empty()) << c.name;
    } else {
      ASSERT_EQ(notices.size(), 1u) << c.name;
      EXPECT_EQ(notices[0].caption, c.caption) << c.name;
      // The notice text is checked to hold none of these words.
      EXPECT_EQ(notices[0].text.find("Windows"), std::string::npos) << c.name;
      EXPECT_EQ(notices[0].text.find("this PC"), std::string::npos) << c.name;
      EXPECT_EQ(notices[0].text.find("Resume My Videos"), std::string::npos)
          << c.name << ": nothing is set aside, so the menu has no Resume";
    }
    // A failed choice must leave everything as it was: nothing is written, no change is counted,
    // and no use line is kept.
    EXPECT_TRUE(texts.empty()) << c.name;
    EXPECT_EQ(videos.choice()->changes(), 0u) << c.name;
    EXPECT_TRUE(videos.lists().use.empty()) << c.name;
  }
}

TEST(ShellVideos, TheStartUpScanSaysWhatItFoundAndWhetherTheFolderWasThere) {
  const std::pair<std::string, std::string> cases[] = {
      {"/home/ann/Videos", "videos: 2 found in the folder chosen last time\n"},
      {"/unplugged", "videos: 0 found in the folder chosen last time (not there)\n"},
  };
  for (const auto& [folder, line] : cases) {
    auto dialogs = std::make_shared<ScriptedChoiceDialogs>();
    ::testing::internal::CaptureStdout();
    // The saved text stands in for what the last choice wrote; no writer is given, since the
    // start-up scan only reads.
    ShellVideos videos(std::string(kVideosHeader) + "use=" + folder + "\n", nullptr,
                       scriptedTools(dialogs, {{"/home/ann/Videos", {"a.mp4", "b.mkv", ".c.mp4"}}}));
    // waitForChanges is expected to report true once the choice has counted one change, which here
    // means the start-up scan is done.
    const bool scanned = waitForChanges(*videos.choice(), 1);
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(scanned) << folder;
    EXPECT_NE(out.find(line), std::string::npos) << out;
    EXPECT_TRUE(dialogs->notices().empty()) << "no notice at start";
  }
}

TEST(ShellVideos, AFolderChoiceKeepsOneUseLineWhenItCan) {
  // An absolute path keeps one use line. A relative path keeps nothing, and so does an absolute
  // path of 9001 characters.
  EXPECT_EQ(videoChoiceLists("/home/ann/Videos"), (ChoiceLists{{"/home/ann/Videos"}, {}}));
  EXPECT_EQ(videoChoiceLists("Videos"), ChoiceLists{});
  EXPECT_EQ(videoChoiceLists("/" + std::string(9000, 'v')), ChoiceLists{});
}

TEST(ChoiceNotices, TheEmptyChoiceKinds) {
  // These three calls pin one count pattern for each empty kind.
  EXPECT_EQ(emptyChoiceKind(3, 5, 5), EmptyChoice::noneOpened);
  EXPECT_EQ(emptyChoiceKind(0, 2, 2), EmptyChoice::notFound);
  EXPECT_EQ(emptyChoiceKind(0, 1, 2), EmptyChoice::nothingToShow);
  // EmptyChoice::none gives an empty caption for pictures and an empty text for videos, which is
  // the "no notice" result.
  EXPECT_TRUE(picturesNotice(EmptyChoice::none, 3, ChoiceWay::picked).caption.empty());
  for (const ChoiceWay way : {ChoiceWay::picked, ChoiceWay::resumed}) {
    EXPECT_EQ(picturesNotice(EmptyChoice::notFound, 3, way).text.find("HEIC"), std::string::npos)
        << "the missing pictures' notice has no HEIC note";
  }
  EXPECT_TRUE(videosNotice(EmptyChoice::none, ChoiceWay::picked).text.empty());
}

}  // namespace
}  // namespace lum::win
