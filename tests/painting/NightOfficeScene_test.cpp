// The night office: its band levels and the sound's trace, its two lights coming on and lingering, the beat loop
// and the flash, and the boxes of its moving things.
#include "painting/scenes/NightOfficeScene.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "painting/Framing.h"
#include "testing/ShippedFraming.h"
#include "painting/ThingPlace.h"
#include "painting/PaintingRows.h"
#include "painting/LampGroups.h"

namespace lum {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Keeps the 50-value row and a 1024-sample wave across calls to run. Every band gets the same
// level.
struct Office {
  std::array<float, 50> v{};
  std::vector<float> wave = std::vector<float>(1024, 0.0f);
  double beat = 0;
  float time = 0;
  // `rate` beats a second from the tracker while `beats`; an onset every `onsetEvery` frames (0: none).
  void run(float level, float seconds, bool beats = false, float rate = 2.0f, int onsetEvery = 0) {
    const std::vector<float> bands(84, level);
    int frame = 0;
    // The 1e-6 slack stops the float loop from running one frame too many.
    for (float end = time + seconds; time < end - 1e-6f; time += kFrame, ++frame) {
      if (beats) beat += rate * kFrame;
      // frame restarts at 0 on each run call, so any positive onsetEvery gives an onset on the
      // call's first frame.
      const bool onset = onsetEvery > 0 && frame % onsetEvery == 0;
      // The beats flag is also passed as the beat-live flag, and the framing is empty.
      nightOfficeFullLive(v.data(), 50, wave, 1, bands, beat, beats, onset, kFrame, Framing{});
    }
  }
};

TEST(NightOfficeScene, TheFirstLightComesOnWithMusicAndLingersIntoSilence) {
  struct Case {
    const char* what;
    float music, silence;
    float light;
  };
  // At level 0.5, 0.9 s of music lights v[37] fully and 0.45 s half, so it rises linearly. It
  // holds 2 s into silence, then falls over 0.9 s; one frame past that it is out.
  const Case cases[] = {
      {"0.9 s of music lights it fully", 0.9f, 0.0f, 1.0f},
      {"half as much lights it half", 0.45f, 0.0f, 0.5f},
      {"it stays on 2 s into silence", 0.9f, 1.95f, 1.0f},
      {"and is out 0.9 s later", 0.9f, 2.0f + 0.9f + kFrame, 0.0f},
  };
  for (const Case& c : cases) {
    Office office;
    office.run(0.5f, c.music);
    office.run(0.0f, c.silence);
    EXPECT_NEAR(office.v[37], c.light, 0.02f) << c.what;
  }
  float light = 1.0f, hold = 2.0f;
  // From 1, with 0.3 and 0.6 passed and the light off, it drops to 0.5, as 0.3 s of a 0.6 s fall
  // would take it.
  nightOfficeLight(light, hold, false, 0.3f, 0.6f);
  EXPECT_FLOAT_EQ(hold, 2.0f) << "the hold stays while the light is on";
  EXPECT_NEAR(light, 0.5f, 1e-5f) << "the second light goes out over 0.6 s";
}

TEST(NightOfficeScene, BandsRiseAtOnceAndTheTraceFollowsTheWave) {
  Office office;
  // A sine wave, so the traced values have both signs and a peak to scale to.
  for (std::size_t i = 0; i < office.wave.size(); ++i) office.wave[i] = std::sin(static_cast<float>(i) * 0.05f);
  office.run(0.4f, 0.5f);
  // After half a second at level 0.4, the seven band values v[0] to v[6] are fully up at 1.
  for (int g = 0; g < 7; ++g) EXPECT_FLOAT_EQ(office.v[static_cast<std::size_t>(g)], 1.0f) << "band " << g;
  EXPECT_EQ(office.v[14], 0.0f) << "the gap between the words";
  float largest = 0;
  // The trace occupies v[7] to v[28], 22 values; its largest magnitude must come out at 1.
  for (int m = 0; m < 22; ++m) largest = std::max(largest, std::abs(office.v[7 + static_cast<std::size_t>(m)]));
  EXPECT_NEAR(largest, 1.0f, 0.05f) << "the trace is scaled to its peak";

  Office few;
  // Only seven samples, too few for a trace.
  few.wave.assign(7, 0.9f);
  few.run(0.4f, 0.1f);
  for (int m = 0; m < 22; ++m) EXPECT_EQ(few.v[7 + static_cast<std::size_t>(m)], 0.0f) << "too few frames to trace";
  EXPECT_GT(few.v[0], 0.0f) << "the bands still move";

  std::array<float, 50> short_{};
  short_[40] = 7.0f;
  // Count 38 gives this call v[0] to v[37] only, so v[40] is a marker that must survive.
  nightOfficeFullLive(short_.data(), 38, few.wave, 1, std::vector<float>(84, 0.4f), 0.0, false, false, kFrame,
                      Framing{});
  EXPECT_EQ(short_[40], 7.0f) << "values past 37 stay untouched below fifty";
  EXPECT_EQ(short_[37], 0.0f);
}

TEST(NightOfficeScene, TheBeatLoopTakesOnlyARateItCanFollow) {
  struct Case {
    float rate;
    bool locks;
  };
  // 2 beats a second locks the loop; 0.3 and 6 are outside what it follows.
  for (const Case& c : {Case{2.0f, true}, Case{0.3f, false}, Case{6.0f, false}}) {
    Office office;
    office.run(0.5f, 3.0f, true, c.rate);
    if (c.locks) {
      // v[48] reports the locked rate, and v[41] becomes positive once locked.
      EXPECT_NEAR(office.v[48], c.rate, 0.05f) << c.rate;
      EXPECT_GT(office.v[41], 0.0f);
    } else {
      // An untaken rate leaves v[48] at zero or below.
      EXPECT_LE(office.v[48], 0.0f) << c.rate << " beats a second is not taken";
    }
  }
  Office stopped;
  stopped.run(0.5f, 2.0f, true, 2.0f);
  // One frame without live beats clears both v[48] and v[41].
  stopped.run(0.5f, kFrame, false);
  EXPECT_EQ(stopped.v[48], 0.0f);
  EXPECT_EQ(stopped.v[41], 0.0f);
}

TEST(NightOfficeScene, FlashesWaitForTheLightAndForEachOther) {
  Office office;
  std::vector<float> starts;
  float previous = 0;
  // A few onsets a second, and every fifth second a burst of them: an onset every frame.
  for (int frame = 0; frame < 60 * 40; ++frame) {
    // The last second of every five is a burst.
    const bool burst = std::fmod(office.time, 5.0f) >= 4.0f;
    // Outside bursts, an onset every 20th frame gives three a second. In a burst every frame has
    // one.
    office.run(0.6f, kFrame, true, 2.0f, burst || frame % 20 == 0 ? 1 : 0);
    // A rise of v[42] from zero marks the start of a flash.
    if (office.v[42] > 0 && previous == 0) starts.push_back(office.time);
    previous = office.v[42];
  }
  ASSERT_GE(starts.size(), 2u) << "a burst of onsets flashes the light";
  EXPECT_GE(starts.front(), 4.0f) << "not in the light's first 4 seconds";
  for (std::size_t i = 1; i < starts.size(); ++i) {
    // Starts must be at least 4.6 s apart, less one frame of slack.
    EXPECT_GE(starts[i] - starts[i - 1], 1.6f + 3.0f - kFrame) << "a flash lasts 1.6 s and cools down 3 s";
  }
}

TEST(NightOfficeScene, BoxesOfTheRoomsThings) {
  Framing framing;
  framing.eye = {0, 1.5f, 3}, framing.look = {0, 1.0f, -1}, framing.focalLength = 28;
  // Marks a thing present and gives it place and size; shown is left unset.
  const auto place = [&framing](int i, float x, float y, float z, float w, float d, float h) {
    FramingThing& t = framing.things[static_cast<std::size_t>(i)];
    t.present = 1, t.x = x, t.y = y, t.z = z, t.width = w, t.depth = d, t.height = h;
  };
  place(1, -1.0f, 0, -1.5f, 0.8f, 0.6f, 1.4f);
  place(3, 0, 0, -1.0f, 1.6f, 0.8f, 0.76f);
  place(10, 1.0f, 1.4f, -2.0f, 0.5f, 0.03f, 0.7f);
  place(11, 0.3f, 0.76f, -1.0f, 0.152f, 0.216f, 0.14f);
  for (const ScreenBox& b :
       {nightOfficeThing1Box(framing, 1.6f, 0.01f), nightOfficeThing11Box(framing, 1.6f, 0.01f),
        nightOfficeCalendarBox(framing, 1.6f, 0.01f), nightOfficeLetteringBox(framing, 1.6f, 0.01f)}) {
    EXPECT_EQ(b.ok, 1);
  }
  const ScreenBox bell = nightOfficeThing11Box(framing, 1.6f, 0.01f);
  const ScreenBox desk = nightOfficeDeskBox(framing, 1.6f, 0.01f);
  EXPECT_EQ((std::array<float, 4>{desk.x0, desk.y0, desk.x1, desk.y1}),
            (std::array<float, 4>{bell.x0, bell.y0, bell.x1, bell.y1}))
      << "without its pen the desk's box is the bell's";
  // With thing 10 0.5 wide, the calendar's aspect is expected at 0.44 / 0.294.
  EXPECT_NEAR(nightOfficeCalendarAspect(framing), 0.44f / 0.294f, 1e-5f);
  framing.things[10].width = 0;
  // With zero width the aspect is expected at 0.001 / 0.294 instead of zero.
  EXPECT_NEAR(nightOfficeCalendarAspect(framing), 0.001f / 0.294f, 1e-6f);
}

// The shipped office: traced in its row's groups; the desk's front (the lettering), the blind, the lamp on the
// desk and the calendar all in view, the blind in the back wall's window and the lamp on the desk's top.
TEST(NightOfficeScene, ItsFramingPutsTheDeskBlindLampAndCalendarInView) {
  const Framing framing = testing::shippedFraming("nightoffice");
  // The shipped framing has as many lamp groups as the nightoffice row declares.
  EXPECT_EQ(lampGroupCount(framing), framingRowByName("nightoffice")->groupCount);
  struct Case {
    const char* what;
    ScreenBox box;
  };
  const float aspect = 16.0f / 9.0f;
  const Case cases[] = {{"lettering", nightOfficeLetteringBox(framing, aspect, 0.0f)},
                        {"blind", nightOfficeThing1Box(framing, aspect, 0.0f)},
                        {"lamp", nightOfficeThing11Box(framing, aspect, 0.0f)},
                        {"desk", nightOfficeDeskBox(framing, aspect, 0.0f)},
                        {"calendar", nightOfficeCalendarBox(framing, aspect, 0.0f)}};
  for (const Case& c : cases) {
    ASSERT_EQ(c.box.ok, 1) << c.what;
    // Box edges are fractions of the picture's width, so strictly between 0 and 1 means wholly in
    // view.
    EXPECT_GT(c.box.x0, 0.0f) << c.what << " wholly in the picture";
    EXPECT_LT(c.box.x1, 1.0f) << c.what;
  }
  EXPECT_GT(cases[0].box.x1 - cases[0].box.x0, 0.3f) << "the lettering runs across the desk's front";
  // A smaller y0 is higher in the picture.
  EXPECT_LT(cases[1].box.y0, cases[0].box.y0) << "the window above the desk";
  const ThingPlace lamp = thingPlace(framing, 11), desk = thingPlace(framing, 3);
  // The lamp's base height equals the desk's base plus the desk's height.
  EXPECT_FLOAT_EQ(lamp.y, desk.y + framing.things[3].height) << "the lamp stands on the desk";
  // The back wall is taken as the back face of thing 1; the calendar's back face must lie within
  // 0.01 of it.
  const float backWall = framing.things[1].z - 0.5f * framing.things[1].depth;
  EXPECT_NEAR(framing.things[10].z - 0.5f * framing.things[10].depth, backWall, 0.01f) << "the calendar on that wall";
}

}  // namespace
}  // namespace lum
