#pragma once
// The GPU side of one kind of the Clothesline's fliers: an index list that never changes, covering every copy of
// the kind's bird model, and a per-frame vertex buffer that the posed vertices reach each frame.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "places/vol4/HouseParts.h"
#include "render/TriangleMesh.h"

namespace lum {

class Buffer;
class DynamicBuffer;
class FramePasses;
class RenderDevice;

struct FlierBirds {
  PartEntries posed;  // two entries a vertex, copy by copy, each copy's meshes in model order
  std::shared_ptr<DynamicBuffer> vertexBuffer;
  std::shared_ptr<Buffer> indexBuffer;
  std::uint32_t indexCount = 0;
  bool ready = false;  // this frame's posed vertices reached the vertex buffer
};

// Every mesh's indices, copy after copy, each offset by the vertices of the meshes before it; `vertices` is the
// count of them all.
std::vector<std::uint32_t> flierIndices(std::span<const TriangleMesh> meshes, std::uint32_t copies,
                                        std::uint32_t& vertices);

// Makes (or remakes) both buffers of `birds` for `copies` of the model and reserves room for its posed list.
// False when either buffer could not be made.
bool makeFlierBuffers(RenderDevice& device, std::span<const TriangleMesh> meshes, std::uint32_t copies,
                      FlierBirds& birds);

// Moves this frame's posed vertices into the vertex buffer and sets `ready` with the answer; the buffer's copy
// is given back when the frame completes.
void uploadBirds(FlierBirds& birds, FramePasses& passes);

}  // namespace lum
