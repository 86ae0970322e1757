#pragma once
// The 1906 arrival's scene of one frame, composed on the processor: the posed crowd's placed shapes grouped by
// shape, a bounding-box tree over them whose leaves lead into the shape trees, and for every placed shape the
// boxes of the shapes near it; all written into one fixed block of bytes that is uploaded whole.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "places/vol5/ArrivalCrowd.h"
#include "places/vol5/ArrivalPose.h"
#include "places/vol5/ArrivalTree.h"

namespace lum {

// A placed shape's box in the world, as the shaders read it; an empty box reads min (1, 1, 1), max (0, 0, 0).
struct ArrivalBox {
  std::array<float, 3> least{1, 1, 1};
  std::uint32_t number = 0;
  std::array<float, 3> most{0, 0, 0};
  std::uint32_t valid = 0;
};
static_assert(sizeof(ArrivalBox) == 32);

struct ArrivalShapeRecord {
  std::array<std::array<float, 4>, 3> inverse{};  // the inverse placement, origin column included
  std::uint32_t firstNode = 0;
  std::uint32_t firstFace = 0;
  std::uint32_t mask = 0;
  std::uint32_t nodeCount = 0;
};
static_assert(sizeof(ArrivalShapeRecord) == 64);

using ArrivalPlacement = std::array<std::array<float, 4>, 3>;

struct ArrivalFrameTree {
  std::vector<ArrivalTree::FlatNode> nodes;
  std::vector<std::uint32_t> leafOrder;
  std::vector<ArrivalShapeRecord> records;
  std::vector<ArrivalBox> boxes;
  std::uint32_t leafCount = 0;

  void build(const std::vector<ArrivalPlacedShape>& shapes, const std::vector<ArrivalTree::MeshRecord>& meshes);
  static std::optional<ArrivalPlacement> invertPlacement(const ArrivalPlacement& placement);
};

struct ArrivalNeighbourLists {
  struct Pair {
    std::uint32_t first = 0;
    std::uint32_t count = 0xFFFFFFFFu;  // no list
  };
  std::vector<Pair> pairs;
  std::vector<ArrivalBox> boxes;

  void build(const std::vector<ArrivalBox>& worldBoxes, float reach, std::size_t room);
};

class ArrivalScene {
 public:
  static constexpr std::size_t kShapes = 864;
  static constexpr std::size_t kBytes = 812288;
  static constexpr std::size_t kRecordsAt = 0;
  static constexpr std::size_t kShapeRecordsAt = 138240;
  static constexpr std::size_t kLeafOrderAt = 193536;
  static constexpr std::size_t kNodesAt = 197120;
  static constexpr std::size_t kPairsAt = 252416;
  static constexpr std::size_t kBoxesAt = 259328;
  static constexpr std::size_t kBoxRoom = 17280;
  static constexpr float kReach = 0.39f;

  ArrivalScene();
  void compose(const ArrivalCrowd& crowd, double beats, const std::array<std::uint32_t, 12>& shapeNumbers,
               const std::vector<ArrivalTree::MeshRecord>& meshes);

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  const std::vector<ArrivalPlacedShape>& sorted() const { return sorted_; }
  const std::array<std::uint32_t, 13>& starts() const { return starts_; }
  const ArrivalFrameTree& tree() const { return tree_; }
  const ArrivalNeighbourLists& neighbours() const { return neighbours_; }

 private:
  void group();
  void write();

  std::vector<ArrivalPlacedShape> placed_;
  std::vector<ArrivalPlacedShape> sorted_;
  std::array<std::uint32_t, 13> starts_{};
  ArrivalFrameTree tree_;
  ArrivalNeighbourLists neighbours_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace lum
