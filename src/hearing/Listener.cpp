/*
 * Sits between the analysis thread, which calls hear and feedBeats, and the frame, which calls
 * heardAt and then beatsNow; one mutex guards the analysis, the newest samples and the beat
 * tracker. Outside private mode the frame never waits for that mutex: when it is busy, the last
 * snapshot is repeated and beats answer quietly. Deliveries whose mode differs from privateMode_
 * are dropped.
 */
#include "hearing/Listener.h"

#include <algorithm>

namespace lum {

namespace {

constexpr uint64_t streamKeyFactor = 1000003;

}  // namespace

Listener::Listener(std::unique_ptr<BeatTracking> tracker) : tracker_(std::move(tracker)) {}

void Listener::setPrivateMode(bool on) {
  // Stored under the lock so the mode cannot change in the middle of a locked hear or heardAt.
  std::lock_guard<std::mutex> guard(lock_);
  privateMode_.store(on);
}

void Listener::setBeatsFromHear(bool on) { beatsFromHear_.store(on); }

bool Listener::loadBeats(const std::string& weightsPath) {
  std::lock_guard<std::mutex> guard(lock_);
  // The load is tried only once; later calls only report whether the tracker is loaded.
  if (!loadTried_) {
    loadTried_ = true;
    if (tracker_) tracker_->load(weightsPath);
  }
  return tracker_ && tracker_->loaded();
}

void Listener::hear(const SoundBlock& delivery, bool mode) {
  if (delivery.count == 0 || delivery.samples == nullptr || !(delivery.sampleRate > 0) || mode != privateMode_) {
    return;
  }
  std::lock_guard<std::mutex> guard(lock_);
  // Checked again under the lock, since the mode may have changed while hear waited; the first
  // check only rejects early without locking.
  if (mode != privateMode_) return;
  const std::span<const float> samples(delivery.samples, delivery.count);
  analysis_.advance(samples, delivery.fresh, delivery.sampleRate, delivery.time);
  newestSize_ = std::min(delivery.count, newestCount);
  // Only the newest newestCount samples are kept; the older ones at the front are skipped in both
  // channels alike.
  const auto skipped = static_cast<std::ptrdiff_t>(delivery.count - newestSize_);
  std::copy(samples.begin() + skipped, samples.end(), newest_.begin());
  newestStereo_ = delivery.left != nullptr && delivery.right != nullptr;
  if (newestStereo_) {
    std::copy(delivery.left + skipped, delivery.left + delivery.count, newestLeft_.begin());
    std::copy(delivery.right + skipped, delivery.right + delivery.count, newestRight_.begin());
  }
  rate_ = delivery.sampleRate;
  stream_ = delivery.stream;
  hasSound_ = true;
  // Without this setting the tracker is fed only through feedBeats.
  if (beatsFromHear_) {
    feedTracker({newest_.data(), newestSize_}, analysis_.position(), delivery.stream, delivery.sampleRate);
  }
}

void Listener::feedBeats(std::span<const float> samples, uint64_t position, uint64_t stream, double sampleRate) {
  std::lock_guard<std::mutex> guard(lock_);
  feedTracker(samples, position, stream, sampleRate);
}

void Listener::feedTracker(std::span<const float> samples, uint64_t position, uint64_t stream, double sampleRate) {
  const uint64_t d = samples.size();
  if (!tracker_ || !tracker_->loaded() || !(sampleRate > 0) || position == 0 || d == 0) return;
  uint64_t start = fedPosition_;
  uint64_t gap = 0;
  // A new stream, a first feed or a position that went back starts the tracker's input over.
  bool freshStart = stream != fedStream_ || !feeding_ || position < fedPosition_;
  if (!freshStart && position - fedPosition_ > d) {
    // Samples between the last fed position and this block's start: fed to 10,000, then position
    // 13,000 with 2,048 samples gives 952 zeros.
    gap = position - fedPosition_ - d;
    // Over a second missing: the tracker starts a new stream rather than hear a long hole.
    if (static_cast<double>(gap) > sampleRate) {
      ++restarts_;
      freshStart = true;
    }
  }
  if (freshStart) {
    feeding_ = true;
    fedStream_ = stream;
    start = position > d ? position - d : 0;
    gap = 0;
  }
  fedPosition_ = position;
  start += gap;
  if (start == position) return;
  // A restart gives the same stream a new key, which also resets the count of beats already
  // reported in beatAnswer.
  streamKey_ = stream * streamKeyFactor + restarts_;
  if (gap > 0) {
    zeros_.assign(gap, 0.0f);
    tracker_->feed(zeros_, sampleRate, streamKey_);
  }
  // Only samples not fed before: fed to 10,000, then position 10,800 with 2,048 samples feeds the
  // last 800.
  const uint64_t taken = std::min(d, position - start);
  tracker_->feed(samples.last(taken), sampleRate, streamKey_);
}

bool Listener::heardAt(Heard& heard, double time, uint64_t* hops) {
  if (hops != nullptr) *hops = 0;
  std::unique_lock<std::mutex> guard(lock_, std::defer_lock);
  // In private mode the frame waits for the lock; otherwise a busy lock sends it to the cached
  // snapshot.
  if (privateMode_) {
    guard.lock();
  } else if (!guard.try_lock()) {
    return repeatLastSnapshot(heard, time);
  }
  if (!hasSound_) return false;
  // The snapshot's spans point into these frame copies, which hear never writes, so they stay
  // valid until the next heardAt.
  std::copy(newest_.begin(), newest_.begin() + static_cast<std::ptrdiff_t>(newestSize_), frameSamples_.begin());
  frameSize_ = newestSize_;
  frameSideSize_ = newestStereo_ ? newestSize_ : 0;
  std::copy(newestLeft_.begin(), newestLeft_.begin() + static_cast<std::ptrdiff_t>(frameSideSize_), frameLeft_.begin());
  std::copy(newestRight_.begin(), newestRight_.begin() + static_cast<std::ptrdiff_t>(frameSideSize_), frameRight_.begin());
  heard.sampleRate = rate_;
  heard.stream = stream_;
  const uint64_t merged = analysis_.takeSnapshot(heard, {frameSamples_.data(), frameSize_}, rate_, time);
  analysis_.takeSideSpectra(heard, {frameLeft_.data(), frameSideSize_}, {frameRight_.data(), frameSideSize_});
  if (hops != nullptr) *hops = merged;
  keepSnapshot(heard, time);
  // Taken under the same lock and kept for the frame's first beatsNow.
  lastBeats_ = beatAnswer();
  frameBeats_ = lastBeats_;
  frameBeatsValid_ = true;
  return true;
}

void Listener::keepSnapshot(const Heard& heard, double time) {
  cacheValid_ = true;
  cacheRate_ = heard.sampleRate;
  cacheSeconds_ = heard.windowSeconds;
  cacheSpectrum_ = heard.spectrum;
  cacheLeftSpectrum_ = heard.leftSpectrum;
  cacheRightSpectrum_ = heard.rightSpectrum;
  cachePosition_ = heard.position;
  cacheSummary_ = HopSummary{heard.onsetStrength, heard.kickStrength, heard.onset,        heard.kick,
                             heard.hatStrength,   heard.hat,          heard.midStrength,  heard.lowMidStrength,
                             heard.mid,           heard.sinceOnset,   heard.lastInterval, heard.tempoGuess,
                             heard.tempoConfidence};
  cacheTime_ = time;
  // Once set, repeated snapshots extrapolate sinceOnset instead of answering 0.
  if (heard.onset || heard.sinceOnset > 0) heardOnset_ = true;
}

// The analysis thread holds the lock: the frame sees the last snapshot again, with no new events (they wait in
// the merge for the next locked snapshot) and the time since the last onset carried forward.
bool Listener::repeatLastSnapshot(Heard& heard, double time) {
  if (!cacheValid_) return false;
  // capturePeak and stream are kept from the caller's record; every event field stays at its
  // default.
  const float capturePeak = heard.capturePeak;
  const uint64_t stream = heard.stream;
  heard = Heard{};
  heard.capturePeak = capturePeak;
  heard.stream = stream;
  heard.sampleRate = cacheRate_;
  heard.samples = {frameSamples_.data(), frameSize_};
  heard.windowSeconds = cacheSeconds_;
  heard.nyquist = cacheRate_ * 0.5;
  heard.windowStart = time - cacheSeconds_;
  heard.spectrum = cacheSpectrum_;
  heard.leftSpectrum = cacheLeftSpectrum_;
  heard.rightSpectrum = cacheRightSpectrum_;
  heard.position = cachePosition_;
  heard.tempoGuess = cacheSummary_.tempoGuess;
  heard.tempoConfidence = cacheSummary_.tempoConfidence;
  heard.sinceOnset = heardOnset_ ? static_cast<float>((time - cacheTime_) + cacheSummary_.sinceOnset) : 0.0f;
  frameBeats_ = quietAnswer();
  frameBeatsValid_ = true;
  return true;
}

HeardBeats Listener::beatsNow() {
  // The first call after a snapshot returns the answer taken with it without locking; later calls
  // in the frame ask the tracker again.
  if (frameBeatsValid_) {
    frameBeatsValid_ = false;
    return frameBeats_;
  }
  std::unique_lock<std::mutex> guard(lock_, std::defer_lock);
  if (privateMode_) {
    guard.lock();
  } else if (!guard.try_lock()) {
    return quietAnswer();
  }
  lastBeats_ = beatAnswer();
  return lastBeats_;
}

HeardBeats Listener::quietAnswer() const {
  HeardBeats answer = lastBeats_;
  answer.newBeat = false;
  // Marking every beat as reported means a frame that found the lock busy reports no new beat.
  answer.alreadyReported = answer.beatCount;
  return answer;
}

HeardBeats Listener::beatAnswer() {
  HeardBeats answer;
  answer.loaded = tracker_ && tracker_->loaded();
  if (!answer.loaded) return answer;
  answer.beatCount = tracker_->beatCount();
  uint64_t earlier = 0;
  // Beats reported under the same key count as earlier; a new key counts from 0, and the min keeps
  // alreadyReported at most beatCount.
  if (streamKey_ == keyAtReport_) {
    earlier = reportedBeats_;
  } else {
    keyAtReport_ = streamKey_;
  }
  answer.alreadyReported = std::min(answer.beatCount, earlier);
  reportedBeats_ = answer.beatCount;
  answer.newBeat = tracker_->newBeats();
  answer.sinceBeat = answer.beatCount > 0 ? tracker_->secondsTakenIn() - tracker_->lastBeatSeconds() : 0.0;
  answer.streamKey = streamKey_;
  return answer;
}

}  // namespace lum
