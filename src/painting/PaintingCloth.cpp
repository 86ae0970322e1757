/*
 * Sets up and drives a painting's cloth. openPaintingCloth fills the mesh and settings through the
 * row's callbacks, then makes the Cloth, its drawing pipelines and a rest buffer; any failure
 * leaves the slot without a cloth. Each frame, blowPaintingCloth runs the row's live callback,
 * copies wind and gust into the cloth and stores dt as pending. stepPaintingCloth then spends that
 * pending time in one step, with a substep count from clothFrameSteps. Both do nothing while the
 * slot has no cloth, and a step without a blow before it has no time to spend.
 */
#include "painting/PaintingCloth.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "os/Log.h"
#include "cloth/ClothGrid.h"
#include "render/PipelineDescription.h"
#include "render/RenderDevice.h"

namespace lum {
namespace {

constexpr const char* kTag = "PaintingEffect 1.0";
// The most substeps a frame may take; a row asking for more is clamped to it.
constexpr std::uint32_t kMostSteps = 64;
// The compare that keeps a fragment nearer than what is drawn (1 in the graphics' table of compares).
constexpr std::uint8_t kNearerCompare = 1;

// Pads each xyz particle to four floats with w = 0, e.g. 9 floats become 12; a trailing partial
// triple is dropped.
std::shared_ptr<Buffer> restBuffer(RenderDevice& device, const ClothMesh& mesh) {
  std::vector<float> rest;
  rest.reserve(mesh.particles.size() / 3 * 4);
  for (std::size_t i = 0; i + 2 < mesh.particles.size(); i += 3) {
    rest.insert(rest.end(), {mesh.particles[i], mesh.particles[i + 1], mesh.particles[i + 2], 0.0f});
  }
  return device.createBuffer(rest.data(), rest.size() * sizeof(float));
}

// The pipelines that draw the cloth as the eye sees it (triangle numbers, nearest kept) and, where its row names
// one, its cover; the graphics have said why one is missing.
bool makeClothDrawing(PaintingCloth& slot, RenderDevice& device, const ClothRow& row, const std::string& name) {
  PipelineDescription seen;
  seen.vertex = row.seenVertex;
  seen.fragment = row.seenFragment;
  seen.colors = {PixelFormat::R32Uint};
  seen.depth = 1;
  seen.depthFormat = PixelFormat::Depth32Float;
  slot.seen = device.createDescribedPipeline(seen);
  slot.seenDepth = device.createCompareState(kNearerCompare, true);
  if (!slot.seen || !slot.seenDepth) {
    logErr("%s: %s: its cloth's drawing (%s, %s) could not be made (said above).\n", kTag, name.c_str(),
           row.seenVertex, row.seenFragment);
    return false;
  }
  // The cover is optional: without both of its names, the seen drawing alone succeeds.
  if (row.coverVertex == nullptr || row.coverFragment == nullptr) return true;
  PipelineDescription cover;
  cover.vertex = row.coverVertex;
  cover.fragment = row.coverFragment;
  cover.colors = {PixelFormat::RGBA16Float};
  // Cleared far, each texel keeps the nearest of the cloth's triangles drawn there.
  cover.blendMode = PipelineDescription::kLeast;
  slot.cover = device.createDescribedPipeline(cover);
  if (!slot.cover) {
    logErr("%s: %s: its cloth's cover (%s, %s) could not be made (said above).\n", kTag, name.c_str(),
           row.coverVertex, row.coverFragment);
    return false;
  }
  return true;
}

}  // namespace

std::uint32_t clothFrameSteps(std::int32_t rowSteps, float seconds) {
  // The row's steps, clamped to 1..64, are the fewest substeps of any frame.
  const auto fewest = static_cast<std::uint32_t>(std::clamp<std::int32_t>(rowSteps, 1, kMostSteps));
  // A non-finite, zero or negative frame time counts as 0, which leaves the fewest.
  const double a = std::isfinite(seconds) && seconds > 0 ? static_cast<double>(seconds) : 0.0;
  // The tenth taken off keeps a frame of exactly a sixtieth from asking a step more than it needs.
  const double wanted = std::ceil(std::min(a, 1.0 / 30.0) * fewest * 60.0 - 0.1);
  if (wanted >= kMostSteps + 1) return kMostSteps;
  // E.g. rowSteps 2: a 1/60 frame gives ceil(1.9) = 2, and a frame of 1/30 or longer is capped at
  // 1/30 and gives ceil(3.9) = 4.
  return std::min(kMostSteps, std::max(fewest, static_cast<std::uint32_t>(std::max(wanted, 0.0))));
}

ClothShape clothShape(const ClothRow& row, bool processor) {
  ClothShape shape{row.steps, row.coverWidth, row.coverHeight};
  if (!processor) return shape;
  // A processor step count of 0 keeps row.steps, and a divisor of 0 counts as 1. E.g. a 512x256
  // cover with divisor 4 becomes 128x64.
  if (row.processorSteps > 0) shape.steps = row.processorSteps;
  const std::uint32_t divisor = std::max(row.processorCoverDivisor, 1u);
  shape.coverWidth /= divisor, shape.coverHeight /= divisor;
  return shape;
}

bool openPaintingCloth(PaintingCloth& slot, RenderDevice* device, const ClothRow& row, const Framing& framing,
                       const std::string& name, bool processor) {
  slot = PaintingCloth{};
  // A thing above 23 is refused along with any missing callback or drawing name.
  if (device == nullptr || row.maker == nullptr || row.settings == nullptr || row.live == nullptr ||
      row.seenVertex == nullptr || row.seenFragment == nullptr || row.thing > 23) {
    logErr("%s: %s: its cloth needs a device, a thing, how it is made, of what and how it is blown, and how it is "
           "drawn.\n", kTag, name.c_str());
    return false;
  }
  ClothMesh mesh;
  row.maker(mesh, framing);
  ClothSettings settings;
  row.settings(settings);
  std::string error;
  slot.cloth = Cloth::make(*device, mesh, settings, &error);
  // A cloth with fewer than 3 indices has no triangle and is refused like a failed make; an empty
  // error text is reported as that case.
  if (!slot.cloth || slot.cloth->indexCount < 3) {
    logErr("%s: %s: its cloth could not be made: %s\n", kTag, name.c_str(),
           error.empty() ? "it has no triangles" : error.c_str());
    slot.cloth.reset();
    return false;
  }
  if (!makeClothDrawing(slot, *device, row, name)) {
    // Pipelines made before the failure are dropped with the rest of the slot.
    slot = PaintingCloth{};
    return false;
  }
  slot.rest = restBuffer(*device, mesh);
  if (!slot.rest) {
    logErr("%s: %s: its cloth's buffers could not be made.\n", kTag, name.c_str());
    slot.cloth.reset();
    return false;
  }
  // The row is set only after everything succeeds; blow and step reach it only past their cloth
  // check.
  slot.row = &row;
  slot.shape = clothShape(row, processor);
  return true;
}

float gustSwell(float age, float strength) {
  // Zero, negative or not-a-number strength, or a non-finite age, gives no gust.
  if (!(strength > 0.0f) || !std::isfinite(age)) return 0.0f;
  // A parabola in age: it rises over 0.6 before the gust's moment and falls over 0.8 after it.
  // E.g. age 0.4 and strength 2 give x = 0.5 and 2 × 0.75 = 1.5.
  const float reach = age < 0.0f ? 0.6f : 0.8f;
  const float x = age / reach;
  return strength * std::max(0.0f, 1.0f - x * x);
}

void blowPaintingCloth(PaintingCloth& slot, std::span<const float> bands, float dt, const Framing& framing) {
  if (!slot.cloth) return;
  Cloth& cloth = *slot.cloth;
  // Everything copied into the cloth below is read from slot.blowing as the live callback leaves
  // it.
  slot.row->live(slot.state.data(), bands, dt, framing, slot.blowing, cloth.colliders);
  const ClothBlowing& air = slot.blowing;
  cloth.wind = air.wind;
  // The gust blows the way the wind leans into the room, from its place on the cloth.
  cloth.gustPosition = {air.gustAcross, air.gustHeight, 0.0f};
  cloth.gustVelocity = {0.0f, 0.0f, 1.0f};
  cloth.gustStrength = gustSwell(air.gustAge, air.gustStrength);
  // A reach that is not positive leaves tuningC as it was.
  if (air.gustReach > 0.0f) cloth.settings.tuningC = air.gustReach;
  // This replaces rather than adds: two blows before a step keep only the latest dt.
  slot.pending = dt;
}

void stepPaintingCloth(PaintingCloth& slot, FramePasses& passes) {
  if (!slot.cloth) return;
  const float a = slot.pending;
  // Pending is spent here, so a second step with no blow between only marks stepped.
  slot.pending = 0.0f;
  slot.stepped = true;
  if (!(a > 0.0f)) return;
  ClothStepSettings step;
  step.substeps = clothFrameSteps(slot.shape.steps, a);
  step.iterations = 1;
  step.bending = slot.row->bends;
  step.selfCollision = false;
  step.longRange = true;
  step.level = 0;
  step.collideEvery = 1;
  slot.cloth->step(passes, a, step);
  // Pushes and attachments apply for one step and are cleared after it.
  slot.cloth->pushes.clear();
  slot.cloth->attachments.clear();
  // Counts only steps taken with positive time.
  ++slot.steps;
}

}  // namespace lum
