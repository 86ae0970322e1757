/*
 * Clears one swap-chain image of a window surface to a solid colour and presents it, on the first
 * physical device the instance lists. show picks that adapter. It then creates a device with one
 * queue from family 0, two semaphores and a command pool, and builds a swap chain at the surface's
 * current extent. Finally it acquires an image, records a clear between two layout barriers,
 * submits the clear and presents it. The acquired_ semaphore orders the clear after acquisition,
 * and cleared_ orders presentation after the clear. makeInstance builds the VkInstance the
 * constructor takes.
 */
#pragma once
// Just enough Vulkan to show one cleared picture in a window: the device on the first adapter, a swap chain
// on the window's surface, and one image cleared to a colour and presented.
#include <vulkan/vulkan.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace lum::win {

class ClearedPicture {
 public:
  // Only stores the two handles; nothing is created until surfaceExtent or show runs, and the
  // destructor never destroys the instance or surface.
  ClearedPicture(VkInstance instance, VkSurfaceKHR surface) : instance_(instance), surface_(surface) {}
  ClearedPicture(const ClearedPicture&) = delete;
  ClearedPicture& operator=(const ClearedPicture&) = delete;
  ~ClearedPicture() {
    // Without a device no other handle exists, and the physical device needs no destruction.
    if (device_ == VK_NULL_HANDLE) return;
    // Waits so no queued clear or present still uses what is destroyed below; the device goes last
    // because every other handle here belongs to it.
    vkDeviceWaitIdle(device_);
    if (pool_ != VK_NULL_HANDLE) vkDestroyCommandPool(device_, pool_, nullptr);
    if (acquired_ != VK_NULL_HANDLE) vkDestroySemaphore(device_, acquired_, nullptr);
    if (cleared_ != VK_NULL_HANDLE) vkDestroySemaphore(device_, cleared_, nullptr);
    if (swapchain_ != VK_NULL_HANDLE) vkDestroySwapchainKHR(device_, swapchain_, nullptr);
    vkDestroyDevice(device_, nullptr);
  }

  // The surface's current size as the driver sees it; 0 x 0 without an adapter.
  VkExtent2D surfaceExtent() {
    // Needs only the adapter, so it works before any device or swap chain exists.
    if (!pickAdapter()) return {};
    VkSurfaceCapabilitiesKHR capabilities{};
    vkGetPhysicalDeviceSurfaceCapabilitiesKHR(adapter_, surface_, &capabilities);
    return capabilities.currentExtent;
  }

  // Clears the next swap-chain image to the colour and presents it; false at the first step refused.
  bool show(float red, float green, float blue) {
    // The order matters: each step uses the handle the one before it set.
    if (!pickAdapter() || !makeDevice() || !makeSwapchain()) return false;
    std::uint32_t index = 0;
    // UINT64_MAX waits with no timeout; acquired_ is signalled once the image may be written.
    if (vkAcquireNextImageKHR(device_, swapchain_, UINT64_MAX, acquired_, VK_NULL_HANDLE, &index) != VK_SUCCESS) {
      return false;
    }
    VkCommandBuffer commands = record(images_[index], {{red, green, blue, 1.0f}});
    // Only the clear's transfer stage waits for acquisition.
    const VkPipelineStageFlags waitStage = VK_PIPELINE_STAGE_TRANSFER_BIT;
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.waitSemaphoreCount = 1;
    submit.pWaitSemaphores = &acquired_;
    submit.pWaitDstStageMask = &waitStage;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &commands;
    submit.signalSemaphoreCount = 1;
    submit.pSignalSemaphores = &cleared_;
    if (vkQueueSubmit(queue_, 1, &submit, VK_NULL_HANDLE) != VK_SUCCESS) return false;
    VkPresentInfoKHR present{};
    present.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
    present.waitSemaphoreCount = 1;
    present.pWaitSemaphores = &cleared_;
    present.swapchainCount = 1;
    present.pSwapchains = &swapchain_;
    present.pImageIndices = &index;
    const VkResult shown = vkQueuePresentKHR(queue_, &present);
    // Draining the queue before returning means the semaphores and command buffer are idle again
    // by the next call.
    vkQueueWaitIdle(queue_);
    // A suboptimal present still showed the image, so it counts as success.
    return shown == VK_SUCCESS || shown == VK_SUBOPTIMAL_KHR;
  }

 private:
  bool pickAdapter() {
    if (adapter_ != VK_NULL_HANDLE) return true;
    // Asking for just one handle: with more adapters the call returns VK_INCOMPLETE, which is
    // positive and passes; with none, count becomes 0 and this fails.
    std::uint32_t count = 1;
    return vkEnumeratePhysicalDevices(instance_, &count, &adapter_) >= 0 && count == 1;
  }

  bool makeDevice() {
    VkBool32 presents = VK_FALSE;
    // Family 0 is asked about because it is the family the value-initialised queue info below
    // creates its queue in.
    vkGetPhysicalDeviceSurfaceSupportKHR(adapter_, 0, surface_, &presents);
    if (!presents) return false;
    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queue{};
    queue.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    queue.queueCount = 1;
    queue.pQueuePriorities = &priority;
    const char* swapchainExtension = VK_KHR_SWAPCHAIN_EXTENSION_NAME;
    VkDeviceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    info.queueCreateInfoCount = 1;
    info.pQueueCreateInfos = &queue;
    info.enabledExtensionCount = 1;
    info.ppEnabledExtensionNames = &swapchainExtension;
    if (vkCreateDevice(adapter_, &info, nullptr, &device_) != VK_SUCCESS) return false;
    vkGetDeviceQueue(device_, 0, 0, &queue_);
    VkSemaphoreCreateInfo semaphore{};
    semaphore.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
    vkCreateSemaphore(device_, &semaphore, nullptr, &acquired_);
    vkCreateSemaphore(device_, &semaphore, nullptr, &cleared_);
    VkCommandPoolCreateInfo pool{};
    pool.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    // No pool flags; buffers from record are released only when the pool is destroyed.
    return vkCreateCommandPool(device_, &pool, nullptr, &pool_) == VK_SUCCESS;
  }

  bool makeSwapchain() {
    VkSurfaceCapabilitiesKHR capabilities{};
    vkGetPhysicalDeviceSurfaceCapabilitiesKHR(adapter_, surface_, &capabilities);
    // With count 1 the surface's first reported format is taken.
    std::uint32_t count = 1;
    VkSurfaceFormatKHR format{};
    vkGetPhysicalDeviceSurfaceFormatsKHR(adapter_, surface_, &count, &format);
    VkSwapchainCreateInfoKHR info{};
    info.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
    info.surface = surface_;
    // At least two images, or more if the surface demands it.
    info.minImageCount = std::max(2u, capabilities.minImageCount);
    info.imageFormat = format.format;
    info.imageColorSpace = format.colorSpace;
    info.imageExtent = capabilities.currentExtent;
    info.imageArrayLayers = 1;
    // Transfer-destination use alone, since images are only cleared, never rendered into.
    info.imageUsage = VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    info.preTransform = capabilities.currentTransform;
    info.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    info.presentMode = VK_PRESENT_MODE_FIFO_KHR;
    if (vkCreateSwapchainKHR(device_, &info, nullptr, &swapchain_) != VK_SUCCESS) return false;
    // Overwrites count with the swap chain's real image count before sizing images_.
    vkGetSwapchainImagesKHR(device_, swapchain_, &count, nullptr);
    images_.resize(count);
    vkGetSwapchainImagesKHR(device_, swapchain_, &count, images_.data());
    return true;
  }

  VkCommandBuffer record(VkImage image, VkClearColorValue colour) {
    VkCommandBufferAllocateInfo allocate{};
    allocate.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    allocate.commandPool = pool_;
    allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    allocate.commandBufferCount = 1;
    VkCommandBuffer commands = VK_NULL_HANDLE;
    vkAllocateCommandBuffers(device_, &allocate, &commands);
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    vkBeginCommandBuffer(commands, &begin);
    // Colour aspect, mip level 0 and layer 0, one of each: the whole swap-chain image.
    const VkImageSubresourceRange whole{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    VkImageMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    barrier.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    // UNDEFINED lets the driver discard old contents, harmless because every pixel is cleared
    // next.
    barrier.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    barrier.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image;
    barrier.subresourceRange = whole;
    vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0,
                         nullptr, 1, &barrier);
    vkCmdClearColorImage(commands, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &colour, 1, &whole);
    // The same barrier, reused, moves the cleared image into the layout presentation needs.
    barrier.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    barrier.dstAccessMask = 0;
    barrier.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    barrier.newLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
    // Bottom of pipe with no destination access; presentation itself is ordered by the cleared_
    // semaphore.
    vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0, 0,
                         nullptr, 0, nullptr, 1, &barrier);
    vkEndCommandBuffer(commands);
    return commands;
  }

  VkInstance instance_;
  VkSurfaceKHR surface_;
  VkPhysicalDevice adapter_ = VK_NULL_HANDLE;
  VkDevice device_ = VK_NULL_HANDLE;
  VkQueue queue_ = VK_NULL_HANDLE;
  VkSwapchainKHR swapchain_ = VK_NULL_HANDLE;
  // Indexed by the index vkAcquireNextImageKHR returns.
  std::vector<VkImage> images_;
  VkSemaphore acquired_ = VK_NULL_HANDLE;
  VkSemaphore cleared_ = VK_NULL_HANDLE;
  VkCommandPool pool_ = VK_NULL_HANDLE;
};

inline VkInstance makeInstance(const std::vector<std::string>& extensions) {
  std::vector<const char*> names;
  // The pointers borrow the strings in extensions, which stay alive through vkCreateInstance.
  for (const std::string& e : extensions) names.push_back(e.c_str());
  VkApplicationInfo app{};
  app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
  app.apiVersion = VK_API_VERSION_1_3;
  VkInstanceCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
  info.pApplicationInfo = &app;
  info.enabledExtensionCount = static_cast<std::uint32_t>(names.size());
  info.ppEnabledExtensionNames = names.data();
  VkInstance instance = VK_NULL_HANDLE;
  // VK_NULL_HANDLE on any failure, so callers test one value.
  return vkCreateInstance(&info, nullptr, &instance) == VK_SUCCESS ? instance : VK_NULL_HANDLE;
}

}  // namespace lum::win
