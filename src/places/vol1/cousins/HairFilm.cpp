/*
 * Shows one of seven films on the cinema screen, built through the projector and replaced after
 * kRunSeconds by the next one in the rotation that may be projected and is not retired. step
 * drives each frame: it starts the first film, checks the pace once a film has run two seconds,
 * switches films and sets the fade. checkPace retires a film that runs slowly while the graphics
 * stay busy, then moves on.
 */
#include "places/vol1/cousins/HairFilm.h"

#include <algorithm>
#include <chrono>

#include "os/Log.h"
#include "places/common/DrawingSize.h"

namespace lum {
namespace {

constexpr const char* kTag = "HairEffect 1.0";
constexpr double kCheckSeconds = 2;
// A film counts as slow when it runs under 59.9 frames a second while the graphics are busy over
// 90% of the time.
constexpr double kSlowPace = 59.9;
constexpr double kBusyShare = 0.9;

}  // namespace

bool HairFilm::retired(std::uint64_t index) const {
  return std::find(retired_.begin(), retired_.end(), index) != retired_.end();
}

PixelSize HairFilm::pictureSize(bool processor) { return screenOrProcessorSize(kWidth, kHeight, processor); }

std::uint64_t HairFilm::pick() const {
  if (!projector_) return index_;
  // k runs from 1 to 7, so the search starts just after rotation_ and ends on rotation_ itself.
  for (std::uint64_t k = 1; k <= kFilms.size(); ++k) {
    const std::uint64_t i = (rotation_ + k) % kFilms.size();
    if (projector_->mayProject(kFilms[i]) && !retired(i)) return i;
  }
  return index_;
}

bool HairFilm::show(std::uint64_t index, double now) {
  movie_.reset();
  if (!projector_) return false;
  const char* name = kFilms[index % kFilms.size()];
  const auto start = std::chrono::steady_clock::now();
  movie_ = projector_->project(name, size_.width, size_.height);
  if (!movie_) {
    logErr("%s: the movie renderer for %s could not be built\n", kTag, name);
    return false;
  }
  const double built = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  rotation_ = index;
  index_ = index;
  since_ = now;
  checkTime_ = -1;
  if (verbose()) logOut("HAIRMOVIE now %s, built in %.1f ms\n", name, built);
  return true;
}

void HairFilm::checkPace(double now, std::uint64_t frames, double gpuBusy) {
  if (checkTime_ < 0) {
    checkTime_ = now;
    checkFrames_ = frames;
    checkBusy_ = gpuBusy;
    return;
  }
  const double elapsed = now - checkTime_;
  if (elapsed < kCheckSeconds) return;
  const double pace = static_cast<double>(frames - checkFrames_) / elapsed;
  // For example, 100 frames and 1.9 busy seconds over 2 s give 50 fps and 0.95 busy, so the film
  // is retired.
  const double busy = (gpuBusy - checkBusy_) / elapsed;
  checkTime_ = now;
  checkFrames_ = frames;
  checkBusy_ = gpuBusy;
  if (pace >= kSlowPace || busy <= kBusyShare) return;
  if (!retired(index_)) retired_.push_back(index_);
  if (verbose()) {
    logOut("HAIRMOVIE retired %s: %.1f fps with the GPU %.0f%% busy over %.1f s\n", kFilms[index_], pace,
           busy * 100, elapsed);
  }
  if (const std::uint64_t next = pick(); next != index_) show(next, now);
}

void HairFilm::step(double now, std::uint64_t frames, double gpuBusy, bool ownClock) {
  if (!movie_ && since_ < 0) {
    // With rotation_ at 6 the first pick starts at film 0; if that film cannot be shown, since_ is
    // set so that this block runs only once.
    rotation_ = 6;
    const std::uint64_t first = pick();
    if (projector_ && projector_->mayProject(kFilms[first])) {
      show(first, now);
    } else {
      since_ = now;
    }
  }
  if (!movie_) {
    fade_ = 0;
    return;
  }
  if (!ownClock && now - since_ >= kCheckSeconds) checkPace(now, frames, gpuBusy);
  if (now - since_ >= kRunSeconds) {
    if (const std::uint64_t next = pick(); next != index_) show(next, now);
  }
  const double shown = std::max(0.0, now - since_);
  fade_ = static_cast<float>(std::min(1.0, shown));
  // When another film will follow, the fade also falls over the last second: at 44.5 s shown it is
  // 0.5.
  if (pick() != index_) fade_ = std::min(fade_, static_cast<float>(std::clamp(kRunSeconds - shown, 0.0, 1.0)));
}

}  // namespace lum
