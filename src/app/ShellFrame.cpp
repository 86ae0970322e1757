// One frame of the live place: the same-place-again check, the pace's waits and the new picture's step, the
// picture scale, the place's advance with the hearing tally, the hold rule, the present, and what follows it.
#include <algorithm>

#include "app/Clock.h"
#include "app/MessageBox.h"
#include "app/Notices.h"
#include "app/Shell.h"
#include "effect/EffectRegistry.h"
#include "os/Log.h"

namespace lum::win {
namespace {

void logLine(const std::optional<std::string>& line) {
  if (!line) return;
  logOut("%s\n", line->c_str());
  flushLog();
}

PictureSize pictureSize(PixelSize size) { return {size.width, size.height}; }

}  // namespace

bool Shell::drawFrame(double timeAfterPump) {
  LivePlace& live = *places_->live();
  const PixelSize area = pictureArea();
  // The pack is polled with the place's name, the area and whether an opening runs; a pack just installed
  // reopens a painting that has a wider picture, so that the new picture is used at once.
  const char* slug = effectSlug(&live.entry());
  pack_->poll(slug, area.width, area.height, choice_->opening());
  if (!choice_->opening() && pack_->takeArrived() && hasWidePicture(slug)) {
    choice_->reopen();
    return true;
  }
  if (choice_->widerCheck(live.effect().wantsWiderPicture(area.width, area.height), area.width, area.height)) {
    return true;
  }

  pace_.beginPass(timeAfterPump);
  const bool keepsGpuTime = device_->facts().timestamps;
  const double gpuSeconds = live.gpu().last.load(std::memory_order_relaxed);
  const double frameTime = pace_.frameTime(keepsGpuTime, gpuSeconds, outsideDrawing_);
  outsideDrawing_ = 0;
  logLine(pace_.watch(frameTime));
  DisplayWait displayWait;
  if (pace_.waitsForDisplay()) {
    const vulkan::ShownWait shown = presenter_->waitShown(pace_.pace().hz, pace_.keptUp(frameTime));
    displayWait = {shown.usedDisplayWait, shown.shown, shown.seconds};
  }
  const double passTime = pace_.afterDisplayWait(displayWait);
  PictureAsk ask;
  ask.sizeChanged = !(area == lastDrawnSize_);
  ask.pausedSeconds = personPause_.total;
  if (live_) {
    // Slow on battery: the place advances on every divisor-th frame while every frame is still presented.
    ask.backdropState = static_cast<std::uint8_t>(live_->backdrop().watch.state);
    ask.divisor = live_->backdrop().watch.divisor;
  }
  ask.placeHasPicture = live.picture() != nullptr;
  const PictureStep step = pace_.nextPicture(ask);

  if (step.newPicture) {
    followScale(live, area, keepsGpuTime ? gpuSeconds : 0.0, passTime);
    advanceLive(live, step, passTime);
  }
  frameShowsHeld_ = choice_->keepHeld(passTime, live.effect().bakeProgress().state);
  frameAdvances_ = step.newPicture;
  frameWhy_.clear();
  const vulkan::PresentResult result = presenter_->present(drawFrame_, false);
  if (!frameWhy_.empty()) logErr("frame: %s\n", frameWhy_.c_str());
  return afterPresent(result, step.newPicture);
}

void Shell::followScale(LivePlace& live, const PixelSize& area, double gpuSeconds, double passTime) {
  const BakeProgress bake = live.effect().bakeProgress();
  ScalePass pass;
  pass.openGeneration = choice_->openGeneration();
  pass.slug = effectSlug(&live.entry());
  pass.size = pictureSize(area);
  pass.hz = pace_.pace().hz;
  pass.pictureInterval = pace_.pictureInterval();
  // The lobby's films are drawn whole.
  pass.drawnWhole = live.entry().descriptor->usesOwnVideo != 0;
  pass.counts = bakeLetsTimeCount(true, bake.state, bake.steady ? 1 : 0);
  pass.gpuSeconds = gpuSeconds;
  pass.now = passTime;
  logLine(scale_.follow(pass));
  logLine(scale_.observe(pass));
}

void Shell::advanceLive(LivePlace& live, const PictureStep& step, double passTime) {
  live.advance(*listener_, passTime, passTime, step.seconds(), frameNumber_, soundRings_->openPeak());
  const Hearing& heard = live.hearingRecord();
  logLine(tally_.add(passTime, loudestSincePicture_, heard.kick, heard.onset, heard.beats));
  loudestSincePicture_ = 0;
  ++frameNumber_;
}

std::shared_ptr<RenderTarget> Shell::fillFrame(vulkan::Frame& frame, PixelSize screen) {
  LivePlace& live = *places_->live();
  if (frameAdvances_) {
    lastDrawnSize_ = screen;
    const PictureSize drawn = scale_.drawingSize(pictureSize(screen));
    if (!live.add(frame, PixelSize{std::max(drawn.width, 1u), std::max(drawn.height, 1u)}, frameWhy_)) {
      return nullptr;
    }
  }
  return frameShowsHeld_ ? choice_->held() : live.picture();
}

bool Shell::afterPresent(const vulkan::PresentResult& result, bool newPicture) {
  restAfterPresent(result.status, [this](int milliseconds) { rest(milliseconds); });
  if (result.status == vulkan::PresentStatus::lost) {
    // Out of sight because the desktop went away, the window is made again when it comes back.
    if (window_->checkWindows()) return true;
    // The box needs the ordinary window, in front of the desktop.
    if (live_ && live_->isLiveWallpaper()) live_->switchBackdrop(false, secondsNow(), SwitchCause::needsWindow);
    messageBox(stoppedCaption, graphicsLostText);
    return false;
  }
  if (result.status == vulkan::PresentStatus::shown && newPicture) places_->live()->countShown();
  if (result.status == vulkan::PresentStatus::shown && !frameShowsHeld_ && places_->live()->picture()) {
    choice_->pictureShown(secondsNow());
  }
  Presented presented;
  presented.shown = result.status == vulkan::PresentStatus::shown;
  presented.work = result.secondsToPresent;
  presented.imageWait = result.secondsToImage;
  logLine(pace_.presented(presented, scale_.drawnWhole() ? "" : scale_.label(), settings_->settings().frametimes));
  return true;
}

}  // namespace lum::win
