#pragma once
// A painting's cloth in one of its two live-thing slots: made at opening from its row's mesh and stuff, blown by
// the row's live function every frame, and stepped on the graphics in as many steps as the frame's time needs.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "cloth/Cloth.h"
#include "painting/PaintingRows.h"

namespace lum {

class Buffer;
class DepthState;
class Pipeline;
class FramePasses;
class RenderDevice;
class RenderTarget;
struct Framing;

// What a cloth's row asks of its device: the fewest steps of a frame, and its cover's size.
struct ClothShape {
  std::int32_t steps = 1;
  std::uint32_t coverWidth = 512, coverHeight = 512;
};
ClothShape clothShape(const ClothRow& row, bool processor);

struct PaintingCloth {
  std::unique_ptr<Cloth> cloth;
  std::shared_ptr<Buffer> rest;  // x, y, z and 0 a particle, as the mesh was made
  std::shared_ptr<Pipeline> seen, cover;
  std::shared_ptr<DepthState> seenDepth;
  const ClothRow* row = nullptr;
  ClothShape shape;
  std::array<float, 9> state{};
  ClothBlowing blowing;
  float pending = 0.0f;  // seconds the next step covers
  std::uint64_t steps = 0;
  bool stepped = false;
  // The cloth as the eye sees it, at twice the picture's pixels of its box: the number of its triangle nearest at
  // each pixel, and the depth that keeps the nearest; and the layers of its cover.
  std::shared_ptr<RenderTarget> seenTriangles, seenDepths, coverTarget;
};

// How many steps a frame's `seconds` takes with a row's fewest `rowSteps`: at least those, one more for each
// sixtieth of a second past them (at most a thirtieth of a second counted), never more than 64.
std::uint32_t clothFrameSteps(std::int32_t rowSteps, float seconds);

// Makes the slot's cloth from its row, shaped for a device that draws with the `processor` or not, or refuses
// after one line tagged with the painting's name.
bool openPaintingCloth(PaintingCloth& slot, RenderDevice* device, const ClothRow& row, const Framing& framing,
                       const std::string& name, bool processor = false);
// How strongly a gust of `strength` blows at `age`: swelling from an age of -0.6 to its full strength at 0, and
// dying away by 0.8.
float gustSwell(float age, float strength);
// The row's live function with this frame's bands and time, which the next step then covers: its wind, gust and
// colliders handed to the cloth.
void blowPaintingCloth(PaintingCloth& slot, std::span<const float> bands, float dt, const Framing& framing);
void stepPaintingCloth(PaintingCloth& slot, FramePasses& passes);

}  // namespace lum
