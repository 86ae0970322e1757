#pragma once
// One place's own hearing: once a frame it turns the listener's snapshot into 192 smoothed band levels,
// loudness and silence, a smooth beat position that follows the music's beats, a decaying beat pulse, section
// changes, phrase marks and the melody's note. Its beats come from a neural beat tracker in a private listener,
// locked to a grid; without a tracker, or before the grid first locks, a clock on the tempo guess stands in.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "hearing/BeatClock.h"
#include "hearing/BeatLock.h"
#include "hearing/Hearing.h"
#include "hearing/Listener.h"
#include "hearing/MelodyTracker.h"
#include "hearing/SectionWatch.h"

namespace lum {

// The place hearing's result of a frame.
struct PlaceHeard {
  std::array<float, FrameUniforms::bandCount> bands{};
  float low = 0, mid = 0, high = 0;
  float peakBand = 0;
  float rms = 0;
  float peak = 0;
  bool silent = false;
  bool gridBeat = false;       // the beat lock placed a beat this frame
  bool trackerLocked = false;  // the lock has had a period at least once
  double trackerBeats = 0;     // the grid's beat count with its fraction, or the clock's phase before a lock
  bool trackerPulsed = false;
  float trackerPulse = 0;
  BeatTarget target;
  double beats = 0;  // the smooth beat position
  double rate = 0;
  double tempo = 0;
  std::int32_t section = 0;
  bool phraseMark = false;  // pictures and videos may change now
  bool melodyVoiced = false;
  float melodyNote = 0;
  bool melodyArrived = false;
};

class PlaceHearing {
 public:
  struct Settings {
    std::string beatNetPath;  // empty: no beat tracker
    bool wantsMelody = false;
    bool waitForMelody = false;  // wait for each melody analysis (a projected place that draws offline)
  };

  explicit PlaceHearing(Settings settings);
  PlaceHearing(const PlaceHearing&) = delete;
  PlaceHearing& operator=(const PlaceHearing&) = delete;

  // Once a frame, from the snapshot of the same frame; `time` is the frame's hearing time.
  PlaceHeard& build(PlaceHeard& out, const FrameTime& time, const Heard& heard);

  // Feeds the tracker and runs the beat grid and the intervals.
  void stepBeats(const FrameTime& time, const Heard& heard, PlaceHeard& out);

  // The beat position and rate the glide steers to: the tracker's intervals while fresh, else the clock.
  static BeatTarget beatTarget(const BeatClock& clock, const BeatIntervals& intervals, double t);

  bool beatsLoaded() const { return beatsLoaded_; }
  const BeatLock& lock() const { return lock_; }

 private:
  void bandLevels(const Heard& heard, double dt, PlaceHeard& out);
  void loudness(const Heard& heard, double dt, PlaceHeard& out);
  void trackerBeats(double t, PlaceHeard& out);
  void pulse(double dt, PlaceHeard& out);
  void phrase(PlaceHeard& out);
  void followMelody(const FrameTime& time, const Heard& heard, PlaceHeard& out);
  void watchPause(bool silent, double dt);

  // Destroyed in reverse: the melody tracker (waiting for its analysis) first, then the listener.
  Settings settings_;
  Listener listener_;
  bool beatsLoaded_ = false;
  std::uint64_t lastStream_ = 0;
  BeatLock lock_;
  BeatIntervals intervals_;
  bool everLocked_ = false;
  float pulse_ = 0;
  double pulsePhase_ = 0;
  bool pauseFlag_ = true;
  float silentRun_ = 0;
  float soundRun_ = 0;
  BeatClock clock_;
  BeatGlide glide_;
  double silence_ = 0;
  SectionWatch sections_;
  double lastMark_ = 0;
  double lastBeats_ = 0;
  std::array<float, FrameUniforms::bandCount> levels_{};
  std::unique_ptr<MelodyTracker> melody_;
  std::uint64_t melodyStream_ = 0;
  double melodyFedUntil_ = -1;
};

}  // namespace lum
