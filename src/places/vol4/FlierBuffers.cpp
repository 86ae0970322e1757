/*
 * Builds and fills one flier kind's buffers: flierIndices offsets every copy's meshes into one
 * fixed index list, and uploadBirds copies the posed vertices into the dynamic buffer each frame.
 */
#include "places/vol4/FlierBuffers.h"

#include "render/FramePasses.h"
#include "render/RenderDevice.h"
#include "render/Resources.h"

namespace lum {

std::vector<std::uint32_t> flierIndices(std::span<const TriangleMesh> meshes, std::uint32_t copies,
                                        std::uint32_t& vertices) {
  std::vector<std::uint32_t> indices;
  std::uint32_t base = 0;
  for (std::uint32_t copy = 0; copy < copies; ++copy) {
    for (const TriangleMesh& mesh : meshes) {
      for (const std::uint32_t index : mesh.indices) indices.push_back(index + base);
      // With meshes of 10 and 6 vertices and 3 copies, the offsets run 0, 10, 16, 26, 32, 42, and
      // vertices ends at 48.
      base += static_cast<std::uint32_t>(mesh.vertices.size());
    }
  }
  vertices = base;
  return indices;
}

bool makeFlierBuffers(RenderDevice& device, std::span<const TriangleMesh> meshes, std::uint32_t copies,
                      FlierBirds& birds) {
  std::uint32_t vertices = 0;
  const std::vector<std::uint32_t> indices = flierIndices(meshes, copies, vertices);
  birds.indexCount = static_cast<std::uint32_t>(indices.size());
  birds.indexBuffer = device.createBuffer(indices.data(), indices.size() * sizeof indices[0]);
  birds.vertexBuffer = device.createDynamicBuffer(std::size_t{vertices} * 32);
  // The buffer takes 32 bytes a vertex; the posed list's reserve only ever grows.
  if (birds.posed.capacity() < 2 * std::size_t{vertices}) birds.posed.reserve(2 * std::size_t{vertices});
  return birds.indexBuffer && birds.vertexBuffer;
}

void uploadBirds(FlierBirds& birds, FramePasses& passes) {
  birds.ready = false;
  if (!birds.vertexBuffer || !birds.indexBuffer || birds.posed.empty()) return;
  birds.ready = birds.vertexBuffer->update(birds.posed.data(), birds.posed.size() * sizeof birds.posed[0]);
  if (!birds.ready) return;
  // ready is cleared first, so a skipped or failed upload leaves it false. The lambda holds its
  // own pointer, so the buffer lives until the frame completes.
  std::shared_ptr<DynamicBuffer> buffer = birds.vertexBuffer;
  passes.whenDone([buffer] { buffer->frameCompleted(); });
}

}  // namespace lum
