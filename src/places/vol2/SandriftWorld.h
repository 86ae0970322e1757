#pragma once
// The sand night's turtles on the processor: which lanes along the shore are in range, when each turtle starts
// from the top of the beach, the step it takes on a beat, how visible they all are, and the rectangles of sand
// that must take new track marks. x runs along the shore (the viewpoint travels towards smaller x), z across it
// (the turtles crawl towards larger z until z = 4). Stepped once a frame on the main thread.
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace lum {

// The shore's fixed numbers.
struct SandriftSettings {
  float spacing = 0.9f;      // between turtle lanes along the shore
  float stepLength = 0.04f;  // base length of one step
  float travelSpeed = 0.25f;  // of the viewpoint, units a second
  float zOffset = 0.0f;      // shifts the start line (and the sand's rows)
  float fieldOfView = 45.0f;  // vertical, degrees
  float viewAngle = 12.0f;    // degrees
};

// What the world hears each frame.
struct SandriftHeard {
  bool beat = false;
  double tempo = 120;     // beats a minute
  double quietFor = 1e9;  // seconds since the sound was last above the pacer's threshold
};

// The record the GPU reads for one lane; steps is -1 while the turtle has not started.
struct SandriftTurtle {
  float x = 0;
  float startZ = 0;
  float steps = 0;
  float z = 0;
  float stride = 0;
  float unused[3] = {0, 0, 0};
};
static_assert(sizeof(SandriftTurtle) == 32);

// A world rectangle in which tracks must be stamped.
struct SandriftMark {
  float x0 = 0, x1 = 0, z0 = 0, z1 = 0;
};
static_assert(sizeof(SandriftMark) == 16);

struct SandriftTurtleState {
  bool started = false;
  float startZ = 0;
  std::int32_t steps = 0;
  std::int32_t beats = 0;  // counted since the turtle started
  double lastStep = 0;     // the hearing seconds of the last step
};

// The hashes the lanes are drawn from (mixes of the PCG hash), shared with the sand's kernels.
double sandriftUnit(std::uint32_t v);
double sandriftHash3(std::uint32_t a, std::uint32_t b, std::uint32_t c);

class SandriftWorld {
 public:
  static constexpr std::size_t kMostFrameMarks = 4;
  static constexpr float kBeachTop = 4.0f;

  SandriftWorld(const SandriftSettings& settings, float aspect, float distance);

  // The lanes from 30 units ahead of the viewpoint at x to 2 behind it.
  void laneRange(float x, std::int32_t& first, std::uint32_t& count) const;
  void step(double now, double dt, const SandriftHeard& heard, float travel);

  float laneX(std::int32_t lane) const;
  float stride(std::int32_t lane) const;
  // The lane's sideways wander at z, which its track marks enclose.
  static float wobble(std::int32_t lane, float z);

  float presence() const { return presence_; }
  std::uint32_t count() const { return count_; }
  std::int32_t firstLane() const { return firstLane_; }
  const std::vector<SandriftTurtle>& records() const { return records_; }
  // Four a turtle: x, shown z, stroke phase (radians), visibility.
  const std::vector<float>& poses() const { return poses_; }
  const std::vector<SandriftMark>& frameMarks() const { return frameMarks_; }
  std::size_t pendingMarks() const { return pending_.size() - pendingFirst_; }
  bool clearRequested() const { return clearRequested_; }
  float startLine() const { return startLine_; }
  const SandriftTurtleState* state(std::int32_t lane) const;

 private:
  void startTurtle(std::int32_t lane, float x, float length, float lead, float diff, double tempo,
                   SandriftTurtleState& state);
  void layTrack(std::int32_t lane, float x, float z0, float z1);
  void handOverMarks();

  SandriftSettings settings_;
  float slope_ = 0;
  float startLine_ = 0;
  float leadLimit_ = 0;
  std::unordered_map<std::int32_t, SandriftTurtleState> states_;
  // Marks waiting to be stamped, oldest from `pendingFirst_` on.
  std::vector<SandriftMark> pending_;
  std::size_t pendingFirst_ = 0;
  std::vector<SandriftTurtle> records_;
  std::vector<float> poses_;
  std::vector<SandriftMark> frameMarks_;
  std::int32_t firstLane_ = 0;
  std::uint32_t count_ = 0;
  float presence_ = 0;
  bool clearRequested_ = false;
  bool marksMade_ = false;
};

}  // namespace lum
