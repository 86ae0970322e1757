#include "places/vol5/DepartureStillHall.h"

#include "render/FramePasses.h"
#include "render/RenderDevice.h"

namespace lum {

bool DepartureStillHall::make(RenderDevice& device, const DepartureHall&, const char* tag) {
  device_ = &device;
  tag_ = tag;
  return true;
}

bool DepartureStillHall::keep(const FrameEncoder&, unsigned, unsigned, int, const DepartureFrameRecord&,
                              const TriangleTreeBuffers&) {
  return false;
}

bool DepartureStillHall::drawEyeGuides(FramePasses&, RenderTarget&, RenderTarget&, const std::array<float, 8>&,
                                       float) {
  return false;
}

}  // namespace lum
