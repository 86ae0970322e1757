#pragma once
// The Spark's net on the processor: 160 points of light linked to their six nearest, through which charge only
// spreads. Charge leaps two or three links on the beat (or on each kick without a beat clock), crawls to the
// weakest neighbour on each hi-hat and echoes a beat later from where it landed; every point it reaches flares
// and cools. After a second of silence nothing new starts, while what is in flight still lands. One generator,
// seeded once, fixes the whole behaviour for a given run of inputs.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lum {

struct SparkNode {
  float homeX = 0;  // resting place in net units: x in [-1.6, 1.6], y in [-0.88, 0.88]
  float homeY = 0;
  float x = 0;  // drawn place this frame, the home plus a slow wobble
  float y = 0;
  float charge = 0;       // at most 1.6
  float flash = 0;        // 1 when a jump lands, fading
  double litAt = -1e9;    // clock time of the last landing
  std::uint8_t mark = 0;  // a rare marked point, drawn larger
};

struct SparkJump {
  std::uint16_t from = 0;
  std::uint16_t to = 0;
  std::uint8_t kind = 0;        // SparkSystem::kLeap or kCrawl
  std::uint8_t generation = 0;  // 0 for a burst or a crawl, one more than its parent for an echo
  std::uint8_t bright = 0;      // drawn larger and hotter, echoes threefold
  float amount = 0;             // charge carried, taken from the source at launch
  double start = 0;             // clock times of launch and landing
  double arrive = 0;
  float bend = 0;  // sideways bend of its curve, in [-0.3, 0.3]
};

struct SparkEcho {
  std::uint16_t node = 0;
  std::uint8_t generation = 0;
  std::uint8_t count = 1;  // 1 or 3 jumps
  double when = 0;         // clock time
};

// What the place hands in each frame.
struct SparkHits {
  bool kick = false;
  float kickStrength = 0;
  bool hat = false;
  float hatStrength = 0;
  bool onset = false;
  float peak = 0;  // the largest absolute sample
};

// One sprite of the sprite buffer, as the vertex function reads it.
struct SparkSprite {
  float x = 0;        // the net's x times the aspect scale
  float y = 0;        // net units, -0.88 to 0.88
  float size = 0;     // net units
  float opacity = 0;  // a point's charge held to [0, 1]; 1 for a jump's head, 0.3 for its trail
  float r = 0;        // linear, may pass 1
  float g = 0;
  float b = 0;
  float mark = 0;  // 1 for a marked point
};
static_assert(sizeof(SparkSprite) == 32);

class SparkSystem {
 public:
  static constexpr std::size_t kNodes = 160;
  static constexpr std::size_t kMostJumps = 64;
  static constexpr std::size_t kTrail = 17;  // sprites behind a jump's head
  static constexpr std::size_t kMostSprites = kNodes + kMostJumps * (1 + kTrail);
  static constexpr std::uint8_t kLeap = 0;
  static constexpr std::uint8_t kCrawl = 1;
  static constexpr std::uint8_t kUnreachable = 255;

  // Scatters, relaxes and links the net and lights five of its points; a seed of 0 counts as 2654435769.
  explicit SparkSystem(std::uint32_t seed);

  // Records this frame's hits for the next advance.
  void feed(const SparkHits& hits);
  // One frame of `dt` seconds (held to 0 to 0.1); the beat clock counts when `rate` is above 0 and `beats` finite.
  void advance(float dt, double beats, double rate);
  // Starts one jump from `from` (-1 picks a charged point) carrying `amount` (below 0: derived from the
  // strength). False, with nothing changed, when it cannot start.
  bool launch(std::uint8_t kind, float strength, double beats, double rate, std::int32_t from, std::uint8_t generation,
              float amount);
  // The points, then each jump's head and trail, into `out` up to `capacity`; the number written.
  std::size_t writeSprites(SparkSprite* out, std::size_t capacity, float aspect) const;

  const std::vector<SparkNode>& nodes() const { return nodes_; }
  SparkNode& node(std::size_t index) { return nodes_[index]; }
  const std::vector<SparkJump>& jumps() const { return jumps_; }
  const std::vector<SparkEcho>& echoes() const { return echoes_; }
  const std::uint16_t* neighboursOf(std::size_t index) const { return &neighbours_[index * 6]; }
  std::uint8_t hops(std::size_t from, std::size_t to) const { return hops_[from * kNodes + to]; }
  double clock() const { return clock_; }
  float quiet() const { return quiet_; }
  std::uint32_t generatorState() const { return state_; }

 private:
  float draw();
  std::size_t drawIndex(std::size_t count);
  void scatter();
  void relax();
  void findNeighbours();
  void countHops();
  void land(const SparkJump& jump, double echoDelay);
  void launchEchoes(double beats, double rate);
  void burst(float strength, double beats, double rate);
  std::int32_t chargedSource();
  std::int32_t crawlTarget(std::size_t from) const;
  std::int32_t leapTarget(std::size_t from);
  bool isDestination(std::size_t node) const;
  void writeJump(const SparkJump& jump, float xs, SparkSprite* out, std::size_t capacity, std::size_t& count) const;

  std::vector<SparkNode> nodes_;
  std::vector<std::uint16_t> neighbours_;  // six a point, nearest first
  std::vector<SparkJump> jumps_;
  std::vector<SparkEcho> echoes_;
  std::vector<std::uint8_t> hops_;  // fewest links between two points, kUnreachable when none
  std::uint32_t state_;
  double clock_ = 0;
  float kickMax_ = -1;
  float hatMax_ = -1;
  bool struck_ = false;
  float heldKick_ = -1;
  double lastBeat_ = 0;
  bool beatSeen_ = false;
  float peak_ = 0;
  float quiet_ = 0;
  float excitement_ = 0;
};

}  // namespace lum
