/*
 * Creates and keeps the render targets and the pixel-list buffer the arrival draws into, making
 * them again only when the asked-for size no longer matches. picture fills a texture description
 * for a size and format, marks it with kUsage and records whether kernels write it. sized tests an
 * existing target against a size. Both make functions log through logErr and return false on
 * failure, leaving the caller free to try again.
 */
#include "places/vol5/ArrivalPictures.h"

#include "os/Log.h"
#include "places/vol5/ArrivalLight.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {

namespace {

constexpr std::uint8_t kUsage = 1;
constexpr std::uint32_t kListHeaderWords = 4;

std::shared_ptr<RenderTarget> picture(RenderDevice& device, std::uint32_t w, std::uint32_t h, PixelFormat format,
                                      bool kernelWrites = false) {
  TextureDescription description = describePicture(w, h, format);
  description.callerByte0 = kUsage;
  description.kernelWrites = kernelWrites ? 1 : 0;
  return device.createRenderTarget(description);
}

// A null target counts as the wrong size.
bool sized(const std::shared_ptr<RenderTarget>& target, std::uint32_t w, std::uint32_t h) {
  return target && target->description().width == w && target->description().height == h;
}

}  // namespace

bool ArrivalPictures::makeCrowd(RenderDevice& device, std::uint32_t w, std::uint32_t h, std::uint32_t skip,
                                const char* tag) {
  // Only seen's size is compared, since every picture of the crowd is made in one go at one size.
  if (seen && seenSide && light && quarterLight && pixelList && sized(seen, w, h)) return true;
  const auto quarter = ArrivalLight::quarterSize(w, h);
  seen = picture(device, w, h, PixelFormat::R32Uint);
  seenSide = picture(device, w, h, PixelFormat::R16Uint);
  seenDepth = picture(device, w, h, PixelFormat::Depth32Float);
  light = picture(device, w, h, PixelFormat::R8Uint, true);
  quarterLight = picture(device, quarter[0], quarter[1], PixelFormat::R32Uint);
  pixelListCapacity = ArrivalLight::pixelListCapacity(w, h, skip);
  // Leaves room for the four header words plus one 32-bit word per listed pixel; e.g. 518,400
  // entries need 2,073,616 bytes.
  pixelList = device.createStorageBuffer(nullptr, (std::size_t{pixelListCapacity} + kListHeaderWords) * 4);
  if (seen && seenSide && seenDepth && light && quarterLight && pixelList) return true;
  logErr("%s: the crowd as the eye sees it, %u by %u, could not be made.\n", tag, w, h);
  // Any failure releases the whole set, so the next call finds nothing and remakes every picture.
  seen = seenSide = seenDepth = light = quarterLight = nullptr;
  pixelList = nullptr;
  return false;
}

bool ArrivalPictures::makeHarbour(RenderDevice& device, std::uint32_t w, std::uint32_t h, std::uint32_t m,
                                  const char* tag) {
  // The stored picture includes the margin on each side; e.g. 1920×1080 with m = 10 needs
  // 1940×1100.
  if (sized(harbour, w + 2 * m, h + 2 * m)) return true;
  // Cleared before remaking, so a new picture is drawn before it is used.
  harbourDrawn = false;
  harbour = picture(device, w + 2 * m, h + 2 * m, PixelFormat::RGB10A2Unorm);
  if (harbour) return true;
  logErr("%s: the harbour's picture, %u by %u, could not be made.\n", tag, w + 2 * m, h + 2 * m);
  return false;
}

}  // namespace lum
