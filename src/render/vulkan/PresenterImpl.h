#pragma once
// The one implementation of the presenter. Presenter.cpp makes it and presents; SwapChain.cpp makes the swap
// chain and describes it; OutputPass.cpp adds the pass that draws the picture onto the screen image.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "render/vulkan/Frame.h"
#include "render/vulkan/OutputPipelines.h"
#include "render/vulkan/PresentWait.h"
#include "render/vulkan/Presenter.h"
#include "render/vulkan/SwapChain.h"
#include "render/vulkan/VulkanDevice.h"

namespace lum::vulkan::detail {

// What the display's answer to a presentation means: whether the picture was shown, whether the swap chain must
// be made again, and whether nothing more can be shown.
struct PresentOutcome {
  PresentStatus status = PresentStatus::notShown;
  bool outOfDate = false;
  bool lost = false;
};

PresentOutcome presentOutcome(VkResult presented);

class PresenterImpl final : public VulkanPresenter {
 public:
  PresenterImpl(RenderDevice& device, DeviceState& context, WindowSurface& window, const PresenterOptions& options);
  ~PresenterImpl() override;
  PresenterImpl(const PresenterImpl&) = delete;
  PresenterImpl& operator=(const PresenterImpl&) = delete;

  // The making's later steps: the built-in shaders, the output pipeline, the frame slots and the swap chain.
  bool prepare(std::string& reason);

  PresentResult present(const DrawFrame& drawFrame, bool readBack) override;
  void finishFrames() override;
  ShownWait waitShown(double refreshHz, bool countTimeouts) override;
  void setRepeatTiles(std::vector<PixelRect> tiles) override { tiles_ = std::move(tiles); }
  void setScalesUp(bool on) override { scalesUp_ = on; }
  void setWaitsForDisplay(bool on) override;
  bool moveToWindow(std::string& why) override;
  const ScreenFacts& screenFacts() const override { return facts_; }
  std::string describe() const override { return describeScreen(facts_); }

  // True with a swap chain, or true with none while the surface has no area; false with `why` (SwapChain.cpp).
  bool makeSwapChain(std::string& why);
  // Draws `picture` (may be empty) onto the screen image (OutputPass.cpp).
  void addOutputPass(Frame& frame, RenderTarget& screen, const std::shared_ptr<RenderTarget>& picture,
                     PixelSize asked);

 private:
  using Clock = std::chrono::steady_clock;

  struct FrameSlot {
    // The frame still in flight from this slot; waited for when the slot comes round again.
    std::unique_ptr<Frame> frame;
    // Signalled by the acquire; reused only after the slot's previous frame was waited for.
    VkSemaphore imageAcquired = VK_NULL_HANDLE;
  };

  // `present`, step by step; each answers false when the result is final.
  bool readyToDraw(PresentResult& result);
  bool acquire(PresentResult& result, Clock::time_point start, std::uint32_t& index);
  bool drawAndSubmit(PresentResult& result, std::uint32_t index, const DrawFrame& drawFrame, bool readBack,
                     std::unique_ptr<Frame>& frame);
  void show(PresentResult& result, std::uint32_t index, std::unique_ptr<Frame> frame);
  PixelSize askedSize(PixelSize screen) const;

  bool makeSlotSemaphores(std::string_view step);
  void destroySlotSemaphores();
  // Destroys the screen images' semaphores, releases the images and destroys the swap chain.
  void dropSwapChain();
  void waitForQueue();
  void loseWith(std::string text);
  bool makeSemaphore(VkSemaphore& semaphore, std::string_view step);
  void refreshPacingFacts();

  RenderDevice* device_;
  DeviceState* context_;
  WindowSurface* window_;
  const PresenterOptions options_;
  ScreenFacts facts_;
  std::unique_ptr<OutputPipelines> output_;
  std::vector<FrameSlot> slots_;
  std::uint64_t framesPresented_ = 0;
  bool outOfDate_ = false;
  bool lost_ = false;
  std::vector<PixelRect> tiles_;
  bool scalesUp_ = false;
  bool toldNoImage_ = false;
  PresentPacing pacing_;

  VkSwapchainKHR swapChain_ = VK_NULL_HANDLE;
  VkExtent2D extent_{};
  // The window's pixel size the swap chain was made for.
  PixelSize madeFor_;
  bool swapChainMade_ = false;
  std::vector<ScreenImage> screenImages_;
};

}  // namespace lum::vulkan::detail
