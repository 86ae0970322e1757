#include "app/ProcessorCheck.h"

#include <gtest/gtest.h>

namespace lum::win {
namespace {

// A processor of the x86-64-v3 level whose operating system saves the wide registers.
ProcessorFacts fullProcessor() {
  ProcessorFacts facts;
  facts.highestBasicLeaf = 0x16;
  facts.basicFeatures = (1u << 0) | (1u << 9) | (1u << 12) | (1u << 13) | (1u << 19) | (1u << 20) | (1u << 22) |
                        (1u << 23) | (1u << 27) | (1u << 28) | (1u << 29);
  facts.extendedFeatures7 = (1u << 3) | (1u << 5) | (1u << 8);
  facts.highestExtendedLeaf = 0x80000008u;
  facts.extendedFeatures1 = (1u << 0) | (1u << 5);
  facts.osEnabledState = 0x7;
  return facts;
}

// The bit of each required feature in the missing mask, in the order of the x86-64-v3 list.
enum Feature : unsigned {
  sse3, ssse3, sse41, sse42, popcnt, cmpxchg16b, lahf, avx, avx2, fma, bmi1, bmi2, f16c, lzcnt, movbe, osxsave,
  osSavesWideState
};

std::uint32_t bits(std::initializer_list<Feature> features) {
  std::uint32_t mask = 0;
  for (Feature feature : features) mask |= 1u << feature;
  return mask;
}

TEST(ProcessorCheck, FindsExactlyWhatIsMissing) {
  struct Case {
    const char* name;
    void (*change)(ProcessorFacts&);
    std::uint32_t missing;
  } cases[] = {
      {"everything there", [](ProcessorFacts&) {}, 0},
      {"no MOVBE", [](ProcessorFacts& f) { f.basicFeatures &= ~(1u << 22); }, bits({movbe})},
      {"no F16C", [](ProcessorFacts& f) { f.basicFeatures &= ~(1u << 29); }, bits({f16c})},
      {"AVX state not enabled", [](ProcessorFacts& f) { f.osEnabledState = 0x3; }, bits({osSavesWideState})},
      {"SSE state not enabled", [](ProcessorFacts& f) { f.osEnabledState = 0x5; }, bits({osSavesWideState})},
      {"no OSXSAVE: the state cannot be asked",
       [](ProcessorFacts& f) { f.basicFeatures &= ~(1u << 27); }, bits({osxsave, osSavesWideState})},
      {"leaf 7 not readable", [](ProcessorFacts& f) { f.highestBasicLeaf = 6; f.extendedFeatures7 = 0; },
       bits({avx2, bmi1, bmi2})},
      {"extended leaf 1 not readable",
       [](ProcessorFacts& f) { f.highestExtendedLeaf = 0x80000000u; f.extendedFeatures1 = 0; }, bits({lahf, lzcnt})},
      {"nothing readable", [](ProcessorFacts& f) { f = ProcessorFacts{}; }, (1u << 17) - 1},
  };
  for (const Case& c : cases) {
    ProcessorFacts facts = fullProcessor();
    c.change(facts);
    EXPECT_EQ(missingProcessorFeatures(facts), c.missing) << c.name;
  }
}

TEST(ProcessorCheck, ThisMachinePasses) {
  // The tests themselves are built for x86-64-v3, so the machine running them has every feature.
  EXPECT_TRUE(checkProcessor());
}

}  // namespace
}  // namespace lum::win
