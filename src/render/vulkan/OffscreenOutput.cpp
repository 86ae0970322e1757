/*
 * Draws the output pass into a screen target this object owns, in place of a swap-chain image, and
 * turns what is read back from it into RGBA rows. make registers the pass's shaders first and then
 * builds its pipelines, because the pipelines name those shaders; either failure is reported
 * through `why` and gives no object. add keeps one BGRA8 screen target and replaces it whenever a
 * different size is asked for. It then queues the output pass into the frame and, when asked, a
 * read-back of that screen. rgbaRows checks the read-back and swaps its blue and red bytes.
 */
#include "render/vulkan/OffscreenOutput.h"

#include <string_view>
#include <utility>

#include "render/vulkan/Frame.h"
#include "render/vulkan/OutputPass.h"
#include "render/vulkan/OutputPipelines.h"

namespace lum::vulkan {
namespace {

// rgbaRows compares the read-back's format byte with this value, so a different screen format
// makes rgbaRows return no rows.
constexpr PixelFormat kScreenFormat = PixelFormat::BGRA8Unorm;

}  // namespace

std::unique_ptr<OffscreenOutput> OffscreenOutput::make(RenderDevice& device, std::string& why) {
  std::string refusal;
  if (!detail::OutputPipelines::registerShaders(device, refusal)) {
    why = "the output pass's own shader could not be used: " + refusal;
    return nullptr;
  }
  std::unique_ptr<detail::OutputPipelines> pipelines = detail::OutputPipelines::make(device);
  if (!pipelines) {
    why = "the output pass's pipeline could not be made (the device's messages say why)";
    return nullptr;
  }
  return std::unique_ptr<OffscreenOutput>(new OffscreenOutput(device, std::move(pipelines)));
}

OffscreenOutput::OffscreenOutput(RenderDevice& device, std::unique_ptr<detail::OutputPipelines> pipelines)
    : device_(device), pipelines_(std::move(pipelines)) {}

OffscreenOutput::~OffscreenOutput() = default;

bool OffscreenOutput::add(Frame& frame, const std::shared_ptr<RenderTarget>& picture, PixelSize screen,
                          std::shared_ptr<ReadBack>* grab, std::string& why) {
  if (screen.empty()) {
    why = "a screen of no pixels was asked for";
    return false;
  }
  // The first call, which has no screen yet, and any change of size make a new target; a repeated
  // size reuses the one kept.
  if (!screen_ || !(size_ == screen)) {
    std::shared_ptr<RenderTarget> made =
        device_.createRenderTarget(describePicture(screen.width, screen.height, kScreenFormat));
    if (!made) {
      why = "the graphics refused a screen of " + std::to_string(screen.width) + " by " +
            std::to_string(screen.height) + " (said in the log)";
      return false;
    }
    // Frames in flight keep the old screen alive until they complete.
    screen_ = std::move(made);
    size_ = screen;
  }
  // No tiles are passed, so presentBlocks makes one block for the whole screen, and a picture
  // smaller than the screen is stretched.
  detail::addOutputPass(frame, *screen_, *pipelines_, picture, screen, {}, true);
  if (grab) *grab = frame.readBackTarget(*screen_);
  return true;
}

std::vector<std::byte> rgbaRows(const ReadBack& grab) {
  std::vector<std::byte> rows;
  // Worked in 64 bits so that a wide grab cannot overflow the packed row length.
  const std::uint64_t rowBytes = std::uint64_t{grab.width} * 4;
  // Any failed check returns the empty vector: not ready, another format, rows shorter than width
  // × 4, or too few pixel bytes for the height.
  if (!grab.ready || grab.format != static_cast<std::uint8_t>(kScreenFormat) || grab.rowBytes < rowBytes ||
      grab.pixels.size() < grab.rowBytes * grab.height) {
    return rows;
  }
  rows.resize(rowBytes * grab.height);
  for (std::uint32_t y = 0; y < grab.height; ++y) {
    const std::uint8_t* from = grab.pixels.data() + y * grab.rowBytes;
    std::byte* to = rows.data() + y * rowBytes;
    for (std::uint32_t x = 0; x < grab.width; ++x) {
      // Channels 0 and 2 trade places: BGRA bytes 10, 20, 30, 255 become RGBA 30, 20, 10, 255.
      to[4 * x + 0] = std::byte{from[4 * x + 2]};
      to[4 * x + 1] = std::byte{from[4 * x + 1]};
      to[4 * x + 2] = std::byte{from[4 * x + 0]};
      to[4 * x + 3] = std::byte{from[4 * x + 3]};
    }
  }
  return rows;
}

}  // namespace lum::vulkan
