#pragma once
// The five kinds of a frame's steps. The frame never reorders, merges or removes them, and releases them only
// when it is destroyed, so everything a step's closure holds lives that long.
#include <cstdint>
#include <functional>
#include <memory>
#include <variant>

#include "render/vulkan/DeviceState.h"
#include "render/vulkan/Frame.h"

namespace lum::vulkan::detail {

struct PassStep {
  RenderPassDescription description;
  std::function<void(EncodeScope&)> pass;
};

struct PictureReadStep {
  // Null when the source was not made by this device.
  PictureRecord* picture = nullptr;
  std::uint32_t level = 0;
  std::shared_ptr<ReadBack> result;
  DeviceBuffer staging;
};

struct BufferReadStep {
  // Not owned: the asker keeps the buffer until the frame has completed.
  const Buffer* buffer = nullptr;
  std::shared_ptr<BufferReadBack> result;
  DeviceBuffer staging;
  std::uint64_t byteCount = 0;
};

struct RecordedStep {
  RecordedWork work;
};

struct LevelsStep {
  // Its owner is kept alive by the frame.
  const RenderTarget* target = nullptr;
};

using FrameStep = std::variant<PassStep, PictureReadStep, BufferReadStep, RecordedStep, LevelsStep>;

}  // namespace lum::vulkan::detail
