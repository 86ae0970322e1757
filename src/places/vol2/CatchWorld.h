#pragma once
// The Catch's game, kept on the processor: cut gems in a shallow box seen by a fixed camera. Three dark gems and
// three travellers walk on legs timed by the beat; fallers drop in at the bars of the music, spun by a rotor that
// turns fast or slow with the music. A traveller rising into a faller tosses it back up (helped); a dark gem
// meeting one strikes it into shards (shattered). Everything moves in fixed steps of 1/120 s.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "places/vol2/ShardCells.h"

namespace lum {

// A walker's move from one point to another, timed in beats.
struct CatchLeg {
  float from[3] = {0, 0, 0};
  float to[3] = {0, 0, 0};
  double start = 0;   // beat
  double length = 1;  // beats
  bool curved = false;
  std::array<float, 25> arc{};  // length along the curve at every 24th of it

  // Where the leg puts its walker at beat `b`: eased in and out, at an even speed along a curve.
  std::array<float, 3> at(double b) const;
  // The curve's point at `u`: it leaves and arrives moving up or down, its sideways travel in the middle.
  std::array<float, 3> curveAt(float u) const;
  void measureArc();
};

struct CatchGem {
  enum Kind : std::int32_t { Traveller = 0, Faller = 1, DarkGem = 2 };
  enum Gait : std::uint8_t { Pause = 0, Creep = 1, Recoil = 5 };

  float x = 0, y = 0, z = 0;
  float vx = 0, vy = 0, vz = 0;
  float radius = 0;
  float mass = 0;      // fallers only, for two fallers meeting
  float spinRate = 0;  // radians a second about the vertical
  float spinAngle = 0;
  float tiltX = 0, tiltY = 0;  // a walker leans with its velocity
  Kind kind = Traveller;
  std::uint32_t id = 0;
  bool gone = false;
  Gait gait = Pause;
  bool legActive = false;
  CatchLeg leg;
  double pauseWindow[2] = {-1, -1};
  bool strikeWeighed = false;
  bool retreating = false;  // a dark gem that was retreating cannot strike
  std::int32_t prey = -1;   // id of the faller a walker is after
  float throbPhase = 0, throbRate = 0;

  bool walker() const { return kind != Faller; }
};

struct CatchShard {
  float x = 0, y = 0, z = 0;
  float vx = 0, vy = 0, vz = 0;
  float orientation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // orthonormal rows
  float spin[3] = {0, 0, 0};                                    // angular velocity
  float size = 0;                                               // bounding radius
  float refraction = 0;
  float dispersion = 0;
  float age = 0;
  std::int32_t planeCount = 0;
  float planes[ShardCell::kMostFaces][4] = {};  // in the gem's own frame, offsets times the faller's radius
};

// What the place hands in each frame; values that are not finite count as 0.
struct CatchHeard {
  bool kick = false;
  float kickStrength = 0;
  bool onset = false;
  float onsetStrength = 0;
  bool hat = false;
  float hatStrength = 0;
  float peak = 0;
  float rms = 0;
  float low = 0, mid = 0, high = 0;
};

// Two gems that keep touching, followed by the trace.
struct CatchContact {
  std::uint32_t first = 0;   // the dark gem
  std::uint32_t second = 0;  // a faller, or a dark gem of a higher id
  bool darkPair = false;
  float seconds = 0;     // how long they have touched
  float nextReport = 0;  // in seconds of touching; 0 before the first
};

// Whether a gem's five-sided outline touches another gem's or a disc, and how to push them apart.
struct GemTouch {
  bool touching = false;
  float nx = 0, ny = 0;  // from the first toward the second
  float depth = 0;
};
GemTouch gemsTouch(float x1, float y1, float r1, float x2, float y2, float s2, bool disc);

// Sends a helped faller up to seven tenths of the view's half height.
void tossUp(CatchGem& faller);

class CatchWorld {
 public:
  static constexpr std::size_t kMostGems = 32;
  static constexpr std::size_t kMostShards = 96;
  static constexpr std::size_t kCells = 40;
  static constexpr float kStep = 1.0f / 120.0f;
  static constexpr float kDepth = -0.9f;

  // The half height of the view at depth z.
  static float viewHalfHeight(float z);

  explicit CatchWorld(std::uint32_t seed);

  void setAspect(float aspect);
  void feed(const CatchHeard& heard);
  void resetLoudest();
  // The frame's step: `dt` held to 0.25 s and run in steps of 1/120 s, the remainder carried to the next frame.
  void advance(float dt, double beats, double rate);

  // The box half width and half height a gem of radius r stays in at depth z.
  float boxWidth(float r, float z) const;
  float boxHeight(float r, float z) const;

  const std::vector<CatchGem>& gems() const { return gems_; }
  std::vector<CatchGem>& gems() { return gems_; }
  const std::vector<CatchShard>& shards() const { return shards_; }
  std::uint32_t helped() const { return helped_; }
  std::uint32_t shattered() const { return shattered_; }
  std::uint32_t hits() const { return hits_; }
  float aspect() const { return aspect_; }
  float stepTime() const { return stepTime_; }
  float worldTime() const { return worldTime_; }
  std::uint64_t steps() const { return steps_; }
  float silence() const { return silence_; }
  float loudness() const { return loudness_; }
  float loudest() const { return loudest_; }
  bool rotorFast() const { return rotorFast_; }
  float rotorSpeed() const { return rotorSpeed_; }
  float flash() const { return flash_; }
  float hitGlow() const { return hitGlow_; }
  float hatGlow() const { return hatGlow_; }
  float bassSwell() const { return bassSwell_; }
  float hitGlowFollower() const { return hitGlowFollower_; }
  float hatGlowFollower() const { return hatGlowFollower_; }
  // The band followers of low (0), middle (1) and high (2).
  float fastBand(int band) const { return fast_[band]; }
  float slowBand(int band) const { return slow_[band]; }
  float peakBand(int band) const { return peakBand_[band]; }
  double rate() const { return rate_; }
  double lastBeat() const { return lastBeat_; }

  // Writes the game's course to the log: the loudness every five seconds, the rotor's changes and gems that
  // keep touching.
  void setTrace(bool on) { trace_ = on; }

  // Adds a faller just above the top of the view, lifted `lift` radii more; nothing past 32 gems.
  void addFaller(float lift);
  // Breaks a faller struck by a dark gem into shards.
  void shatter(const CatchGem& faller, const CatchGem& darkGem);
  void moveShards(float dt);

 private:
  float draw();
  void addDarkGem(int lane);
  void addTraveller(int lane);
  CatchGem newGem(CatchGem::Kind kind);
  void keep(CatchGem gem);
  float laneOffset(int lane, float u) const;
  void step(float dt, double beat);
  void decay(float dt);
  void spring(float dt);
  void turnRotor(float dt);
  void moveGem(CatchGem& gem, float dt, double beat);
  void holdFallersInside();
  void removeGone();
  void countHits();
  void dropAtBars(double beat);

  // Legs.
  void walk(CatchGem& gem, double beat, float dt);
  void nextLeg(CatchGem& gem, double start);
  bool blocked(const CatchGem& gem, float x, float y) const;
  bool chasePrey(CatchGem& gem, double start, float hereX, float hereY);
  bool wander(CatchGem& gem, double start, float hereX, float hereY);
  void flee(CatchGem& gem, double start, float hereX, float hereY);
  void setLeg(CatchGem& gem, double start, float toX, float toY, double length, bool curved);
  void clampIntoBox(const CatchGem& gem, float& x, float& y) const;

  // Traces.
  void traceLoudness(float dt);
  void traceContacts(float d);
  void traceGem(const CatchGem& gem) const;

  // Contacts.
  void resolve(std::size_t i, std::size_t j, double beat, double recoilLength);
  void recoil(CatchGem& gem, float dx, float dy, double beat, double length);
  void bump(CatchGem& a, CatchGem& b, float depth, float nx, float ny, double beat);
  void meetFaller(CatchGem& walker, CatchGem& faller);

  std::vector<CatchGem> gems_;
  std::uint32_t nextId_ = 0;
  std::uint32_t state_;
  float stepTime_ = 0;
  float kick_ = -1, hit_ = -1;
  float peak_ = 0, rms_ = 0;
  float silence_ = 0;
  float loudness_ = 0, loudest_ = 0;
  float low_ = 0, mid_ = 0, high_ = 0;
  float fast_[3] = {0, 0, 0}, slow_[3] = {0, 0, 0}, peakBand_[3] = {0, 0, 0};
  float flash_ = 0;
  float hat_ = -1;
  float hatGlow_ = 0, hatGlowFollower_ = 0, hitGlow_ = 0, hitGlowFollower_ = 0;
  float bassTop_ = 0, bassSwell_ = 0, bassSpeed_ = 0;
  float rotorSpeed_ = 1;
  bool rotorFast_ = false;
  double bar_ = 0;
  bool counting_ = false;
  float barKick_ = -1;
  bool barHit_ = false;
  std::uint32_t hits_ = 0;
  float aspect_ = 16.0f / 9.0f;
  double lastBeat_ = 0;
  bool beatClockStarted_ = false;
  double rate_ = 2.0;
  std::uint32_t helped_ = 0, shattered_ = 0;
  std::vector<CatchShard> shards_;
  std::vector<ShardCell> cells_;
  float worldTime_ = 0;
  std::uint64_t steps_ = 0;
  bool trace_ = false;
  float reportTime_ = 3.0f;
  float traceClock_ = 0;
  std::vector<CatchContact> contacts_;
};

}  // namespace lum
