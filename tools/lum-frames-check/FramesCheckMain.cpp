// lum-frames-check: makes the render device without a window and runs two frames through the frame passes.
// The first clears a 64 by 64 RGBA8 target to (1, 0, 0.25, 1) and reads a rectangle back; the second draws a
// quarter grey into it, then a draw that reads the target in place, and reads it back again. It prints each
// read-back's first pixel and the frames' barrier notes, and answers 1 when a pixel or a note is not what the
// barrier rules predict.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "os/Places.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/FramePasses.h"
#include "render/vulkan/PictureRecord.h"
#include "render/vulkan/VulkanDevice.h"

namespace {

using namespace lum;

constexpr std::uint32_t kSide = 64;

// The build's Shaders folder, beside the tools folder.
std::string defaultShaderFolder() { return os::executableFolder() + "../Shaders"; }

std::unique_ptr<RenderDevice> makeDevice(const std::string& shaderFolder) {
  vulkan::DeviceOptions options;
  options.shaderFolder = shaderFolder;
  options.allowCpuGraphics = true;
  std::string whyNot;
  std::unique_ptr<RenderDevice> device = vulkan::makeVulkanDevice(options, whyNot);
  if (!device) std::fprintf(stderr, "frames-check: no device: %s\n", whyNot.c_str());
  return device;
}

// One frame: `encode` fills it through the frame passes, then it is submitted and waited for.
template <typename Encode>
bool runFrame(RenderDevice& device, std::vector<std::string>& notes, Encode encode) {
  auto* support = dynamic_cast<vulkan::detail::FrameSupport*>(&device);
  if (support == nullptr) return false;
  std::unique_ptr<vulkan::Frame> frame = vulkan::newFrame(*support);
  std::vector<const RenderTarget*> screenReads;
  std::unique_ptr<FramePasses> passes = vulkan::makeFramePasses(device, *frame, nullptr, screenReads);
  if (!passes) return false;
  encode(*passes);
  passes.reset();
  const bool done = frame->submit() && frame->wait();
  notes = frame->barrierNotes();
  return done;
}

PassDescription passInto(RenderTarget& target, const char* label, LoadAction load, bool readInPlace) {
  PassDescription pass;
  pass.label = label;
  ColorAttachment colour;
  colour.target = &target;
  colour.load = load;
  colour.clearColor = {1.0, 0.0, 0.25, 1.0};
  colour.readInPlace = readInPlace ? 1 : 0;
  pass.colorAttachments.push_back(colour);
  return pass;
}

bool printPixel(const char* what, const std::shared_ptr<PixelsBack>& back, const int (&expected)[4]) {
  if (!back || !back->ready || back->pixels.size() < 4) {
    std::printf("%s: nothing was read back\n", what);
    return false;
  }
  const std::uint8_t* pixel = back->pixels.data();
  std::printf("%d %d %d %d\n", pixel[0], pixel[1], pixel[2], pixel[3]);
  bool matches = true;
  for (int channel = 0; channel < 4; ++channel) matches = matches && std::abs(pixel[channel] - expected[channel]) <= 1;
  if (!matches) {
    std::printf("%s: expected %d %d %d %d\n", what, expected[0], expected[1], expected[2], expected[3]);
  }
  return matches;
}

bool printNotes(const std::vector<std::string>& notes, const std::vector<std::string>& predicted) {
  for (const std::string& note : notes) std::printf("  note: %s\n", note.c_str());
  if (notes == predicted) return true;
  std::printf("the notes differ from the prediction, which is:\n");
  for (const std::string& note : predicted) std::printf("  %s\n", note.c_str());
  return false;
}

// The first frame: a clear, and a rectangle of it read back.
bool checkClear(RenderDevice& device, RenderTarget& target, const std::string& name) {
  std::shared_ptr<PixelsBack> cleared;
  std::vector<std::string> notes;
  const bool ran = runFrame(device, notes, [&](FramePasses& passes) {
    passes.renderPass(passInto(target, "clear", LoadAction::Clear, false)).reset();
    cleared = passes.readBack(target, PixelRect{8, 8, 16, 16});
  });
  const bool pixelGood = printPixel("the cleared target", cleared, {255, 0, 64, 255});
  const bool notesGood = printNotes(
      notes,
      {"pass 'clear': " + name + " UNDEFINED -> ATTACHMENT_OPTIMAL, after nothing, before colour output",
       "read-back: " + name + " ATTACHMENT_OPTIMAL -> TRANSFER_SRC_OPTIMAL, after colour output, before copies"});
  return ran && pixelGood && notesGood;
}

// The second frame: a quarter grey, then a draw that reads it in place and adds to it, and the whole read back.
bool checkInPlace(RenderDevice& device, RenderTarget& target, const std::string& name) {
  const std::shared_ptr<Pipeline> grey = device.createPipeline("framesCheckVertex", "framesCheckGreyFragment",
                                                               PixelFormat::RGBA8Unorm, false, false, false, false, 1);
  const std::shared_ptr<Pipeline> inPlace = device.createPipeline(
      "framesCheckVertex", "framesCheckInPlaceFragment", PixelFormat::RGBA8Unorm, false, false, false, false, 1);
  if (!grey || !inPlace) {
    std::printf("the pipelines of the in-place draws could not be made\n");
    return false;
  }
  std::shared_ptr<PixelsBack> drawn;
  std::vector<std::string> notes;
  const bool ran = runFrame(device, notes, [&](FramePasses& passes) {
    std::unique_ptr<PassScope> scope = passes.renderPass(passInto(target, "in place", LoadAction::Load, true));
    scope->setPipeline(grey);
    scope->drawFullscreenTriangle();
    scope->setPipeline(inPlace);
    scope->drawFullscreenTriangle();
    scope.reset();
    drawn = passes.readBack(target, PixelRect{});
  });
  const bool pixelGood = printPixel("the target drawn in place", drawn, {191, 128, 64, 255});
  const std::string shaders = "fragment shaders and colour output";
  const bool notesGood = printNotes(
      notes,
      {"pass 'in place': " + name + " TRANSFER_SRC_OPTIMAL -> RENDERING_LOCAL_READ, after copies, before " + shaders,
       "pass 'in place', before draw 2: " + name + " RENDERING_LOCAL_READ -> RENDERING_LOCAL_READ, by region, " +
           "after " + shaders + ", before " + shaders,
       "read-back: " + name + " RENDERING_LOCAL_READ -> TRANSFER_SRC_OPTIMAL, after " + shaders + ", before copies"});
  return ran && pixelGood && notesGood;
}

constexpr char usageText[] =
    "usage: lum-frames-check [SHADER-FOLDER]\n"
    "  runs two frames through the frame passes and checks their pixels and barrier notes; exit code 1 when\n"
    "  one is not as predicted. SHADER-FOLDER defaults to the build's Shaders\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::fputs(usageText, stdout);
    return 0;
  }
  const std::string shaderFolder = argc > 1 ? argv[1] : defaultShaderFolder();
  std::unique_ptr<RenderDevice> device = makeDevice(shaderFolder);
  if (!device) return 1;
  const std::shared_ptr<RenderTarget> target =
      device->createRenderTarget(describePicture(kSide, kSide, PixelFormat::RGBA8Unorm));
  if (!target) return 1;
  const std::string name = "'" + vulkan::detail::targetPicture(*target)->label + "'";
  const bool cleared = checkClear(*device, *target, name);
  const bool drawn = checkInPlace(*device, *target, name);
  return cleared && drawn ? 0 : 1;
}
