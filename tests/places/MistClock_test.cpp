// The mist screen's clock and music: the user's locale patterns turned into a date order and an hour count, the
// segment masks of the time, weekday and date, and the music's events kept apart by their beat counts.
#include "places/vol4/MistClock.h"

#include <gtest/gtest.h>

#include <vector>

#include "places/vol4/MistMusic.h"

namespace lum {
namespace {

// Day-first dd.MM.yyyy expects date order 1, year-first yyyy-MM-dd expects 2, and month-first,
// time-only and empty patterns expect 0. The h and K patterns expect a twelve-hour clock. In
// 'h'HH:mm the quoted h is literal text, so only HH counts and the clock stays at twenty-four
// hours.
TEST(MistClock, LocalePatternsGiveTheDateOrderAndTheHourCount) {
  const struct {
    const char* pattern;
    std::uint8_t order;
    bool twelve;
  } cases[] = {{"dd.MM.yyyy", 1, false}, {"yyyy-MM-dd", 2, false}, {"M/d/yyyy", 0, false}, {"HH:mm", 0, false},
               {"h:mm tt", 0, true},     {"'h'HH:mm", 0, false},   {"", 0, false},         {"a K:mm", 0, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(dateOrderOf(c.pattern), c.order) << c.pattern;
    EXPECT_EQ(twelveHourOf(c.pattern), c.twelve) << c.pattern;
  }
  const struct {
    const char* format;
    const char* pattern;
  } formats[] = {{"%d.%m.%Y", "dd.MM.yyyy"}, {"%m/%d/%y", "MM/dd/yy"}, {"%I:%M:%S %p", "h:mm:ss tt"},
                 {"%H:%M:%S", "HH:mm:ss"},   {"%Hh%M", "HH'h'mm"},     {"%D", "MM/dd/yy"}};
  for (const auto& f : formats) EXPECT_EQ(patternOfFormat(f.format), f.pattern) << f.format;
}

TEST(MistClock, TheFaceShowsTheTimeWeekdayAndDateInTheUsersOrder) {
  // These segment masks are named by the digit each one stands for in the expected arrays below. A
  // 0 in a slot means a blank digit.
  constexpr std::uint32_t k0 = 0x3F, k1 = 0x06, k2 = 0xDB, k3 = 0xCF, k5 = 0xED, k6 = 0xFD, k7 = 0x07, k9 = 0xEF;
  // On a twelve-hour clock, hour 0 reads 12:05 with pm off. 9:30 blanks its leading digit, and
  // 13:00 reads 1:00 with pm on. On a twenty-four-hour clock, 9:30 keeps its leading zero. Hour 24
  // gives a blank time.
  const struct {
    int hour, minute;
    bool twelve;
    std::array<std::uint32_t, 4> time;
    bool pm;
  } times[] = {{0, 5, true, {k1, k2, k0, k5}, false},
               {9, 30, true, {0, k9, k3, k0}, false},
               {13, 0, true, {0, k1, k0, k0}, true},
               {9, 30, false, {k0, k9, k3, k0}, false},
               {24, 0, false, {0, 0, 0, 0}, false}};
  for (const auto& t : times) {
    const MistClockFace face = mistClockFace(t.hour, t.minute, 2, 17, 11, 2026, 0, t.twelve);
    EXPECT_EQ(face.time, t.time) << t.hour << ":" << t.minute;
    EXPECT_EQ(face.pm, t.pm) << t.hour << ":" << t.minute;
  }
  // With order 0 the date runs month, day and two-digit year, so 11, 17 and 2026 give 11 17 26.
  // Order 2 runs year, month, day and gives 26 11 17. Passing 7 and 0 in place of 2 and 17 blanks
  // every date digit.
  const MistClockFace pinned = mistClockFace(10, 10, 2, 17, 11, 2026, 0, true);
  EXPECT_EQ(pinned.weekday, (std::array<std::uint32_t, 3>{0x1201, 0x3E, 0x79})) << "TUE";
  EXPECT_EQ(pinned.date, (std::array<std::uint32_t, 6>{k1, k1, k1, k7, k2, k6})) << "11 17 26";
  EXPECT_EQ(mistClockFace(10, 10, 2, 17, 11, 2026, 2, true).date,
            (std::array<std::uint32_t, 6>{k2, k6, k1, k1, k1, k7}));
  EXPECT_EQ(mistClockFace(10, 10, 7, 0, 11, 2026, 1, true).date, (std::array<std::uint32_t, 6>{}));
}

TEST(MistMusic, GustsStirsAndSwellsKeepTheirBeatsApart) {
  // The loop runs 160 frames of 0.125 s each, which is 20 s. The beat rises 0.25 a frame, so the
  // run spans 40 beats. The onset frames 39, 79, 119 and 159 fall on beats 10, 20, 30 and 40. A
  // swell needs sixteen beats since the last one, so only the onsets at beats 10 and 30 swell.
  MistMusic music;
  std::vector<float> loud(192, 0.2f);
  std::vector<float> louder(192, 0.9f);
  int gusts = 0, stirs = 0, swells = 0;
  double beat = 0;
  // Twenty seconds at two beats a second, a kick on every beat, a strong onset now and then.
  for (int frame = 0; frame < 160; ++frame) {
    beat += 0.25;
    const bool kick = frame % 4 == 0;
    const bool onset = frame % 40 == 39;
    // The counters are read before each step, so the summed differences count every event exactly
    // once.
    const std::uint32_t gustsBefore = music.gustCount, swellsBefore = music.swellCount;
    const std::int32_t stirsBefore = music.stirCount;
    music.step(onset ? louder : loud, kick, onset, beat, 0.125);
    gusts += int(music.gustCount - gustsBefore);
    stirs += int(music.stirCount - stirsBefore);
    swells += int(music.swellCount - swellsBefore);
    // After a stir, the first kernelBlock call shows a value at index 13. The second call finds it
    // back at zero, so a stir reaches one block only.
    if (music.stirCount != stirsBefore) {
      EXPECT_NE(music.kernelBlock(0.05, 1, 0)[13], 0.0f) << "a stir reaches one step";
      EXPECT_EQ(music.kernelBlock(0.05, 1, 0)[13], 0.0f) << "and only one";
    }
  }
  EXPECT_EQ(gusts, 5) << "one every eight beats over forty";
  EXPECT_EQ(stirs, 10) << "one every four beats";
  EXPECT_EQ(swells, 2) << "strong onsets after four seconds of sound, sixteen beats apart";
  // With fewer than three bands there is never sound.
  MistMusic quiet;
  const float two[2] = {1, 1};
  quiet.step(two, true, true, 1.0, 0.1);
  EXPECT_EQ(quiet.gustCount, 0u);
  EXPECT_EQ(quiet.stirCount, 0);
}

}  // namespace
}  // namespace lum
