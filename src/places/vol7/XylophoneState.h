#pragma once
// The xylophone's simulation: it follows the music's level, smooths the chroma, asks the key finder for the key
// and picks the note, turns each fresh onset into a strike of the right bar by the mallet of that bar's half,
// swings the mallets so that each strike lands on a whole beat, rings the struck bars, sends little notes
// floating up, and bounces the board on the beat follower's lines and on section changes.
#include <array>
#include <cstdint>
#include <optional>

#include "places/vol7/BeatFollower.h"
#include "places/vol7/XylophoneKey.h"

namespace lum {

struct XylophoneInput {
  double dt = 0;
  double beats = 0;
  double rate = 0;
  double trackerBeats = 0;
  bool trackerLocked = false;
  bool kick = false;
  bool onset = false;
  bool paused = false;
  std::int32_t section = 0;
  float loudness = 0;
  Chroma chroma{};
};

struct XylophoneMallet {
  std::int32_t restBar = 0;
  std::int32_t targetBar = 0;
  float startX = 0;
  float x = 0;
  float drop = 0;
  float headOffset = 0;
  float headX = 0;
  float angle = 1.05f;
  float angleLift = 1.15f;
  float lift = 0;
  float liftFrom = 0;
  float liftPeak = 0;
  float liftShown = 0;
  std::int32_t swing = 0;  // 0 idle, 1 waiting, 2 swinging
  double landingBeat = 0;
  double waitTime = 0;
  float progress = 0;
  double sinceStrike = 1000;
  double sinceGlow = 1000;
  float glowStrength = 0;
  float glow = 0;
  std::int32_t largestJump = 0;
  std::int32_t strikeCount = 0;
};

struct FloatingNote {
  bool active = false;
  std::int32_t bar = 0;
  float x = 0;
  float y = 0;
  float size = 0;
  float phase = 0;
  double age = 0;
  double spawnBeat = 0;
};

class XylophoneState {
 public:
  static constexpr int kBars = 8;
  static constexpr int kNotes = 8;

  explicit XylophoneState(std::uint32_t seed);

  void step(const XylophoneInput& input);

  static float barX(int bar) { return 0.215f * float(bar) - 1.19f; }

  float playing() const { return playing_; }
  float level() const { return level_; }
  std::int32_t strikes() const { return strikes_; }
  std::int32_t leader() const { return leader_; }
  float bounceLevel() const { return bounceLevel_; }
  float energy() const { return energy_; }
  const XylophoneKey& keyFinder() const { return key_; }
  std::optional<std::int32_t> note() const { return note_; }
  const std::array<XylophoneMallet, 2>& mallets() const { return mallets_; }
  const std::array<FloatingNote, kNotes>& notes() const { return notes_; }
  double sinceStruck(int bar) const { return sinceStruck_[bar]; }
  float strikeStrength(int bar) const { return strikeStrength_[bar]; }
  double lastBeats() const { return lastBeats_; }
  const BeatFollower& follower() const { return follower_; }
  // The board's bounce and its envelope now.
  float boardBounce() const;
  float bounceEnvelope() const;
  float bounceKick() const;

 private:
  float draw();
  int barOfDegree(int degree, int tonicBar) const;
  void requestStrike(const XylophoneInput& input, double rate);
  bool request(int mallet, int bar, double rate, double beats);
  std::optional<int> alternativeBar(int mallet, int note) const;
  void stepMallet(int k, double w, double rate, double beats);
  void strike(int k, int bar, float strength, double beats);
  void followLeader(double w);
  void bounceBoard(const XylophoneInput& input, double w, double rate);

  std::uint32_t random_;
  float peak_ = 0.05f;
  float level_ = 0;
  float playing_ = 0;
  bool musicOn_ = false;
  Chroma chromaShown_{};
  XylophoneKey key_;
  std::optional<std::int32_t> note_;
  double lastBeats_ = 0;
  double lastPositiveRate_ = 0;
  double sinceOnset_ = 1000;
  std::int32_t onsetCount_ = 0;
  std::int32_t struckCount_ = 0;
  double sinceAny_ = 1000;
  float energy_ = 1;
  std::int32_t lastStruckBar_ = 0;
  float bounceLevel_ = 0;
  std::int32_t leader_ = 1;
  double sinceBounce_ = 1000;
  float bounceTo_ = 0;
  float bounceEnv_ = 0;
  float bounceFrom_ = 0;
  std::array<double, kBars> sinceStruck_{};
  std::array<float, kBars> strikeStrength_{};
  std::array<XylophoneMallet, 2> mallets_{};
  std::array<FloatingNote, kNotes> notes_{};
  BeatFollower follower_;
  std::int32_t strikes_ = 0;
};

}  // namespace lum
