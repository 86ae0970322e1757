#pragma once
// The Shellfield's window onto its endless terrain: 145 × 145 lattice nodes 0.45 units apart round a centre,
// the lattice's 41,760 edges as tube points that follow the ground, a bead at every node and a 289 × 289 ground
// mesh under them. Each node keeps its own place on the hue circle and all of them turn together. The builder
// fills the three lists on its own thread whenever the eye enters a new cell and hands them over, swapped,
// never copied. The thread lives as long as the builder, so that a new cell costs no allocation.
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "places/common/OklabColour.h"

namespace lum {

struct ShellfieldTubePoint {
  float position[3];
  float normal[3];    // horizontal, across the edge
  float binormal[3];  // tangent × normal
  float colour[3];
  float radius;
};
static_assert(sizeof(ShellfieldTubePoint) == 52);

struct ShellfieldBead {
  float position[3];
  float zero;
  float radius;
  float colour[3];
  float zero2;
};
static_assert(sizeof(ShellfieldBead) == 36);

struct ShellfieldGroundVertex {
  float position[3];
  float zeros[6];
  float colour[3];
  float zero;
};
static_assert(sizeof(ShellfieldGroundVertex) == 52);

inline constexpr int kShellfieldNodes = 145;  // a side
inline constexpr float kShellfieldSpacing = 0.45f;
inline constexpr std::size_t kShellfieldEdges = 2 * 145 * 144;
inline constexpr std::size_t kShellfieldTubePoints = 4 * kShellfieldEdges;
inline constexpr std::size_t kShellfieldBeads = 145 * 145;
inline constexpr int kShellfieldGroundSide = 289;
inline constexpr std::size_t kShellfieldGroundVertices = 289 * 289;
inline constexpr float kShellfieldLift = 0.018f;

float shellfieldTerrainHeight(float x, float z);
LinearRgb shellfieldNodeColour(std::int32_t column, std::int32_t row, float t);

// The first node column and row of the window round (x, z).
struct ShellfieldCorner {
  float x0 = 0;
  float z0 = 0;
  std::int32_t column = 0;
  std::int32_t row = 0;
};
ShellfieldCorner shellfieldCorner(float x, float z);

// The tubes' corners: 16 sides round each of an edge's four points, three segments an edge; with 8 or 4 sides,
// every second or fourth of each ring's 16 points.
std::vector<std::uint32_t> shellfieldTubeIndices(std::uint32_t sides = 16);
// Sides of a tube and share of the nodes with a bead on a device that draws with the processor: the lattice
// whole, its tubes of four sides (their corners' normals still round them in the light) and a bead on every
// second node each way, a quarter of the beads.
inline constexpr std::uint32_t kShellfieldProcessorSides = 4;
// Keeps the beads of the nodes whose world column and row are both even, so that they stay put as the window
// moves.
void keepEveryOtherBead(std::vector<ShellfieldBead>& beads);
// Two triangles for each of the ground mesh's 288 × 288 cells.
std::vector<std::uint32_t> shellfieldGroundIndices();

class ShellfieldWindowBuilder {
 public:
  ShellfieldWindowBuilder() = default;
  ShellfieldWindowBuilder(const ShellfieldWindowBuilder&) = delete;
  ShellfieldWindowBuilder& operator=(const ShellfieldWindowBuilder&) = delete;
  // Waits for a running build.
  ~ShellfieldWindowBuilder();

  // Starts a build for the centre and colour time, unless a result is waiting or that window is built.
  bool launchIfMoved(float x, float z, float t);
  // Takes a waiting result, records its centre as built and swaps the three lists with the caller's.
  void collect(std::vector<ShellfieldTubePoint>& lattice, std::vector<ShellfieldGroundVertex>& ground,
               std::vector<ShellfieldBead>& beads);
  // Starts the first window here: the lists are built on the calling thread and collected next.
  void buildHere(float x, float z, float t);

  void buildLattice(float x, float z, float lift, float t);
  void buildBeads(float x, float z, float lift, float t);
  void buildGround(float x, float z, float t);

  bool hasBuilt() const { return builtX_ != kNone; }
  // A build was started and its result has not been collected yet.
  bool waiting() const;
  // A result is waiting and its task has finished.
  bool ready() const;
  // Waits up to `seconds` for a waiting result; true when it finished.
  bool waitFor(double seconds) const;
  float builtX() const { return builtX_; }
  float builtZ() const { return builtZ_; }
  const std::vector<ShellfieldTubePoint>& lattice() const { return lattice_; }
  const std::vector<ShellfieldBead>& beads() const { return beads_; }
  const std::vector<ShellfieldGroundVertex>& ground() const { return ground_; }

 private:
  static constexpr float kNone = 1e30f;

  enum class Stage : std::uint8_t { idle, building, built };

  void addEdge(float xa, float za, float xb, float zb, const LinearRgb& ca, const LinearRgb& cb, float lift);
  // The builder's thread: one build each time a launch asks for one, until the builder ends.
  void serve();

  std::vector<ShellfieldTubePoint> lattice_;
  std::vector<ShellfieldGroundVertex> ground_;
  std::vector<ShellfieldBead> beads_;
  std::thread worker_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  Stage stage_ = Stage::idle;
  bool ending_ = false;
  std::exception_ptr failure_;
  float askedT_ = 0;
  float pendingX_ = 0;
  float pendingZ_ = 0;
  float builtX_ = kNone;
  float builtZ_ = kNone;
};

}  // namespace lum
