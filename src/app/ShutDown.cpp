// Shutdown has its own order, not simply the reverse of the start: the kept files are written before anything
// that could fail on the way out is destroyed, and the writer's thread is the last one joined.
#include <cstdio>
#include <cstdlib>

#include "app/Clock.h"
#include "app/Folders.h"
#include "app/Shell.h"
#include "os/Log.h"
#include "win/ChosenVideoWall.h"

namespace lum::win {
namespace {
// Quitting waits no longer than this for an opening still at work.
constexpr double openingWaitSeconds = 3.0;
}  // namespace

void Shell::shutDown() {
  // Nothing was made when the computer was refused.
  if (!settings_) return;
  leaveLiveWallpaper();
  stopWarmUp();
  queuePipelineJobs();
  keepSettingsNow();
  stopHearing();
  if (!closePlaces()) {
    endLeavingOpening();
    return;
  }
  rays_.reset();
  presenter_.reset();
  device_.reset();
  live_.reset();
  if (window_) window_->destroy();
  window_.reset();
  // The pack is destroyed here (its fetcher stops), then its dialogs. Waits for the app bundle, released next.
  pack_.reset();
  packDialogs_.reset();
  releaseHearing();
  // The places are closed, so the lists are theirs no more; a job still running holds what it needs.
  volumeFilms_.reset();
  videos_.reset();
  pictures_.reset();
  choiceDialogs_.reset();
  emptyPhotos_.reset();
  words_.reset();
  writer_.reset();
  settings_.reset();
}

}  // namespace lum::win

namespace lum::win {

void Shell::keepSettingsNow() {
  if (window_) settings_->takePlacement(window_->placement());
  settings_->saveAtWindowsEnd();
}

void Shell::queuePipelineJobs() {
  if (!device_) return;
  RenderDevice& device = *device_;
  const KeepFile keep = [](const std::string& path, std::string_view bytes, const char* label) {
    return keepFile(path, bytes, label);
  };
  const std::uint64_t sum = shutdownListSum(warmUp_, device.keptCache());
  writer_->put("pipelines", [&device, this, sum, keep, path = pipelineCachePath(dataBase_)] {
    keepPipelineCache(device, path, sum, keptCache_, keep);
  });
  writer_->put("pipelines asked", [&device, keep, path = pipelinesListPath(dataBase_)] {
    keepPipelinesAsked(device, path, keep);
  });
}

void Shell::leaveLiveWallpaper() {
  // The desktop is left as it was; the settings keep the choice for the next run.
  if (live_ && live_->isLiveWallpaper()) live_->switchBackdrop(false, secondsNow(), SwitchCause::ending);
}

void Shell::stopWarmUp() {
  warmUp_.stop.exchange(true);
  if (!warmUpThread_.joinable()) return;
  // The pipeline being made is finished first: meanwhile no frozen window stays on the screen.
  if (warmUp_.running.load()) window_->hide();
  warmUpThread_.join();
}

bool Shell::closePlaces() {
  // A running opening is asked to stop and waited for a little (with the window off the screen), then the
  // frames in flight end, then the place and the held picture.
  if (places_ && places_->openingRuns()) window_->hide();
  if (places_ && !places_->endOpeningWithin(openingWaitSeconds)) return false;
  if (presenter_) presenter_->finishFrames();
  if (choice_) choice_->dropPending();
  places_.reset();
  choice_.reset();
  // The closed places' video readers end after their current step; the video libraries must not be torn down
  // under one, but a reader stuck in a file does not hold the program for more than a second.
  ChosenVideoWall::waitForReaders(1.0);
  return true;
}

// An opening stuck in a step of its own still uses the device, the window and the places' services, so none of
// them may be destroyed under it: once the settings (already written) and the kept files are on the disk, the
// process ends where it stands.
void Shell::endLeavingOpening() {
  logErr("place: an opening still at work after %.0f seconds was left behind; the program ends without it\n",
         openingWaitSeconds);
  writer_->drain();
  std::fflush(nullptr);
  std::_Exit(exitCode_);
}

void Shell::stopHearing() {
  // The analysis thread first: it waits on the rings the capture fills.
  if (analysis_) analysis_->stop();
  if (capture_) capture_->stop();
}

void Shell::releaseHearing() {
  analysis_.reset();
  capture_.reset();
  listener_.reset();
  soundRings_.reset();
}

}  // namespace lum::win
