// Times the hearth's gas box: one step of the lower tier (112 by 80 by 72 cells of 6.3 mm, its 31 dispatches and
// the gas's levels remade) and its lights gathered, each frame with the output pass onto a screen of 1280 by 720.
// The reference is an empty frame with only the output pass. Rows are timed in alternating blocks, two frames in
// flight, in wall and CPU time, each as a ratio to the reference.
//   lum-bench-woodfire [frames a block] [blocks]   (VK_DRIVER_FILES chooses the graphics; lavapipe when unset)
#include <memory>
#include <string>

#include "places/vol8/WoodFireGasBox.h"
#include "support/KernelBench.h"

int main(int argc, char** argv) {
  using namespace lum;
  const bench::KernelBench described{"bench-woodfire", "one gas step of the lower tier and its lights", 10, 3};
  return bench::runKernelBench(described, argc, argv, [](RenderDevice& device, std::string& why) -> bench::PassWork {
    std::shared_ptr<WoodFireGasBox> box = WoodFireGasBox::make(device, 112, 80, 72, 0.0063f);
    if (!box) {
      why = "no gas box";
      return {};
    }
    return [box](FramePasses& passes) {
      box->params.flameClock += box->params.stepTime;
      box->step(passes);
      box->gatherLights(passes);
      return true;
    };
  });
}
