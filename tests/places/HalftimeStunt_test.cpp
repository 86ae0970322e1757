// The Sports place's card stunt and frame step on the processor: the silence cycle, the way from silence to a
// picture and back, the arrow keys, the quiet watch and the blimp's crossings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "places/vol2/HalftimeEffect.h"
#include "places/vol2/HalftimeStep.h"
#include "places/vol2/HalftimeStunt.h"
#include "win/PhotoSlideshow.h"

namespace lum {
namespace {

// Records what the stunt asked for; a slot loads when `loads` is set.
class Hands final : public StuntHands {
 public:
  explicit Hands(HalftimeStunt& stunt) : stunt_(stunt) {}
  // Each request is recorded as text so a test can compare the whole sequence at once.
  void buildCardBlock(int asked) override { asked_.push_back("block " + std::to_string(asked)); }
  // The aspect is recorded times 100 and truncated, so aspect 1 records "stands 100".
  void buildStandCards(float aspect) override { asked_.push_back("stands " + std::to_string(int(aspect * 100))); }
  bool loadSlot(int slot) override {
    asked_.push_back("load " + std::to_string(slot));
    // Marking the slot as a projected place stands for a successful load, which show().kinds[0]
    // later reports.
    if (loads) stunt_.slots()[std::size_t(slot)].kind = SlotKind::projectedPlace;
    return loads;
  }
  void closeProjection() override { ++closed; }

  bool loads = true;
  int closed = 0;
  std::vector<std::string> asked_;

 private:
  // Held by reference, so Hands must not outlive its stunt; StuntRun declares stunt before hands
  // so the stunt is built first.
  HalftimeStunt& stunt_;
};

struct StuntRun {
  HalftimeStunt stunt;
  Hands hands{stunt};
  bool stow = false;
  std::uint32_t counter = 1;
  double now = 0;

  // Steps at 60 frames a second up to `until`.
  void to(double until, const StuntCues& cues) {
    // The 1e-9 slack stops a rounding remainder from adding a tiny extra frame. std::min makes the
    // last step land exactly on until, so a later call continues from there.
    while (now < until - 1e-9) {
      now = std::min(until, now + 1.0 / 60);
      stunt.step(now, cues, stow, counter, hands);
    }
  }
};

TEST(HalftimeStunt, SilenceRepeatsEvery1505SecondsWithTheNextWave) {
  struct Case {
    double q;
    float raised;
  } cases[] = {{0, 0}, {2.9, 0}, {3.3, 0.5f}, {3.6, 1}, {10, 1}, {14.45, 1}, {14.75, 0.5f}, {15.04, 0}};
  for (const Case& c : cases) EXPECT_NEAR(silenceRaised(c.q), c.raised, 2e-3) << c.q;

  StuntRun run;
  // Starting at wave 7, one cycle later gives 8 and two cycles later gives 0, so the waves count
  // modulo nine.
  run.stunt.setBaseWave(7);
  const StuntCues quiet;
  run.to(5.6, quiet);
  EXPECT_EQ(run.stunt.state(), StuntState::silence);
  EXPECT_NEAR(run.stunt.show().sinceFlip, 0, 1e-6) << "the flip to the message starts 5.6 s into each cycle";
  EXPECT_EQ(run.stunt.show().shownSlot, 1);
  EXPECT_EQ(run.stunt.wave(), 7);
  run.to(kSilenceCycle + 5.6, quiet);
  EXPECT_NEAR(run.stunt.show().sinceFlip, 0, 1e-6);
  EXPECT_EQ(run.stunt.wave(), 8);
  run.to(2 * kSilenceCycle + 1, quiet);
  EXPECT_EQ(run.stunt.wave(), 0) << "nine patterns, round again";
  EXPECT_EQ(run.stunt.show().raised, 0);
  // Back in silence, slot 0 is plain and slot 1, the one shownSlot pointed to, holds the card
  // picture.
  EXPECT_EQ(run.stunt.slots()[0].kind, SlotKind::plain);
  EXPECT_EQ(run.stunt.slots()[1].kind, SlotKind::cardPicture);
}

TEST(HalftimeStunt, SoundLowersTheBlockAndRaisesTheStandsAndSilenceBringsTheBlockBack) {
  StuntRun run;
  StuntCues sound;
  sound.quiet = false;
  sound.projector = true;
  // Four quiet seconds come first; sound with the projector cue then starts the lowering within
  // 0.3 s.
  run.to(4, StuntCues{});
  run.to(4.3, sound);
  EXPECT_EQ(run.stunt.state(), StuntState::lowering);
  run.to(5, sound);
  // During the lowering the stunt asks for the stand cards at aspect 1 and then for slot 0;
  // raising follows once the load succeeds.
  EXPECT_EQ(run.hands.asked_, (std::vector<std::string>{"stands 100", "load 0"}));
  EXPECT_EQ(run.stunt.state(), StuntState::raising);
  run.to(5.7, sound);
  EXPECT_EQ(run.stunt.state(), StuntState::holding);
  EXPECT_EQ(run.stunt.show().raised, 1);
  EXPECT_EQ(run.stunt.show().kinds[0], float(SlotKind::projectedPlace));

  // Once quiet returns, the stunt lowers, then goes back to silence and asks for card block 65.
  run.to(6, StuntCues{});
  EXPECT_EQ(run.stunt.state(), StuntState::lowering);
  run.to(7, StuntCues{});
  EXPECT_EQ(run.stunt.state(), StuntState::silence);
  EXPECT_EQ(run.hands.asked_.back(), "block 65");

  // With nothing to show the cards stay down until the music stops.
  StuntRun empty;
  // With loads false no slot becomes a place, so the stunt stays idle and the cards stay down.
  empty.hands.loads = false;
  empty.to(1, sound);
  EXPECT_EQ(empty.stunt.state(), StuntState::idle);
  EXPECT_EQ(empty.stunt.show().raised, 0);
}

// A slideshow with one picture ready, counting its steps.
class ReadyPictures final : public PhotoSlideshow {
 public:
  void advance(double) override {}
  bool ready() const override { return true; }
  std::uint32_t generation() const override { return 1; }
  void step(std::int32_t direction) override { steps.push_back(direction); }
  std::string pathAt(std::int64_t) const override { return {}; }
  void nudge(std::int32_t) override {}
  bool drop(std::int32_t) override { return false; }
  SlideshowFrame frame() const override { return {}; }

  std::vector<std::int32_t> steps;
};

TEST(HalftimeArrows, TheArrowsStepThePicturesOrSayThereAreNone) {
  NoPicturesChosen none;
  ReadyPictures ready;
  struct Case {
    PhotoSlideshow* photos;
    std::int32_t direction;
    std::int32_t value;
    const char* message;
  } cases[] = {
      {&none, 1, 0, "sports: no pictures of the person's are chosen; the arrows step through those"},
      {nullptr, -1, 0, "sports: no pictures of the person's are chosen; the arrows step through those"},
      {&ready, -1, -1, "sports: the picture before, now"},
      {&ready, 0, 1, "sports: the next picture, now"},
      {&ready, 1, 1, "sports: the next picture, now"},
  };
  // A null slideshow and NoPicturesChosen both get value 0 and no step; a ready one is stepped,
  // and direction 0 counts as next with value 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    bool stepped = false;
    const CommandResult result = halftimeArrows(c.photos, c.direction, stepped);
    EXPECT_TRUE(result.handled);
    EXPECT_EQ(result.value, c.value);
    EXPECT_EQ(result.message, c.message);
    EXPECT_EQ(stepped, c.photos == &ready);
  }
  // The ready slideshow received the directions unchanged, in case order.
  EXPECT_EQ(ready.steps, (std::vector<std::int32_t>{-1, 0, 1}));
  // A command other than the arrows is left unhandled.
  EXPECT_FALSE(HalftimeEffect().command(17, 1).handled) << "only the arrow keys are the place's";
}

TEST(HalftimeStep, TheQuietWatchNeedsThreeSecondsOfQuietAndAThirdOfASecondOfSound) {
  QuietWatch watch;
  struct Step {
    float level, dt;
    bool paused, quiet;
  } steps[] = {{0.5f, 0.2f, false, true}, {0.5f, 0.1f, false, false}, {0, 2.9f, false, false},
               {0, 5, true, false},       {0, 0.2f, false, true},     {0.02f, 5, true, true},
               {0.02f, 0.29f, false, true}, {0.009f, 0.1f, false, true}, {0.02f, 0.3f, false, false}};
  // 0.2 s of sound still reads quiet, and 0.1 s more ends the quiet; 2.9 s of silence is not
  // enough; a paused 5 s changes nothing, and a further 0.2 s completes the three seconds.
  for (const Step& s : steps) EXPECT_EQ(watch.update(s.level, s.dt, s.paused), s.quiet);

  HalftimeTempo tempo;
  // Zero, negative and NaN steps must all leave phase at 0 and primed false.
  for (double dt : {0.0, -1.0, double(NAN)}) tempo.advance(dt, 1, false);
  EXPECT_EQ(tempo.phase, 0) << "a frame without time leaves the tempo as it was";
  EXPECT_FALSE(tempo.primed);
}

TEST(HalftimeStep, TheBlimpCrossesEvery150SecondsTurningBackEachTime) {
  struct Case {
    float t;
    float x, progress, heading;
  } cases[] = {{0, 0, 0, 1},           {20, 150, 0.001f, -1}, {40, 0, 0.5f, -1},
               {100, 0, 0, -1},        {170, -150, 0.001f, 1}, {190, 0, 0.5f, 1}};
  // At 20 s a crossing from x = 150 heading -1 has just begun, and at 40 s it is halfway. At 100 s
  // the blimp waits. At 170 s the next crossing starts from x = -150 heading +1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const BlimpCrossing b = blimpAt(c.t, 0);
    EXPECT_FLOAT_EQ(b.heading, c.heading);
    EXPECT_NEAR(b.progress, c.progress, 1e-5);
    // Position is compared only while a crossing is under way.
    if (c.progress > 0) {
      EXPECT_NEAR(b.position[0], c.x, 1e-3);
    }
  }
  // While it waits, the skycam lowers its aim just enough that the parked blimp leaves the picture.
  const Point3 camera{0, 18, -20}, target{0, 18, 60}, parked{0, 40, 55};
  // The two blimpInView checks below show this lowering is the exact edge at which the parked
  // blimp leaves the picture, with margin 0.06.
  const float lowering = blimpLowering(camera, target, parked, 16.0f / 9);
  EXPECT_GT(lowering, 1);
  EXPECT_LT(lowering, 24);
  EXPECT_FALSE(blimpInView(camera, {0, 18 - lowering, 60}, parked, 16.0f / 9, 0.06f));
  EXPECT_TRUE(blimpInView(camera, {0, 18 - lowering + 0.01f, 60}, parked, 16.0f / 9, 0.06f));
  // A blimp far to the side is already out of the picture, so the aim needs no lowering.
  EXPECT_EQ(blimpLowering(camera, target, {300, 40, 55}, 16.0f / 9), 0) << "out of sight already";
}

}  // namespace
}  // namespace lum
