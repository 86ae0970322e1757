/*
 * Builds one triangle tree from the hall's non-empty material meshes and uploads it to the device.
 * A success is kept, so later calls return true at once. A failure leaves attempted_ set, so later
 * calls return false without building again.
 */
#include "places/vol5/DepartureHallTree.h"

#include <vector>

#include "os/Log.h"
#include "places/vol5/DepartureHall.h"

namespace lum {

bool DepartureHallTree::make(RenderDevice* device, const DepartureHall& hall, const char* tag) {
  if (buffers_.made()) return true;
  if (device == nullptr || attempted_) return false;
  attempted_ = true;
  std::vector<TriangleTree::MeshEntry> entries;
  for (std::uint32_t material = 0; material < DepartureHall::kMaterials; ++material) {
    // Empty meshes are skipped, and each entry carries its material number.
    if (!hall.meshes[material].indices.empty()) entries.push_back({&hall.meshes[material], material, 0});
  }
  const TriangleTree tree = TriangleTree::build(entries);
  if (tree.nodes.empty()) {
    logErr("%s: the hall's tree holds no face, so nothing can be traced.\n", tag);
    return false;
  }
  buffers_ = TriangleTreeBuffers::upload(*device, tree);
  if (!buffers_.made()) {
    logErr("%s: the hall's tree (%zu bytes) could not be given to the GPU.\n", tag, tree.bytes());
    return false;
  }
  // Cleared on success, so attempted_ stays set only after an attempt that failed.
  attempted_ = false;
  logErr("%s: the hall's tree is made, to be traced in software: %zu faces, %zu boxes, %d deep, %.1f MB.\n", tag,
         tree.triangles.size(), tree.nodes.size(), tree.depth, double(tree.bytes()) / 1048576.0);
  return true;
}

}  // namespace lum
