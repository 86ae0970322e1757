// A frame whose submission fails puts back the states its declared uses changed: the pictures' layouts and
// records, and the records of the tracked buffers the device still tracks.
#include "render/vulkan/FrameStates.h"

#include <gtest/gtest.h>

#include <string>

#include "render/vulkan/Barriers.h"
#include "render/vulkan/DeviceState.h"
#include "render/vulkan/PictureRecord.h"
#include "render/vulkan/VulkanBuffers.h"

namespace lum::vulkan::detail {
namespace {

// Stands in for a device buffer with only an access record and a label, so that its record can be
// driven by judgeBufferUse and put back by restore without any Vulkan buffer behind it.
class RecordOnlyBuffer final : public TrackedBuffer {
 public:
  VkBuffer buffer() const override { return VK_NULL_HANDLE; }
  AccessRecord& access() override { return access_; }
  const std::string& label() const override { return label_; }
  BufferUse drawUse() const override { return drawReadUse(); }

 private:
  AccessRecord access_;
  std::string label_ = "a buffer";
};

TEST(FrameStates, AFailedFramePutsBackWhatItsUsesChanged) {
  DeviceState context;
  PictureRecord picture;
  picture.layout = VK_IMAGE_LAYOUT_READ_ONLY_OPTIMAL;
  picture.access = {VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT, 0, VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT,
                    VK_ACCESS_2_SHADER_SAMPLED_READ_BIT};
  // Copied before any use is judged, so that the restored fields can be compared with the picture
  // as it first was.
  const PictureRecord before = picture;
  RecordOnlyBuffer tracked;
  // The device state tracks this buffer; restore consults that tracking, and a buffer that is not
  // tracked keeps its changed record, as the second test shows.
  context.track(&tracked);

  FrameStates states;
  // The picture is remembered before each of its two uses, yet the checks after restore expect the
  // state from before the first use, not the attachment state in between.
  states.remember(&picture);
  judgePictureUse(picture.layout, picture.access, VK_IMAGE_LAYOUT_ATTACHMENT_OPTIMAL,
                  VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT, false);
  states.remember(&picture);
  judgePictureUse(picture.layout, picture.access, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_PIPELINE_STAGE_2_COPY_BIT,
                  VK_ACCESS_2_TRANSFER_READ_BIT, false);
  states.remember(&tracked);
  judgeBufferUse(tracked.access(), VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT);
  // Confirms that the uses really moved the picture, so that the checks below prove restore's work
  // rather than an unchanged picture.
  ASSERT_EQ(picture.layout, static_cast<std::uint32_t>(VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL));

  states.restore(context);
  EXPECT_EQ(picture.layout, before.layout);
  EXPECT_EQ(picture.access.lastStages, before.access.lastStages);
  EXPECT_EQ(picture.access.readStages, before.access.readStages);
  EXPECT_EQ(picture.access.reads, before.access.reads);
  // The buffer's record started empty, so its stages and writes must be zero again once the
  // copy-write is put back.
  EXPECT_EQ(tracked.access().lastStages, 0u);
  EXPECT_EQ(tracked.access().lastWrites, 0u);
  // Untracked again before the local buffer's scope ends.
  context.untrack(&tracked);
}

// The buffer is remembered and used but never tracked by the device state.
TEST(FrameStates, ABufferNoLongerTrackedIsLeftAlone) {
  DeviceState context;
  RecordOnlyBuffer gone;
  FrameStates states;
  states.remember(&gone);
  judgeBufferUse(gone.access(), VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT);
  states.restore(context);
  // The copy stage from the judged use is still recorded, so restore did not touch this record.
  EXPECT_EQ(gone.access().lastStages, static_cast<std::uint64_t>(VK_PIPELINE_STAGE_2_COPY_BIT));
}

}  // namespace
}  // namespace lum::vulkan::detail
