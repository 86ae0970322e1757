#include "app/ProcessorCheck.h"

#include <cpuid.h>

namespace lum::win {
namespace {

enum class Register { basic, extended7, extended1, osState };

struct Requirement {
  Register from;
  std::uint32_t mask;
};

// In the order of the x86-64-v3 list; the last one is the operating system saving SSE and AVX state.
constexpr Requirement requirements[] = {
    {Register::basic, 1u << 0},        // SSE3
    {Register::basic, 1u << 9},        // SSSE3
    {Register::basic, 1u << 19},       // SSE4.1
    {Register::basic, 1u << 20},       // SSE4.2
    {Register::basic, 1u << 23},       // POPCNT
    {Register::basic, 1u << 13},       // CMPXCHG16B
    {Register::extended1, 1u << 0},    // LAHF and SAHF in 64-bit mode
    {Register::basic, 1u << 28},       // AVX
    {Register::extended7, 1u << 5},    // AVX2
    {Register::basic, 1u << 12},       // FMA
    {Register::extended7, 1u << 3},    // BMI1
    {Register::extended7, 1u << 8},    // BMI2
    {Register::basic, 1u << 29},       // F16C
    {Register::extended1, 1u << 5},    // LZCNT
    {Register::basic, 1u << 22},       // MOVBE
    {Register::basic, 1u << 27},       // OSXSAVE
    {Register::osState, (1u << 1) | (1u << 2)},
};

std::uint32_t valueOf(const ProcessorFacts& facts, Register from) {
  switch (from) {
    case Register::basic: return facts.basicFeatures;
    case Register::extended7: return facts.extendedFeatures7;
    case Register::extended1: return facts.extendedFeatures1;
    case Register::osState: return facts.osEnabledState;
  }
  return 0;
}

constexpr std::uint32_t osxsaveBit = 1u << 27;

}  // namespace

ProcessorFacts readProcessorFacts() {
  ProcessorFacts facts;
  unsigned a = 0, b = 0, c = 0, d = 0;
  __cpuid(0, a, b, c, d);
  facts.highestBasicLeaf = a;
  if (facts.highestBasicLeaf >= 1) {
    __cpuid(1, a, b, c, d);
    facts.basicFeatures = c;
  }
  if (facts.highestBasicLeaf >= 7) {
    __cpuid_count(7, 0, a, b, c, d);
    facts.extendedFeatures7 = b;
  }
  __cpuid(0x80000000u, a, b, c, d);
  facts.highestExtendedLeaf = a;
  if (facts.highestExtendedLeaf >= 0x80000001u) {
    __cpuid(0x80000001u, a, b, c, d);
    facts.extendedFeatures1 = c;
  }
  if ((facts.basicFeatures & osxsaveBit) != 0) {
    unsigned low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    facts.osEnabledState = low;
  }
  return facts;
}

std::uint32_t missingProcessorFeatures(const ProcessorFacts& facts) {
  std::uint32_t missing = 0;
  for (unsigned i = 0; i < sizeof(requirements) / sizeof(requirements[0]); ++i) {
    const Requirement& need = requirements[i];
    const bool osStateUntested = need.from == Register::osState && (facts.basicFeatures & osxsaveBit) == 0;
    const bool present = !osStateUntested && (valueOf(facts, need.from) & need.mask) == need.mask;
    if (!present) missing |= 1u << i;
  }
  return missing;
}

bool checkProcessor() { return missingProcessorFeatures(readProcessorFacts()) == 0; }

}  // namespace lum::win
