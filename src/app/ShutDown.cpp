// Shutdown has its own order, not simply the reverse of the start: the kept files are written before anything
// that could fail on the way out is destroyed, and the writer's thread is the last one joined.
#include "app/Shell.h"

namespace lum::win {

void Shell::shutDown() {
  // Nothing was made when the computer was refused.
  if (!settings_) return;
  // Leaving the live wallpaper, stopping the warm-up thread and queueing the pipeline cache and pipelines list
  // jobs come first here once they are in the program.
  settings_->saveAtWindowsEnd();
  stopHearing();
  // A running opening is joined here; then the frames in flight are finished, and the place, the presenter,
  // the device and the window are destroyed.
  releaseHearing();
  writer_.reset();
  settings_.reset();
}

}  // namespace lum::win

namespace lum::win {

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
