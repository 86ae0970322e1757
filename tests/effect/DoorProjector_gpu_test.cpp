// Drawing one place inside another on the software graphics: stand-in places put into a few registry rows,
// projected into a host's target; the door's pass, its reads and its picture read back, the launch numbers,
// and every refusal with its line.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "effect/DoorProjector.h"
#include "effect/EffectRegistry.h"
#include "hearing/Heard.h"
#include "hearing/Hearing.h"
#include "render/DeviceFixture.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "testing/NamingPasses.h"

namespace lum {
namespace {

using Colour = std::array<float, 4>;

constexpr Colour kPlaceColour{0.75f, 0.25f, 0.5f, 1.0f};
// The colour the door's pass is expected to clear to when the place inside draws nothing.
constexpr Colour kDoorClear{0.0039f, 0.0075f, 0.0222f, 1.0f};

// What the stand-in places saw, in the order it happened.
struct Seen {
  // The launch number each create received, in call order.
  std::vector<std::uint32_t> launches;
  // The argument of each setOwnClock call.
  std::vector<bool> ownClocks;
  std::vector<EffectContext> contexts;
  std::vector<Hearing> hearings;
  // "kept" from keepBeforeClosing, "gone" and "refused and gone" from the destructors, in the
  // order they happened.
  std::vector<std::string> events;
  // Incremented once per frameCompleted on any CountingBuffer.
  std::uint32_t completed = 0;
};

// A function-local static, because the registry's makers are plain functions with no state to pass
// a record through; the fixture resets it before each case.
Seen& seen() {
  static Seen record;
  return record;
}

// A buffer the stand-in says it rewrote each frame; counts the frames that gave a copy back.
class CountingBuffer final : public DynamicBuffer {
 public:
  // Length, update and capacity answer nothing useful; only frameCompleted is counted.
  std::size_t length() const override { return 0; }
  bool update(const void*, std::size_t) override { return false; }
  void frameCompleted() override { ++seen().completed; }
  std::size_t capacity() const override { return 0; }
};

// A place that paints a small canvas of its own each frame, names it twice for its screen pass to read, and
// paints the screen one colour (or nothing, when made as a blank).
class StandInPlace final : public EffectModule {
 public:
  // paints_ is false for the "shellfield" blank, which then draws nothing on screen.
  explicit StandInPlace(bool paints) : paints_(paints) {}
  ~StandInPlace() override { seen().events.push_back("gone"); }

  // The launch and context are recorded before anything is built, so a later failure still leaves
  // them seen; create fails when either the pipeline or the canvas could not be made.
  bool create(const EffectContext& context) override {
    seen().launches.push_back(context.launch);
    seen().contexts.push_back(context);
    device_ = context.device;
    paint_ = device_->createPipeline("scopesFullscreenVertex", "scopesUniformColourFragment",
                                     PixelFormat::RGBA16Float, false, false, false, false, 1);
    TextureDescription description = describePicture(4, 4, PixelFormat::RGBA16Float);
    description.read = 1;
    canvas_ = device_->createRenderTarget(description);
    return paint_ && canvas_;
  }
  void hear(const Hearing& hearing) override { seen().hearings.push_back(hearing); }
  // The canvas pass only clears; naming it twice checks that the door reads it once.
  void encode(const FrameEncoder& encoder) override {
    PassDescription description;
    description.label = "the stand-in's canvas";
    ColorAttachment colour;
    colour.target = canvas_.get();
    colour.load = LoadAction::Clear;
    description.colorAttachments.push_back(colour);
    encoder.passes->renderPass(description);
    encoder.passes->composeReads(canvas_.get());
    encoder.passes->composeReads(canvas_.get());
  }
  void drawToScreen(const ScreenDraw& screen) override {
    // The blank, or a call with no scope, leaves the screen to the door's clear.
    if (!paints_ || !screen.scope) return;
    screen.scope->setPipeline(paint_);
    screen.scope->setUniforms(kPlaceColour.data(), sizeof kPlaceColour);
    screen.scope->drawFullscreenTriangle();
  }
  std::span<const std::shared_ptr<DynamicBuffer>> frameWatchers() override { return watched_; }
  // Recorded so a test can see that it runs before the destructor's "gone".
  void keepBeforeClosing() override { seen().events.push_back("kept"); }
  void setOwnClock(bool on) override { seen().ownClocks.push_back(on); }
  std::string_view nowShowing() override { return "the stand-in's picture"; }

  const RenderTarget* canvas() const { return canvas_.get(); }

 private:
  bool paints_;
  RenderDevice* device_ = nullptr;
  std::shared_ptr<Pipeline> paint_;
  std::shared_ptr<RenderTarget> canvas_;
  // Only the first entry is a counting buffer; the second is left null.
  std::array<std::shared_ptr<DynamicBuffer>, 2> watched_{std::make_shared<CountingBuffer>(), nullptr};
};

// A place whose create always fails; its destructor's line shows that it was destroyed without
// keepBeforeClosing.
class RefusingPlace final : public EffectModule {
 public:
  ~RefusingPlace() override { seen().events.push_back("refused and gone"); }
  bool create(const EffectContext&) override { return false; }
  void hear(const Hearing&) override {}
};

std::unique_ptr<EffectModule> makePainting() { return std::make_unique<StandInPlace>(true); }
std::unique_ptr<EffectModule> makeBlank() { return std::make_unique<StandInPlace>(false); }
std::unique_ptr<EffectModule> makeRefusing() { return std::make_unique<RefusingPlace>(); }
// A factory that makes nothing, for the "made nothing" refusal.
std::unique_ptr<EffectModule> makeNothing() { return nullptr; }

// "batcat" covers the screen; "shellfield" does not, and asks for a depth target of its screen pass.
const PlaceMaker kMakers[] = {
    {"batcat", makePainting}, {"shellfield", makeBlank}, {"burble", makeRefusing}, {"braid", makeNothing}};

// The stand-ins are handed to the registry before any case of this test program runs, as the program hands its
// places at its start: the registry takes makers only before its first use, and a live place asking whether the
// lobby may be drawn inside it is a use.
class StandInMakers : public ::testing::Environment {
 public:
  void SetUp() override {
    // providePlaceMakers answers false once the registry has been used, so this must run before
    // any case.
    ASSERT_TRUE(providePlaceMakers(kMakers)) << "the registry was used before any case ran";
  }
};

::testing::Environment* const standInMakers = ::testing::AddGlobalTestEnvironment(new StandInMakers);

class DoorProjectorTest : public testing::DeviceTest {
 protected:
  void SetUp() override {
    // The record is static, so without this reset each case would see the events of the ones
    // before it.
    seen() = Seen{};
    options_.validation = true;
    DeviceTest::SetUp();
    // A host frame at 3 seconds, 1/60 s long, with heard_ as its snapshot; a test may null heard
    // to refuse the frame.
    host_.heard = &heard_;
    host_.seconds = 3.0;
    host_.dt = 1.0 / 60;
  }

  DoorProjector projector(std::function<bool(const EffectEntry&)> mayProject = {}) {
    // The 41 passed here is why the first projection gets launch 42: nextLaunch answers 42 before
    // any projection, and 44 after two.
    return DoorProjector(*device_, "", 41, true, DoorProjector::Services{}, std::move(mayProject));
  }

  std::shared_ptr<RenderTarget> target(std::uint32_t width, std::uint32_t height,
                                       PixelFormat format = PixelFormat::RGBA16Float) {
    TextureDescription description = describePicture(width, height, format);
    description.read = 1;
    return device_->createRenderTarget(description);
  }

  // One host frame: the door drawn into the target through noting passes. Answers the door's answer.
  bool door(ProjectedEffect& projection, RenderTarget& into, testing::NamingPasses** noted = nullptr) {
    bool answer = false;
    EXPECT_TRUE(device_->runNow([&](FramePasses& passes) {
      // Kept in notes_ rather than a local so the pointer handed back through noted still points
      // at a live object once runNow has returned.
      notes_ = std::make_unique<testing::NamingPasses>(passes);
      answer = projection.projectThroughDoor(host_, *notes_, into);
    }));
    if (noted) *noted = notes_.get();
    // The host's frame count moves on after every door call, whatever the answer.
    ++host_.frame;
    return answer;
  }

  Heard heard_{};
  Hearing host_;
  std::unique_ptr<testing::NamingPasses> notes_;
};

void expectNear(const Colour& got, const Colour& wanted) {
  // Each component may be off by 2e-3.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], wanted[i], 2e-3) << "component " << i;
}

// Each case gets a new projector, so nextLaunch is 42 plus the launches that case alone took; only
// "braid" and "burble" take one, because their factory was called before the refusal.
TEST_F(DoorProjectorTest, RefusalsSayWhyOnceAndAnswerNothing) {
  struct Case {
    const char* slug;
    std::uint32_t width, height;
    bool allowed;  // the host's predicate
    bool mayProject;
    const char* line;
    std::uint32_t launchesTaken;
  };
  const Case cases[] = {
      {"nowhere", 64, 64, true, false,
       "DoorProjector 1.0: no visualizer named 'nowhere' in this program's table to project.\n", 0},
      {"batcat", 0, 480, true, true, "DoorProjector 1.0: 'batcat' cannot be projected at 0 by 480.\n", 0},
      {"batcat", 640, 0, true, true, "DoorProjector 1.0: 'batcat' cannot be projected at 640 by 0.\n", 0},
      {"nebula", 64, 64, true, false, "DoorProjector 1.0: 'nebula' may not be drawn inside another place here.\n",
       0},
      {"batcat", 64, 64, false, false,
       "DoorProjector 1.0: 'batcat' may not be drawn inside another place here.\n", 0},
      {"braid", 64, 64, true, true,
       "DoorProjector 1.0: the table's factory for the projected braid made nothing.\n", 1},
      {"burble", 64, 64, true, true, "DoorProjector 1.0: the projected burble refused to start (said above).\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.slug) + " at " + std::to_string(c.width) + " by " + std::to_string(c.height));
    DoorProjector doors = projector([&](const EffectEntry&) { return c.allowed; });
    // mayProject is true for the zero-size cases as well: the size is only checked by project.
    EXPECT_EQ(doors.mayProject(c.slug), c.mayProject);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(doors.project(c.slug, c.width, c.height), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
    EXPECT_EQ(doors.nextLaunch(), 42 + c.launchesTaken);
  }
  EXPECT_TRUE(seen().launches.empty()) << "no stand-in was readied";
}

TEST_F(DoorProjectorTest, WithoutAPredicateTheRowsThatMayRunHereMayBeProjected) {
  DoorProjector doors = projector();
  // The slug is matched without regard to case: "BatCat" finds the "batcat" row.
  EXPECT_TRUE(doors.mayProject("BatCat"));
  EXPECT_FALSE(doors.mayProject("nowhere"));
  // The row exists, as its refusal line shows, but no maker was provided for it.
  EXPECT_FALSE(doors.mayProject("nebula")) << "a place whose code is not in this program";
}

// Two projections take launches 42 and 43, and each is put on its own clock after create; the
// context carries the device but no size, projector, deadlines or photos.
TEST_F(DoorProjectorTest, EachProjectionTakesTheNextLaunchNumber) {
  DoorProjector doors = projector();
  std::unique_ptr<ProjectedEffect> first = doors.project("batcat", 32, 16);
  std::unique_ptr<ProjectedEffect> second = doors.project("batcat", 32, 16);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(seen().launches, (std::vector<std::uint32_t>{42, 43}));
  EXPECT_EQ(doors.nextLaunch(), 44u);
  EXPECT_EQ(seen().ownClocks, (std::vector<bool>{true, true})) << "the projector's own clock, after create";
  EXPECT_EQ(first->name(), "batcat");
  EXPECT_EQ(first->nowShowing(), "the stand-in's picture");
  const EffectContext& context = seen().contexts.front();
  EXPECT_EQ(context.device, device_);
  EXPECT_EQ(context.size, (PixelSize{0, 0}));
  EXPECT_EQ(context.projector, nullptr) << "a projected place cannot project further";
  EXPECT_EQ(context.deadlines, nullptr);
  EXPECT_EQ(context.photos, nullptr);
}

TEST_F(DoorProjectorTest, TheDoorDrawsThePlaceIntoTheHostsTarget) {
  DoorProjector doors = projector();
  std::unique_ptr<ProjectedEffect> projection = doors.project("batcat", 32, 16);
  ASSERT_TRUE(projection);
  const std::shared_ptr<RenderTarget> into = target(32, 16);
  testing::NamingPasses* noted = nullptr;
  ASSERT_TRUE(door(*projection, *into, &noted));
  expectNear(colourEverywhere(*into), kPlaceColour);

  ASSERT_EQ(noted->passes.size(), 2u) << "the stand-in's canvas, then the door";
  const PassDescription& pass = noted->passes.back();
  EXPECT_EQ(pass.label, "the projected batcat");
  ASSERT_EQ(pass.colorAttachments.size(), 1u);
  EXPECT_EQ(pass.colorAttachments[0].target, into.get());
  EXPECT_EQ(pass.colorAttachments[0].load, LoadAction::DontCare) << "the row's picture covers the screen";
  EXPECT_EQ(pass.colorAttachments[0].store, StoreAction::Store);
  EXPECT_EQ(pass.depth.target, nullptr);
  ASSERT_EQ(pass.reads.size(), 1u) << "the canvas named twice is read once";
  EXPECT_TRUE(noted->composed.empty()) << "the host's screen pass does not read the door's canvas";
  EXPECT_EQ(seen().completed, 1u) << "the watched buffer moved on when the frame completed";

  // The place hears the projection's 32 by 16 size, not the host's, together with the host's
  // snapshot.
  ASSERT_EQ(seen().hearings.size(), 1u);
  const Hearing& heard = seen().hearings.front();
  EXPECT_EQ(heard.width, 32u);
  EXPECT_EQ(heard.height, 16u);
  EXPECT_EQ(heard.heard, &heard_);
  EXPECT_FALSE(heard.paused);
  // The second frame's hearing counts the first door frame as shown.
  ASSERT_TRUE(door(*projection, *into));
  EXPECT_EQ(seen().hearings.back().shown, 1u) << "the first door frame was counted as shown";
}

// "shellfield" draws nothing, so the door's clear colour shows; its row needs a depth target,
// cleared to 1.0 and not stored.
TEST_F(DoorProjectorTest, APlaceThatDrawsNothingShowsTheDoorsClearColourWithItsDepth) {
  DoorProjector doors = projector();
  std::unique_ptr<ProjectedEffect> projection = doors.project("shellfield", 8, 8);
  ASSERT_TRUE(projection);
  const std::shared_ptr<RenderTarget> into = target(8, 8);
  testing::NamingPasses* noted = nullptr;
  ASSERT_TRUE(door(*projection, *into, &noted));
  expectNear(colourEverywhere(*into), kDoorClear);
  const PassDescription& pass = noted->passes.back();
  EXPECT_EQ(pass.colorAttachments[0].load, LoadAction::Clear) << "the row's picture does not cover the screen";
  ASSERT_NE(pass.depth.target, nullptr) << "the row asks for a depth target";
  EXPECT_EQ(pass.depth.load, LoadAction::Clear);
  EXPECT_EQ(pass.depth.store, StoreAction::DontCare);
  EXPECT_EQ(pass.depth.clearDepth, 1.0);
}

// A target in another format, or with the sides swapped to 16 by 32, is refused on both frames
// with a single line, and the place neither encodes nor hears.
TEST_F(DoorProjectorTest, ATargetOfAnotherFormatOrSizeIsRefusedOnceAndNeverDrawn) {
  struct Case {
    std::uint32_t width, height;
    PixelFormat format;
  };
  for (const Case& c : {Case{32, 16, PixelFormat::RGBA8Unorm}, Case{16, 32, PixelFormat::RGBA16Float}}) {
    SCOPED_TRACE(std::to_string(c.width) + " by " + std::to_string(c.height));
    seen() = Seen{};
    DoorProjector doors = projector();
    std::unique_ptr<ProjectedEffect> projection = doors.project("batcat", 32, 16);
    ASSERT_TRUE(projection);
    const std::shared_ptr<RenderTarget> into = target(c.width, c.height, c.format);
    ASSERT_TRUE(into);
    testing::NamingPasses* noted = nullptr;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(door(*projection, *into, &noted));
    EXPECT_FALSE(door(*projection, *into, &noted));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "DoorProjector 1.0: the projected batcat was started at 32 by 16 and draws in RGBA16Float; its target "
              "is " + std::to_string(c.width) + " by " + std::to_string(c.height) + ", so it stays as it was.\n");
    EXPECT_TRUE(noted->passes.empty());
    EXPECT_TRUE(seen().hearings.empty());
  }
}

// With no snapshot on the host frame the door answers false and opens no pass.
TEST_F(DoorProjectorTest, AHostFrameWithoutASnapshotDrawsNothing) {
  DoorProjector doors = projector();
  std::unique_ptr<ProjectedEffect> projection = doors.project("batcat", 8, 8);
  ASSERT_TRUE(projection);
  const std::shared_ptr<RenderTarget> into = target(8, 8);
  host_.heard = nullptr;
  testing::NamingPasses* noted = nullptr;
  EXPECT_FALSE(door(*projection, *into, &noted));
  EXPECT_TRUE(noted->passes.empty());
}

// Destroying a live projection calls keepBeforeClosing before the destructor; a place whose create
// refused is destroyed without it.
TEST_F(DoorProjectorTest, ClosingLetsThePlaceKeepWhatItBakedFirst) {
  DoorProjector doors = projector();
  std::unique_ptr<ProjectedEffect> projection = doors.project("batcat", 8, 8);
  ASSERT_TRUE(projection);
  projection.reset();
  EXPECT_EQ(seen().events, (std::vector<std::string>{"kept", "gone"}));
  seen().events.clear();
  EXPECT_EQ(doors.project("burble", 8, 8), nullptr);
  EXPECT_EQ(seen().events, (std::vector<std::string>{"refused and gone"})) << "a refusing place keeps nothing";
}

}  // namespace
}  // namespace lum
