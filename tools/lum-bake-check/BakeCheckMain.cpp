// lum-bake-check: bakes the test box through a progressive bake on the software graphics, one frame after
// another, taking up the picture kept by an earlier run (under LUM_RAYS_KEPT_FOLDER, set "test", place "box")
// and, with --keep, keeping the finished picture there. It prints the bake's state and rays a pixel, and can
// grab the developed picture as a PNG; --stretch bakes at half the size and grabs the picture the traced frame
// stretches to the whole size. It answers 1 when the bake does not show its picture at the end.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "os/Places.h"
#include "os/PngFile.h"
#include "rays/RayFrameDoor.h"
#include "rays/RaysBake.h"
#include "rays/RaysKeeper.h"
#include "rays/RaysPlaceKeeper.h"
#include "render/vulkan/ComputeDevice.h"
#include "render/vulkan/VulkanDevice.h"
#include "win/HalfFloat.h"

namespace {

using namespace lum;

// Printed to stdout only for a lone --help; any command line that parse refuses gets it on stderr
// with exit 2.
constexpr char usageText[] =
    "usage: lum-bake-check [--size WxH] [--frames N] [--rays-per-pass N] [--budget PIXELS] [--bands N] [--smooth]\n"
    "                      [--keep] [--png PATH] [--stretch PATH]\n"
    "  bakes the test box for N frames (64) at WxH (256x144), taking up what an earlier run kept under\n"
    "  LUM_RAYS_KEPT_FOLDER; --keep keeps the picture there at the end; --png grabs the developed picture;\n"
    "  --stretch traces at half the size and grabs the traced frame's stretch to the whole size\n";

// The defaults are the ones the usage names: a 256x144 picture, 64 frames, one ray a pass. A
// budget or band count of 0 is handed to the pass settings as it stands.
struct Options {
  std::uint32_t width = 256, height = 144;
  int frames = 64;
  int raysPerPass = 1;
  std::uint32_t budget = 0;
  int bands = 0;
  bool smooth = false;
  bool keep = false;
  std::string png;
  std::string stretch;
};

// Reads the words after the program name into options. --smooth and --keep stand alone; every
// other known word takes the next word as its value and skips over it. An unknown word answers
// false. Values read with atoi or atol become 0 when they are not numbers, so "--frames x" asks
// for no frames.
bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (word == "--smooth") {
      options.smooth = true;
    } else if (word == "--keep") {
      options.keep = true;
    } else if (value == nullptr) {
      return false;
    } else if (word == "--size") {
      // Both sides must read: "320x180" passes, "320" alone answers false.
      if (std::sscanf(value, "%ux%u", &options.width, &options.height) != 2) return false;
      ++i;
    } else if (word == "--frames") {
      options.frames = std::atoi(value), ++i;
    } else if (word == "--rays-per-pass") {
      options.raysPerPass = std::atoi(value), ++i;
    } else if (word == "--budget") {
      options.budget = static_cast<std::uint32_t>(std::atol(value)), ++i;
    } else if (word == "--bands") {
      options.bands = std::atoi(value), ++i;
    } else if (word == "--png") {
      options.png = value, ++i;
    } else if (word == "--stretch") {
      options.stretch = value, ++i;
    } else {
      return false;
    }
  }
  // A zero side or a negative frame count is refused. Zero frames passes and only reports, keeps
  // and grabs what the bake already holds.
  return options.width > 0 && options.height > 0 && options.frames >= 0;
}

// Software graphics are allowed, so the check can run without a GPU. Device messages other than
// notes go to stderr. On failure the reason is printed and null comes back, which main turns into
// exit 1.
std::unique_ptr<RenderDevice> makeDevice(const std::string& shaderFolder) {
  vulkan::DeviceOptions deviceOptions;
  deviceOptions.shaderFolder = shaderFolder;
  deviceOptions.allowCpuGraphics = true;
  deviceOptions.onMessage = [](const vulkan::DeviceMessage& message) {
    if (message.kind != vulkan::MessageKind::Note) std::fprintf(stderr, "%s\n", message.text.c_str());
  };
  std::string whyNot;
  std::unique_ptr<RenderDevice> device = vulkan::makeVulkanDevice(deviceOptions, whyNot);
  if (!device) std::fprintf(stderr, "bake-check: no device: %s\n", whyNot.c_str());
  return device;
}

// Clamps a linear channel to 0..1, with NaN and infinities taken as 0, and applies the sRGB curve,
// so the byte stays in 0..255. For example, 0.5 becomes 1.055 × 0.5^(1/2.4) − 0.055 ≈ 0.735, and ×
// 255 rounds to 188.
std::byte srgb(float linear) {
  const float c = std::isfinite(linear) ? std::clamp(linear, 0.0f, 1.0f) : 0.0f;
  const float encoded = c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
  return static_cast<std::byte>(std::lround(encoded * 255.0f));
}

// Reads the target back inside a run that has finished when runNow returns, turns it into four
// floats a pixel, and writes an 8-bit PNG of the target's size. It answers false when the run
// fails, no floats come back, or the PNG cannot be written.
bool grab(RenderDevice& device, const RenderTarget& picture, const std::string& path) {
  std::shared_ptr<PixelsBack> back;
  if (!device.runNow([&](FramePasses& passes) { back = passes.readBack(picture, {}); })) return false;
  const TextureDescription& d = picture.description();
  // The pixel count is formed in 64 bits, so width times height cannot overflow 32 bits first.
  const std::vector<float> floats = pixelsToFloats(back.get(), std::uint64_t{d.width} * d.height, true);
  if (floats.empty()) return false;
  std::vector<std::byte> rgba(floats.size());
  for (std::size_t i = 0; i < floats.size(); i += 4) {
    for (int c = 0; c < 3; ++c) rgba[i + c] = srgb(floats[i + c]);
    // Alpha is written opaque whatever the picture holds, so the PNG shows colour only.
    rgba[i + 3] = std::byte{255};
  }
  return os::writePng(path, d.width, d.height, rgba);
}

// The bake's film, traced at half the picture size, stretched by a traced frame to the whole size and grabbed.
bool grabStretched(RenderDevice& device, const std::string& shaderFolder, RaysBake& bake, const Options& options) {
  std::string why;
  std::unique_ptr<vulkan::ComputeDevice> compute = vulkan::makeComputeDevice(device, shaderFolder, why);
  auto* vulkanDevice = dynamic_cast<vulkan::VulkanDevice*>(&device);
  if (!compute || vulkanDevice == nullptr) return false;
  // The compute device stays attached while the frame door exists. The door is reset before
  // compute is detached at the end, and compute itself is destroyed only when this function
  // returns.
  vulkanDevice->attachCompute(compute.get());
  std::unique_ptr<RayFrameDoor> frame = RayFrameDoor::make(device, options.width, options.height, 1, 2, false, why);
  const std::vector<float> film = bake.heldFloats();
  bool stretched = frame != nullptr && !film.empty();
  if (stretched) {
    frame->setScale(2);
    const std::uint32_t w = frame->largestTraced[0], h = frame->largestTraced[1];
    std::vector<std::uint16_t> colour(std::size_t{w} * h * 4, 0), pair(std::size_t{w} * h * 2, 0);
    // Each loop stops at the smaller of film and traced size. Film pixels beyond the traced area
    // are dropped, and traced pixels beyond the film stay zero.
    for (std::uint32_t y = 0; y < bake.height && y < h; ++y) {
      for (std::uint32_t x = 0; x < bake.width && x < w; ++x) {
        for (int c = 0; c < 4; ++c) colour[(std::size_t{y} * w + x) * 4 + c] = toHalf(film[(std::size_t{y} * bake.width + x) * 4 + c]);
      }
    }
    stretched = device.runNow([&](FramePasses& passes) {
      // Row pitches are in bytes: four halves (8 bytes) a colour pixel, two halves (4 bytes) a
      // pair pixel. The pair buffer goes up all zeros.
      passes.upload(*frame->tracedColour, colour.data(), std::uint64_t{w} * 8, {});
      passes.upload(*frame->tracedPair, pair.data(), std::uint64_t{w} * 4, {});
      frame->encodeStretch(passes);
    });
    // The grab runs only when the upload and stretch run finished. It reads the stretched picture
    // the door wrote last.
    stretched = stretched && grab(device, *frame->stretchedPictures[frame->lastWritten], options.stretch);
  }
  frame.reset();
  vulkanDevice->attachCompute(nullptr);
  return stretched;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if ((argc == 2 && std::string_view(argv[1]) == "--help") || !parse(argc, argv, options)) {
    std::fputs(usageText, argc == 2 ? stdout : stderr);
    return argc == 2 && std::string_view(argv[1]) == "--help" ? 0 : 2;
  }
  // Shaders and resources are looked up beside the executable's folder, as in the build.
  const std::string shaderFolder = os::executableFolder() + "../Shaders";
  const std::string resources = os::executableFolder() + "../Resources";
  std::unique_ptr<RenderDevice> device = makeDevice(shaderFolder);
  if (!device) return 1;
  RaysBake bake;
  RaysSmoothing smoothing;
  if (options.smooth) smoothing = {"testGuideFragment", "testSmoothFragment", 0};
  if (!bake.create(device.get(), "testTraceFragment", smoothing)) return 1;
  RaysPassSettings settings;
  settings.raysPerPass = options.raysPerPass;
  settings.divisor = 1;
  settings.pixelBudget = options.budget;
  settings.bandsMost = options.bands;
  settings.smooth = options.smooth ? 1 : 0;
  // The aspect is taken from the whole picture, so tracing at half size keeps the view's shape:
  // 256x144 gives 1.78 whether traced at 256x144 or 128x72.
  const float aspect = static_cast<float>(options.width) / static_cast<float>(options.height);
  // With a stretch to grab, the picture is traced at half its size, as a traced place at scale 2 traces it.
  const std::uint32_t tracedWidth = options.stretch.empty() ? options.width : (options.width + 1) / 2;
  // Halving rounds up, so an odd 145 rows traces as 73.
  const std::uint32_t tracedHeight = options.stretch.empty() ? options.height : (options.height + 1) / 2;
  const RaysSize size = filmSizeFor(tracedWidth, tracedHeight, settings.divisor);

  RaysPlaceKeeper place;
  // The same device serves as both device and queue for the place.
  place.device = place.queue = device.get();
  place.open(resources, "", "test", "box", 1, 0, 2, false, "bake-check: box", nullptr);
  RaysKeeper keeper;
  // Opened in the place's own folder, so anything kept lands where the place takes its pictures up
  // from.
  keeper.open(device.get(), device.get(), place.own.folder, "bake-check: box", options.keep);

  // Each frame is its own finished run. The place first looks for a shipped picture and takes it
  // up into the bake, then the bake encodes its next pass as 1/60 s of time.
  for (int frame = 0; frame < options.frames; ++frame) {
    const bool ran = device->runNow([&](FramePasses& passes) {
      const FrameEncoder encoder{nullptr, {tracedWidth, tracedHeight}, &passes};
      place.lookForShipped();
      place.takeUp(bake, 0, encoder, settings, aspect, size, nullptr, 0);
      bake.encodeWithoutBinds(encoder, settings, aspect, 1.0 / 60.0, nullptr, 0);
    });
    if (!ran) {
      // Frames are reported counting from 1, and the first one that fails ends the tool with 1.
      std::fprintf(stderr, "bake-check: frame %d did not finish\n", frame + 1);
      return 1;
    }
  }
  std::printf("bake-check: state %d at %llu rays a pixel, %llu passes, %ux%u film\n", bake.state(),
              static_cast<unsigned long long>(bake.progress.raysPerPixel),
              static_cast<unsigned long long>(bake.progress.passes), bake.width, bake.height);
  if (options.keep) {
    // Kept into slot 0 under a key made from the film's width and height.
    keeper.keepNow(bake, place.kept[0], place.keyFor(0, bake.width, bake.height), size, *device);
    std::printf("bake-check: %llu kept, %llu failed, in %s\n", static_cast<unsigned long long>(keeper.keptCount()),
                static_cast<unsigned long long>(keeper.failedCount()), keeper.folder.c_str());
  }
  if (!options.png.empty()) {
    RenderTarget* shown = bake.shownPicture();
    if (shown == nullptr || !grab(*device, *shown, options.png)) {
      std::fprintf(stderr, "bake-check: the picture could not be grabbed into %s\n", options.png.c_str());
      return 1;
    }
  }
  if (!options.stretch.empty() && !grabStretched(*device, shaderFolder, bake, options)) {
    std::fprintf(stderr, "bake-check: the stretched picture could not be grabbed into %s\n", options.stretch.c_str());
    return 1;
  }
  // Only bake state 2 answers 0. Any other state answers 1, even after every requested grab
  // succeeded.
  return bake.state() == 2 ? 0 : 1;
}
