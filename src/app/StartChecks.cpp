/*
 * Judges a machine probe against fixed requirements and turns the verdict into log lines or a
 * refusal message. adapterShortcomings lists what one adapter lacks. bestAdapter runs it over the
 * probe's adapters and keeps the one with the fewest shortcomings. judgeMachine wraps that choice
 * in the processor and loader checks, and its relaxed form may accept a refusal and mark
 * shortcomingsPassedOver. graphicsLine and startLine describe an accepted verdict; shortcomings
 * builds a refusal from requirementLine sentences and remedies.
 */
#include "app/StartChecks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace lum::win {
namespace {

constexpr std::uint8_t integratedType = 1;
constexpr std::uint8_t discreteType = 2;
constexpr std::uint8_t cpuType = 4;
// PCI vendor ids compared with GraphicsAdapter::vendor; driverSource picks its wording by them,
// and passedOver uses one of them.
constexpr std::uint32_t microsoftVendor = 0x1414;
constexpr std::uint32_t nvidiaVendor = 0x10DE;
constexpr std::uint32_t amdVendor = 0x1002;
constexpr std::uint32_t intelVendor = 0x8086;
constexpr std::uint32_t qualcommVendor = 0x5143;
// Vulkan's packed version keeps the major in bits 22 and up and the minor in bits 12 to 21, so
// this is 1.4.0 and compares directly with a masked version.
constexpr std::uint32_t vulkan14 = (1u << 22) | (4u << 12);
constexpr std::uint32_t majorMinorBits = 0x1FFFF000u;  // variant and patch cleared
constexpr std::uint64_t enoughMemory = 8053063680ull;   // 7.5 GiB: the messages speak of 8 GB
constexpr std::uint64_t gibibyte = 1ull << 30;
constexpr char cardsNamed[] = "an NVIDIA GeForce RTX 3060, an AMD Radeon RX 6700 XT or an Intel Arc B580, or better";
constexpr char bullet[] = "  \u2022  ";
constexpr char programName[] = "Sonorelume";

// These are the kinds a newer driver cannot mend; remedies splits its advice on this flag.
bool hardwareKind(ShortcomingKind kind) {
  return kind == ShortcomingKind::processor || kind == ShortcomingKind::littleMemory ||
         kind == ShortcomingKind::notDedicated;
}

// Every shortcoming is made here, so its hardware flag always follows its kind.
Shortcoming shortcomingOf(ShortcomingKind kind, std::uint32_t value = 0) { return {kind, hardwareKind(kind), value}; }

// Software renderers are not graphics the program can draw its places with.
bool passedOver(const GraphicsAdapter& adapter) {
  // A CPU device type, or a renderer with this one vendor id whose name contains "Basic Render",
  // is left out of the strict judgement; the relaxed one may still take it.
  return adapter.deviceType == cpuType ||
         (adapter.vendor == microsoftVendor && adapter.name.find("Basic Render") != std::string::npos);
}

// Whether a candidate with these shortcomings beats the adapter chosen so far.
bool beats(const GraphicsAdapter& candidate, std::size_t candidateCount, const GraphicsAdapter& chosen,
           std::size_t chosenCount) {
  // Preference runs from fewer shortcomings, to a discrete device, to more memory. Example: an
  // integrated 16 GiB adapter (notDedicated) and a discrete 4 GiB one (littleMemory) tie at one
  // shortcoming, so the discrete one wins; equal memory returns false, and the earlier adapter
  // stays.
  if (candidateCount != chosenCount) return candidateCount < chosenCount;
  const bool candidateDiscrete = candidate.deviceType == discreteType;
  const bool chosenDiscrete = chosen.deviceType == discreteType;
  if (candidateDiscrete != chosenDiscrete) return candidateDiscrete;
  return candidate.memory > chosen.memory;
}

struct Choice {
  int index = -1;
  std::vector<Shortcoming> shortcomings;
};

// The best of the adapters that `considered` lets in; an exact tie keeps the earlier one.
template <typename Considered>
Choice bestAdapter(const MachineProbe& probe, Considered considered) {
  Choice choice;
  for (std::size_t i = 0; i < probe.adapters.size(); ++i) {
    const GraphicsAdapter& adapter = probe.adapters[i];
    if (!considered(adapter)) continue;
    auto found = adapterShortcomings(adapter, probe.instanceVersion);
    // The first considered adapter is taken without comparison, so index and shortcomings are
    // always set together before beats reads probe.adapters[choice.index].
    if (choice.index < 0 ||
        beats(adapter, found.size(), probe.adapters[choice.index], choice.shortcomings.size())) {
      choice.index = static_cast<int>(i);
      choice.shortcomings = std::move(found);
    }
  }
  return choice;
}

std::string graphicsName(const GraphicsAdapter* chosen) {
  return chosen == nullptr || chosen->name.empty() ? "this computer's graphics" : chosen->name;
}

// Measures with a null buffer first, then writes into a string with room for snprintf's
// terminating null, which pop_back removes; an encoding error or empty output gives an empty
// string.
std::string format(const char* pattern, auto... values) {
  const int length = std::snprintf(nullptr, 0, pattern, values...);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), pattern, values...);
  text.pop_back();
  return text;
}

// Reads 7 bits of major from bit 22 and 10 bits of minor from bit 12; vulkan14 gives 1 and 4.
unsigned major(std::uint32_t version) { return (version >> 22) & 0x7Fu; }
unsigned minor(std::uint32_t version) { return (version >> 12) & 0x3FFu; }

// gib is rounded down, so 0 means under 1 GiB and 6.9 GiB reads "6 GB".
std::string memoryLine(const std::string& graphics, std::uint32_t gib) {
  const std::string amount = gib == 0 ? "less than 1 GB" : std::to_string(gib) + " GB";
  return "8 GB of graphics memory: " + graphics + " has " + amount + ".";
}

// No adapter (vendor 0) or an unknown id falls to the default. Every string ends in a comma
// because the caller goes on with " then start".
std::string driverSource(const GraphicsAdapter* chosen) {
  const std::uint32_t vendor = chosen == nullptr ? 0 : chosen->vendor;
  switch (vendor) {
    case nvidiaVendor:
      return " from NVIDIA's web site, https://www.nvidia.com/en-us/drivers/,";
    case amdVendor:
      return " from AMD's web site, https://www.amd.com/en/support/download/drivers.html,";
    case intelVendor:
      return " from Intel's web site, https://www.intel.com/content/www/us/en/support/detect.html,";
    case microsoftVendor:
    case qualcommVendor:
      return " through the system's own updates (its package manager),";
    default:
      return " from the web site of your computer's maker or your graphics card's maker,";
  }
}

bool any(const std::vector<Shortcoming>& list, auto predicate) { return std::any_of(list.begin(), list.end(), predicate); }

// A missing dedicated card outweighs everything: one bullet gives the full requirement and the
// driver advice is left out.
std::string remedies(const std::vector<Shortcoming>& list, const GraphicsAdapter* chosen) {
  const auto isNotDedicated = [](const Shortcoming& s) { return s.kind == ShortcomingKind::notDedicated; };
  if (any(list, isNotDedicated)) {
    return std::string(bullet) + programName + " needs a computer with a dedicated graphics card, " + cardsNamed +
           ", with 8 GB of graphics memory" +
           (list.size() == 1 ? ".\n" : ", and with what else is listed above.\n");
  }
  // Kinds without the hardware flag (no Vulkan, old Vulkan, no ray tracing, no graphics) are the
  // ones a driver might mend.
  const bool driver = any(list, [](const Shortcoming& s) { return !s.hardware; });
  const bool hardware = any(list, [](const Shortcoming& s) { return s.hardware; });
  std::string text;
  if (driver) {
    text += std::string(bullet) + "Install the newest graphics driver" + driverSource(chosen) + " then start " +
            programName + " again.";
    if (hardware) text += "  A newer driver may bring Vulkan 1.4 and ray tracing; it cannot add memory or a graphics card.";
    text += "\n";
  }
  if (hardware) {
    text += std::string(bullet) + (driver ? "Otherwise, " : "") + programName +
            " needs a computer with what is listed above: " + cardsNamed + ", with 8 GB of graphics memory.\n";
  }
  return text;
}

const GraphicsAdapter* chosenAdapter(const MachineVerdict& verdict, const MachineProbe& probe) {
  if (verdict.chosenAdapter < 0 || static_cast<std::size_t>(verdict.chosenAdapter) >= probe.adapters.size()) {
    return nullptr;
  }
  return &probe.adapters[verdict.chosenAdapter];
}

// Accepted over its shortcomings, the adapter is described as it is, a software one as such.
std::string plainDescription(const GraphicsAdapter& adapter) {
  // Each device type gets its own wording, since a relaxed acceptance may be integrated, CPU or
  // other; one decimal shows 8053063680 bytes as 7.5 GB.
  const double gib = static_cast<double>(adapter.memory) / gibibyte;
  std::string kind;
  if (adapter.deviceType == cpuType) kind = "a software device drawing with the processor";
  else if (adapter.deviceType == discreteType) kind = format("%.1f GB of its own", gib);
  else if (adapter.deviceType == integratedType) kind = format("%.1f GB shared with the processor", gib);
  else kind = format("%.1f GB", gib);
  const char* rays = !adapter.rayTracing ? "no ray tracing"
                     : adapter.deviceType == cpuType ? "ray tracing in software"
                                                     : "ray tracing in hardware";
  return format("%s: Vulkan %u.%u, ", adapter.name.c_str(), major(adapter.vulkanVersion),
                minor(adapter.vulkanVersion)) + kind + ", " + rays;
}

}  // namespace

// Shortcomings come in a fixed order: Vulkan version, ray tracing, then notDedicated or
// littleMemory, never both, since memory is judged only on discrete devices.
std::vector<Shortcoming> adapterShortcomings(const GraphicsAdapter& adapter, std::uint32_t instanceVersion) {
  std::vector<Shortcoming> found;
  // Both versions are masked before the smaller is taken, so patch numbers never count. Example:
  // instance 1.3.280 and device 1.4.300 give 1.3, which is below vulkan14 and is kept for the
  // message.
  const std::uint32_t effective = std::min(instanceVersion & majorMinorBits, adapter.vulkanVersion & majorMinorBits);
  if (effective < vulkan14) found.push_back(shortcomingOf(ShortcomingKind::oldVulkan, effective));
  if (!adapter.rayTracing) found.push_back(shortcomingOf(ShortcomingKind::noRayTracing));
  if (adapter.deviceType != discreteType) {
    found.push_back(shortcomingOf(ShortcomingKind::notDedicated));
  } else if (adapter.memory < enoughMemory) {
    found.push_back(shortcomingOf(ShortcomingKind::littleMemory, static_cast<std::uint32_t>(adapter.memory / gibibyte)));
  }
  return found;
}

// The processor shortcoming never ends the judgement early. A missing loader or instance does,
// since then no adapter can be looked at.
MachineVerdict judgeMachine(const MachineProbe& probe) {
  MachineVerdict verdict;
  if (probe.missingProcessorFeatures != 0) verdict.shortcomings.push_back(shortcomingOf(ShortcomingKind::processor));
  if (!probe.loaderFound || !probe.instanceMade) {
    verdict.shortcomings.push_back(shortcomingOf(ShortcomingKind::noVulkan));
    return verdict;
  }
  Choice choice = bestAdapter(probe, [](const GraphicsAdapter& adapter) { return !passedOver(adapter); });
  if (choice.index < 0) {
    verdict.shortcomings.push_back(shortcomingOf(ShortcomingKind::noGraphics));
    return verdict;
  }
  verdict.chosenAdapter = choice.index;
  // Adapter shortcomings follow any processor one, and ok holds only when the list is empty.
  verdict.shortcomings.insert(verdict.shortcomings.end(), choice.shortcomings.begin(), choice.shortcomings.end());
  verdict.ok = verdict.shortcomings.empty();
  return verdict;
}

MachineVerdict judgeMachine(const MachineProbe& probe, bool anyGraphics) {
  MachineVerdict verdict = judgeMachine(probe);
  if (verdict.ok || !anyGraphics) return verdict;
  // A real graphics adapter, however short it falls, is better than a software one.
  if (verdict.chosenAdapter < 0 && probe.loaderFound && probe.instanceMade) {
    // Reached only when Vulkan works but every adapter was software or none was listed. The list
    // then becomes that adapter's own shortcomings; with no adapters at all, the index stays -1.
    const Choice choice = bestAdapter(probe, [](const GraphicsAdapter&) { return true; });
    verdict.chosenAdapter = choice.index;
    verdict.shortcomings = choice.shortcomings;
  }
  // Without Vulkan or any adapter, ok stays false and the refusal stands.
  if (verdict.chosenAdapter < 0) return verdict;
  // ok is set while the shortcomings stay listed, so later code must test shortcomingsPassedOver
  // rather than an empty list.
  verdict.ok = true;
  verdict.shortcomingsPassedOver = true;
  return verdict;
}

bool anyGraphicsWanted() { return std::getenv("LUM_ANY_GRAPHICS") != nullptr; }

std::string requirementLine(const Shortcoming& shortcoming, const GraphicsAdapter* chosen) {
  const std::string graphics = graphicsName(chosen);
  switch (shortcoming.kind) {
    case ShortcomingKind::processor:
      return "A processor with the AVX2 and FMA instructions (most made since 2015): this computer's processor lacks "
             "them.";
    case ShortcomingKind::noVulkan:
      return "Vulkan, which draws every picture: this computer's graphics driver does not offer it.";
    case ShortcomingKind::oldVulkan:
      // value holds the effective version from adapterShortcomings, so 1.3 prints "Vulkan 1.3".
      return format("Vulkan 1.4: this computer offers Vulkan %u.%u.", major(shortcoming.value), minor(shortcoming.value));
    case ShortcomingKind::noRayTracing:
      return "Ray tracing in the graphics hardware: " + graphics + " does not offer it.";
    case ShortcomingKind::littleMemory:
      return memoryLine(graphics, shortcoming.value);
    case ShortcomingKind::notDedicated:
      return std::string("A dedicated graphics card, ") + cardsNamed + ": " + graphics + " is built into the processor.";
    default:
      return "Graphics that Vulkan can draw with: none was found.";
  }
}

std::string graphicsLine(const MachineVerdict& verdict, const MachineProbe& probe) {
  const GraphicsAdapter* chosen = chosenAdapter(verdict, probe);
  if (!verdict.ok || chosen == nullptr) return "no graphics chosen";
  if (verdict.shortcomingsPassedOver) return plainDescription(*chosen);
  // A strict acceptance implies a discrete device with ray tracing and enough memory, so those
  // words are fixed here.
  return format("%s: Vulkan %u.%u, %.1f GB of its own, ray tracing in hardware", chosen->name.c_str(),
                major(chosen->vulkanVersion), minor(chosen->vulkanVersion),
                static_cast<double>(chosen->memory) / gibibyte);
}

std::string startLine(const MachineVerdict& verdict, const MachineProbe& probe) {
  const std::string line = graphicsLine(verdict, probe);
  return verdict.shortcomingsPassedOver ? line + " (LUM_ANY_GRAPHICS: its shortcomings are passed over)" : line;
}

RefusalText shortcomings(const MachineVerdict& verdict, const MachineProbe& probe) {
  const GraphicsAdapter* chosen = chosenAdapter(verdict, probe);
  const auto& list = verdict.shortcomings;
  std::string body = std::string(programName) + " needs more of this computer than it has.  It needs:\n\n";
  // Two passes put the dedicated-card line first and keep the found order for the rest.
  for (const bool dedicatedFirst : {true, false}) {
    for (const Shortcoming& s : list) {
      if ((s.kind == ShortcomingKind::notDedicated) != dedicatedFirst) continue;
      body += bullet + requirementLine(s, chosen) + "\n";
    }
  }
  body += "\nWhat you can do:\n\n";
  body += remedies(list, chosen);
  return {std::string(programName) + " cannot run on this computer", body};
}

}  // namespace lum::win
