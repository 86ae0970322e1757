#pragma once
// One level of a cloth as the processor builds it: the particles it solves, its constraints grouped by colour so
// that a whole colour is solved in one dispatch, its tethers to the pins, the triangles each particle touches,
// and how the particles it does not solve follow those it does. Its seven buffers are made from these lists.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace lum {

class Buffer;

inline constexpr std::uint32_t kNoAnchor = 0xFFFFFFFFu;

struct ClothDistance {
  std::uint32_t a = 0, b = 0;  // a < b
  float rest = 0.0f;
  std::uint8_t shear = 0;
};

// A bending constraint across the edge x0-x1 between the triangles (x0, x1, x2) and (x0, x1, x3).
struct ClothBend {
  std::array<std::uint32_t, 4> particles{};
  std::array<float, 4> weights{};
  float scale = 0.0f;
};

// A particle this level does not solve, placed from its four surrounding level particles (top-left, top-right,
// bottom-left, bottom-right).
struct ClothFill {
  std::uint32_t particle = 0;
  std::array<std::uint32_t, 4> corners{};
  std::array<float, 4> weights{};
};

// The level's buffers A to G.
enum ClothLevelBuffer : std::uint8_t {
  kLevelActive,
  kLevelMasses,
  kLevelDistances,
  kLevelBends,
  kLevelAnchors,
  kLevelAnchorDistances,
  kLevelFills,
  kLevelBufferCount
};

struct ClothLevel {
  std::vector<std::uint32_t> active;          // ascending
  std::vector<float> inverseMasses;           // one a particle of the whole cloth
  std::vector<float> areas;                   // one a particle
  std::vector<std::uint32_t> triangles;
  std::vector<ClothDistance> distances;       // colour after colour
  std::vector<std::uint32_t> distanceStarts;  // one more than the colours
  std::vector<ClothBend> bends;
  std::vector<std::uint32_t> bendStarts;
  std::vector<std::uint32_t> triangleStarts;  // particles + 1
  std::vector<std::uint32_t> triangleList;
  std::vector<std::uint32_t> anchors;         // one a particle, kNoAnchor for none
  std::vector<float> anchorDistances;
  std::vector<ClothFill> fills;
  std::uint32_t stride = 1;
  std::array<std::shared_ptr<Buffer>, kLevelBufferCount> buffers;
  std::uint32_t activeCount = 0;
  std::uint32_t fillCount = 0;
};

// A colour for each constraint and how many colours were given.
struct ClothColours {
  std::vector<std::uint8_t> colours;
  std::uint32_t count = 0;
};

// Where each colour starts (one more than the colours) and the constraints in the order they are stored.
struct ClothColourOrder {
  std::vector<std::uint32_t> starts;
  std::vector<std::uint32_t> order;
};

}  // namespace lum
