#pragma once
// One run of lum-place: the software device without a window, the place opened through the live place at the
// asked size, its frames recorded and submitted one at a time, each finished by the program's own output pass
// into a screen of our own, grabbed as PNG where asked; then the place's statistics. The made pipelines are taken
// from and kept in the program's own cache file in the user's data folder ($XDG_DATA_HOME chooses it).
#include <cstdint>
#include <memory>
#include <string>

#include "ChosenMedia.h"
#include "PlaceArguments.h"
#include "SoundFeed.h"
#include "effect/LivePlace.h"
#include "effect/RaysCheck.h"
#include "render/PipelinesAhead.h"
#include "render/RenderDevice.h"
#include "render/vulkan/OffscreenOutput.h"
#include "win/AppBundle.h"
#include "os/TextRasterizer.h"

namespace lum::place {

class PlaceRun {
 public:
  PlaceRun(const Arguments& arguments, const EffectEntry& entry);
  PlaceRun(const PlaceRun&) = delete;
  PlaceRun& operator=(const PlaceRun&) = delete;
  // Closes the place before the services it was given.
  ~PlaceRun();

  // The device, the output pass, the sound and the place; false after a line saying what failed.
  bool open();
  // Every frame in turn; false after a line naming the frame that failed.
  bool runFrames(SoundFeed& feed);
  // The place's statistics, one line each, then the run's own summary.
  void printStatistics() const;
  // False after a line saying how many, when the device refused any draw of the run: each is a fault.
  bool noDrawRefused() const;
  // The pipelines made this run, kept with those taken from the program's cache file, when it holds more.
  void keepPipelines();

 private:
  bool makeDevice();
  void noteKeptPipelines();
  bool makeOutput();
  bool openPlace();
  bool runFrame(SoundFeed& feed, std::uint64_t number);
  // The frame's sound, then the live place's advance.
  bool hear(SoundFeed& feed, std::uint64_t number);
  // The place's passes and the output pass, submitted and waited for, and the grab when one is due.
  bool draw(std::uint64_t number);
  void giveCommands(std::uint64_t number);
  void takeResize(std::uint64_t number);
  bool writeGrab(const vulkan::ReadBack& grab, std::uint64_t number) const;
  bool grabs(std::uint64_t number) const;

  const Arguments& arguments_;
  const EffectEntry& entry_;
  PixelSize size_;
  std::size_t nextCommand_ = 0;
  std::size_t nextResize_ = 0;
  std::uint64_t onsets_ = 0;
  std::uint64_t framesDrawn_ = 0;
  std::string cachePath_;
  KeptCacheState keptCache_;

  // Made in this order, released in reverse: the place goes before everything it was handed.
  std::unique_ptr<RenderDevice> device_;
  std::unique_ptr<win::RaysCheck> rays_;
  std::unique_ptr<TextRasterizer> text_;
  std::unique_ptr<vulkan::OffscreenOutput> output_;
  std::unique_ptr<ChosenMedia> media_;
  std::unique_ptr<AppBundle> bundle_;
  std::unique_ptr<win::LivePlace> place_;
};

}  // namespace lum::place
