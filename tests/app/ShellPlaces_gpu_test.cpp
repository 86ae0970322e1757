// The shell's openings on the software graphics: a place opened on the opening thread and handed over, its
// pipelines counted toward the caption's percentage, an opening that fails telling how far it got, a place closed
// only after its frames are finished, and the end of the program asking a slow opening to stop and leaving one
// stuck in a step behind, its note gone; the opening yielding to the frames; a place not yet kept rehearsed
// first on a device of its own; and the memory a closed place or a rehearsal left in the heaps handed back.
#include "app/ShellPlaces.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "effect/EffectRegistry.h"
#include "os/ThreadPriority.h"
#include "places/vol1/Volume1Makers.h"
#include "render/DeviceFixture.h"
#include "render/PipelinesAtOnce.h"
#include "render/vulkan/ComputeDevice.h"
#include "render/vulkan/FreedMemory.h"
#include "render/vulkan/Presenter.h"
#include "render/vulkan/VulkanDevice.h"
#include "testing/TempFolder.h"

namespace lum::win {
namespace {

constexpr const char* kPlaceWithoutCode = "spark";

// A place whose making-ready is held until the test lets it go (30 seconds at most): one stuck in a slow step.
// It may raise a stop flag as it ends its making-ready, and it counts the frames it is asked to draw.
struct HeldGate {
  std::mutex mutex;
  std::condition_variable wake;
  bool released = false;
  int created = 0;
  std::atomic<bool>* stopInCreate = nullptr;
  std::atomic<int> drawn{0};
};
HeldGate gate;

class HeldPlace final : public EffectModule {
 public:
  bool create(const EffectContext&) override {
    std::unique_lock<std::mutex> lock(gate.mutex);
    gate.wake.wait_for(lock, std::chrono::seconds(30), [] { return gate.released; });
    ++gate.created;
    if (gate.stopInCreate != nullptr) gate.stopInCreate->store(true);
    return true;
  }
  void hear(const Hearing&) override {}
  void encode(const FrameEncoder&) override { ++gate.drawn; }
};

std::unique_ptr<EffectModule> makeHeldPlace() { return std::make_unique<HeldPlace>(); }

void releaseGate() {
  const std::lock_guard<std::mutex> lock(gate.mutex);
  gate.released = true;
  gate.wake.notify_all();
}

// A place that asks for one pipeline as it makes itself ready and holds it while it is open.
std::weak_ptr<Pipeline> placePipeline;

class PipelinePlace final : public EffectModule {
 public:
  bool create(const EffectContext& context) override {
    pipeline_ = context.device->createPipeline("testTriangleVertex", "testSolidFragment", PixelFormat::RGBA8Unorm,
                                               false, false, false, false, 1);
    placePipeline = pipeline_;
    return pipeline_ != nullptr;
  }
  void hear(const Hearing&) override {}
  void encode(const FrameEncoder&) override {}

 private:
  std::shared_ptr<Pipeline> pipeline_;
};

std::unique_ptr<EffectModule> makePipelinePlace() { return std::make_unique<PipelinePlace>(); }

// A place that asks for one pipeline as it makes itself ready and counts how often it was made (and how often
// on a device whose kernels could be made) and drawn.
struct Counted {
  int made = 0;
  int madeWithKernels = 0;
  int drawn = 0;
};
Counted counted;

class CountedPlace final : public EffectModule {
 public:
  bool create(const EffectContext& context) override {
    ++counted.made;
    // Every device this program makes is a Vulkan one.
    vulkan::ComputeDevice* compute = static_cast<vulkan::VulkanDevice*>(context.device)->compute();
    if (compute != nullptr && compute->makeKernelPipeline("kernelsDoubleKernel")) ++counted.madeWithKernels;
    pipeline_ = context.device->createPipeline("testTriangleVertex", "testSolidFragment", PixelFormat::RGBA8Unorm,
                                               false, false, false, false, 1);
    return pipeline_ != nullptr;
  }
  void hear(const Hearing&) override {}
  void encode(const FrameEncoder&) override { ++counted.drawn; }

 private:
  std::shared_ptr<Pipeline> pipeline_;
};

std::unique_ptr<EffectModule> makeCountedPlace() { return std::make_unique<CountedPlace>(); }

int threadNiceness() { return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))); }

// A place that notes the niceness it is made ready at, and that of the threads its pipelines are made on.
struct OpeningNiceness {
  int opening = -100;
  std::vector<int> makers;
};
OpeningNiceness openingNiceness;

class NicenessPlace final : public EffectModule {
 public:
  bool create(const EffectContext&) override {
    openingNiceness.opening = threadNiceness();
    std::mutex noted;
    const PipelineMaker noting = [&noted]() -> std::shared_ptr<Pipeline> {
      const std::lock_guard lock(noted);
      openingNiceness.makers.push_back(threadNiceness());
      return nullptr;
    };
    madeAtOnce(std::vector<PipelineMaker>(3, noting));
    return true;
  }
  void hear(const Hearing&) override {}
  void encode(const FrameEncoder&) override {}
};

std::unique_ptr<EffectModule> makeNicenessPlace() { return std::make_unique<NicenessPlace>(); }

constexpr std::size_t MiB = std::size_t{1} << 20;

// A place that leaves scratch in the heaps as it is first made ready, or as it closes, and notes the process's
// resident memory then and when it is next made ready. The scratch is below the growth the heaps hand back for
// on their own (half of it is held), so that only a hand-back of everything takes it.
struct ScratchLeft {
  bool atFirstMaking = false;
  bool atClosing = false;
  int made = 0;
  std::size_t residentLeft = 0;    // just after the scratch was left
  std::size_t residentAtMaking = 0;  // as the place was last made ready
  std::vector<char*> held;         // every other block of the scratch, so the freed ones stay inside the heap

  void leave() {
    constexpr std::size_t block = 64 * 1024;
    std::vector<char*> freed;
    for (std::size_t i = 0; i < vulkan::detail::kGrowthWorthHandingBack / 3 / block; ++i) {
      for (std::vector<char*>* into : {&freed, &held}) {
        into->push_back(static_cast<char*>(std::malloc(block)));
        std::memset(into->back(), 1, block);
      }
    }
    for (char* b : freed) std::free(b);
    residentLeft = vulkan::detail::residentBytes();
  }
  ~ScratchLeft() { reset(); }
  void reset() {
    for (char* b : held) std::free(b);
    held.clear();
    atFirstMaking = atClosing = false;
    made = 0;
    residentLeft = residentAtMaking = 0;
  }
};
ScratchLeft scratch;

class ScratchPlace final : public EffectModule {
 public:
  bool create(const EffectContext&) override {
    scratch.residentAtMaking = vulkan::detail::residentBytes();
    if (++scratch.made == 1 && scratch.atFirstMaking) scratch.leave();
    return true;
  }
  ~ScratchPlace() override {
    if (scratch.atClosing) scratch.leave();
  }
  void hear(const Hearing&) override {}
  void encode(const FrameEncoder&) override {}
};

std::unique_ptr<EffectModule> makeScratchPlace() { return std::make_unique<ScratchPlace>(); }

// A presenter that shows nothing and runs `onFinish` each time it is asked to finish its frames.
class WatchingPresenter final : public vulkan::VulkanPresenter {
 public:
  vulkan::PresentResult present(const vulkan::DrawFrame&, bool) override { return {}; }
  void finishFrames() override {
    if (onFinish) onFinish();
  }
  vulkan::ShownWait waitShown(double, bool) override { return {}; }
  void setRepeatTiles(std::vector<PixelRect>) override {}
  void setScalesUp(bool) override {}
  void setWaitsForDisplay(bool) override {}
  bool moveToWindow(std::string&) override { return false; }
  const vulkan::ScreenFacts& screenFacts() const override { return facts_; }
  std::string describe() const override { return {}; }

  std::function<void()> onFinish;

 private:
  vulkan::ScreenFacts facts_;
};

// Whether a thread of this process still carries the opening thread's name (cut to the system's 15 letters).
bool openingThreadAlive() {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name == "Sonorelume: ope") return true;
  }
  return false;
}

class ShellPlacesTest : public testing::DeviceTest {
 protected:
  // Only volume 1's places have their code here, so a place of another volume stands for one without code.
  static void SetUpTestSuite() { providePlaceMakers(volume1Makers()); }

  void SetUp() override {
    DeviceTest::SetUp();
    if (HasFatalFailure()) return;
    makePlaces({});
  }

  // The shell's places, whose openings are rehearsed on the devices `rehearsal` makes (none when empty).
  void makePlaces(RehearsalDevice rehearsal) {
    places_.reset();
    OpeningSupplies supplies;
    supplies.rehearsalDevice = std::move(rehearsal);
    supplies.shaderFolder = options_.shaderFolder;
    supplies.device = device_;
    supplies.pipelinesPerPlace = &pipelinesPerPlace_;
    supplies.keptPlaces = &keptPlaces_;
    supplies.pictureArea = [] { return PixelSize{64, 48}; };
    supplies.openingNotePath = notePath();
    supplies.presenter = &presenter_;
    places_ = std::make_unique<ShellPlaces>(std::move(supplies));
  }

  void TearDown() override {
    places_.reset();
    DeviceTest::TearDown();
  }

  const EffectEntry* row(const char* slug) {
    const EffectEntry* entry = nullptr;
    EXPECT_TRUE(findEffect(slug, entry)) << slug;
    return entry;
  }

  // Waits for the running opening to say it is done.
  bool waitUntilDone() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!places_->openingDone()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  std::string notePath() const { return folder_.file("opening.txt"); }

  // The gate shut or open, nothing made ready or drawn yet, and the stop flag the place raises, if any.
  static void resetGate(bool released, std::atomic<bool>* stopInCreate = nullptr) {
    const std::lock_guard<std::mutex> lock(gate.mutex);
    gate.released = released;
    gate.created = 0;
    gate.stopInCreate = stopInCreate;
    gate.drawn = 0;
  }

  // A row of the test's own whose making-ready waits at the gate.
  void openHeldPlace() {
    resetGate(false);
    places_->startOpening(OpeningOrder{&heldEntry_});
  }

  EffectDescriptor heldDescriptor_{.slug = "held-place"};
  EffectEntry heldEntry_{&heldDescriptor_, makeHeldPlace, 1};
  EffectDescriptor nicenessDescriptor_{.slug = "niceness-place"};
  EffectEntry nicenessEntry_{&nicenessDescriptor_, makeNicenessPlace, 1};
  EffectDescriptor pipelineDescriptor_{.slug = "pipeline-place"};
  EffectEntry pipelineEntry_{&pipelineDescriptor_, makePipelinePlace, 1};
  EffectDescriptor countedDescriptor_{.slug = "counted-place"};
  EffectEntry countedEntry_{&countedDescriptor_, makeCountedPlace, 1};
  EffectDescriptor scratchDescriptor_{.slug = "scratch-place"};
  EffectEntry scratchEntry_{&scratchDescriptor_, makeScratchPlace, 1};
  EffectDescriptor keptDescriptor_{.slug = "kept-place"};
  EffectEntry keptEntry_{&keptDescriptor_, makeCountedPlace, 1};
  WatchingPresenter presenter_;
  std::map<std::string, std::int32_t> pipelinesPerPlace_{{"threadwell", 2}, {"counted-place", 2}};
  std::set<std::string, std::less<>> keptPlaces_{"braid", "kept-place"};
  testing::TempFolder folder_;
  std::unique_ptr<ShellPlaces> places_;
};

TEST_F(ShellPlacesTest, APlaceOpensOnTheOpeningThreadAndIsHandedOverAtThePictureSize) {
  places_->startOpening(OpeningOrder{row("threadwell")});
  EXPECT_GE(places_->openingPercent(), 0) << "the pipelines list knows the place";
  ASSERT_TRUE(waitUntilDone());
  EXPECT_EQ(places_->openingPercent(), 99) << "its pipelines were counted in the opening's own account";
  const OpeningEnd end = places_->endOpening();
  ASSERT_TRUE(end.opened) << end.why;
  EXPECT_GT(end.seconds, 0);
  EXPECT_FALSE(end.memoryRanOut);
  EXPECT_FALSE(end.deviceLost);
  EXPECT_EQ(places_->live(), nullptr) << "an opened place waits until it is kept";
  places_->keepOpened();
  ASSERT_NE(places_->live(), nullptr);
  EXPECT_STREQ(effectSlug(&places_->live()->entry()), "threadwell");
  EXPECT_EQ(places_->live()->size(), (PixelSize{64, 48}));
  EXPECT_NE(places_->livePicture(), nullptr);
}

// Closing the open place finishes the frames in flight first, while the place still holds what they read, and
// only then lets the place go; with it goes its pipeline, which the device does not hold for itself.
TEST_F(ShellPlacesTest, APlaceIsMadeReadyBeneathTheFramesPriorityAndSoAreItsPipelines) {
  const int frames = threadNiceness();
  openingNiceness = {};
  places_->startOpening(OpeningOrder{&nicenessEntry_});
  ASSERT_TRUE(waitUntilDone());
  ASSERT_TRUE(places_->endOpening().opened);
  EXPECT_EQ(openingNiceness.opening, os::nicenessBeneath(frames));
  EXPECT_EQ(openingNiceness.makers, std::vector<int>(3, os::nicenessBeneath(frames)));
  EXPECT_EQ(threadNiceness(), frames) << "the frames' own thread keeps its priority";
}

TEST_F(ShellPlacesTest, ClosingFinishesTheFramesBeforeThePlaceLetsGoOfItsPipelines) {
  places_->startOpening(OpeningOrder{&pipelineEntry_});
  ASSERT_TRUE(waitUntilDone());
  const OpeningEnd end = places_->endOpening();
  ASSERT_TRUE(end.opened) << end.why;
  places_->keepOpened();
  ASSERT_FALSE(placePipeline.expired());
  int finishes = 0;
  bool heldWhileFinishing = false;
  presenter_.onFinish = [&] {
    ++finishes;
    heldWhileFinishing = places_->live() != nullptr && !placePipeline.expired();
  };
  places_->closeLive();
  presenter_.onFinish = nullptr;
  EXPECT_EQ(finishes, 1);
  EXPECT_TRUE(heldWhileFinishing) << "the place let go before its frames were finished";
  EXPECT_EQ(places_->live(), nullptr);
  EXPECT_TRUE(placePipeline.expired()) << "the closed place's pipeline is still held";
}

// A place has something kept when an earlier run kept its pipelines, or once it opened in this run; an
// opening that failed keeps nothing.
TEST_F(ShellPlacesTest, APlaceIsKeptFromAnEarlierRunOrOnceItOpened) {
  EXPECT_TRUE(places_->placeKept(row("braid")));
  EXPECT_FALSE(places_->placeKept(row("threadwell")));
  places_->startOpening(OpeningOrder{row("threadwell")});
  ASSERT_TRUE(waitUntilDone());
  ASSERT_TRUE(places_->endOpening().opened);
  places_->dropOpened();
  EXPECT_TRUE(places_->placeKept(row("threadwell"))) << "its pipelines were made, though it was not shown";
  places_->startOpening(OpeningOrder{row(kPlaceWithoutCode)});
  ASSERT_TRUE(waitUntilDone());
  ASSERT_FALSE(places_->endOpening().opened);
  EXPECT_FALSE(places_->placeKept(row(kPlaceWithoutCode)));
}

// A place not yet kept is opened first on a device of its own, made on the opening's thread beneath the frames
// (so its queue, where the driver compiles the place's code, runs beneath them too), and drawn there; the
// caption's percentage counts only the pipelines made on the program's device. The rehearsal device has its
// kernels, read from the shaders folder (the test's own device has none). A place kept from an earlier run,
// or opened already in this one, is not rehearsed, and an opening whose rehearsal device could not be made goes
// on without it.
TEST_F(ShellPlacesTest, APlaceNotYetKeptIsRehearsedOnADeviceOfItsOwnFirst) {
  struct Case {
    const char* what;
    const EffectEntry* entry;
    bool deviceMade;
    int opensBefore;
    int asked;
    int made;
    int madeWithKernels;
    int drawn;
  };
  const int frames = threadNiceness();
  for (const Case& asked : {Case{"a place not yet kept", &countedEntry_, true, 0, 1, 2, 1, 4},
                            Case{"a place kept from an earlier run", &keptEntry_, true, 0, 0, 1, 0, 2},
                            Case{"a place opened already in this run", &countedEntry_, true, 1, 0, 1, 0, 2},
                            Case{"no rehearsal device to be had", &countedEntry_, false, 0, 1, 1, 0, 2}}) {
    int devicesAsked = 0;
    std::vector<int> askedAt;
    makePlaces([&, made = asked.deviceMade]() -> std::unique_ptr<RenderDevice> {
      ++devicesAsked;
      askedAt.push_back(threadNiceness());
      if (!made) return nullptr;
      std::string why;
      std::unique_ptr<RenderDevice> device = vulkan::makeVulkanDevice(options_, why);
      EXPECT_NE(device, nullptr) << why;
      return device;
    });
    for (int i = 0; i < asked.opensBefore; ++i) {
      places_->startOpening(OpeningOrder{asked.entry});
      ASSERT_TRUE(waitUntilDone()) << asked.what;
      ASSERT_TRUE(places_->endOpening().opened) << asked.what;
      places_->dropOpened();
    }
    devicesAsked = 0;
    askedAt.clear();
    counted = {};
    places_->startOpening(OpeningOrder{asked.entry});
    ASSERT_TRUE(waitUntilDone()) << asked.what;
    if (asked.entry == &countedEntry_) {
      EXPECT_EQ(places_->openingPercent(), 50) << asked.what << ": one of its two pipelines was made on its device";
    }
    const OpeningEnd end = places_->endOpening();
    EXPECT_TRUE(end.opened) << asked.what << ": " << end.why;
    places_->dropOpened();
    EXPECT_EQ(devicesAsked, asked.asked) << asked.what;
    EXPECT_EQ(askedAt, std::vector<int>(asked.asked, os::nicenessBeneath(frames))) << asked.what;
    EXPECT_EQ(counted.made, asked.made) << asked.what;
    EXPECT_EQ(counted.madeWithKernels, asked.madeWithKernels) << asked.what;
    EXPECT_EQ(counted.drawn, asked.drawn) << asked.what << ": two unseen frames on each device it was opened on";
  }
}

// What a closed place or a rehearsal's device freed stays in the heaps, below any growth the heaps hand back for
// on their own, and the next place would be laid beside it: the opening hands it back before it goes on.
TEST_F(ShellPlacesTest, WhatAClosedPlaceOrARehearsalLeftInTheHeapsIsHandedBackBeforeTheOpeningGoesOn) {
  if (!device_->facts().isCpu) GTEST_SKIP() << "only the processor's graphics compile in the program's heaps";
  for (const bool rehearsed : {false, true}) {
    const char* what = rehearsed ? "left by a rehearsal" : "left by a closed place";
    scratch.reset();
    makePlaces(rehearsed ? RehearsalDevice([&]() -> std::unique_ptr<RenderDevice> {
      std::string why;
      return vulkan::makeVulkanDevice(options_, why);
    })
                         : RehearsalDevice());
    scratch.atFirstMaking = rehearsed;
    scratch.atClosing = !rehearsed;
    if (!rehearsed) {
      places_->startOpening(OpeningOrder{&scratchEntry_});
      ASSERT_TRUE(waitUntilDone()) << what;
      ASSERT_TRUE(places_->endOpening().opened) << what;
      places_->keepOpened();
      places_->closeLive();
      scratch.atClosing = false;
    }
    places_->startOpening(OpeningOrder{&scratchEntry_});
    ASSERT_TRUE(waitUntilDone()) << what;
    ASSERT_TRUE(places_->endOpening().opened) << what;
    places_->dropOpened();
    EXPECT_EQ(scratch.made, 2) << what;
    const std::size_t freed = vulkan::detail::kGrowthWorthHandingBack / 3;
    EXPECT_LT(scratch.residentAtMaking + freed / 2, scratch.residentLeft)
        << what << ": " << scratch.residentLeft / MiB << " MiB after the scratch was left, "
        << scratch.residentAtMaking / MiB << " MiB as the place was made ready again";
  }
  scratch.reset();
}

TEST_F(ShellPlacesTest, AnOpeningForAPlaceWithoutCodeFailsAtTheRow) {
  places_->startOpening(OpeningOrder{row(kPlaceWithoutCode)});
  EXPECT_EQ(places_->openingPercent(), -1) << "the pipelines list does not know the place";
  ASSERT_TRUE(waitUntilDone());
  const OpeningEnd end = places_->endOpening();
  EXPECT_FALSE(end.opened);
  EXPECT_EQ(end.step, OpenStep::row);
  EXPECT_EQ(end.why, "the table's row has no effect");
  places_->keepOpened();
  EXPECT_EQ(places_->live(), nullptr);
}

TEST_F(ShellPlacesTest, AnOpeningStillRunningAtTheEndIsWaitedFor) {
  EXPECT_FALSE(places_->openingRuns());
  places_->startOpening(OpeningOrder{row("threadwell")});
  EXPECT_TRUE(places_->openingRuns()) << "the shell hides its window before it waits";
  places_->endOpeningNow();
  EXPECT_FALSE(places_->openingRuns());
  EXPECT_FALSE(places_->openingDone());
  EXPECT_EQ(places_->live(), nullptr);
}

TEST_F(ShellPlacesTest, AnOpeningThatHasEndedNoLongerRunsBeforeItIsCollected) {
  places_->startOpening(OpeningOrder{row(kPlaceWithoutCode)});
  ASSERT_TRUE(waitUntilDone());
  EXPECT_FALSE(places_->openingRuns());
  places_->endOpening();
}

// Asked to stop before it starts, an opening goes no further than its first step and makes nothing ready; asked
// while the place makes itself ready, it ends as stopped once that step returns, and no place is handed over.
TEST_F(ShellPlacesTest, AnOpeningAskedToStopEndsAsStopped) {
  struct Case {
    const char* when;
    bool stopBefore;
    int created;
  };
  for (const Case& asked : {Case{"before it starts", true, 0}, Case{"during the place's own create", false, 1}}) {
    std::atomic<bool> stop{asked.stopBefore};
    LivePlace::Services services;
    services.stop = &stop;
    resetGate(true, asked.stopBefore ? nullptr : &stop);
    std::string why;
    OpenStep step = OpenStep::row;
    EXPECT_EQ(LivePlace::open(heldEntry_, *device_, nullptr, services, {}, 1, PixelSize{64, 48}, why, &step),
              nullptr)
        << asked.when;
    EXPECT_EQ(why, "the opening was stopped") << asked.when;
    EXPECT_EQ(step, OpenStep::notReady) << asked.when;
    EXPECT_EQ(gate.created, asked.created) << asked.when;
  }
  resetGate(true);
}

// The end's bounded wait: an opening that ends once asked to stop is collected; one stuck in its step is left
// behind after the wait, long before its step would have ended, its note removed as quitting is not a crash, and
// ends on its own once the step returns, asked to stop: its place is never drawn.
TEST_F(ShellPlacesTest, TheEndWaitsForAStuckOpeningOnlyAsLongAsItSays) {
  openHeldPlace();
  releaseGate();
  EXPECT_TRUE(places_->endOpeningWithin(10.0)) << "an opening that can end is waited for";
  EXPECT_FALSE(places_->openingRuns());

  openHeldPlace();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_TRUE(testing::exists(notePath())) << "the opening is noted while it runs";
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_FALSE(places_->endOpeningWithin(2.0)) << "the held step holds the opening";
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(20)) << "the held step was not waited out";
  EXPECT_FALSE(places_->openingRuns()) << "the shell no longer counts the opening left behind";
  EXPECT_FALSE(testing::exists(notePath())) << "the note goes with the opening left behind";
  EXPECT_TRUE(openingThreadAlive());
  releaseGate();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (openingThreadAlive() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(openingThreadAlive()) << "the opening left behind ends on its own once its step returns";
  EXPECT_EQ(gate.created, 1);
  EXPECT_EQ(gate.drawn, 0) << "asked to stop, the opening left behind never draws its place";
}

}  // namespace
}  // namespace lum::win
