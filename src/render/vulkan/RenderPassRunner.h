#pragma once
// The render pass runner: the frame's submission calls it for every render pass step, in step order. It checks
// the pass's description, brings the tracked buffers and the pass's pictures into the states the pass needs,
// begins dynamic rendering (with local read when a colour target is read in place), replays the pass's
// recorded calls on a fresh frame draw scope and ends rendering. A pass that breaks a rule is not drawn at all:
// one line, "The pass '...' was not drawn: ...", and nothing recorded.
#include <functional>
#include <string>

#include "render/EncodeScope.h"
#include "render/vulkan/EncodeRecords.h"
#include "render/vulkan/Frame.h"

namespace lum::vulkan::detail {

void runRenderPass(const PassFrame& frame, VkCommandBuffer commands, const RenderPassDescription& description,
                   const std::function<void(EncodeScope&)>& pass);

// The checks of a pass, before anything is recorded: true with the pass prepared, or false with the reason a
// pass is not drawn.
bool preparePass(const DeviceState& device, const RenderPassDescription& description, PreparedPass& pass,
                 std::string& reason);

// What a pass's load and store bytes ask of Vulkan: a load byte other than clearing or not caring keeps what
// the target holds, and any store byte but 0 lets the graphics discard what was drawn.
VkAttachmentLoadOp loadOp(std::uint8_t load);
VkAttachmentStoreOp storeOp(std::uint8_t store);

// "The pass '<label>' was not drawn: <reason>.  This is a fault in the program."
void reportPassNotDrawn(DeviceState& device, const std::string& label, const std::string& reason);

}  // namespace lum::vulkan::detail
