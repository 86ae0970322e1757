#pragma once
// The canvas of the particle places: last frame's canvas smeared sideways, then carried into this frame's with
// the particles' picture laid over it.
#include <memory>
#include <span>
#include <string_view>

#include "render/FramePasses.h"
#include "render/Geometry.h"
#include "render/Resources.h"

namespace lum {

class CanvasStage;

// The smeared canvas a frame of `width` by `height` carries: the frame's size, or on a device that draws with the
// processor the particles' half size, whose soft haze the screen pass stretches without a visible loss.
PixelSize smearedCanvasSize(std::uint32_t width, std::uint32_t height, bool processor);

// Smears `source` sideways into `blurred` through `blur` with its block; on success `source` is the smeared
// picture. `pass` is the caller's kept description, so that a steady frame builds none.
void smearSideways(FramePasses& passes, PassDescription& pass, std::string_view label, RenderTarget& blurred,
                   const std::shared_ptr<Pipeline>& blur, std::span<const float> block, const RenderTarget*& source);

// Draws this frame's canvas through `canvas`: `source` (last frame's, smeared or not; none before the first)
// carried on, `particles` laid over it.
void drawParticleCanvas(FramePasses& passes, CanvasStage& stage, const RenderTarget* source, RenderTarget& particles,
                        const std::shared_ptr<Pipeline>& canvas, std::span<const float> block, bool paused);

}  // namespace lum
