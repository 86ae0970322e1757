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
  // The analysis and capture threads stop here; then a running opening is joined, the frames in flight are
  // finished, and the place, the presenter, the device and the window are destroyed.
  writer_.reset();
  settings_.reset();
}

}  // namespace lum::win
