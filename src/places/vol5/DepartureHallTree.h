#pragma once
// The station hall's triangle tree on the GPU, for the passes that trace the hall in software: built from the
// hall's 28 material meshes (each triangle tagged with its material) and uploaded once, the first time a pass
// needs it. A failed attempt is not tried again in the same run.
#include "places/common/TriangleTreeBuffers.h"

namespace lum {

class RenderDevice;
struct DepartureHall;

class DepartureHallTree {
 public:
  // True when the tree is on the GPU, made now or earlier; false (one line with `tag`) when it cannot be.
  bool make(RenderDevice* device, const DepartureHall& hall, const char* tag);
  const TriangleTreeBuffers& buffers() const { return buffers_; }

 private:
  TriangleTreeBuffers buffers_;
  bool attempted_ = false;  // an attempt failed in this run
};

}  // namespace lum
