#pragma once
// Before anything is made, the program finds out whether this computer can run it: the processor, the Vulkan
// loader and every graphics adapter with its Vulkan version, memory and ray tracing. Every requirement is hard;
// a computer that falls short is told, in one message, what it lacks and what can be done.
#include <cstdint>
#include <string>
#include <vector>

namespace lum::win {

struct GraphicsAdapter {
  std::string name;
  std::uint32_t vendor = 0;         // PCI vendor id
  std::uint32_t vulkanVersion = 0;  // the device's own API version
  std::uint8_t deviceType = 0;      // 0 other, 1 integrated, 2 discrete, 3 virtual, 4 CPU
  std::uint64_t memory = 0;         // bytes of the largest device-local heap
  bool rayTracing = false;          // ray queries with acceleration structures
};

struct MachineProbe {
  std::uint32_t missingProcessorFeatures = 0;  // one bit a missing feature of the processor test
  bool loaderFound = false;
  std::uint32_t instanceVersion = 1u << 22;  // Vulkan 1.0.0 unless the loader tells its own
  bool instanceMade = false;
  std::vector<GraphicsAdapter> adapters;  // in the loader's order
};

enum class ShortcomingKind : std::uint8_t {
  processor = 0,
  noVulkan = 1,
  oldVulkan = 2,     // value: the effective Vulkan version
  noRayTracing = 3,
  littleMemory = 4,  // value: the adapter's memory in whole GiB, rounded down
  notDedicated = 5,
  noGraphics = 6,
};

struct Shortcoming {
  ShortcomingKind kind = ShortcomingKind::noGraphics;
  bool hardware = false;  // a newer graphics driver cannot mend it
  std::uint32_t value = 0;
};
static_assert(sizeof(Shortcoming) == 8);

struct MachineVerdict {
  bool ok = false;
  int chosenAdapter = -1;  // index into the probe's adapters
  std::vector<Shortcoming> shortcomings;  // in the order found; empty exactly when ok, unless passed over
  bool shortcomingsPassedOver = false;    // accepted whatever it lacks, because LUM_ANY_GRAPHICS is set
};

struct RefusalText {
  std::string title;
  std::string body;
};

// Looks at the processor and, through the Vulkan loader opened by itself, at every adapter. Never fails: what
// it did not find is absent from the record.
MachineProbe probeMachine();

// Judges the computer against the fixed requirements, passing over software (CPU) adapters.
MachineVerdict judgeMachine(const MachineProbe& probe);

// The same judgement; with anyGraphics and a refusal, the best adapter found is accepted instead, a software
// one included, whatever its shortcomings (they stay listed in the verdict). Without any adapter the refusal
// stands.
MachineVerdict judgeMachine(const MachineProbe& probe, bool anyGraphics);

// Whether LUM_ANY_GRAPHICS is set, to anything (an empty value counts as set).
bool anyGraphicsWanted();

std::vector<Shortcoming> adapterShortcomings(const GraphicsAdapter& adapter, std::uint32_t instanceVersion);

// One requirement sentence; chosen may be null.
std::string requirementLine(const Shortcoming& shortcoming, const GraphicsAdapter* chosen);

// The chosen graphics in a few words, or "no graphics chosen".
std::string graphicsLine(const MachineVerdict& verdict, const MachineProbe& probe);

// What follows "start: " in the log when the verdict is ok: the graphics line, with a note when the
// shortcomings were passed over.
std::string startLine(const MachineVerdict& verdict, const MachineProbe& probe);

// The message of a refusal: title and body.
RefusalText shortcomings(const MachineVerdict& verdict, const MachineProbe& probe);

}  // namespace lum::win
