#pragma once
// What the graphics benchmarks share: a device on the software graphics (unless VK_DRIVER_FILES names other
// graphics), and the timing of whole frames with a number of them in flight.
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "render/RenderDevice.h"
#include "render/vulkan/DeviceOptions.h"
#include "render/vulkan/Frame.h"

namespace lum::bench {

// The build folder (the Shaders, the weights), above the benchmark's own folder, build/bench/.
std::string buildFolder();

// A device over the build's Shaders folder; empty after a line on standard error naming the benchmark.
// The options of the benchmarks' devices: the build's shaders, software graphics allowed.
vulkan::DeviceOptions benchDeviceOptions();

std::unique_ptr<RenderDevice> makeBenchDevice(const char* benchmark, std::span<const std::byte> keptCache = {});

using FillFrame = std::function<void(vulkan::Frame&)>;

// Seconds for `count` frames, each filled by `fill`, with at most `inFlight` submitted and not yet waited for.
double timeFrames(RenderDevice& device, const FillFrame& fill, int count, std::size_t inFlight);

// One table row: what was timed, frames in flight, frames per second and milliseconds a frame.
void printFrameRow(const char* what, int width, std::size_t inFlight, double seconds, int count);

}  // namespace lum::bench
