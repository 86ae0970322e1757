/*
 * Runs the title's states and softens its pictures. update measures the frame step, resets on a
 * new change count, and queues new lines. It then moves visibility by state and starts carving on
 * the next whole beat once setLetters has run and the title is fully visible. writeOutputs derives
 * the cursor, progress and fade the drawing reads. boxBlurTwice works on any coverage picture.
 */
#include "places/vol2/CatchTitle.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

double smootherstep(double v) { return v * v * v * (10 - 15 * v + 6 * v * v); }

// One pass of a box of 2r + 1 samples along `count` values `stride` apart, edges repeated.
void boxPass(std::vector<float>& values, std::size_t start, std::size_t count, std::size_t stride, int radius) {
  // The line is copied first, so each sum reads unblurred neighbours rather than values already
  // written in this pass.
  std::vector<float> line(count);
  for (std::size_t i = 0; i < count; ++i) line[i] = values[start + i * stride];
  const auto at = [&](long i) { return line[std::size_t(std::clamp(i, 0L, long(count) - 1))]; };
  for (std::size_t i = 0; i < count; ++i) {
    float sum = 0;
    for (long k = -radius; k <= radius; ++k) sum += at(long(i) + k);
    values[start + i * stride] = sum / float(2 * radius + 1);
  }
}

}  // namespace

// Pending lines are dropped either way. A carving or carved title fades out over 1.5 seconds and
// keeps its picture meanwhile. A title that is only Ready goes idle at once and returns true,
// since its picture must go.
bool CatchTitle::reset(double seconds) {
  lastReset_ = seconds;
  pending_.clear();
  if (state_ == Carving || state_ == Carved) {
    state_ = FadingOut;
    fadeStart_ = seconds;
    done_ = false;
    sectionAfterDone_ = false;
    return false;
  }
  if (state_ == Ready) {
    state_ = Idle;
    lines_.clear();
    letters_.clear();
    lettersReady_ = false;
    return true;
  }
  return false;
}

// Visibility changes by 1 per 2.5 seconds in either direction.
void CatchTitle::fadeUp(double step) { visibility_ = std::min(1.0, visibility_ + step / 2.5); }

// Returns true only once visibility reaches 0 and the title has been cleared.
bool CatchTitle::fadeDown(double step) {
  visibility_ = std::max(0.0, visibility_ - step / 2.5);
  if (visibility_ > 0) return false;
  state_ = Idle;
  forgetLines();
  pending_.clear();
  done_ = false;
  sectionAfterDone_ = false;
  return true;
}

void CatchTitle::forgetLines() {
  lines_.clear();
  letters_.clear();
  lettersReady_ = false;
}

bool CatchTitle::update(double seconds, double beats, double rate, bool sectionHeard, std::int32_t changeCount,
                        std::uint64_t version, const std::string& first, const std::string& second) {
  // The step is capped at 1/30 s so a stall cannot jump the fade; the first frame steps 0.
  const double step = started_ ? std::clamp(seconds - lastTime_, 0.0, 1.0 / 30) : 0.0;
  lastTime_ = seconds;
  started_ = true;
  // A section heard after carving is done makes the carved title fade down.
  if (sectionHeard && done_) sectionAfterDone_ = true;
  bool changed = false;
  if (changeCount != changeCountSeen_) {
    changeCountSeen_ = changeCount;
    changed = reset(seconds);
  }
  if (version != versionSeen_) {
    versionSeen_ = version;
    if (!first.empty()) {
      // New lines reset the title only if the last reset was over 4 seconds ago, so a change and
      // new lines arriving together reset once. An empty first line still marks the version as
      // seen.
      if (seconds - lastReset_ > 4) changed = reset(seconds) || changed;
      pending_ = {first};
      if (!second.empty()) pending_.push_back(second);
    }
  }
  // FadingOut lasts at most 1.5 seconds, after which the lines are dropped whatever the
  // visibility.
  if (state_ == FadingOut && seconds - fadeStart_ >= 1.5) {
    state_ = Idle;
    forgetLines();
    changed = true;
  }
  switch (state_) {
    case FadingOut:
      if (pending_.empty()) {
        changed = fadeDown(step) || changed;
      } else {
        fadeUp(step);
      }
      break;
    case Idle:
      if (pending_.empty()) {
        visibility_ = std::max(0.0, visibility_ - step / 2.5);
      } else {
        lines_ = std::move(pending_);
        pending_.clear();
        letters_.clear();
        lettersReady_ = false;
        state_ = Ready;
        changed = true;
        fadeUp(step);
      }
      break;
    case Ready:
      fadeUp(step);
      break;
    case Carving:
    case Carved:
      if (sectionAfterDone_) {
        changed = fadeDown(step) || changed;
      } else {
        fadeUp(step);
      }
      break;
  }
  // Carving starts at the next whole beat.
  if (state_ == Ready && lettersReady_ && visibility_ >= 1) {
    carveStart_ = std::floor(beats) + 1;
    state_ = Carving;
  }
  writeOutputs(seconds, beats, rate);
  return changed;
}

void CatchTitle::writeOutputs(double seconds, double beats, double rate) {
  showing_ = false;
  fading_ = 0;
  cursorLine_ = 0;
  letter_ = 0;
  letterProgress_ = 0;
  letterSeconds_ = 1000;
  letterIndex_ = 0;
  const auto lineCount = std::uint32_t(lines_.size());
  if (state_ == Carving || state_ == Carved) {
    showing_ = true;
    // t counts beats since carving began. Letter k is carved during beat k, its progress easing
    // over the first 0.35 of that beat; t = 2.175 carves letter 2 at half progress.
    const double t = beats - carveStart_;
    const auto letters = std::uint32_t(letters_.size());
    // letterSeconds divides by rate, which is held at 0.5 or more.
    const double beat = std::max(0.5, rate);
    // With no letters, or once t passes the last letter's beat, the title is Carved and the cursor
    // moves past the last line.
    if (letters == 0 || (t >= 0 && std::floor(t) >= letters)) {
      state_ = Carved;
      done_ = true;
      cursorLine_ = lineCount;
      letterProgress_ = 1;
      if (letters > 0) {
        letterIndex_ = letters - 1;
        letterSeconds_ = float((t - (letters - 1)) / beat);
      }
    } else if (t < 0) {
      cursorLine_ = letters_[0].first;
      letter_ = letters_[0].second;
    } else {
      const auto k = std::uint32_t(std::floor(t));
      const double f = t - k;
      cursorLine_ = letters_[k].first;
      letter_ = letters_[k].second;
      letterProgress_ = float(smootherstep(std::clamp(f / 0.35, 0.0, 1.0)));
      letterIndex_ = k;
      letterSeconds_ = float(f / beat);
      if (k + 1 == letters && f >= 0.35) done_ = true;
    }
  } else if (state_ == FadingOut) {
    showing_ = true;
    cursorLine_ = lineCount;
    letterProgress_ = 1;
    fading_ = float(std::clamp((seconds - fadeStart_) / 1.5, 0.0, 1.0));
  }
  easedVisibility_ = float(smootherstep(visibility_));
}

void CatchTitle::setLetters(const std::vector<TextPlacement>& lines) {
  letters_.clear();
  // Each letter is a pair of line and place for places not marked as spaces.
  for (std::size_t i = 0; i < lines.size(); ++i)
    for (std::size_t j = 0; j < lines[i].spaces.size(); ++j)
      if (!lines[i].spaces[j]) letters_.emplace_back(std::uint32_t(i), std::uint32_t(j));
  lettersReady_ = true;
}

std::vector<TextRun> CatchTitle::runs() const {
  std::vector<TextRun> runs;
  // The first line is set at 120 points, the others at 64.
  for (std::size_t i = 0; i < lines_.size(); ++i) runs.push_back({lines_[i], i == 0 ? 120.0 : 64.0});
  return runs;
}

TextPicture boxBlurTwice(const TextPicture& picture, int radius) {
  // An empty picture comes back unchanged. Otherwise coverage is blurred as floats and rounded
  // back to 0..255.
  if (picture.empty()) return picture;
  const std::size_t w = picture.width, h = picture.height;
  std::vector<float> values(picture.coverage.size());
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = float(picture.coverage[i]) / 255.0f;
  // Two rounds of separable box passes give a smoother, wider falloff than one.
  for (int round = 0; round < 2; ++round) {
    for (std::size_t row = 0; row < h; ++row) boxPass(values, row * w, w, 1, radius);
    for (std::size_t column = 0; column < w; ++column) boxPass(values, column, h, w, radius);
  }
  TextPicture blurred{picture.width, picture.height, std::vector<std::uint8_t>(values.size())};
  for (std::size_t i = 0; i < values.size(); ++i)
    blurred.coverage[i] = std::uint8_t(std::lround(255.0f * std::clamp(values[i], 0.0f, 1.0f)));
  return blurred;
}

}  // namespace lum
