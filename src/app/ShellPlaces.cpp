#include "app/ShellPlaces.h"

#include <algorithm>
#include <chrono>

#include "app/Clock.h"
#include "app/Settings.h"
#include "effect/EffectRegistry.h"
#include "os/Log.h"
#include "os/ThreadName.h"
#include "os/ThreadPriority.h"
#include "render/RenderDevice.h"
#include "render/vulkan/FreedMemory.h"
#include "render/vulkan/Presenter.h"
#include "render/vulkan/VulkanDevice.h"
#include "win/Win32Window.h"

namespace lum::win {
namespace {

const EffectEntry* findLobby() {
  const EffectEntry* entries = effectsBegin();
  for (std::size_t i = 0; i < effectCount(); ++i) {
    if (entries[i].descriptor != nullptr && entries[i].descriptor->usesOwnVideo != 0) return &entries[i];
  }
  return nullptr;
}

// What the opening thread owns: its job (kept by the main thread too), and copies of everything it opens with.
struct OpeningStart {
  std::shared_ptr<OpeningJob> job;
  vulkan::VulkanDevice* device = nullptr;
  AppBundle* bundle = nullptr;
  LivePlace::Services services;
  std::function<bool(const EffectEntry&)> mayShowInside;
  std::string beatWeightsPath;
  std::uint32_t launch = 0;
  PixelSize size;
  RehearsalDevice rehearsalDevice;  // empty when the opening is not rehearsed
  std::string shaderFolder;
};

// The place opened first on a device of its own, whose making is not the opening's: the caption's percentage
// counts the program's device alone. The device goes before the opening goes on, and with it what it compiled
// reaches the driver's cache on disk; what it held in the heaps is handed back, so that it is not kept beneath
// the place opened for real.
void rehearse(const OpeningStart& start) {
  render::ShaderMaking own(render::steadyNanoseconds());
  render::ShaderMaking::install(&own);
  std::string why;
  if (std::unique_ptr<RenderDevice> device = start.rehearsalDevice()) {
    const Rehearsal rehearsal{start.bundle,      start.services, start.beatWeightsPath,
                              start.launch,      start.size,     start.shaderFolder};
    if (!rehearseOpening(*start.job->entry, *device, rehearsal, why) && !start.job->stop.load()) {
      logErr("place: %s could not be rehearsed on a device of its own: %s\n", effectSlug(start.job->entry),
             why.c_str());
    }
  }
  vulkan::detail::handBackAllFreedMemory(start.device->facts().isCpu);
  render::ShaderMaking::install(start.job->making.get());
  render::ShaderMaking::mark() = render::steadyNanoseconds();
}

void openingThread(OpeningStart start) {
  os::nameThisThread("Sonorelume: opening a place");
  // The place on screen keeps its pace while this one is made: the making yields to the frames, and the threads
  // it starts inherit that.
  os::beneathFramesForThisThread();
  // The place closed for this one has just left its memory in the heaps.
  vulkan::detail::handBackAllFreedMemory(start.device->facts().isCpu);
  render::ShaderMaking::install(start.job->making.get());
  render::ShaderMaking::mark() = render::steadyNanoseconds();
  start.services.mayProject = &start.mayShowInside;
  start.services.stop = &start.job->stop;
  if (start.rehearsalDevice) rehearse(start);
  OpeningJob& job = *start.job;
  std::unique_ptr<LivePlace> place = LivePlace::open(*job.entry, *start.device, start.bundle, start.services,
                                                     start.beatWeightsPath, start.launch, start.size, job.why,
                                                     &job.step);
  // The first frame's one-off costs are paid here, under the opening's notice, rather than on the frame loop.
  std::string unseenWhy;
  if (place && !job.stop.load() && !place->drawUnseenFrame(unseenWhy)) {
    logErr("place: %s's first frame could not be drawn while it opened: %s\n", effectSlug(job.entry),
           unseenWhy.c_str());
  }
  job.result = std::move(place);
  job.done.store(true, std::memory_order_release);
  render::ShaderMaking::install(nullptr);
}

// A place may be drawn inside another only when it may run here and a person could choose it.
std::function<bool(const EffectEntry&)> mayShowInside(PlaceRows rows) {
  return [rows = std::move(rows)](const EffectEntry& entry) {
    return mayRunHere(&entry) &&
           std::find(rows.entries.begin(), rows.entries.end(), &entry) != rows.entries.end();
  };
}

}  // namespace

OpeningJob::~OpeningJob() {
  if (thread.joinable()) thread.join();
}

PlaceRows openableRows(const PlaceRows& rows) {
  PlaceRows openable;
  std::size_t run = 0;
  std::size_t lastRun = rows.volumes.size();  // the source run of the last kept row
  for (std::size_t i = 0; i < rows.entries.size(); ++i) {
    while (run < rows.volumes.size() && i >= rows.volumes[run].first + rows.volumes[run].count) ++run;
    if (!placeIsBuilt(rows.entries[i])) continue;
    if (run < rows.volumes.size()) {
      if (run != lastRun) openable.volumes.push_back(VolumeRun{rows.volumes[run].name, openable.rows.size(), 0});
      ++openable.volumes.back().count;
      lastRun = run;
    }
    openable.rows.push_back(rows.rows[i]);
    openable.entries.push_back(rows.entries[i]);
  }
  return openable;
}

ShellPlaces::ShellPlaces(OpeningSupplies supplies)
    : supplies_(std::move(supplies)), note_(supplies_.openingNotePath) {}

ShellPlaces::~ShellPlaces() {
  endOpeningNow();
  if (supplies_.presenter != nullptr) supplies_.presenter->finishFrames();
  live_.reset();
}

void ShellPlaces::endOpeningNow() {
  if (job_) {
    job_->stop.store(true);
    joinAndDropJob();
    note_.clear();
  }
  opened_.reset();
}

// The opening thread holds the job too: joined first, it has let go of it, and the job ends here.
void ShellPlaces::joinAndDropJob() {
  if (job_ && job_->thread.joinable()) job_->thread.join();
  job_.reset();
}

bool ShellPlaces::endOpeningWithin(double seconds) {
  if (!job_) return true;
  job_->stop.store(true);
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!job_->done.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (job_->done.load(std::memory_order_acquire)) {
    endOpeningNow();
    return true;
  }
  // Quitting is not a crash: the note of the opening goes all the same.
  job_->thread.detach();
  job_.reset();
  note_.clear();
  return false;
}

PlaceRows ShellPlaces::rows() { return openableRows(placeRows()); }

const EffectEntry* ShellPlaces::lobby() { return findLobby(); }

bool ShellPlaces::liveWallpaper() { return supplies_.window->liveWallpaper; }

std::shared_ptr<RenderTarget> ShellPlaces::livePicture() { return live_ ? live_->picture() : nullptr; }

void ShellPlaces::closeLive() {
  // The frames in flight may still read the closed place's pictures.
  supplies_.presenter->finishFrames();
  live_.reset();
}

void ShellPlaces::startOpening(const OpeningOrder& order) {
  RenderDevice& device = *supplies_.device;
  const char* slug = effectSlug(order.entry);
  device.setAskingPlace(slug);
  joinAndDropJob();
  job_ = std::make_shared<OpeningJob>();
  OpeningJob& job = *job_;
  job.entry = order.entry;
  job.memoryFailuresAtStart = device.memoryFailures();
  job.driverFailuresAtStart = device.driverFailures();
  job.startSeconds = secondsNow();
  job.making = std::make_unique<render::ShaderMaking>(render::steadyNanoseconds());
  const auto counted = supplies_.pipelinesPerPlace->find(slug);
  job.expected = counted != supplies_.pipelinesPerPlace->end() ? counted->second : 0;
  OpeningStart start;
  start.job = job_;
  // Every device this program makes is a Vulkan one.
  start.device = &static_cast<vulkan::VulkanDevice&>(device);
  start.bundle = supplies_.bundle;
  start.services = supplies_.services;
  start.mayShowInside = mayShowInside(rows());
  start.beatWeightsPath = supplies_.beatWeightsPath;
  start.launch = ++launchCounter_;
  start.size = supplies_.pictureArea();
  // What the driver compiled for a place kept from an earlier run, or opened in this one, is on disk already.
  if (supplies_.rehearsalDevice && !placeKept(order.entry)) {
    start.rehearsalDevice = supplies_.rehearsalDevice;
    start.shaderFolder = supplies_.shaderFolder;
  }
  note_.note(slug);
  job.thread = std::thread(openingThread, std::move(start));
}

bool ShellPlaces::openingRuns() const { return job_ && !job_->done.load(std::memory_order_acquire); }

bool ShellPlaces::openingDone() { return job_ && job_->done.load(std::memory_order_acquire); }

std::int32_t ShellPlaces::openingPercent() {
  if (!job_) return -1;
  return win::openingPercent(job_->expected, job_->making->makes());
}

OpeningEnd ShellPlaces::endOpening() {
  OpeningEnd end;
  if (!job_) return end;
  job_->thread.join();
  const RenderDevice& device = *supplies_.device;
  end.opened = job_->result != nullptr;
  end.why = std::move(job_->why);
  end.step = job_->step;
  end.memoryRanOut = device.memoryFailures() > job_->memoryFailuresAtStart;
  end.driverRefused = device.driverFailures() > job_->driverFailuresAtStart;
  end.deviceLost = device.isLost();
  end.seconds = secondsNow() - job_->startSeconds;
  if (end.opened) openedThisRun_.emplace(effectSlug(job_->entry));
  opened_ = std::move(job_->result);
  joinAndDropJob();
  note_.clear();
  return end;
}

void ShellPlaces::keepOpened() { live_ = std::move(opened_); }

void ShellPlaces::dropOpened() { opened_.reset(); }

void ShellPlaces::setCaption(const CaptionLines& lines) {
  caption_ = lines;
  supplies_.window->setCaption(lines.first, lines.second);
}

void ShellPlaces::setTitle(const std::string& title) { supplies_.window->setTitle(title); }

void ShellPlaces::startWarmUp(const EffectEntry* first) {
  if (supplies_.startWarmUp) supplies_.startWarmUp(first);
}

void ShellPlaces::rememberPlace(std::string_view slug) { supplies_.settings->settings().place = slug; }

bool ShellPlaces::placeKept(const EffectEntry* entry) {
  const std::string_view slug = effectSlug(entry);
  if (openedThisRun_.contains(slug)) return true;
  return supplies_.keptPlaces != nullptr && supplies_.keptPlaces->contains(slug);
}

}  // namespace lum::win
