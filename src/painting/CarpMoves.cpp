/*
 * Builds, each frame, the rectangles of the print to redraw. markEverything stamps an outline
 * around every moving piece onto a CarpStageMap, tagged with the stage it must be drawn over.
 * markCarpMoves then asks the map for each stage's rectangles in list order, recording where each
 * list starts and how many it holds. A failure reported by the map, or lists too large for the
 * move buffer, turns the frame into a whole draw.
 */
#include "painting/CarpMoves.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lum {
namespace {

// Widening every box slightly in picture units keeps its edge pixels inside the stamped area.
constexpr float kBoxWidening = 0.004f;
constexpr std::uint8_t kFromNothing = 0, kFromTown = 1, kFromRoad = 2, kFromPrint = 3;

float fract(float v) { return v - std::floor(v); }

float smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// The same small hash the print's shader places each clump with.
float clumpHash(std::size_t clump, float c1, float c2) {
  // Must match the shader's hash exactly, or the boxes would miss where the clumps are actually
  // drawn.
  const float g = fract(123.34f * static_cast<float>(clump));
  const float q = g * (g + 45.32f) + c1;
  return fract((g + q) * (q + c2));
}

void markBox(CarpStageMap& map, const std::array<float, 4>& box, std::uint8_t stage) {
  map.stampBox(box[0] - kBoxWidening, box[1] - kBoxWidening, box[2] + kBoxWidening, box[3] + kBoxWidening, stage);
}

void markChain(CarpStageMap& map, const CarpChainRecord& record, std::uint8_t stage) {
  // Copies the record's bytes into a float array of the same size, so stampStreamer can read it as
  // a flat outline.
  std::array<float, sizeof(CarpChainRecord) / sizeof(float)> outline;
  std::memcpy(outline.data(), &record, sizeof record);
  map.stampStreamer(outline, stage);
}

// The plain streamer is thin: each of its segments is a capsule a little wider than the cloth and two and a half
// pixels more for its edge.
void markPlainStreamer(CarpStageMap& map, const CarpChainRecord& record, std::uint32_t height) {
  // The picture is two units tall, so one pixel is 2/height units. At 1080 rows the 2.5-pixel edge
  // adds 2.5 × 2 / 1080 ≈ 0.0046 to the radius.
  const float radius = 0.08625f * record.constants[4] + 0.002f + 2.5f * (2.0f / static_cast<float>(height)) + 0.004f;
  for (int i = 0; i + 1 < kCarpPoints; ++i) {
    map.stampSegment(record.x[i], record.y[i], record.x[i + 1], record.y[i + 1], radius, kFromTown);
  }
}

void markBanners(CarpStageMap& map, const CarpSceneBlock& block) {
  for (const auto& banner : block.banners) {
    const float x = banner[0], y = banner[1], scale = banner[2];
    markBox(map, {x - 0.4f * scale, y - 0.02f * scale, x + 0.1f * scale, y + 1.1f * scale}, kFromTown);
  }
}

void markBoat(CarpStageMap& map, const CarpBoatRecord& boat) {
  const float l = 0.4f * boat.size;
  // The box reaches 1.15 l on the side the boat faces and 0.7 l on the other.
  const bool right = boat.facing > 0;
  markBox(map,
          {boat.placeX - l * (right ? 0.7f : 1.15f), boat.placeY - 0.3f * l, boat.placeX + l * (right ? 1.15f : 0.7f),
           boat.placeY + 0.75f * l},
          kFromRoad);
}

void markWalkers(CarpStageMap& map, const CarpSceneBlock& block) {
  // The count arrives as a float. A NaN counts as 0, it is capped at 40 entries, and it is
  // truncated, so 3.9 marks three walkers.
  const float shown = std::isfinite(block.walkerCount) ? std::clamp(block.walkerCount, 0.0f, 40.0f) : 0.0f;
  const auto count = static_cast<std::size_t>(shown);
  for (std::size_t i = 0; i < count; ++i) {
    const auto& w = block.walkers[i];
    // Kinds 5 and 6 get a box 1.25 of their size wide on each side; the others get 0.8.
    const float x = w[0], y = w[1], s = w[2], u = w[4] == 5.0f || w[4] == 6.0f ? 1.25f : 0.8f;
    markBox(map, {x - u * s - 0.01f, y - 0.1f * s - 0.005f, x + u * s + 0.01f, y + 1.4f * s + 0.005f}, kFromRoad);
  }
}

void markEverything(const CarpSceneBlock& block, std::uint32_t height, CarpStageMap& map) {
  markChain(map, block.chains[0], kFromNothing);
  markChain(map, block.chains[1], kFromNothing);
  markChain(map, block.chains[2], kFromTown);
  markChain(map, block.chains[3], kFromTown);
  markPlainStreamer(map, block.chains[5], height);
  markBanners(map, block);
  for (std::size_t k = 0; k < kCarpClumps; ++k) markBox(map, carpClumpBox(k), kFromTown);
  markBoat(map, block.boat);
  markWalkers(map, block);
  // The large front carp is stamped last, over the whole still print.
  markChain(map, block.chains[4], kFromPrint);
}

void drawWhole(CarpMoveList& list) {
  list.rects.clear();
  list.first = {};
  list.count = {};
  // A whole draw counts as the entire picture moving.
  list.movingShare = 1.0;
  list.drawWhole = true;
}

}  // namespace

std::array<float, 4> carpClumpBox(std::size_t clump) {
  const float x = kCarpClumpX[clump];
  const float o = x + 0.04f * (clumpHash(clump, 21.519945f, 0.4699707f) - 0.5f);
  // These steps trace the bank line as the shader does. From it come each clump's base height and
  // its size a; the box spans 1.05 a either side of the clump's centre and 1.3 a above its base.
  const float m = std::clamp((x - 0.3f) / -1.9f, 0.0f, 1.0f);
  const float d = -0.46f - 0.22f * m * m * (3 - 2 * m) + 0.012f * std::sin(7 * x);
  const float c0 = smooth((x - 0.2f) / 0.07f), c1 = smooth((x - 0.33f) / 0.05f);
  const float bank = d + c0 * (1 - c1) * (std::max(d, -0.442f) - d);
  const float base = bank + 0.03f + 0.05f * clumpHash(clump, 9.560909f, 0.20999146f);
  const float a = 0.13f + 0.07f * clumpHash(clump, 19.21001f, 0.4199829f);
  const float f = o + a * (clumpHash(clump, 2.2707179f, 0.050048828f) - 0.6f) * 0.125f;
  return {f - 1.05f * a, base - 0.01f, f + 1.05f * a, base + 1.3f * a};
}

void markCarpMoves(const CarpSceneBlock& block, std::uint32_t width, std::uint32_t height, CarpStageMap& map,
                   CarpMoveList& list) {
  // A zero height becomes 1 so that the pixel size in markPlainStreamer stays finite.
  height = std::max(1u, height);
  map.reset(width, height);
  markEverything(block, height, map);
  list.rects.clear();
  list.drawWhole = false;
  list.movingShare = 0.0;
  constexpr std::array<std::uint8_t, kCarpMoveLists> kMarks{kCarpStill, kFromNothing, kFromTown, kFromRoad,
                                                            kFromPrint};
  for (std::size_t i = 0; i < kCarpMoveLists; ++i) {
    list.first[i] = static_cast<std::uint32_t>(list.rects.size());
    // The map signals failure with a negative share. That share is then counted as 0, and the flag
    // forces a whole draw.
    const double share = map.appendRectangles(kMarks[i], list.rects);
    if (share < 0.0) list.drawWhole = true;
    list.count[i] = static_cast<std::uint32_t>(list.rects.size()) - list.first[i];
    list.share[i] = std::max(share, 0.0);
    // Only lists after the still one count as moving.
    if (i > 0) list.movingShare += list.share[i];
  }
  // The move buffer holds 65536 bytes, which is 4096 rectangles of four floats.
  if (list.drawWhole || list.rects.size() * sizeof(list.rects[0]) > kCarpMoveBytes) drawWhole(list);
}

}  // namespace lum
