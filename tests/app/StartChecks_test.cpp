/*
 * These tests build MachineProbe values by hand, with no Vulkan driver involved, and check each
 * step of the start check. judgeMachine picks an adapter and records its shortcomings;
 * shortcomings turns a refused verdict into a title and a body of bullet lines; graphicsLine and
 * startLine describe the chosen adapter; anyGraphicsWanted reads the override. The helpers card
 * and probeWith default to a fit machine: a discrete NVIDIA card with 12 GiB, ray tracing and
 * Vulkan 1.4. Each case therefore changes only the thing it tests. Expected texts are assembled
 * from the shared pieces intro, whatToDo and the remedies, so the wording is checked the same way
 * in every case.
 */
#include "app/StartChecks.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace lum::win {
namespace {

// Packs a version the way Vulkan does: the major number from bit 22 up, the minor number in bits
// 12 to 21, and the patch below them. For example, version(1, 4, 303) = 4194304 + 16384 + 303 =
// 4210991.
constexpr std::uint32_t version(std::uint32_t major, std::uint32_t minor, std::uint32_t patch = 0) {
  return (major << 22) | (minor << 12) | patch;
}
constexpr std::uint64_t gib = 1ull << 30;
// This is the memory floor: exactly this many bytes passes and prints as 7.5 GB, while one byte
// fewer is reported as 7 GB.
constexpr std::uint64_t enough = 8053063680ull;  // 7.5 GiB
// These are Vulkan's physical device type values; the cases also pass 0, Vulkan's "other" type,
// for the Basic Render driver.
constexpr std::uint8_t integrated = 1;
constexpr std::uint8_t discrete = 2;
constexpr std::uint8_t cpu = 4;

const std::string intro = "Sonorelume needs more of this computer than it has.  It needs:\n\n";
const std::string whatToDo = "\nWhat you can do:\n\n";
const std::string cards = "an NVIDIA GeForce RTX 3060, an AMD Radeon RX 6700 XT or an Intel Arc B580, or better";
const std::string genericDriver =
    "  \u2022  Install the newest graphics driver from the web site of your computer's maker or your graphics card's "
    "maker, then start Sonorelume again.\n";
const std::string hardwareRemedy =
    "  \u2022  Sonorelume needs a computer with what is listed above: " + cards + ", with 8 GB of graphics memory.\n";

// The braces follow GraphicsAdapter's field order: name, vendor, Vulkan version, type, memory, ray
// tracing. 0x10DE is NVIDIA's PCI vendor id, which the driver-source test maps to NVIDIA's site.
GraphicsAdapter card(std::string name, std::uint8_t type = discrete, std::uint64_t memory = 12 * gib,
                     bool rays = true, std::uint32_t vendor = 0x10DE, std::uint32_t vulkan = version(1, 4, 303)) {
  return {std::move(name), vendor, vulkan, type, memory, rays};
}

// Marking the loader found and the instance made leaves the adapters and the instance version as
// the only things left to judge.
MachineProbe probeWith(std::vector<GraphicsAdapter> adapters, std::uint32_t instanceVersion = version(1, 4, 304)) {
  MachineProbe probe;
  probe.loaderFound = true;
  probe.instanceMade = true;
  probe.instanceVersion = instanceVersion;
  probe.adapters = std::move(adapters);
  return probe;
}

// The machine is judged without the override, and only the rendered body is returned.
std::string bodyOf(const MachineProbe& probe) { return shortcomings(judgeMachine(probe), probe).body; }

struct RefusalCase {
  const char* what;
  MachineProbe probe;
  std::string body;
};

TEST(StartChecks, RefusalTextsSayWhatIsMissingAndWhatToDo) {
  // A default-constructed probe stands for a machine with no loader; it is expected to give the
  // same text as a probe whose instance could not be made.
  MachineProbe noLoader;
  MachineProbe noInstance = probeWith({card("GeForce RTX 4070")});
  noInstance.instanceMade = false;
  MachineProbe badProcessor = probeWith({card("GeForce RTX 4070")});
  // Setting bit 9 alone is expected to produce the AVX2 and FMA line and the hardware remedy, even
  // though the graphics card is fit.
  badProcessor.missingProcessorFeatures = 1u << 9;
  // Memory is shown as whole GB rounded down, with "less than 1 GB" under one. An empty adapter
  // name becomes "this computer's graphics". Type 0 and CPU devices count as no graphics at all.
  // Hardware-only shortcomings get hardwareRemedy, a shortcoming a driver can cure gets the
  // vendor's driver line, and a mix gets both, with "Otherwise" before the hardware line.
  const RefusalCase cases[] = {
      {"no Vulkan loader", noLoader,
       intro + "  \u2022  Vulkan, which draws every picture: this computer's graphics driver does not offer it.\n" +
           whatToDo + genericDriver},
      {"no instance", noInstance,
       intro + "  \u2022  Vulkan, which draws every picture: this computer's graphics driver does not offer it.\n" +
           whatToDo + genericDriver},
      {"only Microsoft's Basic Render driver", probeWith({card("Microsoft Basic Render Driver", 0, 0, false, 0x1414)}),
       intro + "  \u2022  Graphics that Vulkan can draw with: none was found.\n" + whatToDo + genericDriver},
      {"only a software device", probeWith({card("llvmpipe (LLVM 15.0.6, 256 bits)", cpu, 16 * gib, true, 0x10005)}),
       intro + "  \u2022  Graphics that Vulkan can draw with: none was found.\n" + whatToDo + genericDriver},
      {"one byte short of 7.5 GiB", probeWith({card("GeForce RTX 4060", discrete, enough - 1)}),
       intro + "  \u2022  8 GB of graphics memory: GeForce RTX 4060 has 7 GB.\n" + whatToDo + hardwareRemedy},
      {"512 MiB", probeWith({card("Radeon HD 7750", discrete, gib / 2, true, 0x1002)}),
       intro + "  \u2022  8 GB of graphics memory: Radeon HD 7750 has less than 1 GB.\n" + whatToDo + hardwareRemedy},
      {"a 1.3 loader with a 1.4 device", probeWith({card("Radeon RX 7800 XT", discrete, 16 * gib, true, 0x1002)},
                                                    version(1, 3, 239)),
       intro + "  \u2022  Vulkan 1.4: this computer offers Vulkan 1.3.\n" + whatToDo +
           "  \u2022  Install the newest graphics driver from AMD's web site, "
           "https://www.amd.com/en/support/download/drivers.html, then start Sonorelume again.\n"},
      {"an integrated adapter with 16 GiB", probeWith({card("Intel Arc Graphics", integrated, 16 * gib, true, 0x8086)}),
       intro + "  \u2022  A dedicated graphics card, " + cards + ": Intel Arc Graphics is built into the processor.\n" +
           whatToDo + "  \u2022  Sonorelume needs a computer with a dedicated graphics card, " + cards +
           ", with 8 GB of graphics memory.\n"},
      {"an old integrated adapter without rays", probeWith({card("", integrated, gib, false, 0x8086, version(1, 2))}),
       intro + "  \u2022  A dedicated graphics card, " + cards +
           ": this computer's graphics is built into the processor.\n" +
           "  \u2022  Vulkan 1.4: this computer offers Vulkan 1.2.\n" +
           "  \u2022  Ray tracing in the graphics hardware: this computer's graphics does not offer it.\n" + whatToDo +
           "  \u2022  Sonorelume needs a computer with a dedicated graphics card, " + cards +
           ", with 8 GB of graphics memory, and with what else is listed above.\n"},
      {"NVIDIA without rays and with 4 GiB", probeWith({card("GeForce GTX 1650", discrete, 4 * gib, false)}),
       intro + "  \u2022  Ray tracing in the graphics hardware: GeForce GTX 1650 does not offer it.\n" +
           "  \u2022  8 GB of graphics memory: GeForce GTX 1650 has 4 GB.\n" + whatToDo +
           "  \u2022  Install the newest graphics driver from NVIDIA's web site, https://www.nvidia.com/en-us/drivers/, "
           "then start Sonorelume again.  A newer driver may bring Vulkan 1.4 and ray tracing; it cannot add memory "
           "or a graphics card.\n" +
           "  \u2022  Otherwise, Sonorelume needs a computer with what is listed above: " + cards +
           ", with 8 GB of graphics memory.\n"},
      {"a processor lacking a feature", badProcessor,
       intro +
           "  \u2022  A processor with the AVX2 and FMA instructions (most made since 2015): this computer's "
           "processor lacks them.\n" +
           whatToDo + hardwareRemedy},
  };
  // Every case must be refused, carry the fixed title and match its body exactly. graphicsLine
  // must say "no graphics chosen" even where adapters exist, such as the GTX 1650.
  for (const RefusalCase& c : cases) {
    const MachineVerdict verdict = judgeMachine(c.probe);
    EXPECT_FALSE(verdict.ok) << c.what;
    const RefusalText text = shortcomings(verdict, c.probe);
    EXPECT_EQ(text.title, "Sonorelume cannot run on this computer") << c.what;
    EXPECT_EQ(text.body, c.body) << c.what;
    EXPECT_EQ(graphicsLine(verdict, c.probe), "no graphics chosen") << c.what;
  }
}

// Each card lacks ray tracing, the one shortcoming here a driver can cure, so a driver line is
// always present. 0x1414 and 0x5143 both point to the system's updates, and an unlisted vendor
// such as 0x13B5 falls back to the maker's web site.
TEST(StartChecks, TheDriverSourceFollowsTheChosenVendor) {
  struct Case {
    std::uint32_t vendor;
    std::string source;
  } cases[] = {
      {0x10DE, " from NVIDIA's web site, https://www.nvidia.com/en-us/drivers/,"},
      {0x1002, " from AMD's web site, https://www.amd.com/en/support/download/drivers.html,"},
      {0x8086, " from Intel's web site, https://www.intel.com/content/www/us/en/support/detect.html,"},
      {0x1414, " through the system's own updates (its package manager),"},
      {0x5143, " through the system's own updates (its package manager),"},
      {0x13B5, " from the web site of your computer's maker or your graphics card's maker,"},
  };
  for (const Case& c : cases) {
    const MachineProbe probe = probeWith({card("Card", discrete, 12 * gib, false, c.vendor)});
    // find is used instead of equality because the body also holds the shortcoming lines and the
    // intro.
    EXPECT_NE(bodyOf(probe).find("Install the newest graphics driver" + c.source + " then start Sonorelume again.\n"),
              std::string::npos)
        << std::hex << c.vendor << "\n" << bodyOf(probe);
  }
}

// A discrete card with exactly the floor is fit. Its memory prints with one decimal as "7.5 GB of
// its own", and without an override startLine adds nothing to graphicsLine.
TEST(StartChecks, AFitComputerIsNamedInTheStartLine) {
  const MachineProbe probe = probeWith({card("GeForce RTX 4070", discrete, enough)});
  const MachineVerdict verdict = judgeMachine(probe);
  EXPECT_TRUE(verdict.ok);
  EXPECT_TRUE(verdict.shortcomings.empty());
  EXPECT_EQ(verdict.chosenAdapter, 0);
  EXPECT_EQ(graphicsLine(verdict, probe), "GeForce RTX 4070: Vulkan 1.4, 7.5 GB of its own, ray tracing in hardware");
  EXPECT_EQ(startLine(verdict, probe), graphicsLine(verdict, probe));
  EXPECT_TRUE(judgeMachine(probe, true).ok);
  EXPECT_FALSE(judgeMachine(probe, true).shortcomingsPassedOver) << "a fit computer needs no override";
  MachineVerdict outOfRange = verdict;
  // An index past the end of adapters must give the refusal wording rather than read outside the
  // vector.
  outOfRange.chosenAdapter = 1;
  EXPECT_EQ(graphicsLine(outOfRange, probe), "no graphics chosen");
}

TEST(StartChecks, AdapterShortcomingsComeInTheirOrder) {
  // The kinds are collected in the order adapterShortcomings returns them, so the comparisons
  // check order as well as membership.
  const auto kinds = [](const GraphicsAdapter& adapter, std::uint32_t instance) {
    std::vector<ShortcomingKind> found;
    for (const Shortcoming& s : adapterShortcomings(adapter, instance)) found.push_back(s.kind);
    return found;
  };
  using K = ShortcomingKind;
  // An integrated adapter with 32 GiB gets notDedicated but no littleMemory, so memory is judged
  // separately from whether the card is dedicated.
  EXPECT_EQ(kinds(card("a", integrated, 32 * gib, false, 0x8086, version(1, 3)), version(1, 4)),
            (std::vector<K>{K::oldVulkan, K::noRayTracing, K::notDedicated}));
  EXPECT_EQ(kinds(card("b", discrete, gib, false), version(1, 4)), (std::vector<K>{K::noRayTracing, K::littleMemory}));
  EXPECT_TRUE(kinds(card("c", discrete, enough), version(1, 4)).empty());
  // Variant and patch bits do not count: 1.4.0 of variant 0 passes beside a 1.4.999 device.
  EXPECT_TRUE(kinds(card("d", discrete, enough, true, 0x10DE, version(1, 4, 999)), version(1, 4, 0) | (7u << 29)).empty());
  // The device offers 1.4 but the loader only 1.3.280, so the lower of the two counts, stored
  // without its patch. hardware is false because a driver can cure it.
  const auto old = adapterShortcomings(card("e", discrete, enough, true, 0x10DE, version(1, 4)), version(1, 3, 280));
  ASSERT_EQ(old.size(), 1u);
  EXPECT_EQ(old[0].value, version(1, 3)) << "the effective version, without its patch";
  EXPECT_FALSE(old[0].hardware);
  // enough - 1 bytes rounds down to 7 whole GB, and hardware marks memory as something no driver
  // can add.
  const auto little = adapterShortcomings(card("f", discrete, enough - 1), version(1, 4));
  ASSERT_EQ(little.size(), 1u);
  EXPECT_EQ(little[0].value, 7u);
  EXPECT_TRUE(little[0].hardware);
}

// Fewer shortcomings win first. Among equals a discrete card beats an integrated one, then more
// memory wins, and an exact tie keeps the earlier adapter. A CPU device loses even with fewer
// shortcomings, since llvmpipe's 64 GiB leaves it only notDedicated against the discrete card's
// two.
TEST(StartChecks, TheBestAdapterIsChosen) {
  struct Case {
    const char* what;
    std::vector<GraphicsAdapter> adapters;
    int chosen;
  } cases[] = {
      {"integrated and discrete with one shortcoming each",
       {card("iGPU", integrated, 32 * gib), card("dGPU", discrete, 12 * gib, false)}, 1},
      {"fewer shortcomings beat a discrete card",
       {card("dGPU", discrete, 4 * gib, false), card("iGPU", integrated, 32 * gib)}, 1},
      {"between two discrete cards the one with more memory",
       {card("small", discrete, 4 * gib), card("large", discrete, 6 * gib)}, 1},
      {"an exact tie keeps the earlier", {card("first", discrete, 6 * gib), card("second", discrete, 6 * gib)}, 0},
      {"a software device is passed over",
       {card("llvmpipe", cpu, 64 * gib), card("dGPU", discrete, 4 * gib, false)}, 1},
  };
  // Every case here has a shortcoming, so judgeMachine refuses, yet it still records
  // chosenAdapter.
  for (const Case& c : cases) {
    const MachineProbe probe = probeWith(c.adapters);
    EXPECT_EQ(judgeMachine(probe).chosenAdapter, c.chosen) << c.what;
  }
}

TEST(StartChecks, AnyGraphicsAcceptsTheBestAdapterFound) {
  // The device offers 1.4.305 while the loader offers 1.3.239. The start line shows the device's
  // "Vulkan 1.4", while the shortcoming counts the loader's 1.3. The CPU type replaces the memory
  // wording, and its ray tracing is called software.
  const MachineProbe software =
      probeWith({card("llvmpipe (LLVM 15.0.6, 256 bits)", cpu, 16 * gib, true, 0x10005, version(1, 4, 305))},
                version(1, 3, 239));
  EXPECT_FALSE(judgeMachine(software, false).ok);
  const MachineVerdict accepted = judgeMachine(software, true);
  EXPECT_TRUE(accepted.ok);
  EXPECT_TRUE(accepted.shortcomingsPassedOver);
  EXPECT_EQ(accepted.chosenAdapter, 0);
  EXPECT_EQ(accepted.shortcomings.size(), 2u) << "old Vulkan and not dedicated, kept for the record";
  EXPECT_EQ(startLine(accepted, software),
            "llvmpipe (LLVM 15.0.6, 256 bits): Vulkan 1.4, a software device drawing with the processor, ray tracing "
            "in software (LUM_ANY_GRAPHICS: its shortcomings are passed over)");

  // Real graphics are taken over the CPU device even with no ray tracing and 2 GiB; integrated
  // memory prints as "2.0 GB shared with the processor".
  const MachineProbe mixed = probeWith({card("llvmpipe", cpu, 64 * gib), card("Intel UHD", integrated, 2 * gib, false)});
  const MachineVerdict real = judgeMachine(mixed, true);
  EXPECT_EQ(real.chosenAdapter, 1) << "real graphics, however short they fall, before a software device";
  EXPECT_EQ(startLine(real, mixed),
            "Intel UHD: Vulkan 1.4, 2.0 GB shared with the processor, no ray tracing (LUM_ANY_GRAPHICS: its "
            "shortcomings are passed over)");

  MachineProbe noLoader;
  // The override only passes over shortcomings of an adapter that exists: no loader and an empty
  // adapter list both stay refused.
  EXPECT_FALSE(judgeMachine(noLoader, true).ok) << "without any graphics the refusal stands";
  EXPECT_FALSE(judgeMachine(probeWith({}), true).ok);
}

TEST(StartChecks, AnyGraphicsIsWantedWhenTheVariableIsSetAtAll) {
  const char* name = "LUM_ANY_GRAPHICS";
  const char* before = std::getenv(name);
  // The value is copied before any setenv or unsetenv, since those calls may invalidate the
  // pointer getenv returned; it is restored at the end so other tests see the environment
  // unchanged.
  const std::string kept = before != nullptr ? before : "";
  unsetenv(name);
  EXPECT_FALSE(anyGraphicsWanted());
  setenv(name, "", 1);
  EXPECT_TRUE(anyGraphicsWanted());
  setenv(name, "0", 1);
  // Only presence counts: an empty value and "0" both turn the override on.
  EXPECT_TRUE(anyGraphicsWanted());
  if (before != nullptr) setenv(name, kept.c_str(), 1);
  else unsetenv(name);
}

}  // namespace
}  // namespace lum::win
