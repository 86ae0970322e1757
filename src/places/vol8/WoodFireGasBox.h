#pragma once
// The hearth's gas and fire, solved on the graphics in a box of cells over the logs: the kernels carry velocity and
// a four-channel gas (heat, smoke, fuel, flame) forward and back and correct the two trips, let the gas burn, add
// forces and swirl, and make the velocity free of divergence with a two-level pressure solve. Twelve lights are
// gathered from the gas for the room. The place writes the music's fields of the block before each step and reads
// the gas volume and the lights; everything is recorded into the frames it hands over, on the main thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace lum {

class Buffer;
class FramePasses;
class KernelPipeline;
class RenderDevice;
class RenderTarget;

// The 144 bytes every gas kernel reads at slot 0; the kernels' shared include names each value by what it does.
struct WoodFireGasParams {
  std::array<std::uint32_t, 3> grid{};
  std::uint32_t stepCount = 0;
  float stepTime = 1.0f / 300.0f;
  float cell = 0;
  float flameClock = 0;
  float relaxationWeight = 1.0f;
  std::array<float, 3> origin{};
  std::array<float, 7> fixed{3.5f, 5.5f, 16.0f, 7.0f, 3.8f, 15.0f, 0.25f};
  float fuelTerm = 11.0f;
  float ignition = 0.45f;
  float liftTerm = 2.0f;
  float glowTerm = 0;
  std::array<std::uint32_t, 2> spare{};
  float kickGlow = 0;
  float melodyLean = 0;
  float melodyPresence = 0;
  float jetStrength = 0;
  std::array<float, 3> jetPoint{};
  float jetSpread = 2.5f;
  std::array<float, 3> jetDirection{};
  float last = 0;
};
static_assert(sizeof(WoodFireGasParams) == 144);
static_assert(offsetof(WoodFireGasParams, fixed) == 44 && offsetof(WoodFireGasParams, fuelTerm) == 72 &&
              offsetof(WoodFireGasParams, kickGlow) == 96 && offsetof(WoodFireGasParams, jetDirection) == 128);

class WoodFireGasBox {
 public:
  static constexpr const char* kTag = "WoodFireGasBox 1.0";
  static constexpr std::size_t kLightBytes = 384;

  // The bytes all the box's volumes take for a grid (the light buffer not counted).
  static std::uint64_t bytesFor(std::uint32_t nx, std::uint32_t ny, std::uint32_t nz);

  static std::unique_ptr<WoodFireGasBox> make(RenderDevice& device, std::uint32_t nx, std::uint32_t ny,
                                              std::uint32_t nz, float cell);

  void step(FramePasses& passes);
  void gatherLights(FramePasses& passes);

  WoodFireGasParams params;
  WoodFireGasParams coarseParams;
  bool cleared = false;
  std::array<std::shared_ptr<RenderTarget>, 2> velocity;
  std::array<std::shared_ptr<RenderTarget>, 2> gas;
  std::array<std::shared_ptr<RenderTarget>, 2> advected;
  std::array<std::shared_ptr<RenderTarget>, 2> pressure;
  std::shared_ptr<RenderTarget> curlField;
  std::shared_ptr<RenderTarget> divergenceField;
  std::shared_ptr<RenderTarget> residualField;
  std::shared_ptr<RenderTarget> coarseRight;
  std::array<std::shared_ptr<RenderTarget>, 2> coarsePressure;
  std::shared_ptr<Buffer> lightBuffer;
  std::uint64_t bytesMade = 0;

 private:
  struct Kernels {
    std::shared_ptr<KernelPipeline> advect, correctReact, curl, forces, divergence, jacobi, project, restrict_,
        prolong, residual, zero, lights;
  };

  bool makeKernels(RenderDevice& device);
  bool makeVolumes(RenderDevice& device);
  bool clearOnce(FramePasses& passes);

  Kernels kernels_;
};

}  // namespace lum
