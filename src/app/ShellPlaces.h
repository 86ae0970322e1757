#pragma once
// The shell's side of the place choice: the live place, the one opening that runs on a thread of its own, and
// the place an opening made while it waits to be kept or dropped. The main thread polls the opening once a
// pass and joins its thread only after it has said that it is done.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "app/OpeningNote.h"
#include "app/PlaceChoice.h"
#include "effect/LivePlace.h"
#include "effect/OpeningRehearsal.h"
#include "render/ShaderMaking.h"

namespace lum {
class AppBundle;
class RenderDevice;
}  // namespace lum

namespace lum::vulkan {
class VulkanPresenter;
}

namespace lum::win {

class SettingsKeeper;
class Win32Window;

// One opening: written by its thread until `done`, read by the main thread after the join. The main thread and
// the opening thread share it, so that an opening left behind at the end keeps what it writes to.
struct OpeningJob {
  const EffectEntry* entry = nullptr;
  std::unique_ptr<LivePlace> result;
  std::string why;
  OpenStep step = OpenStep::notReady;
  std::uint64_t memoryFailuresAtStart = 0;
  std::uint64_t driverFailuresAtStart = 0;
  double startSeconds = 0;
  std::unique_ptr<render::ShaderMaking> making;  // every pipeline made for the place counts in it
  std::int32_t expected = 0;  // the pipelines list's count for the place
  std::atomic<bool> done{false};
  std::atomic<bool> stop{false};  // raised when the opening is no longer wanted
  std::thread thread;

  // Waits for the thread unless it was left to end on its own.
  ~OpeningJob();
};

// What every opening is given besides its row.
struct OpeningSupplies {
  RenderDevice* device = nullptr;
  vulkan::VulkanPresenter* presenter = nullptr;
  Win32Window* window = nullptr;
  AppBundle* bundle = nullptr;
  LivePlace::Services services;
  std::string beatWeightsPath;
  const std::map<std::string, std::int32_t>* pipelinesPerPlace = nullptr;
  // The places whose pipelines an earlier run asked for and whose kept pipeline cache the driver took.
  const std::set<std::string, std::less<>>* keptPlaces = nullptr;
  SettingsKeeper* settings = nullptr;
  std::string openingNotePath;  // where the place being opened is noted; empty notes nothing
  std::function<void(const EffectEntry* first)> startWarmUp;
  // The size a place draws at: the largest repeat tile, else the window's.
  std::function<PixelSize()> pictureArea;
  // Makes the device a place not yet kept is first opened on (effect/OpeningRehearsal.h); absent, no opening is
  // rehearsed. Its kernels are read from `shaderFolder`.
  RehearsalDevice rehearsalDevice;
  std::string shaderFolder;
};

class ShellPlaces final : public PlaceWorld {
 public:
  explicit ShellPlaces(OpeningSupplies supplies);
  // Waits for a running opening and closes what is open.
  ~ShellPlaces() override;

  PlaceRows rows() override;
  const EffectEntry* lobby() override;
  bool liveWallpaper() override;
  std::shared_ptr<RenderTarget> livePicture() override;
  void closeLive() override;
  void startOpening(const OpeningOrder& order) override;
  bool openingDone() override;
  std::int32_t openingPercent() override;
  OpeningEnd endOpening() override;
  void keepOpened() override;
  void dropOpened() override;
  void setCaption(const CaptionLines& lines) override;
  void setTitle(const std::string& title) override;
  void startWarmUp(const EffectEntry* first) override;
  void rememberPlace(std::string_view slug) override;
  bool placeKept(const EffectEntry* entry) override;

  LivePlace* live() const { return live_.get(); }
  const CaptionLines& caption() const { return caption_; }
  // Whether an opening's thread is still at work (started and not yet done).
  bool openingRuns() const;
  // At the end: waits for a running opening and drops what it made.
  void endOpeningNow();
  // At the end, bounded: asks a running opening to stop and waits for it at most `seconds`. False when it is
  // still running then: it is left to end on its own, and the device and window it uses must outlive it (the
  // caller ends the process rather than destroy them).
  bool endOpeningWithin(double seconds);

 private:
  void joinAndDropJob();

  OpeningSupplies supplies_;
  OpeningNote note_;
  std::unique_ptr<LivePlace> live_;
  std::shared_ptr<OpeningJob> job_;
  std::unique_ptr<LivePlace> opened_;
  std::uint32_t launchCounter_ = 0;
  std::set<std::string, std::less<>> openedThisRun_;  // the slugs of the places opened so far
  CaptionLines caption_;
};

// The place rows that can be opened: those whose code is in this program.
PlaceRows openableRows(const PlaceRows& rows);

}  // namespace lum::win
