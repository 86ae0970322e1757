// The device's side of a window: the window's instance extensions, its surface, and a device that can show
// pictures in it. A headless surface stands in for a window on the software graphics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeviceFixture.h"
#include "render/vulkan/WindowSurface.h"

namespace lum::testing {
namespace {

// Stands in for a window on the software graphics: the test chooses which instance extensions the
// window asks for, and its surface is a headless one. With `refuses` set, the window declines to
// make a surface and gives its own reason instead.
class HeadlessWindow final : public vulkan::WindowSurface {
 public:
  explicit HeadlessWindow(std::vector<std::string> extensions, bool refuses = false)
      : extensions_(std::move(extensions)), refuses_(refuses) {}

  std::vector<std::string> instanceExtensions() const override { return extensions_; }

  // The refusal is checked first, so a refusing window never calls into Vulkan. Otherwise the
  // headless-surface entry point is looked up through the instance. Either a missing entry point
  // or a failed create is reported as "no headless surface", and the caller then receives a null
  // handle.
  VkSurfaceKHR makeSurface(VkInstance instance, std::string& whyNot) override {
    if (refuses_) {
      whyNot = "the window is closed";
      return VK_NULL_HANDLE;
    }
    const auto create = reinterpret_cast<PFN_vkCreateHeadlessSurfaceEXT>(
        vkGetInstanceProcAddr(instance, "vkCreateHeadlessSurfaceEXT"));
    VkHeadlessSurfaceCreateInfoEXT info{};
    info.sType = VK_STRUCTURE_TYPE_HEADLESS_SURFACE_CREATE_INFO_EXT;
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    if (!create || create(instance, &info, nullptr, &surface) != VK_SUCCESS) {
      whyNot = "no headless surface";
      return VK_NULL_HANDLE;
    }
    return surface;
  }

  PixelSize pixelSize() const override { return {64, 64}; }
  // This text reappears inside the device's refusals, as the expected messages in the tests below
  // show.
  std::string describe() const override { return "a test window of 64 by 64"; }

 private:
  std::vector<std::string> extensions_;
  bool refuses_;
};

// Returns the device's reason for refusing this window, or an empty string when a device could be
// made. In that case the state is destroyed at once.
std::string refusalWith(vulkan::WindowSurface& window) {
  useSoftwareGraphics();
  vulkan::DeviceOptions options = softwareOptions();
  options.window = &window;
  std::string whyNot;
  auto state = vulkan::detail::createDeviceState(options, whyNot);
  if (!state) return whyNot;
  vulkan::detail::destroyDeviceState(*state);
  return {};
}

TEST(WindowSurface, ADeviceMadeForAWindowCanShowInIt) {
  useSoftwareGraphics();
  // Both extensions are ones the software graphics can serve, so creation is expected to succeed.
  HeadlessWindow window({"VK_KHR_surface", "VK_EXT_headless_surface"});
  vulkan::DeviceOptions options = softwareOptions();
  options.window = &window;
  std::string whyNot;
  auto state = vulkan::detail::createDeviceState(options, whyNot);
  ASSERT_TRUE(state) << whyNot;
  EXPECT_NE(state->surface, VK_NULL_HANDLE);
  EXPECT_EQ(state->surfaceWindow, &window);
  EXPECT_TRUE(state->facts.showsInWindow);
  vulkan::detail::destroyDeviceState(*state);
  // Destroying the state also clears its surface handle back to null.
  EXPECT_EQ(state->surface, VK_NULL_HANDLE);
}

TEST(WindowSurface, AWindowTheLoaderCannotServeIsRefusedNamingWhatIsMissing) {
  // VK_KHR_surface is served; the refusal names only the extension the loader lacks.
  HeadlessWindow window({"VK_KHR_surface", "VK_KHR_win32_surface"});
  EXPECT_EQ(refusalWith(window),
            "This computer's Vulkan cannot show pictures in a test window of 64 by 64: its loader does not offer "
            "VK_KHR_win32_surface.  Installing or updating the graphics driver, which brings the loader, is the "
            "remedy.");
}

TEST(WindowSurface, AWindowThatGivesNoSurfaceIsRefusedWithItsReason) {
  // The window's own reason follows the colon in the device's message.
  HeadlessWindow window({"VK_KHR_surface", "VK_EXT_headless_surface"}, true);
  EXPECT_EQ(refusalWith(window), "No Vulkan surface could be made for a test window of 64 by 64: the window is closed");
}

}  // namespace
}  // namespace lum::testing
