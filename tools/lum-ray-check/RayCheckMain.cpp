// lum-ray-check: makes the render device without a window, attaches a compute device and the structure maker,
// and traces rays in ray-query kernels. It builds a ray structure from one triangle, casts a ray along +z through
// the centre of each pixel of a 64 by 64 grid and prints how many met it; then it moves one mesh of a traced
// scene over six frames, up to three in flight, printing the frame slot each frame took and checking the rays
// each frame's kernel saw. It answers 1 when anything is not as expected.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "os/Places.h"
#include "render/FramePasses.h"
#include "render/KernelScope.h"
#include "render/vulkan/ComputeDevice.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/FramePasses.h"
#include "render/vulkan/TracedScene.h"
#include "render/vulkan/VulkanDevice.h"

namespace {

using namespace lum;

constexpr std::uint32_t kSide = 64;
constexpr std::uint32_t kRays = kSide * kSide;
constexpr unsigned kSceneFrames = 6;
constexpr unsigned kFramesInFlight = 3;
// The moving triangle's side and how far it moves each frame.
constexpr float kMovingSide = 32.25f;
constexpr unsigned kStep = 4;

// The build's Shaders folder, beside the tools folder.
std::string defaultShaderFolder() { return os::executableFolder() + "../Shaders"; }

std::unique_ptr<RenderDevice> makeDevice(const std::string& shaderFolder) {
  vulkan::DeviceOptions options;
  options.shaderFolder = shaderFolder;
  options.allowCpuGraphics = true;
  options.onMessage = [](const vulkan::DeviceMessage& message) {
    if (message.kind != vulkan::MessageKind::Note) std::printf("%s\n", message.text.c_str());
  };
  std::string whyNot;
  std::unique_ptr<RenderDevice> device = vulkan::makeVulkanDevice(options, whyNot);
  if (!device) std::fprintf(stderr, "ray-check: no device: %s\n", whyNot.c_str());
  return device;
}

std::vector<std::uint32_t> wordsOf(const BytesBack& back) {
  std::vector<std::uint32_t> words(back.bytes.size() / sizeof(std::uint32_t));
  std::memcpy(words.data(), back.bytes.data(), words.size() * sizeof(std::uint32_t));
  return words;
}

// The triangle (0,0,0), (64.25,0,0), (0,64.25,0), traced through the grid's pixel centres.
bool checkStructure(RenderDevice& device) {
  const std::vector<float> points{0, 0, 0, 64.25f, 0, 0, 0, 64.25f, 0};
  const std::vector<std::uint32_t> corners{0, 1, 2};
  std::shared_ptr<RayStructure> structure = device.makeRayStructure(points, corners);
  std::shared_ptr<KernelPipeline> kernel = device.makeKernel("rayCheckGridKernel");
  std::shared_ptr<Buffer> met = device.createStorageBuffer(nullptr, kRays * sizeof(std::uint32_t));
  if (!structure || !kernel || !met) return false;
  std::shared_ptr<BytesBack> back;
  const bool ran = device.runNow([&](FramePasses& passes) {
    std::unique_ptr<KernelScope> scope = passes.kernelPass({"rays through the grid", {met.get()}, {}, {}});
    if (!scope) return;
    scope->setPipeline(kernel);
    scope->setRayStructure(structure, 0);
    scope->setBuffer(met, 1);
    scope->dispatchThreads({kSide, kSide, 1}, {8, 8, 1});
    scope.reset();
    back = passes.readBack(*met);
  });
  if (!ran || !back || !back->ready) return false;
  std::uint32_t count = 0;
  for (std::uint32_t word : wordsOf(*back)) count += word;
  std::printf("%u of %u rays met\n", count, kRays);
  return count == 2080;
}

std::vector<RayVertex> movingTriangle(float x) {
  std::vector<RayVertex> vertices(3);
  vertices[0].position = {x, 0, 0};
  vertices[1].position = {x + kMovingSide, 0, 0};
  vertices[2].position = {x, kMovingSide, 0};
  return vertices;
}

// Where frame `frame` should see its instance: 1 + the frame's number inside the moved triangle, else 0.
bool sawTheTriangle(const std::vector<std::uint32_t>& words, unsigned frame) {
  const auto offset = static_cast<int>(frame * kStep);
  for (int y = 0; y < static_cast<int>(kSide); ++y) {
    for (int x = 0; x < static_cast<int>(kSide); ++x) {
      const bool inside = x >= offset && (x - offset) + y <= 31;
      if (words[y * kSide + x] != (inside ? frame + 1 : 0u)) return false;
    }
  }
  return true;
}

struct FrameInFlight {
  std::unique_ptr<vulkan::Frame> frame;
  std::shared_ptr<BytesBack> back;
  std::shared_ptr<Buffer> met;
  unsigned number = 0;
};

bool finish(FrameInFlight& oldest) {
  const bool done = oldest.frame->wait();
  const bool seen = done && oldest.back && oldest.back->ready && sawTheTriangle(wordsOf(*oldest.back), oldest.number);
  std::printf("frame %u: %s\n", oldest.number + 1, seen ? "its rays met the moved triangle" : "NOT as expected");
  return seen;
}

// One moving mesh, six frames with up to three in flight: the scene takes its slots in turn.
bool checkTracedScene(RenderDevice& device, vulkan::ComputeDevice& compute) {
  std::shared_ptr<TracedScene> scene = device.makeTracedScene(1);
  std::shared_ptr<KernelPipeline> kernel = device.makeKernel("rayCheckSceneKernel");
  auto* door = dynamic_cast<vulkan::DoorTracedScene*>(scene.get());
  if (!scene || !kernel || door == nullptr) return false;
  if (scene->addMesh(movingTriangle(0), std::vector<std::uint32_t>{0, 1, 2}, RayMeshKind::Moving, "moving") != 0) {
    return false;
  }
  bool good = true;
  std::vector<const RenderTarget*> screenReads;
  std::deque<FrameInFlight> inFlight;
  std::string slots;
  for (unsigned number = 0; number < kSceneFrames; ++number) {
    if (inFlight.size() == kFramesInFlight) {
      good = finish(inFlight.front()) && good;
      inFlight.pop_front();
    }
    FrameInFlight made{device.newFrame(), nullptr, device.createStorageBuffer(nullptr, kRays * 4), number};
    if (!made.frame || !made.met) return false;
    {
      std::unique_ptr<FramePasses> passes = vulkan::makeFramePasses(device, *made.frame, &compute, screenReads);
      if (!passes || !passes->beginTracedScene(*scene)) return false;
      slots += (slots.empty() ? "" : " ") + std::to_string(door->currentSlot());
      vulkan::TracedInstance instance;
      instance.user0 = number;
      good = scene->updateMesh(0, movingTriangle(static_cast<float>(number * kStep))) && good;
      good = scene->placeInstances(std::span(&instance, 1)) && passes->buildTracedScene(*scene) && good;
      {
        std::unique_ptr<KernelScope> scope = passes->kernelPass({"rays through the scene", {made.met.get()}, {}, {}});
        if (!scope) return false;
        scope->setPipeline(kernel);
        scope->setTracedScene(scene, 0, 1, 2);
        scope->setBuffer(made.met, 3);
        scope->dispatchThreads({kSide, kSide, 1}, {8, 8, 1});
      }
      made.back = passes->readBack(*made.met);
    }
    if (!made.frame->submit()) return false;
    inFlight.push_back(std::move(made));
  }
  for (FrameInFlight& rest : inFlight) good = finish(rest) && good;
  std::printf("slots taken: %s\n", slots.c_str());
  return good && slots == "0 1 2 0 1 2";
}

constexpr char usageText[] =
    "usage: lum-ray-check [SHADER-FOLDER]\n"
    "  traces rays in ray-query kernels, one triangle and then a moving traced scene; exit code 1 when\n"
    "  anything is not as expected. SHADER-FOLDER defaults to the build's Shaders\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::fputs(usageText, stdout);
    return 0;
  }
  const std::string shaderFolder = argc > 1 ? argv[1] : defaultShaderFolder();
  std::unique_ptr<RenderDevice> device = makeDevice(shaderFolder);
  if (!device) return 1;
  auto* vulkanDevice = dynamic_cast<vulkan::VulkanDevice*>(device.get());
  std::string whyNot;
  std::unique_ptr<vulkan::ComputeDevice> compute = vulkan::makeComputeDevice(*device, shaderFolder, whyNot);
  if (vulkanDevice == nullptr || !compute) {
    std::fprintf(stderr, "ray-check: no compute device: %s\n", whyNot.c_str());
    return 1;
  }
  std::unique_ptr<vulkan::StructureMaker> structures = vulkan::makeStructureMaker(*vulkanDevice);
  vulkanDevice->attachCompute(compute.get());
  vulkanDevice->attachStructures(structures.get());
  const bool good = checkStructure(*device) && checkTracedScene(*device, *compute);
  vulkanDevice->attachStructures(nullptr);
  vulkanDevice->attachCompute(nullptr);
  std::printf("%s\n", good ? "rays as expected" : "rays NOT as expected");
  return good ? 0 : 1;
}
