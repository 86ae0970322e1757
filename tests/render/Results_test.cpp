// Result checks, refusals, the warm-up thread's silence and the validation layer's messages, without graphics.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "render/vulkan/DeviceState.h"

namespace lum::vulkan::detail {
namespace {

// A bare DeviceState with a device name, whose sink collects every message into `messages` for the
// checks.
class ResultsTest : public ::testing::Test {
 protected:
  ResultsTest() {
    state.facts.deviceName = "Test Graphics";
    state.messageSink = [this](const DeviceMessage& message) { messages.push_back(message); };
  }

  DeviceState state;
  std::vector<DeviceMessage> messages;
};

// Known results are named as they are spelled. Any other result, such as VK_EVENT_SET, gets the
// one fallback text.
TEST(ResultNames, NamesTheResultsItKnowsAndNoOthers) {
  struct Case {
    VkResult result;
    const char* name;
  };
  const Case cases[] = {
      {VK_SUCCESS, "VK_SUCCESS"},
      {VK_TIMEOUT, "VK_TIMEOUT"},
      {VK_SUBOPTIMAL_KHR, "VK_SUBOPTIMAL_KHR"},
      {VK_ERROR_OUT_OF_DEVICE_MEMORY, "VK_ERROR_OUT_OF_DEVICE_MEMORY"},
      {VK_ERROR_DEVICE_LOST, "VK_ERROR_DEVICE_LOST"},
      {VK_ERROR_SURFACE_LOST_KHR, "VK_ERROR_SURFACE_LOST_KHR"},
      {VK_ERROR_OUT_OF_POOL_MEMORY, "VK_ERROR_OUT_OF_POOL_MEMORY"},
      {VK_ERROR_FULL_SCREEN_EXCLUSIVE_MODE_LOST_EXT, "VK_ERROR_FULL_SCREEN_EXCLUSIVE_MODE_LOST_EXT"},
      {VK_EVENT_SET, "a Vulkan error with no name here"},
      {VK_ERROR_FRAGMENTATION, "a Vulkan error with no name here"},
  };
  for (const Case& c : cases) EXPECT_STREQ(resultName(c.result), c.name);
}

// Each failed result gives exactly one backend error with no id. Its text is the context, " failed
// (", the result's name, ").  " and a remedy. Out-of-memory bumps memoryFailures,
// feature-not-present bumps driverRefusals, device-lost sets `lost`, and a timeout counts nothing.
TEST_F(ResultsTest, EachFailureIsOneRefusalWithItsRemedyAndItsCount) {
  struct Case {
    VkResult result;
    const char* remedy;
    std::uint64_t memory;
    std::uint64_t driver;
    bool lost;
  };
  const Case cases[] = {
      {VK_ERROR_OUT_OF_DEVICE_MEMORY,
       "The graphics card's memory, or the computer's, is full.  Closing other programs that draw is the thing to "
       "try.",
       1, 0, false},
      {VK_ERROR_FEATURE_NOT_PRESENT,
       "The graphics driver could not do what was asked.  Updating the graphics driver is the remedy.", 0, 1, false},
      {VK_ERROR_DEVICE_LOST,
       "The graphics driver stopped this program's graphics (a driver reset or crash, or the card removed).  Nothing "
       "more can be drawn until the program makes its graphics again; if it repeats, updating the graphics driver is "
       "the remedy.",
       0, 0, true},
      {VK_TIMEOUT, "This is a fault in the program, not in this computer or anything you did.", 0, 0, false},
  };
  for (const Case& c : cases) {
    // A fresh state per case, so the counters start at zero and each case's counts stand alone.
    DeviceState fresh;
    std::vector<DeviceMessage> seen;
    fresh.messageSink = [&seen](const DeviceMessage& message) { seen.push_back(message); };
    // checkResult answers false for any failed result.
    EXPECT_FALSE(fresh.checkResult(c.result, "Memory for a frame's uniform blocks: reserving memory"));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, MessageKind::Error);
    EXPECT_EQ(seen[0].source, MessageSource::Backend);
    EXPECT_EQ(seen[0].id, "");
    EXPECT_EQ(seen[0].text, std::string{"Memory for a frame's uniform blocks: reserving memory failed ("} +
                                resultName(c.result) + ").  " + c.remedy);
    EXPECT_EQ(fresh.memoryFailures.load(), c.memory);
    EXPECT_EQ(fresh.driverRefusals.load(), c.driver);
    EXPECT_EQ(fresh.lost.load(), c.lost);
  }
}

TEST_F(ResultsTest, SuccessSaysNothing) {
  EXPECT_TRUE(state.checkResult(VK_SUCCESS, "anything"));
  EXPECT_TRUE(messages.empty());
}

// beQuiet returns the earlier state, and endQuiet puts it back. While quiet, errors and refusals
// reach neither the sink nor the counters, but a lost device is still marked.
TEST_F(ResultsTest, AQuietThreadWritesNothingAndCountsNothingButStillMarksALostDevice) {
  std::thread warmUp([this] {
    const bool before = beQuiet();
    EXPECT_FALSE(state.checkResult(VK_ERROR_OUT_OF_DEVICE_MEMORY, "Quiet: reserving memory"));
    EXPECT_FALSE(state.checkResult(VK_ERROR_DEVICE_LOST, "Quiet: waiting for it"));
    state.refuse("not heard");
    endQuiet(before);
  });
  warmUp.join();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(state.memoryFailures.load(), 0u);
  EXPECT_TRUE(state.lost.load());
  // After the quiet thread has ended, a refusal on this thread reaches the sink again.
  state.refuse("heard");
  ASSERT_EQ(messages.size(), 1u);
}

// With no sink, refusals and warnings go to standard error, prefixed by their source, and a
// warning also carries its id. The note is dropped, so the log has two lines.
TEST_F(ResultsTest, WithoutASinkRefusalsGoToTheLogAndNotesNowhere) {
  state.messageSink = nullptr;
  ::testing::internal::CaptureStderr();
  state.refuse("A buffer was refused.");
  state.report(MessageKind::Note, MessageSource::Validation, "VUID-x", "a note");
  state.report(MessageKind::Warning, MessageSource::Validation, "VUID-y", "a finding");
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(log, "Vulkan backend: A buffer was refused.\nVulkan validation: VUID-y: a finding\n");
}

// Zero-initialized, so every field not set here is null or zero. The message number is passed
// through as given.
VkDebugUtilsMessengerCallbackDataEXT layerData(const char* id, std::int32_t number, const char* text) {
  VkDebugUtilsMessengerCallbackDataEXT data{};
  data.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CALLBACK_DATA_EXT;
  data.pMessageIdName = id;
  data.messageIdNumber = number;
  data.pMessage = text;
  return data;
}

// General info is dropped. Validation info becomes a validation note, and a general warning
// becomes a driver warning. The two named status ids are noted as coming from the driver, though
// the layer sends them as validation.
TEST_F(ResultsTest, LayerMessagesAreSortedByKindAndSource) {
  struct Case {
    VkDebugUtilsMessageSeverityFlagBitsEXT severity;
    VkDebugUtilsMessageTypeFlagsEXT types;
    const char* id;
    bool reaches;
    MessageKind kind;
    MessageSource source;
  };
  const auto validation = VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT;
  const auto general = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT;
  const Case cases[] = {
      {VK_DEBUG_UTILS_MESSAGE_SEVERITY_INFO_BIT_EXT, general, "Loader", false, {}, {}},
      {VK_DEBUG_UTILS_MESSAGE_SEVERITY_INFO_BIT_EXT, validation, "VUID-a", true, MessageKind::Note,
       MessageSource::Validation},
      {VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT, general, "Loader", true, MessageKind::Warning,
       MessageSource::Driver},
      {VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT, validation, "VUID-b", true, MessageKind::Error,
       MessageSource::Validation},
      {VK_DEBUG_UTILS_MESSAGE_SEVERITY_INFO_BIT_EXT, validation, "CURRENT-VALIDATION-ENABLED", true,
       MessageKind::Note, MessageSource::Driver},
      {VK_DEBUG_UTILS_MESSAGE_SEVERITY_INFO_BIT_EXT, validation, "UNASSIGNED-CreateInstance-status-message", true,
       MessageKind::Note, MessageSource::Driver},
  };
  for (const Case& c : cases) {
    messages.clear();
    const auto data = layerData(c.id, 1, "words");
    // A debug messenger callback returns VK_FALSE so the Vulkan call that raised the message
    // carries on.
    EXPECT_EQ(layerMessage(c.severity, c.types, &data, &state), VK_FALSE);
    ASSERT_EQ(messages.size(), c.reaches ? 1u : 0u) << c.id;
    if (!c.reaches) continue;
    EXPECT_EQ(messages[0].kind, c.kind) << c.id;
    EXPECT_EQ(messages[0].source, c.source) << c.id;
    EXPECT_EQ(messages[0].id, c.id);
  }
  // Only the one validation error, VUID-b, counts.
  EXPECT_EQ(state.validationErrors.load(), 1u);
}

// The older layer's findings are passed over only when their text is about local read: its extension, its
// feature and input index records and its layout by number, and, on a device made with local read, a barrier
// inside a rendering. The same numbers with other texts reach the log.
TEST_F(ResultsTest, OnlyTheOlderLayersFindingsAboutLocalReadAreDropped) {
  struct Case {
    const char* id;
    std::uint32_t number;
    const char* text;
    bool localRead;
    bool dropped;
  };
  // Each dropped case is paired with one of the same id and number whose text differs, or with
  // local read off, which must reach the sink.
  const Case cases[] = {
      {"VUID_Undefined", 0x79de34d4,
       "Device Extension VK_KHR_dynamic_rendering_local_read is not supported by this layer.  Using this extension "
       "may adversely affect validation results and/or produce undefined behavior.",
       true, true},
      {"VUID_Undefined", 0x79de34d4, "Device Extension VK_EXT_mesh_shader is not supported by this layer.", true,
       false},
      {"VUID_Undefined", 0x79de34d4,
       "vkUpdateDescriptorSets: value of pDescriptorWrites[0].pImageInfo[0].imageLayout (1000232000) does not fall "
       "within the begin..end range of the core VkImageLayout enumeration tokens",
       true, true},
      {"VUID_Undefined", 0x79de34d4,
       "vkUpdateDescriptorSets: value of pDescriptorWrites[0].pImageInfo[0].imageLayout (1000999000) does not fall "
       "within the begin..end range of the core VkImageLayout enumeration tokens",
       true, false},
      {"VUID_Undefined", 0x79de34d4, "vkCreateBuffer: value of pCreateInfo->usage is out of range", true, false},
      {"VUID-VkDeviceCreateInfo-pNext-pNext", 0x901f59ec, "a structure with unknown VkStructureType (1000232000)",
       false, true},
      {"VUID-VkDeviceCreateInfo-pNext-pNext", 0x901f59ec, "a structure with unknown VkStructureType (1000999000)",
       false, false},
      {"VUID-vkCmdPipelineBarrier2-None-06191", 0x3a408d6f,
       "vkCmdPipelineBarrier(): a dynamic render pass instance is active.", true, true},
      {"VUID-vkCmdPipelineBarrier2-None-06191", 0x3a408d6f,
       "vkCmdPipelineBarrier(): a dynamic render pass instance is active.", false, false},
  };
  const auto error = VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
  const auto validation = VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT;
  std::uint64_t reached = 0;
  for (const Case& c : cases) {
    messages.clear();
    state.facts.localRead = c.localRead;
    // messageIdNumber is signed 32-bit, so the cast turns numbers above 2^31 into negative values.
    const auto data = layerData(c.id, static_cast<std::int32_t>(c.number), c.text);
    layerMessage(error, validation, &data, &state);
    EXPECT_EQ(messages.size(), c.dropped ? 0u : 1u) << c.text << (c.localRead ? ", with local read" : "");
    if (!c.dropped) ++reached;
  }
  // Every case is an error, but only those that reach the sink count as validation errors.
  EXPECT_EQ(state.validationErrors.load(), reached);
}

// The wording follows localReadOffered and names the device. It has no closing full stop because
// it is spliced into a refusal reason, as the in-place refusal test shows.
TEST_F(ResultsTest, LocalReadMessageSaysWhetherTheDriverOffersIt) {
  state.facts.localReadOffered = true;
  const std::string withheld = localReadMessage(state);
  EXPECT_NE(withheld.find("which Test Graphics offers and this device was made without (DeviceOptions::useLocalRead)"),
            std::string::npos);
  state.facts.localReadOffered = false;
  const std::string missing = localReadMessage(state);
  EXPECT_NE(missing.find("which Test Graphics's driver does not offer"), std::string::npos);
  EXPECT_NE(missing.back(), '.');
}

}  // namespace
}  // namespace lum::vulkan::detail
