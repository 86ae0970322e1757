#pragma once
// What the figure passes read of the still hall's maps: the two maps, the depth and stencil picture whose stencil
// tells each pixel's mirror plane, the planes themselves, the pixel boxes they covered when last drawn, the eye
// the maps were made for and the depth state that keeps a mirrored draw inside its plane's pixels.
#include <memory>
#include <vector>

#include "places/vol5/DepartureHall.h"

namespace lum {

class DepthState;
class RenderTarget;
struct BytesBack;

struct DepartureMapsView {
  RenderTarget* meets = nullptr;        // map 0
  RenderTarget* mirrorMeets = nullptr;  // map 1
  RenderTarget* depth = nullptr;        // Depth32FloatStencil8 at the maps' size
  const std::vector<MirrorPlane>* planes = nullptr;
  std::shared_ptr<BytesBack> planeBoxesBack;  // empty or incomplete until the last draw's frame completed
  int eye = 0;                                // 1..3; 0 while the maps are being remade
  std::shared_ptr<DepthState> mirrorState;
};

}  // namespace lum
