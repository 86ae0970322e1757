#pragma once
// The man raking the flooded bog about 62 m out on the left of the view: strokes of his rake in time with the
// beat, a few metres' walk now and then, the rake lifted high (every other time shaken) on louder and quieter
// sections, and the rake shouldered as the boom comes by. Timed in beats, so that he freezes when the beat
// clock stands still. His pose is 22 numbers in his own frame; his figure, 16 points in world metres.
#include <array>
#include <cstdint>

namespace lum {

// A point or direction of the raker's own frame: forward along his yaw, up from half a metre below the water,
// and to the side.
struct RakerVector {
  float a = 0;
  float up = 0;
  float d = 0;
};

struct CranberryPose {
  float yaw = 0;
  RakerVector hips{0, 0.95f, 0};
  float lean = 0.22f;
  float footA = 0.24f;
  float footB = -0.18f;
  RakerVector handA;
  RakerVector handB;
  RakerVector butt;
  RakerVector head;
  float bodyContact = 0;
  float footContactA = 0;
  float footContactB = 0;
};

struct FigurePoint {
  float x = 0;
  float y = 0;
  float z = 0;
};

// Hips, chest, head, hip joints, feet, shoulders, elbows, hands, the rake's butt and head, and the centre of
// the figure's bounding box.
using CranberryFigure = std::array<FigurePoint, 16>;

struct RakerInput {
  double beats = 0;
  double dt = 0;
  float stir = 0;
  std::int32_t section = 0;
  float boomReach = 0;
  float boomHalfWidth = 0;
};

class CranberryRaker {
 public:
  static constexpr float kDepth = 62.0f;
  static constexpr std::size_t kRakeHead = 14;
  static constexpr std::size_t kCentre = 15;

  CranberryRaker() = default;
  // Made from three draws of the world's second state, whose third word becomes his own.
  explicit CranberryRaker(std::uint32_t& state);

  // One frame; true on the frame a stroke's rake head goes into the water away from the boom.
  bool step(const RakerInput& input);
  CranberryFigure figure(float heightOffset) const;
  // The largest distance from the figure's centre to its points, with a margin for the limbs' thickness.
  static float boundingRadius(const CranberryFigure& figure);
  float boomNearness() const;
  float boomGap() const;
  CranberryPose pose() const;

  std::uint32_t random = 1;
  bool started = false;
  double lastBeats = 0;
  double secondsPerBeat = 0.5;
  float stir = 0;
  float position = -20;
  float heading = 0;
  bool side = false;
  std::int32_t walkState = 0;  // 0 raking, 1 turning, 2 walking, 3 settling
  bool strokeActive = false;
  bool walkAsked = false;
  double phaseStart = 0;
  double progress = 0;
  std::int32_t beatsPerStep = 1;
  std::int32_t beatsPerStroke = 2;
  float effort = 0.45f;
  float length = 0;
  float from = 0;
  std::int32_t strokesSinceWalk = 0;
  float walkRemaining = 0;
  float walkDirection = 1;
  bool stepFoot = true;
  float turnFrom = 0;
  float turnTo = 0;
  std::int32_t raiseState = 0;  // 0 none, 1 raising, 2 held up, 3 lowering
  bool shake = false;
  float shakeOffset = 0;
  CranberryPose savedPose;
  double raiseStart = 0;
  std::int32_t raiseBeats = 1;
  float raiseProgress = 0;
  float boomReach = 0;
  float boomHalfWidth = 0;
  std::uint64_t strokes = 0;
  std::uint64_t walks = 0;
  std::uint64_t raised = 0;

 private:
  std::int32_t beatsFor(float seconds) const;
  float strokeDirection() const;
  float roomAhead() const;
  void startStroke(double b);
  bool strokeStep(double b);
  void beginWalk(double b);
  void turnStep(double b);
  void walkStep(double b);
  void settleStep(double b);
  void beginRaise(double b);
  void raiseStep(double b);

  CranberryPose workingPose() const;
  CranberryPose strokePose(float reach, float lift) const;
  CranberryPose carryPose(float p) const;
  CranberryPose shoulderPose() const;
  CranberryPose heldPose(float swing) const;
  CranberryFigure figureOf(const CranberryPose& pose, float heightOffset) const;
};

}  // namespace lum
