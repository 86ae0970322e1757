// What a bake reads back at once, each in a frame of its own: the film's floats and the plate's layers.
#include <cstring>

#include "os/Log.h"
#include "rays/PlateExport.h"
#include "rays/RaysBake.h"
#include "win/HalfFloat.h"

namespace lum {

namespace {

constexpr const char* kTag = "RaysBake 1.1";
constexpr std::size_t kMostUniformBytes = 2048;

}  // namespace

// Turns a finished read-back of RGBA pixels into four floats per pixel. It returns an empty vector
// if the read-back is null or not ready, or if its byte count is not exactly pixels×8 (half
// floats) or pixels×16 (full floats). For example, a 2×2 half-float target needs 32 bytes and
// yields 16 floats.
std::vector<float> pixelsToFloats(const PixelsBack* readBack, std::uint64_t pixels, bool halfFloats) {
  if (readBack == nullptr || !readBack->ready) return {};
  const std::vector<std::uint8_t>& bytes = readBack->pixels;
  // This exact size check is what keeps both copies below within `floats` and `bytes`.
  if (bytes.size() != pixels * (halfFloats ? 8 : 16)) return {};
  std::vector<float> floats(pixels * 4);
  if (halfFloats) {
    // Each half occupies two bytes, and `memcpy` reads them without assuming the byte buffer is
    // aligned for `uint16_t`.
    for (std::uint64_t i = 0; i < pixels * 4; ++i) {
      std::uint16_t half = 0;
      std::memcpy(&half, bytes.data() + 2 * i, 2);
      floats[i] = fromHalf(half);
    }
  } else if (!bytes.empty()) {
    std::memcpy(floats.data(), bytes.data(), bytes.size());
  }
  return floats;
}

// Splits three RGBA float layers into the plate's surface arrays. Layer 0 gives position (RGB) and
// depth (alpha), layer 1 gives normal and object, and layer 2 gives albedo and kind. Non-positive
// sides, or any layer whose size is not pixels×4, return the surface untouched, with width and
// height never set.
RaysPlateSurface splitPlateSurface(std::int32_t width, std::int32_t height, const std::vector<float>& layer0,
                                   const std::vector<float>& layer1, const std::vector<float>& layer2) {
  RaysPlateSurface surface;
  if (width <= 0 || height <= 0) return surface;
  const std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
  if (layer0.size() != pixels * 4 || layer1.size() != pixels * 4 || layer2.size() != pixels * 4) return surface;
  surface.width = width;
  surface.height = height;
  // Pixel order is kept, so each three-channel array gets 3 floats per pixel and each
  // single-channel array gets 1.
  for (std::uint64_t i = 0; i < pixels; ++i) {
    for (int c = 0; c < 3; ++c) {
      surface.position.push_back(layer0[4 * i + c]);
      surface.normal.push_back(layer1[4 * i + c]);
      surface.albedo.push_back(layer2[4 * i + c]);
    }
    surface.depth.push_back(layer0[4 * i + 3]);
    surface.object.push_back(layer1[4 * i + 3]);
    surface.kind.push_back(layer2[4 * i + 3]);
  }
  return surface;
}

// Reads the film back synchronously inside one `runNow` frame. The lambda fills `back` through
// `held`, a local copy of the film pointer, which also supplies the size and format afterwards. An
// RGBA16Float film is decoded as halves; any other format is read as 16 bytes per pixel.
std::vector<float> RaysBake::heldFloats(const void*) {
  if (!film || device == nullptr) return {};
  std::shared_ptr<PixelsBack> back;
  std::shared_ptr<RenderTarget> held = film;
  if (!device->runNow([&](FramePasses& passes) { back = passes.readBack(*held, {}); })) return {};
  const TextureDescription& d = held->description();
  // The width is widened to 64 bits before multiplying, so large sides cannot overflow.
  return pixelsToFloats(back.get(), std::uint64_t{d.width} * d.height, d.format == PixelFormat::RGBA16Float);
}

// Builds the full-float and half-float plate pipelines from the same fragment, all or nothing. If
// either fails, both are reset, so the early return above is taken only when both exist.
bool RaysBake::makePlatePipelines(const char* plateFragment) {
  if (platePipelineFull && platePipelineHalf) return true;
  platePipelineFull = device->createPipeline("fullscreenVertex", plateFragment, PixelFormat::RGBA32Float, false, false,
                                             false, false, 1);
  platePipelineHalf = device->createPipeline("fullscreenVertex", plateFragment, PixelFormat::RGBA16Float, false, false,
                                             false, false, 1);
  if (platePipelineFull && platePipelineHalf) return true;
  platePipelineFull.reset();
  platePipelineHalf.reset();
  logErr("%s: %s: no plate: its pipelines for %s could not be built.\n", kTag, name.c_str(), plateFragment);
  return false;
}

// Draws one plate layer into a fresh target of the bake's size and reads it back in the same
// `runNow` frame. It logs and returns an empty vector if the target, the draw or the read-back
// fails.
std::vector<float> RaysBake::plateLayer(const void*, int layer, bool fullFloats, const void* uniforms,
                                        std::size_t uniformBytes, const RaysPassBinds& binds) {
  const PixelFormat layerFormat = fullFloats ? PixelFormat::RGBA32Float : PixelFormat::RGBA16Float;
  std::shared_ptr<RenderTarget> target = makeTarget(width, height, layerFormat);
  bool drawn = false;
  bool ran = false;
  std::shared_ptr<PixelsBack> back;
  if (target) {
    // `ran` holds what `runNow` reported. `drawn` is set only after the draw is issued, so a pass
    // that fails to open leaves it false.
    ran = device->runNow([&](FramePasses& passes) {
      std::unique_ptr<PassScope> scope = openBakePass(passes, *target, "rays: a layer of the plate", binds.reads);
      if (!scope) return;
      if (binds.binder) binds.binder(*scope);
      // A 32-float header leads the uniform block. Everything left unset stays zero, and the
      // caller's bytes follow it.
      std::array<float, 32> header{};
      header[0] = aspect, header[2] = 1.0f, header[5] = 1.0f;
      header[6] = static_cast<float>(width), header[7] = static_cast<float>(height);
      // The layer index is passed as a float so the one fragment can draw every layer.
      header[20] = static_cast<float>(layer);
      // The same cap as in `plateFirstSurface`: a block over `kMostUniformBytes`, or a null
      // pointer, sends the header alone rather than a truncated block.
      const std::size_t length = uniforms != nullptr && uniformBytes <= kMostUniformBytes ? uniformBytes : 0;
      std::vector<std::uint8_t> block(sizeof header + length);
      std::memcpy(block.data(), header.data(), sizeof header);
      if (length > 0) std::memcpy(block.data() + sizeof header, uniforms, length);
      scope->setPipeline(fullFloats ? platePipelineFull : platePipelineHalf);
      scope->setUniforms(block.data(), block.size());
      scope->drawFullscreenTriangle();
      // The pass is closed before the read-back is requested in the same frame.
      scope.reset();
      drawn = true;
      back = passes.readBack(*target, {});
    });
  }
  // A missing target or an undrawn layer is logged here. A draw whose read-back came back empty is
  // logged separately below.
  if (!target || !drawn) {
    logErr("%s: %s: no plate: its layer %d could not be made.\n", kTag, name.c_str(), layer);
    return {};
  }
  // Half-float layers are decoded from 8 bytes per pixel, full-float layers from 16.
  std::vector<float> floats = ran ? pixelsToFloats(back.get(), std::uint64_t{width} * height, !fullFloats)
                                  : std::vector<float>{};
  if (floats.empty()) logErr("%s: %s: no plate: the graphics did not finish its layer %d.\n", kTag, name.c_str(), layer);
  return floats;
}

// Needs a bake that traces itself, with nonzero sides and a positive aspect; `!(aspect > 0)` also
// rejects NaN. Layer 0 is drawn at full float and layers 1 and 2 at half float. It stops at the
// first empty layer. An empty layer 2 falls through to `splitPlateSurface`, whose size check
// returns an empty surface.
RaysPlateSurface RaysBake::plateFirstSurface(const char* plateFragment, const void* uniforms, std::size_t uniformBytes,
                                             const RaysPassBinds& binds) {
  if (plateFragment == nullptr || device == nullptr || !tracesItself || width == 0 || height == 0 || !(aspect > 0)) {
    logErr("%s: %s: no plate: nothing traced to draw it beside.\n", kTag, name.c_str());
    return {};
  }
  if (!makePlatePipelines(plateFragment)) return {};
  // The block size is capped here as well, so each layer receives 0 bytes instead of an oversized
  // block.
  const std::size_t length = uniforms != nullptr && uniformBytes <= kMostUniformBytes ? uniformBytes : 0;
  const std::vector<float> layer0 = plateLayer(nullptr, 0, true, uniforms, length, binds);
  if (layer0.empty()) return {};
  const std::vector<float> layer1 = plateLayer(nullptr, 1, false, uniforms, length, binds);
  if (layer1.empty()) return {};
  const std::vector<float> layer2 = plateLayer(nullptr, 2, false, uniforms, length, binds);
  return splitPlateSurface(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), layer0, layer1, layer2);
}

// Draws layers 3 to 8. Layers 3–5 are packed into the reflection arrays and layers 6–8 into the
// through arrays. Any empty layer ends the call with an empty result.
RaysPlateTurns RaysBake::plateTurns(const char* plateFragment, const void* uniforms, std::size_t uniformBytes,
                                    const RaysPassBinds& binds) {
  if (plateFragment == nullptr || device == nullptr || !tracesItself || width == 0 || height == 0 || !(aspect > 0)) {
    logErr("%s: %s: no plate's turns: nothing traced to draw them beside.\n", kTag, name.c_str());
    return {};
  }
  if (!makePlatePipelines(plateFragment)) return {};
  std::vector<float> layers[6];
  for (int i = 0; i < 6; ++i) {
    const int layer = 3 + i;
    // Only layers 5 and 8 are drawn at half float. For example, i = 2 gives layer 5, so
    // `fullFloats` is false.
    layers[i] = plateLayer(nullptr, layer, layer != 5 && layer != 8, uniforms, uniformBytes, binds);
    if (layers[i].empty()) return {};
  }
  const std::uint64_t pixels = std::uint64_t{width} * height;
  // `packPlateTurns` receives only `pixels` and the vectors, so every layer is checked against
  // pixels×4 before packing.
  for (const std::vector<float>& layer : layers) {
    if (layer.size() != pixels * 4) return {};
  }
  RaysPlateTurns turns;
  turns.width = static_cast<std::int32_t>(width);
  turns.height = static_cast<std::int32_t>(height);
  packPlateTurns(pixels, layers[0], layers[1], layers[2], turns.reflectRays, turns.reflectShare);
  packPlateTurns(pixels, layers[3], layers[4], layers[5], turns.throughRays, turns.throughShare);
  return turns;
}

}  // namespace lum
