// lum-kernel-check: makes the render device without a window, attaches a compute device and runs the test
// kernels through the frame passes. It prints the squares kernel's group and the sum of the i * i it wrote for
// 1,000 threads, the fault line of a pass that writes a buffer it did not declare (met by two dispatches,
// reported once), and the refusal of a kernel that does not exist. It answers 1 when any of them is not as
// expected.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "os/Places.h"
#include "render/FramePasses.h"
#include "render/KernelScope.h"
#include "render/vulkan/ComputeDevice.h"
#include "render/vulkan/VulkanDevice.h"

namespace {

using namespace lum;

constexpr std::uint32_t kThreads = 1000;
constexpr const char* kSquares = "kernelsSquaresKernel";

// The build's Shaders folder, beside the tools folder.
std::string defaultShaderFolder() { return os::executableFolder() + "../Shaders"; }

// The device's messages, printed as they come and counted by the checks.
struct Messages {
  std::mutex mutex;
  std::vector<std::string> texts;

  std::size_t countContaining(const std::string& part) {
    std::lock_guard<std::mutex> lock(mutex);
    std::size_t count = 0;
    for (const std::string& text : texts) count += text.find(part) != std::string::npos ? 1 : 0;
    return count;
  }
};

std::unique_ptr<RenderDevice> makeDevice(const std::string& shaderFolder, Messages& messages) {
  vulkan::DeviceOptions options;
  options.shaderFolder = shaderFolder;
  options.allowCpuGraphics = true;
  options.onMessage = [&messages](const vulkan::DeviceMessage& message) {
    if (message.kind == vulkan::MessageKind::Note) return;
    std::lock_guard<std::mutex> lock(messages.mutex);
    std::printf("%s\n", message.text.c_str());
    messages.texts.push_back(message.text);
  };
  std::string whyNot;
  std::unique_ptr<RenderDevice> device = vulkan::makeVulkanDevice(options, whyNot);
  if (!device) std::fprintf(stderr, "kernel-check: no device: %s\n", whyNot.c_str());
  return device;
}

// The squares of 0 to 999 written by the kernel, summed on the processor.
bool checkSquares(RenderDevice& device, const std::shared_ptr<KernelPipeline>& kernel) {
  std::shared_ptr<Buffer> squares = device.createStorageBuffer(nullptr, kThreads * sizeof(std::uint32_t));
  if (!squares) return false;
  std::shared_ptr<BytesBack> back;
  const bool ran = device.runNow([&](FramePasses& passes) {
    std::unique_ptr<KernelScope> scope = passes.kernelPass({"squares", {squares.get()}, {}, {}});
    if (!scope) return;
    scope->setPipeline(kernel);
    scope->setBuffer(squares, 0);
    scope->dispatchThreads({kThreads, 1, 1}, {64, 1, 1});
    scope.reset();
    back = passes.readBack(*squares);
  });
  if (!ran || !back || !back->ready || back->bytes.size() != kThreads * sizeof(std::uint32_t)) {
    std::printf("the squares were not read back\n");
    return false;
  }
  std::uint64_t sum = 0;
  for (std::uint32_t i = 0; i < kThreads; ++i) {
    std::uint32_t value = 0;
    std::memcpy(&value, back->bytes.data() + i * sizeof(value), sizeof(value));
    sum += value;
  }
  std::printf("sum %llu\n", static_cast<unsigned long long>(sum));
  return sum == 332833500u;
}

// A pass that leaves its written buffer out of buffersWritten: both dispatches are refused, reported once.
bool checkUndeclaredWrite(RenderDevice& device, const std::shared_ptr<KernelPipeline>& kernel, Messages& messages) {
  std::shared_ptr<Buffer> squares = device.createStorageBuffer(nullptr, kThreads * sizeof(std::uint32_t));
  if (!squares) return false;
  const bool ran = device.runNow([&](FramePasses& passes) {
    std::unique_ptr<KernelScope> scope = passes.kernelPass({"undeclared", {}, {}, {}});
    if (!scope) return;
    scope->setPipeline(kernel);
    scope->setBuffer(squares, 0);
    scope->dispatchThreads({kThreads, 1, 1}, {64, 1, 1});
    scope->dispatchThreads({kThreads, 1, 1}, {64, 1, 1});
  });
  return ran && messages.countContaining("Compute pass 'undeclared': ") == 1 &&
         messages.countContaining("in buffersWritten.  This is a fault in the program.") == 1;
}

constexpr char usageText[] =
    "usage: lum-kernel-check [SHADER-FOLDER]\n"
    "  runs the test kernels through the frame passes and checks what they wrote and what was refused; exit\n"
    "  code 1 when one is not as expected. SHADER-FOLDER defaults to the build's Shaders\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::fputs(usageText, stdout);
    return 0;
  }
  const std::string shaderFolder = argc > 1 ? argv[1] : defaultShaderFolder();
  Messages messages;
  std::unique_ptr<RenderDevice> device = makeDevice(shaderFolder, messages);
  if (!device) return 1;
  auto* vulkanDevice = dynamic_cast<vulkan::VulkanDevice*>(device.get());
  std::string whyNot;
  std::unique_ptr<vulkan::ComputeDevice> compute = vulkan::makeComputeDevice(*device, shaderFolder, whyNot);
  if (vulkanDevice == nullptr || !compute) {
    std::fprintf(stderr, "kernel-check: no compute device: %s\n", whyNot.c_str());
    return 1;
  }
  vulkanDevice->attachCompute(compute.get());
  bool good = false;
  {
    std::shared_ptr<KernelPipeline> kernel = device->makeKernel(kSquares);
    if (kernel) {
      const GridSize group = compute->makeKernelPipeline(kSquares)->groupSize();
      std::printf("group %ux%ux%u\n", group.x, group.y, group.z);
      good = group == GridSize{64, 1, 1} && kernel->maxThreadsPerGroup() == 64;
      good = checkSquares(*device, kernel) && good;
      good = checkUndeclaredWrite(*device, kernel, messages) && good;
    }
    const bool refused = !device->makeKernel("kernelsNoSuchKernel") &&
                         messages.countContaining("The kernel 'kernelsNoSuchKernel' cannot be used: ") == 1;
    good = good && refused;
  }
  vulkanDevice->attachCompute(nullptr);
  compute.reset();
  std::printf("%s\n", good ? "kernels as expected" : "kernels NOT as expected");
  return good ? 0 : 1;
}
