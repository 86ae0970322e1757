#pragma once
// The choreography of the murmuration, stepped on the processor once a frame. It moves no bird: it moves the
// places the flock is drawn to and the ripples that run through it, and the flock's rules on the graphics make
// the birds follow. A centre sways slowly and rises with the melody; every two or three minutes an episode of
// forty seconds takes the flock away and, in its middle twenty seconds, down to skim the water; every 23 to 42
// seconds the flock splits into two lobes that pull apart and meet again; beats send ripples through it. All its
// chance is a stateless hash of the seed, so one seed tells one story at one clock.
#include <cstdint>

namespace lum {

struct MurmurStoryInput {
  double clock = 0;
  double dt = 0;  // 0 while paused
  bool newBeat = false;
  float energy = 0;   // about 0 to 1
  float beatHit = 0;  // the new beat's loudness, 0 without one
  float aspect = 1;
  bool voiced = false;
  float note = 0;  // semitones
};

struct MurmurPoint {
  float x = 0;
  float y = 0;
};

class MurmurStory {
 public:
  explicit MurmurStory(std::uint32_t seed) : seed_(seed) {}

  void step(const MurmurStoryInput& input);

  MurmurPoint centre() const { return centre_; }
  MurmurPoint lobeA() const { return lobeA_; }
  MurmurPoint lobeB() const { return lobeB_; }
  MurmurPoint velocityA() const { return velocityA_; }
  MurmurPoint velocityB() const { return velocityB_; }
  float gain() const { return gain_; }
  MurmurPoint beatCentre() const { return beatCentre_; }
  float beatPhase() const { return beatPhase_; }
  float beatAmplitude() const { return beatAmplitude_; }
  float rippleSign() const { return rippleSign_; }
  MurmurPoint strongCentre() const { return strongCentre_; }
  float strongPhase() const { return strongPhase_; }
  float strongAmplitude() const { return strongAmplitude_; }
  float strongSign() const { return strongSign_; }
  float lift() const { return lift_; }
  float away() const { return away_; }
  float skim() const { return skim_; }
  float episodeSide() const { return episodeSide_; }
  float middle() const { return middle_; }
  std::uint64_t splits() const { return splits_; }
  std::uint64_t episodes() const { return episodes_; }
  double episodeStart() const { return episodeStart_; }
  double nextEpisode() const { return nextEpisode_; }

 private:
  float draw(std::uint32_t x) const;
  void followMelody(const MurmurStoryInput& input);
  void runEpisodes(double clock);
  float splitPhase(double clock, float& angle);
  void placeLobes(float split, float angle, double dt);
  void takeBeat(const MurmurStoryInput& input);
  void runRipples(double clock);

  MurmurPoint centre_;
  MurmurPoint lobeA_, lobeB_;
  MurmurPoint velocityA_, velocityB_;
  float gain_ = 1;
  MurmurPoint beatCentre_;
  float beatPhase_ = 0, beatAmplitude_ = 0;
  float rippleSign_ = 1;
  MurmurPoint strongCentre_;
  float strongPhase_ = 0, strongAmplitude_ = 0;
  float strongSign_ = -1;
  float lift_ = 0;
  float away_ = 0;
  float skim_ = -1;
  float episodeSide_ = 1;
  std::uint32_t seed_;
  double lastBeatTime_ = -1e9, lastStrongTime_ = -1e9;
  float beatStrength_ = 1, strongStrength_ = 1;
  MurmurPoint previousA_, previousB_;
  double lastSplitTime_ = -1e9, splitInterval_ = 0;
  float splitSide_ = 1;
  std::uint64_t splits_ = 0;
  float middle_ = 0;
  double episodeStart_ = -1e9, nextEpisode_ = 60;
  std::uint64_t episodes_ = 0;
  bool middleKnown_ = false;
};

}  // namespace lum
