// The live place on the software graphics: opening small test places from rows of their own (and the ways an
// opening fails), the frame's hearing, the effect's passes and the program's screen pass read back, the
// handlers a frame gets, and the picture made again when the size changes.
#include "effect/LivePlace.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "effect/CanvasStage.h"
#include "effect/EffectProjector.h"
#include "hearing/Listener.h"
#include "render/DeviceFixture.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/Rightsizer.h"
#include "render/vulkan/DeviceOptions.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/VulkanDevice.h"
#include "win/PhotoSlideshow.h"

namespace lum::win {
namespace {

using Colour = std::array<float, 4>;
// The screen pass's clear colour. The tests compare both the pass description's clearColor and
// every undrawn pixel with it.
constexpr Colour kScreenClear{0.0039f, 0.0075f, 0.0222f, 1.0f};
// 1, 0.5 and 0.25 are exact in 16-bit floats, so the read-back picture can hold this colour
// without rounding.
constexpr Colour kSolid{1.0f, 0.5f, 0.25f, 1.0f};  // what the test pipeline draws

// What the test places were given and did. Registry factories are plain functions, so the places report here.
struct Seen {
  // made and destroyed count TestPlace constructions and destructions, so a failed opening can be
  // shown to leave no place behind.
  int made = 0;
  int destroyed = 0;
  // A copy of everything create was given, checked field by field in
  // TheEffectIsGivenWhatItWasPromised.
  EffectContext context;
  bool mayProjectLobby = false;  // what the place's projector answered for the lobby at `create`
  bool ownClockCalled = false;
  // Starts true so that an opening which calls setOwnClock(false) is visible as a change.
  bool ownClock = true;
  int heard = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t shown = 0;
  // The GPU time the last hearing carried, which the record takes from the place's latest accepted
  // reading.
  double gpuSeconds = 0;
  std::uint32_t overruns = 0;  // summed over every tick
  std::uint32_t nearMisses = 0;
  int drawn = 0;
  bool depthStatesGiven = false;
  PixelSize drawSize;
  int updatesRefused = 0;
  // Read from the deadlines inside the destructor; the test expects 2.0, showing the deadlines
  // still exist then.
  double windowSecondsAtEnd = 0;
};
// One shared record for every TestPlace. SetUp resets it, and tests that open a second place reset
// it again between places.
Seen seen;

// blank draws nothing, triangle draws in the screen pass, canvas draws in its own target, watcher
// updates a per-frame buffer, and refusing fails create.
enum class Kind { blank, triangle, canvas, watcher, refusing };

// A place that draws nothing, a triangle in the screen pass, or a triangle in a canvas the screen pass copies;
// one that updates a per-frame buffer it names as a frame watcher; one whose `create` refuses.
class TestPlace final : public EffectModule {
 public:
  explicit TestPlace(Kind kind) : kind_(kind) { ++seen.made; }
  ~TestPlace() override {
    ++seen.destroyed;
    // What the place was promised still exists while it is destroyed.
    if (deadlines_ != nullptr) seen.windowSecondsAtEnd = deadlines_->windowSeconds();
  }

  // Records the context and asks the projector about the lobby before any failure, so even a
  // refusing place reports both. It then makes what its kind needs: a pipeline for triangle and
  // canvas, the canvas stage for canvas, and one 64-byte dynamic buffer for watcher. Any of these
  // failing returns false.
  bool create(const EffectContext& context) override {
    seen.context = context;
    device_ = context.device;
    deadlines_ = context.deadlines;
    seen.mayProjectLobby = context.projector != nullptr && context.projector->mayProject("lobby");
    if (kind_ == Kind::refusing || device_ == nullptr) return false;
    if (kind_ == Kind::triangle || kind_ == Kind::canvas) {
      // RGBA16Float is the picture's format, as TheEffectIsGivenWhatItWasPromised checks, so this
      // pipeline can draw into the screen pass or the canvas.
      pipeline_ = device_->createPipeline("testTriangleVertex", "testSolidFragment", PixelFormat::RGBA16Float, false,
                                         false, false, false, 1);
      if (!pipeline_) return false;
    }
    if (kind_ == Kind::canvas && !stage_.create(*device_)) return false;
    if (kind_ == Kind::watcher) {
      watchers_[0] = device_->createDynamicBuffer(64);
      if (!watchers_[0]) return false;
    }
    return true;
  }

  void setOwnClock(bool on) override {
    seen.ownClockCalled = true;
    seen.ownClock = on;
  }

  // Records what each hearing carried and ticks the deadlines with the frame's dt, adding up their
  // overruns and near misses. It keeps the uniforms pointer for drawToScreen. A canvas follows the
  // heard size, and a watcher writes the hearing count into its buffer.
  void hear(const Hearing& hearing) override {
    ++seen.heard;
    seen.width = hearing.width;
    seen.height = hearing.height;
    seen.shown = hearing.shown;
    seen.gpuSeconds = hearing.gpuSeconds;
    if (deadlines_ != nullptr) {
      // The deadlines weigh the GPU time against the budget here, so the tally for a timed frame
      // shows up at the next advance.
      const DeadlineTally tally = deadlines_->tick(hearing.dt);
      seen.overruns += tally.overruns;
      seen.nearMisses += tally.nearMisses;
    }
    uniforms_ = hearing.uniforms;
    if (kind_ == Kind::canvas) stage_.resize(*device_, hearing.width, hearing.height);
    if (kind_ == Kind::watcher) {
      // Only the first 16 bytes of the 64-byte buffer change, and their value differs every frame,
      // so each hearing makes a real update.
      const std::array<float, 4> bytes{static_cast<float>(seen.heard), 0, 0, 0};
      // A refused update means no copy of the buffer was free. The watcher tests expect none,
      // which holds only if every frame, made or merely heard, gives its copy back.
      if (!watchers_[0]->update(bytes.data(), sizeof bytes)) ++seen.updatesRefused;
    }
  }

  // Only the watcher names a buffer. The other kinds give an empty span, which leaves the frame
  // without a completion handler.
  std::span<const std::shared_ptr<DynamicBuffer>> frameWatchers() override {
    if (kind_ != Kind::watcher) return {};
    return watchers_;
  }

  // A canvas draws its triangle into its own pass, ends the scope before markDrawn, and then hands
  // its target to the frame with keep, so the screen pass can read it later in the same frame.
  void encode(const FrameEncoder& encoder) override {
    if (kind_ != Kind::canvas || encoder.passes == nullptr) return;
    if (std::unique_ptr<PassScope> scope = stage_.open(*encoder.passes, {}, false)) {
      scope->setPipeline(pipeline_);
      scope->drawTriangles(3, 0);
      scope.reset();
      stage_.markDrawn();
    }
    if (std::shared_ptr<RenderTarget> shown = stage_.target(false)) encoder.passes->keep(std::move(shown));
  }

  // Counts the call and records whether all three depth states and the size were given. It does
  // this before the null-scope check, so a draw without a scope still counts.
  void drawToScreen(const ScreenDraw& draw) override {
    ++seen.drawn;
    seen.depthStatesGiven = draw.depthOff && draw.depthOn && draw.depthTestOnly;
    seen.drawSize = draw.size;
    if (draw.scope == nullptr) return;
    if (kind_ == Kind::triangle) {
      draw.scope->setPipeline(pipeline_);
      draw.scope->drawTriangles(3, 0);
    }
    // Copies the canvas into the screen pass using the uniforms from the last hearing; skipped if
    // nothing has been heard yet.
    if (kind_ == Kind::canvas && uniforms_ != nullptr) stage_.drawToScreen(*draw.scope, *uniforms_);
  }

 private:
  Kind kind_;
  RenderDevice* device_ = nullptr;
  FrameDeadlines* deadlines_ = nullptr;
  std::shared_ptr<Pipeline> pipeline_;
  CanvasStage stage_;
  std::array<std::shared_ptr<DynamicBuffer>, 1> watchers_;
  const FrameUniforms* uniforms_ = nullptr;
};

// Plain factory functions for the rows below. None can take arguments, which is why each place
// reports to the global seen.
std::unique_ptr<EffectModule> makeBlank() { return std::make_unique<TestPlace>(Kind::blank); }
std::unique_ptr<EffectModule> makeTriangle() { return std::make_unique<TestPlace>(Kind::triangle); }
std::unique_ptr<EffectModule> makeCanvas() { return std::make_unique<TestPlace>(Kind::canvas); }
std::unique_ptr<EffectModule> makeWatcher() { return std::make_unique<TestPlace>(Kind::watcher); }
std::unique_ptr<EffectModule> makeRefusing() { return std::make_unique<TestPlace>(Kind::refusing); }
// Makes no place, so an opening of its row fails at the row step with "the table made nothing for
// testnothing".
std::unique_ptr<EffectModule> makeNothing() { return nullptr; }

// Each descriptor sets only the fields its test turns on. coversScreen changes the screen pass's
// load, screenDepth adds a depth target, and pictureSize 512 brings a slideshow.
const EffectDescriptor kBlank{.slug = "testblank", .tagline = "draws nothing"};
const EffectDescriptor kDepth{.slug = "testdepth", .tagline = "draws nothing over depth", .screenDepth = 1};
const EffectDescriptor kCovers{.slug = "testcovers", .tagline = "covers the picture", .coversScreen = 1};
const EffectDescriptor kTriangle{.slug = "testtriangle", .tagline = "a triangle in the screen pass"};
const EffectDescriptor kCanvas{.slug = "testcanvas", .tagline = "a triangle in a canvas", .coversScreen = 1};
const EffectDescriptor kWatcher{.slug = "testwatcher", .tagline = "a buffer a frame"};
const EffectDescriptor kPictures{.slug = "testpictures", .tagline = "shows pictures", .pictureSize = 512};
const EffectDescriptor kRefusing{.slug = "testrefusing", .tagline = "cannot start"};
const EffectDescriptor kNothing{.slug = "testnothing", .tagline = "its factory makes nothing"};

// Every row is volume 1. The depth, covers and pictures rows reuse makeBlank, so only the
// descriptor differs from kBlankRow.
const EffectEntry kBlankRow{&kBlank, makeBlank, 1};
const EffectEntry kDepthRow{&kDepth, makeBlank, 1};
const EffectEntry kCoversRow{&kCovers, makeBlank, 1};
const EffectEntry kTriangleRow{&kTriangle, makeTriangle, 1};
const EffectEntry kCanvasRow{&kCanvas, makeCanvas, 1};
const EffectEntry kWatcherRow{&kWatcher, makeWatcher, 1};
const EffectEntry kPicturesRow{&kPictures, makeBlank, 1};
const EffectEntry kRefusingRow{&kRefusing, makeRefusing, 1};
const EffectEntry kNothingRow{&kNothing, makeNothing, 1};

// A frame that only lists what the live place adds to it, so that a test can look at the screen pass and call
// the handlers itself.
class ListedFrame final : public vulkan::Frame {
 public:
  // Keeps each pass description and drops its encode function, so nothing is ever drawn into a
  // ListedFrame.
  void addPass(vulkan::RenderPassDescription description, std::function<void(EncodeScope&)>) override {
    passes.push_back(std::move(description));
  }
  // Every read-back answers null, so ListedFrame serves tests that inspect passes and handlers,
  // not pixels; drawFrame uses a real frame instead.
  std::shared_ptr<vulkan::BufferReadBack> readBackBuffer(const Buffer&) override { return nullptr; }
  std::shared_ptr<vulkan::ReadBack> readBackTarget(const RenderTarget&) override { return nullptr; }
  void makeLevels(const RenderTarget&) override {}
  std::shared_ptr<vulkan::ReadBack> readBackLevel(const TextureReadView&, std::uint32_t) override { return nullptr; }
  // The completion and timing handlers are collected, so a test can count them or call them with
  // chosen values.
  void whenDone(std::function<void()> handler) override { done.push_back(std::move(handler)); }
  void whenTimed(std::function<void(double)> handler) override { timed.push_back(std::move(handler)); }
  void whenPiecesTimed(std::function<void(const std::vector<vulkan::PieceTime>&)>) override {}
  // Submitting and waiting succeed without doing anything.
  bool submit() override { return true; }
  bool wait() override { return true; }
  const std::vector<std::string>& barrierNotes() const override { return notes_; }

  std::vector<vulkan::RenderPassDescription> passes;
  std::vector<std::function<void()>> done;
  std::vector<std::function<void(double)>> timed;

 private:
  std::vector<std::string> notes_;
};

class LivePlaceTest : public testing::DeviceTest {
 protected:
  // seen is cleared and validation turned on before DeviceTest::SetUp, which makes the device with
  // these options.
  void SetUp() override {
    seen = Seen{};
    options_.validation = true;
    DeviceTest::SetUp();
  }

  void TearDown() override {
    // The place is destroyed first, so it and its targets go before the device they were made on.
    place_.reset();
    DeviceTest::TearDown();
  }

  std::unique_ptr<LivePlace> open(const EffectEntry& row, PixelSize size, std::string& why, OpenStep* step) {
    // Opens through the real LivePlace::open with launch number 77, which
    // TheEffectIsGivenWhatItWasPromised finds in the context.
    return LivePlace::open(row, *device_, nullptr, services_, "", 77, size, why, step);
  }

  // Opens the row into `place_`; false, with the reason as a failure, when it does not open.
  bool openPlace(const EffectEntry& row, PixelSize size) {
    std::string why;
    place_ = open(row, size, why, nullptr);
    EXPECT_TRUE(place_) << why;
    return place_ != nullptr;
  }

  void advance() {
    // Time and now are both frameNumber/60, dt is 1/60 and the capture peak is 0.25. The count
    // rises after the call, so two advances leave the record's frame at 1.
    place_->advance(listener_, frameNumber_ / 60.0, frameNumber_ / 60.0, 1.0 / 60.0, frameNumber_, 0.25f);
    ++frameNumber_;
  }

  // One real frame: heard, added at `size`, submitted, waited for, and the picture read back as floats.
  std::vector<float> drawFrame(PixelSize size) {
    advance();
    std::unique_ptr<vulkan::Frame> frame = device_->newFrame();
    std::string why;
    EXPECT_TRUE(place_->add(*frame, size, why)) << why;
    // The read-back is requested before submit so it belongs to this frame; no picture means no
    // read-back, and the check below fails.
    std::shared_ptr<vulkan::ReadBack> back =
        place_->picture() ? frame->readBackTarget(*place_->picture()) : nullptr;
    EXPECT_TRUE(frame->submit());
    EXPECT_TRUE(frame->wait());
    if (!back || !back->ready) {
      ADD_FAILURE() << "no pixels came back";
      return {};
    }
    // rowBytes is passed so that any padding at row ends is skipped while the halves are turned
    // into floats.
    return testing::halvesToFloats(back->pixels.data(), back->width, back->height, back->rowBytes);
  }

  static Colour pixel(const std::vector<float>& picture, PixelSize size, std::uint32_t x, std::uint32_t y) {
    // RGBA floats stored row by row: at 64 wide, pixel (32, 24) starts at (24·64 + 32)·4 = 6272.
    const std::size_t at = (std::size_t{y} * size.width + x) * 4;
    return {picture[at], picture[at + 1], picture[at + 2], picture[at + 3]};
  }

  static void expectColour(const Colour& got, const Colour& wanted, const char* where) {
    // 2e-3 per channel allows for the 16-bit float storage of the picture.
    for (std::size_t c = 0; c < 4; ++c) EXPECT_NEAR(got[c], wanted[c], 2e-3) << where << " channel " << c;
  }

  // Empty by default; a test sets its members before openPlace, and the place is opened with them.
  LivePlace::Services services_;
  Listener listener_;
  std::unique_ptr<LivePlace> place_;
  std::uint64_t frameNumber_ = 0;
};

struct RefusalCase {
  const EffectEntry row;
  PixelSize size;
  OpenStep step;
  const char* why;
  int made;
  int destroyed;
};

// Each failure reports its step and an exact reason. Row failures make no place at all. The
// notReady and graphics failures make one place and destroy it. setOwnClock is reached only in the
// graphics case, after create succeeded. A width of 1u << 20 is 1048576, which the graphics
// refuse.
TEST_F(LivePlaceTest, AnOpeningThatFailsSaysWhereAndWhyAndLeavesNothing) {
  const RefusalCase cases[] = {
      {EffectEntry{nullptr, makeBlank, 1}, {64, 48}, OpenStep::row, "the table's row has no effect", 0, 0},
      {EffectEntry{&kBlank, nullptr, 1}, {64, 48}, OpenStep::row, "the table's row has no effect", 0, 0},
      {kNothingRow, {64, 48}, OpenStep::row, "the table made nothing for testnothing", 0, 0},
      {kRefusingRow, {64, 48}, OpenStep::notReady,
       "testrefusing could not be made ready (said in the log); its shaders are looked for in the program's "
       "Shaders folder, its framing in its Resources folder",
       1, 1},
      {kBlankRow, {1u << 20, 48}, OpenStep::graphics, "the graphics refused a picture 1048576 by 48 (said in the log)",
       1, 1},
  };
  for (const RefusalCase& c : cases) {
    seen = Seen{};
    std::string why;
    // Preset to graphics, so the row and notReady cases show that the step was written. For the
    // graphics case the preset happens to match the answer.
    OpenStep step = OpenStep::graphics;
    EXPECT_FALSE(open(c.row, c.size, why, &step)) << c.why;
    EXPECT_EQ(step, c.step) << c.why;
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(seen.made, c.made) << c.why;
    EXPECT_EQ(seen.destroyed, c.destroyed) << c.why << ": nothing is left half open";
    EXPECT_EQ(seen.ownClockCalled, c.step == OpenStep::graphics) << c.why << ": only after a successful create";
  }
  std::string why;
  // A null step pointer is allowed; the opening still fails and only the reason is reported.
  EXPECT_FALSE(open(kNothingRow, {64, 48}, why, nullptr)) << "the step may be left unasked";
}

TEST_F(LivePlaceTest, TheEffectIsGivenWhatItWasPromised) {
  // An empty slideshow object, given to places that show pictures when none have been chosen.
  NoPicturesChosen emptyPhotos;
  services_.emptyPhotos = &emptyPhotos;
  ASSERT_TRUE(openPlace(kPicturesRow, {64, 48}));
  EXPECT_EQ(seen.context.device, device_);
  EXPECT_NE(seen.context.deadlines, nullptr);
  EXPECT_NE(seen.context.projector, nullptr);
  EXPECT_EQ(seen.context.photos, &emptyPhotos) << "no pictures chosen: the empty slideshow";
  EXPECT_EQ(seen.context.videos, nullptr);
  EXPECT_EQ(seen.context.ownVideo, nullptr);
  EXPECT_EQ(seen.context.launch, 77u);
  EXPECT_EQ(seen.context.size, (PixelSize{64, 48}));
  // The tests' graphics draw with the processor, and say so by their type: every place hears the processor's
  // rung, and the rightsizer takes its lowest rungs while the place is open.
  ASSERT_TRUE(device_->facts().isCpu);
  EXPECT_TRUE(seen.context.tier.processor);
  EXPECT_EQ(seen.context.tier.tier, MachineTier::modest);
  EXPECT_TRUE(lowestRungsOnly());
  EXPECT_TRUE(seen.ownClockCalled);
  EXPECT_FALSE(seen.ownClock);
  EXPECT_EQ(place_->entry().descriptor, &kPictures);
  EXPECT_EQ(place_->size(), (PixelSize{64, 48}));
  ASSERT_TRUE(place_->picture());
  EXPECT_EQ(place_->picture()->description().format, PixelFormat::RGBA16Float);
  // Destroying the place runs the destructor, which reads the deadlines' window; 2.0 shows they
  // were still there.
  place_.reset();
  EXPECT_EQ(seen.destroyed, 1);
  EXPECT_EQ(seen.windowSecondsAtEnd, 2.0) << "the deadlines outlive the effect";

  seen = Seen{};
  ASSERT_TRUE(openPlace(kBlankRow, {64, 48}));
  // kBlank's pictureSize is 0, so its context has no photos even though emptyPhotos is still set
  // in services_.
  EXPECT_EQ(seen.context.photos, nullptr) << "a place that shows no pictures gets no slideshow";
}

TEST_F(LivePlaceTest, TheShellDecidesWhichPlacesMayBeDrawnInsideTheOpenOne) {
  ASSERT_TRUE(openPlace(kBlankRow, {16, 16}));
  // With no mayProject function in services_, the projector allows the lobby.
  EXPECT_TRUE(seen.mayProjectLobby) << "without the shell's answer, any place that may run here";
  std::vector<std::string> asked;
  // The function records every slug it is asked about and refuses them all; services_ holds only
  // its address, so it must outlive the place.
  const std::function<bool(const EffectEntry&)> nothingInside = [&asked](const EffectEntry& row) {
    asked.emplace_back(effectSlug(&row));
    return false;
  };
  services_.mayProject = &nothingInside;
  ASSERT_TRUE(openPlace(kBlankRow, {16, 16}));
  EXPECT_FALSE(seen.mayProjectLobby);
  // The projector passed the lobby's row to the shell's function exactly once, at create.
  EXPECT_EQ(asked, std::vector<std::string>{"lobby"});
}

TEST_F(LivePlaceTest, APlaceThatDrawsNothingShowsTheClearColour) {
  const PixelSize size{40, 30};
  ASSERT_TRUE(openPlace(kBlankRow, size));
  const std::vector<float> picture = drawFrame(size);
  ASSERT_EQ(picture.size(), std::size_t{40} * 30 * 4);
  // Samples every 7th row and 9th column: rows 0, 7, 14, 21 and 28, and columns 0, 9, 18, 27 and
  // 36.
  for (std::uint32_t y = 0; y < size.height; y += 7) {
    for (std::uint32_t x = 0; x < size.width; x += 9) expectColour(pixel(picture, size, x, y), kScreenClear, "pixel");
  }
  EXPECT_EQ(seen.drawn, 1);
  // The three depth states reach drawToScreen even for a row without screenDepth.
  EXPECT_TRUE(seen.depthStatesGiven);
  EXPECT_EQ(seen.drawSize, size);
}

TEST_F(LivePlaceTest, TheScreenPassDrawsWhatTheEffectDrawsInIt) {
  const PixelSize size{64, 48};
  ASSERT_TRUE(openPlace(kTriangleRow, size));
  const std::vector<float> picture = drawFrame(size);
  // The triangle is expected to cover the centre and leave the corner pixel (1, 1) at the clear
  // colour.
  expectColour(pixel(picture, size, 32, 24), kSolid, "the centre");
  expectColour(pixel(picture, size, 1, 1), kScreenClear, "a corner");
}

TEST_F(LivePlaceTest, TheScreenPassReadsTheTargetsTheEffectKept) {
  const PixelSize size{64, 48};
  ASSERT_TRUE(openPlace(kCanvasRow, size));
  // Three frames in a row, so the canvas is kept, read and copied correctly after the first frame
  // and not only once.
  for (int n = 0; n < 3; ++n) {
    const std::vector<float> picture = drawFrame(size);
    expectColour(pixel(picture, size, 32, 24), kSolid, "the centre, drawn in the canvas");
    expectColour(pixel(picture, size, 1, 1), kScreenClear, "a corner, the canvas's clear colour");
  }
}

TEST_F(LivePlaceTest, TheScreenPassIsDescribedByTheRow) {
  struct PassCase {
    const EffectEntry* row;
    const char* label;
    std::uint8_t load;
    bool depth;
  };
  // Covering rows load the screen's colour differently (2 instead of 1) and are not checked for a
  // clear colour. A depth row adds a Depth32Float, tile-only depth target that is cleared to 1.0.
  const PassCase cases[] = {
      {&kBlankRow, "the program's screen pass (testblank)", 1, false},
      {&kCoversRow, "the program's screen pass (testcovers)", 2, false},
      {&kDepthRow, "the program's screen pass (testdepth)", 1, true},
  };
  for (const PassCase& c : cases) {
    // Each openPlace replaces place_, destroying the previous case's place before the next one
    // opens.
    ASSERT_TRUE(openPlace(*c.row, {32, 16}));
    ListedFrame frame;
    std::string why;
    ASSERT_TRUE(place_->add(frame, {32, 16}, why)) << why;
    ASSERT_EQ(frame.passes.size(), 1u) << c.label;
    const vulkan::RenderPassDescription& pass = frame.passes[0];
    EXPECT_EQ(pass.label, c.label);
    ASSERT_EQ(pass.colorAttachments.size(), 1u);
    EXPECT_EQ(pass.colorAttachments[0].target, place_->picture().get());
    EXPECT_EQ(pass.colorAttachments[0].load, c.load) << c.label;
    EXPECT_EQ(pass.colorAttachments[0].store, 0) << c.label;
    if (c.load == 1) {
      EXPECT_EQ(pass.colorAttachments[0].clearColor, kScreenClear);
    }
    EXPECT_FALSE(pass.colorAttachments[0].readInPlace);
    EXPECT_EQ(pass.depth.target != nullptr, c.depth) << c.label;
    if (c.depth) {
      EXPECT_EQ(pass.depth.load, 1);
      EXPECT_EQ(pass.depth.store, 1) << "the depth is not kept";
      EXPECT_EQ(pass.depth.clearDepth, 1.0f);
      EXPECT_EQ(pass.depth.target->description().format, PixelFormat::Depth32Float);
      EXPECT_EQ(pass.depth.target->description().tileOnly, 1);
    }
    EXPECT_TRUE(pass.reads.empty()) << c.label;
    // A timing handler is added every frame, but a completion handler only when the place names
    // frame watchers.
    EXPECT_TRUE(frame.done.empty()) << c.label << ": no frame watchers, no completion handler";
    EXPECT_EQ(frame.timed.size(), 1u) << c.label;
  }
}

TEST_F(LivePlaceTest, FrameWatchersMoveOnOnceEachFrameIsDone) {
  const PixelSize size{16, 16};
  ASSERT_TRUE(openPlace(kWatcherRow, size));
  // Eight real frames with no refused update show that every finished frame returned its buffer
  // copy.
  for (int n = 0; n < 8; ++n) drawFrame(size);
  EXPECT_EQ(seen.updatesRefused, 0) << "each finished frame gave its copy of the buffer back";
  ListedFrame frame;
  std::string why;
  advance();
  ASSERT_TRUE(place_->add(frame, size, why));
  EXPECT_EQ(frame.done.size(), 1u);
  // The listed frame is never submitted, so its handler is called here to give its copy back, as a
  // finished real frame would.
  for (const auto& done : frame.done) done();
}

TEST_F(LivePlaceTest, FramesHeardButNeverMadeWhileResizingGiveTheirWatchersBack) {
  const PixelSize size{16, 16}, wider{24, 16};
  ASSERT_TRUE(openPlace(kWatcherRow, size));
  drawFrame(size);
  // A window being resized: every acquire fails, so the place hears frames that are never added.
  for (int n = 0; n < 8; ++n) advance();
  EXPECT_EQ(seen.updatesRefused, 0) << "no update waited for a copy that no frame would give back";
  const std::vector<float> picture = drawFrame(wider);
  // The first frame at the new size makes a 24×16 picture.
  EXPECT_EQ(picture.size(), std::size_t{wider.width} * wider.height * 4);
  for (int n = 0; n < 4; ++n) drawFrame(wider);
  EXPECT_EQ(seen.updatesRefused, 0) << "made frames give back their copies as before, and no copy twice";
}

TEST_F(LivePlaceTest, GpuTimesAreReadAndWeighedAgainstTheBudget) {
  ASSERT_TRUE(openPlace(kBlankRow, {16, 16}));
  // Runs one hearing and one listed frame, then calls that frame's timing handler with the given
  // seconds.
  const auto frameTimed = [this](double seconds) {
    advance();
    ListedFrame frame;
    std::string why;
    ASSERT_TRUE(place_->add(frame, {16, 16}, why));
    ASSERT_EQ(frame.timed.size(), 1u);
    frame.timed[0](seconds);
  };
  for (int n = 0; n < 5; ++n) frameTimed(0.002);
  EXPECT_EQ(place_->gpu().count.load(), 5u);
  // The first five readings are counted but not added to the total. The next two add up: 0.004 +
  // 0.006 = 0.010.
  EXPECT_EQ(place_->gpu().total.load(), 0.0) << "the first five readings are left out";
  frameTimed(0.004);
  frameTimed(0.006);
  EXPECT_DOUBLE_EQ(place_->gpu().total.load(), 0.010);
  EXPECT_EQ(place_->gpu().last.load(), 0.006);
  advance();
  // The next hearing carries the last reading, 0.006.
  EXPECT_EQ(seen.gpuSeconds, 0.006) << "the record carries the last reading";
  EXPECT_EQ(seen.overruns, 0u);
  EXPECT_EQ(seen.nearMisses, 0u);

  // 0.5 s is well over the 1/60 s (about 0.0167 s) budget. 0.014 s is under it, but close enough
  // to count as a near miss.
  frameTimed(0.5);  // over the budget of 1/60 second
  frameTimed(0.014);  // a near miss
  advance();
  EXPECT_EQ(seen.overruns, 1u);
  EXPECT_EQ(seen.nearMisses, 1u);

  frameTimed(0.0);
  frameTimed(1.5);
  advance();
  // 0 and 1.5 s are rejected, so the count stays 5 + 2 + 2 = 9, the last reading stays 0.014, and
  // the tallies do not move.
  EXPECT_EQ(place_->gpu().count.load(), 9u) << "times of 0, or of a second or more, are not readings";
  EXPECT_EQ(place_->gpu().last.load(), 0.014);
  EXPECT_EQ(seen.overruns, 1u) << "nor do they count against the budget";
  EXPECT_EQ(seen.nearMisses, 1u);
}

TEST_F(LivePlaceTest, ANewSizeMakesNewTargetsAndTheSameSizeDoesNot) {
  // The depth row, so a size change can be seen to rebuild the depth target as well as the
  // picture.
  ASSERT_TRUE(openPlace(kDepthRow, {64, 48}));
  const std::shared_ptr<RenderTarget> first = place_->picture();
  ListedFrame frame;
  std::string why;
  // The same size keeps the very same picture object.
  ASSERT_TRUE(place_->add(frame, {64, 48}, why));
  EXPECT_EQ(place_->picture(), first);
  ASSERT_TRUE(place_->add(frame, {80, 40}, why));
  EXPECT_NE(place_->picture(), first);
  EXPECT_EQ(place_->size(), (PixelSize{80, 40}));
  EXPECT_EQ(place_->picture()->description().width, 80u);
  // The one listed frame collects passes from every add; back() is the pass from the 80×40 add.
  EXPECT_EQ(frame.passes.back().depth.target->description().width, 80u) << "the depth target follows";

  const std::shared_ptr<RenderTarget> kept = place_->picture();
  // A refused size fails the add with a reason, and leaves both the old picture and the old size
  // in place.
  EXPECT_FALSE(place_->add(frame, {1u << 20, 16}, why));
  EXPECT_EQ(why, "the graphics refused a picture 1048576 by 16 (said in the log)");
  EXPECT_EQ(place_->picture(), kept) << "the old picture stays";
  EXPECT_EQ(place_->size(), (PixelSize{80, 40}));
}

TEST_F(LivePlaceTest, OpenedAtNoSizeTheFirstRealSizeMakesThePicture) {
  // Opened at 0×0, the place has no picture yet.
  ASSERT_TRUE(openPlace(kBlankRow, {0, 0}));
  EXPECT_FALSE(place_->picture());
  advance();
  // The record's sides are raised to at least 1 while there is no size.
  EXPECT_EQ(seen.width, 1u) << "the record's sides are at least 1";
  EXPECT_EQ(seen.height, 1u);
  ListedFrame frame;
  std::string why;
  // Adding at 0×0 succeeds but adds no pass and no timing handler.
  ASSERT_TRUE(place_->add(frame, {0, 0}, why));
  EXPECT_TRUE(frame.passes.empty()) << "nothing is added without a picture";
  EXPECT_TRUE(frame.timed.empty());
  const PixelSize size{24, 12};
  // The first real size makes the picture, which is then cleared like any other.
  const std::vector<float> picture = drawFrame(size);
  ASSERT_TRUE(place_->picture());
  EXPECT_EQ(place_->size(), size);
  expectColour(pixel(picture, size, 5, 5), kScreenClear, "the first picture");
  advance();
  EXPECT_EQ(seen.width, 24u);
  EXPECT_EQ(seen.height, 12u);
}

TEST_F(LivePlaceTest, OnlyFramesAfterTheFirstAddedOneAreCountedAsShown) {
  ASSERT_TRUE(openPlace(kBlankRow, {16, 16}));
  advance();
  // countShown calls before any frame was added are not counted.
  place_->countShown();
  place_->countShown();
  advance();
  EXPECT_EQ(seen.shown, 0u);
  ListedFrame frame;
  std::string why;
  ASSERT_TRUE(place_->add(frame, {16, 16}, why));
  place_->countShown();
  advance();
  EXPECT_EQ(seen.shown, 1u);
  // Three advances in all, and only the countShown after the first add counts.
  EXPECT_EQ(seen.heard, 3);
}

// The unseen frames, drawn on the opening thread: the place hears silence twice and draws each time, small, and
// the frames have finished when it returns, so the one-off costs of a first and a second frame are behind the
// opening; the picture is then at the size the place was opened at, and the first real frame draws there. A
// place opened without a size has no picture to draw and is left unheard.
TEST_F(LivePlaceTest, TheUnseenFramesAreHeardDrawnSmallAndFinishedBeforeTheOpeningEnds) {
  const PixelSize size{320, 180};
  // A watcher row, so the test can check that the unseen frames also give their buffer copies
  // back.
  ASSERT_TRUE(openPlace(kWatcherRow, size));
  std::string why;
  ASSERT_TRUE(place_->drawUnseenFrame(why)) << why;
  EXPECT_EQ(seen.heard, 2);
  EXPECT_EQ(seen.drawn, 2);
  // The place is drawn at 160×90, the 320×180 picture scaled down to the unseen size.
  EXPECT_EQ(seen.drawSize, (PixelSize{160, 90}));
  for (int n = 0; n < 8; ++n) drawFrame(size);
  EXPECT_EQ(seen.updatesRefused, 0) << "each unseen frame gave its watcher's copy back once it finished";
  EXPECT_EQ(seen.shown, 0u) << "no unseen frame reached the screen";

  place_.reset();
  seen = Seen{};
  ASSERT_TRUE(openPlace(kTriangleRow, size));
  ASSERT_TRUE(place_->drawUnseenFrame(why)) << why;
  // After the unseen frames, the picture is back at the full opening size, and the first real
  // frame draws there.
  EXPECT_EQ(place_->size(), size);
  ASSERT_TRUE(place_->picture());
  EXPECT_EQ(place_->picture()->description().width, size.width);
  const std::vector<float> picture = drawFrame(size);
  expectColour(pixel(picture, size, 160, 90), kSolid, "the centre");
  expectColour(pixel(picture, size, 2, 2), kScreenClear, "a corner");
  EXPECT_EQ(seen.drawSize, size);

  place_.reset();
  seen = Seen{};
  ASSERT_TRUE(openPlace(kBlankRow, {0, 0}));
  ASSERT_TRUE(place_->drawUnseenFrame(why)) << why;
  // A place opened at 0×0 has no picture, so drawUnseenFrame succeeds without hearing or drawing
  // anything.
  EXPECT_EQ(seen.heard, 0) << "nothing is drawn without a picture";
}

TEST(UnseenSize, KeepsThePicturesShapeWithinAHundredAndSixtyPixels) {
  struct Case {
    PixelSize picture;
    PixelSize unseen;
  };
  // The longer side is brought down to 160 and the shape kept: 3840×1080 becomes
  // 160×(1080·160/3840) = 160×45. Pictures already within 160 stay as they are. 16384×1 would
  // scale to a height of about 0.01, and a side never drops below 1.
  const Case cases[] = {
      {{1280, 720}, {160, 90}}, {{720, 1280}, {90, 160}}, {{3840, 1080}, {160, 45}},
      {{160, 100}, {160, 100}}, {{64, 48}, {64, 48}},     {{16384, 1}, {160, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unseenSize(c.picture), c.unseen) << c.picture.width << "x" << c.picture.height;
  }
}

TEST_F(LivePlaceTest, AdvanceComposesTheRecordTheEffectHears) {
  ASSERT_TRUE(openPlace(kBlankRow, {32, 16}));
  advance();
  advance();
  EXPECT_EQ(seen.heard, 2);
  // The record the place composed on its last advance.
  const Hearing& record = place_->hearingRecord();
  EXPECT_EQ(record.width, 32u);
  EXPECT_EQ(record.height, 16u);
  EXPECT_FALSE(record.paused);
  // Two advances at frame numbers 0 and 1, so the record holds the later one.
  EXPECT_EQ(record.frame, 1u);
  ASSERT_NE(record.heard, nullptr);
  // advance passes a capture peak of 0.25, which must reach the hearing snapshot.
  EXPECT_EQ(record.heard->capturePeak, 0.25f) << "the capture's peak is written into the snapshot";
  ASSERT_NE(record.uniforms, nullptr);
  // The frame uniforms carry the picture's width as a float.
  EXPECT_EQ(record.uniforms->width, 32.0f);
}

}  // namespace
}  // namespace lum::win
