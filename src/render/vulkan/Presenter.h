#pragma once
// The presenter: shows the frames of one window. Each `present` takes a screen image from the window's swap
// chain, makes a frame, lets the caller record into it and name the picture to show, adds the output pass that
// draws that picture onto the screen image, submits the frame and hands the image to the display. It keeps up to
// three frames in flight, makes the swap chain again when the window changes, and can pace the caller by the
// display's own report of shown pictures.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/Geometry.h"
#include "render/Resources.h"
#include "render/vulkan/ReadBack.h"

namespace lum {
class RenderDevice;
}

namespace lum::vulkan {

class Frame;
class WindowSurface;

struct PresenterOptions {
  // Ask for a present mode that does not wait for the display.
  bool unpaced = false;
  // How many frames may be recorded ahead of the graphics: 1, 2 or 3.
  std::uint32_t framesInFlight = 2;
  // Extra Vulkan image-usage bits (the low 8) wanted on the screen images, such as transfer-source to read the
  // shown picture back; only those the surface allows are granted.
  std::uint8_t screenUsage = 0;
  // Copy each submitted frame's barrier notes into its result.
  bool keepBarrierNotes = false;
  // Pace by present id and present wait when the device has them.
  bool waitsForDisplay = true;
};

enum class PresentStatus : std::uint8_t { shown = 0, notShown = 1, lost = 2 };

struct PresentResult {
  PresentStatus status = PresentStatus::notShown;
  // Frames this presenter had handed to the display before the call.
  std::uint64_t framesBefore = 0;
  // The window's pixel size, then the swap chain's extent once one is in use.
  PixelSize size;
  // From entering the call until a screen image was in hand (the wait for the frame slot included).
  double secondsToImage = 0;
  double secondsAcquiring = 0;
  // From having the image until the presentation call returned.
  double secondsToPresent = 0;
  // The shown screen image read back, when asked and possible.
  std::shared_ptr<ReadBack> grab;
  std::vector<std::string> barrierNotes;
};

struct ShownWait {
  // Present wait is in use for this presenter.
  bool usedDisplayWait = false;
  // The awaited picture was reported shown.
  bool shown = false;
  double seconds = 0;
};

// What the screen shows, for the log and for the caller's pacing.
struct ScreenFacts {
  std::string deviceName;
  std::string windowDescription;
  // A VkFormat: 0 until a swap chain is made.
  std::uint32_t format = 0;
  // A VkColorSpaceKHR.
  std::uint32_t colourSpace = 0;
  // A VkPresentModeKHR: FIFO until a swap chain is made.
  std::uint32_t presentMode = 2;
  std::uint32_t imageCount = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t framesInFlight = 0;
  std::uint64_t swapChainsReplaced = 0;
  std::uint8_t screenUsage = 0;
  // The surface offers an HDR format; not used for drawing.
  bool hdrOffered = false;
  // Present id and present wait are in use.
  bool waitsForDisplay = false;
};

// Records the frame's passes and answers the picture to show at that size, or nothing (the screen is black).
using DrawFrame = std::function<std::shared_ptr<RenderTarget>(Frame&, PixelSize)>;

class VulkanPresenter {
 public:
  // Waits for every frame in flight and the queue; the window's surface stays the device's.
  virtual ~VulkanPresenter() = default;
  virtual PresentResult present(const DrawFrame& drawFrame, bool readBack) = 0;
  // Waits for every frame in flight, then for the queue to be idle.
  virtual void finishFrames() = 0;
  // After `present`: waits, for at most four refresh intervals, until the display has shown the picture before
  // last. `countTimeouts` says whether a timeout counts toward giving present wait up.
  virtual ShownWait waitShown(double refreshHz, bool countTimeouts) = 0;
  // The rectangles, in window pixels, that the picture is repeated into (one per monitor the window covers);
  // empty shows it once over the whole window.
  virtual void setRepeatTiles(std::vector<PixelRect> tiles) = 0;
  // Whether a picture smaller than the size asked of the frame callback is stretched up to it.
  virtual void setScalesUp(bool on) = 0;
  // Whether presentations carry present ids and `waitShown` waits, where the device has present wait.
  virtual void setWaitsForDisplay(bool on) = 0;
  // Makes the surface again for the window object's new native window; the next `present` makes the swap chain.
  virtual bool moveToWindow(std::string& why) = 0;
  virtual const ScreenFacts& screenFacts() const = 0;
  // One line describing what is shown, for the log.
  virtual std::string describe() const = 0;
};

// The presenter for `window`, which must be the window the device was made with; empty with `why` set.
std::unique_ptr<VulkanPresenter> makePresenter(RenderDevice& device, WindowSurface& window,
                                               const PresenterOptions& options, std::string& why);

namespace detail {

// The width and height of the rectangle with the largest area, the first of equal areas winning; 0 by 0 for
// none.
PixelSize largestChunk(const std::vector<PixelRect>& rects);

}  // namespace detail
}  // namespace lum::vulkan
