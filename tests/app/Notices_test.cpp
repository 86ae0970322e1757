/*
 * Tests how the program tells a person about sound. soundNotice gives the headline and remedy for
 * each capture problem. SilenceWatch decides when quiet has lasted long enough for a notice.
 * HearingLines writes status and first-sound lines only when something changes. composeNotice
 * joins the pieces, and the name card, caption line and short notices fade over time. SilenceWatch
 * and CaptionLine carry state from call to call, so their cases feed steps in order.
 */
#include "app/Notices.h"

#include <gtest/gtest.h>

#include <vector>

namespace lum::win {
namespace {

// Runs the watch through turns of `seconds` each at one level.
void run(SilenceWatch& watch, float seconds, float level, float turn = 0.1f) {
  // The small tolerance keeps float rounding in the running sum from adding one extra turn.
  for (float t = 0; t < seconds - 1e-4f; t += turn) watch.step(turn, level);
}

// With no problem and not due there is nothing to say. The cast value 9 gets the same plain words
// as no problem. The otherError headline quotes the code, 7, passed in.
TEST(SoundNotice, EveryProblemHasItsWords) {
  struct Case {
    CaptureReason problem;
    bool due;
    const char* headline;
    const char* remedyStart;
  } cases[] = {
      {CaptureReason::noDevice, false, "No sound heard: this computer has no speakers or headphones turned on.",
       "Connect speakers"},
      {CaptureReason::takenExclusively, false,
       "No sound heard: another app has taken the sound output for itself.", "Close that app"},
      {CaptureReason::audioServiceDown, true,
       "No sound heard: the sound server (PulseAudio, or PipeWire's PulseAudio service) is not running.",
       "Restart the computer."},
      {CaptureReason::accessDenied, false,
       "No sound heard: the sound server did not let Sonorelume hear this computer's sound.",
       "In the desktop's privacy settings"},
      {CaptureReason::otherError, false,
       "No sound heard: the sound server would not let Sonorelume listen (sound error 7).", "Choose another output"},
      {CaptureReason::none, true, "No sound heard.", "Play some music.  Sonorelume hears"},
      {CaptureReason::none, false, "", ""},
      {static_cast<CaptureReason>(9), true, "No sound heard.", "Play some music."},
      {static_cast<CaptureReason>(9), false, "", ""},
  };
  for (const Case& c : cases) {
    const Notice notice = soundNotice(c.problem, c.due, 7, "");
    EXPECT_EQ(notice.headline, c.headline) << int(c.problem);
    // rfind from position 0 is a prefix check; an empty prefix matches an empty remedy.
    EXPECT_EQ(notice.remedy.rfind(c.remedyStart, 0), 0u) << notice.remedy;
  }
}

TEST(SoundNotice, AnOtherFailureQuotesTheServersOwnWords) {
  EXPECT_EQ(soundNotice(CaptureReason::otherError, false, 7, "Bad state").headline,
            "No sound heard: the sound server would not let Sonorelume listen (it answered \"Bad state\").");
  // Only a failure of no named kind quotes them: the named kinds say what went wrong themselves.
  EXPECT_EQ(soundNotice(CaptureReason::audioServiceDown, false, 3, "Connection refused").headline,
            soundNotice(CaptureReason::audioServiceDown, false, 3, "").headline);
}

TEST(SoundNotice, TheRemediesNameTheProgramAndTheDesktopsSettings) {
  const std::string denied = soundNotice(CaptureReason::accessDenied, false, 0, "").remedy;
  EXPECT_EQ(denied,
            "In the desktop's privacy settings, let apps use the microphone and let Sonorelume use it, then start "
            "Sonorelume again as the person signed in to the desktop.");
  EXPECT_EQ(soundNotice(CaptureReason::takenExclusively, false, 0, "").remedy,
            "Close that app, or set it to play through the sound server rather than straight to the sound card.");
  EXPECT_EQ(soundNotice(CaptureReason::none, true, 0, "").remedy,
            "Play some music.  Sonorelume hears what plays through the sound server's default output (chosen in "
            "the desktop's sound settings).");
}

// 2.9 s of silence is not due, but 0.2 s more at 0.005 makes 3.1 s. Sound only becomes heard after
// 0.3 s of it.
TEST(SilenceWatch, QuietFromTheStartIsDueAfterThreeSeconds) {
  SilenceWatch watch;
  run(watch, 2.9f, 0);
  EXPECT_FALSE(watch.silentAndDue());
  run(watch, 0.2f, 0.005f);  // below the loud level still counts as quiet
  EXPECT_TRUE(watch.silentAndDue());
  run(watch, 0.2f, 0.5f);
  EXPECT_TRUE(watch.silentAndDue()) << "0.2 s of music is not yet heard";
  run(watch, 0.1f, 0.5f);
  EXPECT_FALSE(watch.silentAndDue());
  EXPECT_TRUE(watch.heard());
}

// Once music was heard the quiet must pass 20 s: 5 + 19.8 is not enough, and 0.3 s more is.
TEST(SilenceWatch, AfterMusicTheNoticeWaitsTwentySeconds) {
  SilenceWatch watch;
  run(watch, 5, 0.2f);
  run(watch, 19.8f, 0);
  EXPECT_FALSE(watch.silentAndDue());
  run(watch, 0.3f, 0);
  EXPECT_TRUE(watch.silentAndDue());
  // A short sound breaks the quiet but does not end the silence; the count starts again.
  run(watch, 0.1f, 0.2f);
  EXPECT_FALSE(watch.silentAndDue());
  run(watch, 3.1f, 0);
  EXPECT_FALSE(watch.silentAndDue()) << "music was heard, so 3 s of quiet is not enough";
}

// The negative step adds nothing, so 2.5 s is not due and 3.0 s is.
TEST(SilenceWatch, ABackwardStepCountsAsNoTime) {
  SilenceWatch watch;
  watch.step(-100, 0);
  watch.step(2.5f, 0);
  EXPECT_FALSE(watch.silentAndDue());
  watch.step(0.5f, 0);
  EXPECT_TRUE(watch.silentAndDue());
}

TEST(HearingLines, StatusLinesOnlyWhenTheStateOrOpensChange) {
  HearingLines lines;
  CaptureStatus status;
  EXPECT_FALSE(lines.statusLine(status).has_value()) << "opening says nothing";
  status.state = CaptureState::failed;
  status.lastError = 7;
  EXPECT_EQ(lines.statusLine(status),
            "hearing: nothing heard yet, the sound server failed a request (sound error 7); tried again\n");
  // Asking again with an unchanged status gives nothing.
  EXPECT_FALSE(lines.statusLine(status).has_value());
  status.state = CaptureState::listening;
  status.opens = 1;
  status.device = "Speakers";
  status.format = "48000 Hz, 2 channels";
  EXPECT_EQ(lines.statusLine(status), "hearing: Speakers, 48000 Hz, 2 channels\n");
  EXPECT_FALSE(lines.statusLine(status).has_value());
  // The opens count rising alone, with the state unchanged, is enough for a new line.
  status.opens = 2;  // opened again after the default output changed
  status.device = "Headphones";
  EXPECT_EQ(lines.statusLine(status), "hearing: Headphones, 48000 Hz, 2 channels\n");
  status.state = CaptureState::failed;
  status.lastError = 3;
  status.failureWords = "Connection refused";
  EXPECT_EQ(lines.statusLine(status),
            "hearing: the sound server went away (sound error 3, the server's words: Connection refused); tried "
            "again\n");
}

// Once a stream was open and heard, a failure is no longer "nothing heard yet": the sound server's going away
// is named as such, and any other failure says that hearing stopped and why.
TEST(HearingLines, AFailureAfterSoundWasHeardSaysWhatStopped) {
  HearingLines lines;
  CaptureStatus status;
  status.state = CaptureState::listening;
  status.opens = 1;
  status.device = "Speakers";
  status.format = "48000 Hz, 2 channels";
  lines.statusLine(status);
  status.state = CaptureState::failed;
  status.lastError = 3;
  EXPECT_EQ(lines.statusLine(status), "hearing: the sound server went away (sound error 3); tried again\n");
  // Opening again makes the next failure a second one, and with code 4 rather than 3 it takes the
  // other wording.
  status.state = CaptureState::listening;
  status.opens = 2;
  lines.statusLine(status);
  status.state = CaptureState::failed;
  status.lastError = 4;
  EXPECT_EQ(lines.statusLine(status),
            "hearing: hearing stopped, the sound output went away (sound error 4); tried again\n");
}

TEST(HearingLines, TheFirstSoundOnce) {
  HearingLines lines;
  // A zero level gives no line. The line shows the time to one decimal (1.25 becomes 1.2) and the
  // level to three, and it is written only once.
  EXPECT_FALSE(lines.firstSoundLine(0.5, 0).has_value());
  EXPECT_EQ(lines.firstSoundLine(1.25, 0.0421f), "hearing: the first sound, 1.2 s after the start, loudest 0.042\n");
  EXPECT_FALSE(lines.firstSoundLine(2, 0.9f).has_value());
}

// Empty pieces are left out and the rest are joined with newlines. A notice with no headline drops
// its remedy too.
TEST(ComposeNotice, PiecesInOrderEachOnItsLine) {
  const Notice sound{"No sound heard.", "Play some music."};
  struct Case {
    NoticePieces pieces;
    const char* text;
  } cases[] = {
      {{}, ""},
      {{"Rectil could not be opened.", sound, false, "", ""},
       "Rectil could not be opened.\nNo sound heard.\nPlay some music."},
      {{"", sound, true, "", ""}, "No sound heard.\nPlay some music.\nPress Escape again to quit"},
      {{"", {}, true, "", ""}, "Press Escape again to quit"},
      {{"", {}, false, "No desktop.", "Pictures: 40%"}, "No desktop.\nPictures: 40%"},
      {{"", {"", "a remedy without a headline"}, false, "", ""}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(composeNotice(c.pieces), c.text);
}

// The card stays fully opaque for the first two seconds and is gone by three. The cases fit the
// square of what is left: 2.5 s gives 0.5² = 0.25 and 2.9 s gives 0.1² = 0.01. A negative time
// counts as the start.
TEST(NameCard, ShownTwoSecondsThenFadesOverOne) {
  struct Case {
    double seconds;
    bool visible;
    float opacity;
    bool text;
  } cases[] = {
      {-1, true, 1, true},    {0, true, 1, true},      {2, true, 1, true}, {2.5, true, 0.25f, true},
      {2.9, true, 0.01f, true}, {3, false, 0, false}, {60, false, 0, false},
  };
  for (const Case& c : cases) {
    const NameCard card = nameCard("Threadwell", c.seconds);
    EXPECT_EQ(card.visible, c.visible) << c.seconds;
    EXPECT_NEAR(card.textOpacity, c.opacity, 1e-5) << c.seconds;
    EXPECT_EQ(card.cardOpacity, card.textOpacity);
    EXPECT_EQ(card.text, c.text ? "Threadwell" : "") << c.seconds;
  }
  const NameCard none = noNameCard();
  // An opacity of -1 marks that no card exists, which is different from a card that has faded to
  // 0.
  EXPECT_EQ(none.cardOpacity, -1);
  EXPECT_FALSE(none.visible);
}

TEST(CaptionLine, OneLineForTheNameAndOneWhenItIsGone) {
  CaptionLine line;
  std::vector<std::string> written;
  // Sixteen quarter-second steps give only two lines: one when the name shows and one once its
  // opacity reaches zero.
  for (double t = 0; t < 4; t += 0.25) {
    const NameCard card = nameCard("Threadwell", t);
    if (auto text = line.next("threadwell", card.textOpacity)) written.push_back(*text);
  }
  EXPECT_EQ(written, (std::vector<std::string>{"caption: threadwell: its name\n", "caption: threadwell: nothing\n"}));
}

TEST(ShortNotices, AWallpaperFailureIsToldFor20SecondsAndTheFavouriteCaptionFadesOver5) {
  struct Case {
    double since;
    double now;
    bool told;
  } failures[] = {{-1, 0, false}, {10, 10, true}, {10, 30, true}, {10, 30.01, false}, {0, 0, true}};
  // A failure is told while no more than 20 s have passed since it happened. A negative since
  // means there has been no failure, while 0 is a real time.
  for (const Case& c : failures) {
    EXPECT_EQ(freshWallpaperFailure("the desktop refused", c.since, c.now), c.told ? "the desktop refused" : "")
        << c.since << " " << c.now;
  }
  // The favourite caption fades straight down over five seconds: 1 s gives 0.8 and 2.5 s gives
  // 0.5.
  const std::pair<double, float> fades[] = {{-1, 1}, {0, 1}, {1, 0.8f}, {2.5, 0.5f}, {5, 0}, {60, 0}};
  for (const auto& [seconds, opacity] : fades) EXPECT_NEAR(favouriteCaptionOpacity(seconds), opacity, 1e-6) << seconds;
}

}  // namespace
}  // namespace lum::win
