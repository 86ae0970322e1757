#pragma once
// The cave's painted horses: one walking across the wall, or a pair walking in from both sides, stopping face
// to face, rearing and dancing for four beats and walking on. They step in time with the beats, livelier when
// the music is louder, carry their heads with the melody and rear on the beat after a loudness accent.
#include <array>
#include <cstdint>

namespace lum {

struct HorseFrame {
  double beats = 0;
  double dt = 0;
  bool voiced = false;
  double note = 0;
  double halfWidth = 1.95;  // the visible half-width in scene units
  double loudRatio = 1;
  bool accentNow = false;
};

// What the stroke builder poses: the horse's place, size and facing and how its legs, head and body move.
struct HorsePose {
  double x = 0, y = 0, size = 1, dir = 1, gait = 0, phase = 0;
  std::array<double, 4> legAmp{1, 1, 1, 1};
  std::array<double, 4> legOff{};
  double tilt = 0, rear = 0, dance = 0, gaitPhase = 0;
};

// A painted stroke: a segment (x₀, y₀, x₁, y₁) in scene units and its widths, layer and shade.
struct HorseStroke {
  std::array<float, 4> segment{};
  std::array<float, 4> look{};
};

class CaveHorse {
 public:
  // Fresh on the wall at `x`, facing `dir`, drawn `size` high and walking `speed` times the alone pace.
  void start(double x, double dir, double size, double speed);
  void step(const HorseFrame& frame);
  HorsePose pose() const;

  bool active = false;
  double x = 0, dir = 1, size = 1.55, speed = 1;
  double stop = 0, dance = 0;
  double lastBeats = 0, lastWholeBeat = -1;
  double rearTime = -1, rearLift = 0;
  std::uint32_t beatCounter = 0;

 private:
  void onBeat(const HorseFrame& frame);
  void follow(double dt);

  double phase_ = 0, loudPeak_ = 1;
  double gait_ = 0.8, gaitTarget_ = 0.8, stride_ = 1, strideTarget_ = 1;
  std::array<double, 4> legAmp_{1, 1, 1, 1}, legAmpTarget_{1, 1, 1, 1};
  std::array<double, 4> legOff_{}, legOffTarget_{};
  double tilt_ = 0, tiltTarget_ = 0;
  bool rearPending_ = false;
  double gaitPhase_ = 0;
};

class CaveHorsePair {
 public:
  enum class State { idle, walkingIn, waiting, dancing, leaving };

  // The pair's scale for a visible half-width; below 0.45 the frame is too narrow for two.
  static double scaleFor(double halfWidth);
  static bool tooNarrow(double halfWidth);

  void start(std::array<CaveHorse, 2>& horses, double halfWidth);
  void step(std::array<CaveHorse, 2>& horses, const HorseFrame& frame);

  State state = State::idle;
  double danceBeats = -1;
  double level = 0;  // the fire's surge target while the pair dances
  double scale = 1;
};

// Builds the horse's strokes, the body's mass first, then its outline: at most min(most, 96).
int caveHorseStrokes(const HorsePose& pose, HorseStroke* out, int most);

}  // namespace lum
