// Times a painting's curtain: a 64 by 64 cloth stepped as the painting engine steps it (32 substeps a sixtieth
// of a second, one iteration, no bending, no self-collision, tethers on, the full cloth), each frame with the
// output pass onto a screen of 1280 by 720. The reference is an empty frame with only the output pass. Rows are
// timed in alternating blocks, two frames in flight, in wall and CPU time, each as a ratio to the reference.
//   lum-bench-cloth [frames a block] [blocks]   (VK_DRIVER_FILES chooses the graphics; lavapipe when unset)
#include <memory>
#include <string>

#include "cloth/Cloth.h"
#include "cloth/ClothGrid.h"
#include "support/KernelBench.h"

namespace {

using namespace lum;

constexpr std::uint32_t kCurtainSide = 64;

// A curtain two metres wide and high, hanging from its top row, in the wind.
std::unique_ptr<Cloth> curtain(RenderDevice& device, std::string& why) {
  ClothMesh mesh;
  clothGrid(mesh, kCurtainSide, kCurtainSide, 2.0f, 2.0f, {-1.0f, 2.0f, 0.0f}, {1, 0, 0}, {0, -1, 0});
  for (std::uint32_t c = 0; c < kCurtainSide; ++c) mesh.pinned.push_back(c);
  std::unique_ptr<Cloth> cloth = Cloth::make(device, mesh, kCurtainCloth, &why);
  if (cloth) {
    cloth->wind = {0.0f, 0.0f, 0.6f};
    cloth->colliders = {clothPlane({0.0f, 0.0f, 1.0f}, -0.05f)};
  }
  return cloth;
}

}  // namespace

int main(int argc, char** argv) {
  const bench::KernelBench described{"bench-cloth", "a 64 by 64 curtain's step", 20, 6};
  return bench::runKernelBench(described, argc, argv, [](RenderDevice& device, std::string& why) -> bench::PassWork {
    std::shared_ptr<Cloth> cloth = curtain(device, why);
    if (!cloth) return {};
    ClothStepSettings stepSettings;
    stepSettings.substeps = 32, stepSettings.bending = false;
    return [cloth, stepSettings](FramePasses& passes) { return cloth->step(passes, 1.0f / 60.0f, stepSettings); };
  });
}
