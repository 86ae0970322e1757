#pragma once
// A picture a place draws into on its own, with its depth: made anew when the size it is asked for changes.
#include <memory>

#include "render/Geometry.h"
#include "render/RenderDevice.h"

namespace lum {

// Makes `picture` (half floats) and `depth` at `size` unless both already are that size. When either cannot be
// made both are dropped and one line under `tag` says so: the frame shows nothing new and the next one tries again.
bool ensurePictureWithDepth(RenderDevice& device, PixelSize size, std::shared_ptr<RenderTarget>& picture,
                            std::shared_ptr<RenderTarget>& depth, const char* tag);

}  // namespace lum
