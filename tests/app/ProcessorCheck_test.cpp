#include "app/ProcessorCheck.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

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

// A processor that answers every leaf it is asked for, also those above the highest it names (as real ones
// do, with other leaves' data), and remembers what it was asked.
class FakeProcessor final : public ProcessorQueries {
 public:
  explicit FakeProcessor(const ProcessorFacts& facts) {
    answers_[0].a = facts.highestBasicLeaf;
    answers_[1].c = fullProcessor().basicFeatures;
    answers_[7].b = fullProcessor().extendedFeatures7;
    answers_[0x80000000u].a = facts.highestExtendedLeaf;
    answers_[0x80000001u].c = fullProcessor().extendedFeatures1;
    basicFeatures_ = facts.basicFeatures;
  }
  CpuidAnswer cpuid(std::uint32_t leaf, std::uint32_t subleaf) const override {
    asked.push_back(leaf);
    EXPECT_EQ(subleaf, 0u) << "leaf " << leaf;
    CpuidAnswer answer = answers_.count(leaf) != 0 ? answers_.at(leaf) : CpuidAnswer{};
    if (leaf == 1) answer.c = basicFeatures_;
    return answer;
  }
  std::uint32_t enabledState() const override {
    ++stateReads;
    return 0x7;
  }

  mutable std::vector<std::uint32_t> asked;
  mutable int stateReads = 0;

 private:
  std::map<std::uint32_t, CpuidAnswer> answers_;
  std::uint32_t basicFeatures_ = 0;
};

// Each leaf is read only when the processor names it, and the state only when the system enabled XGETBV; what
// was not read counts as missing.
TEST(ProcessorCheck, ReadsOnlyWhatTheProcessorSaysItCanAnswer) {
  struct Case {
    const char* name;
    void (*change)(ProcessorFacts&);
    std::vector<std::uint32_t> asked;
    int stateReads;
    std::uint32_t missing;
  } cases[] = {
      {"everything readable", [](ProcessorFacts&) {}, {0, 1, 7, 0x80000000u, 0x80000001u}, 1, 0},
      {"leaf 7 not readable", [](ProcessorFacts& f) { f.highestBasicLeaf = 6; }, {0, 1, 0x80000000u, 0x80000001u},
       1, bits({avx2, bmi1, bmi2})},
      {"extended leaf 1 not readable", [](ProcessorFacts& f) { f.highestExtendedLeaf = 0x80000000u; },
       {0, 1, 7, 0x80000000u}, 1, bits({lahf, lzcnt})},
      {"no OSXSAVE: the state cannot be asked", [](ProcessorFacts& f) { f.basicFeatures &= ~(1u << 27); },
       {0, 1, 7, 0x80000000u, 0x80000001u}, 0, bits({osxsave, osSavesWideState})},
      {"no leaf past 0", [](ProcessorFacts& f) { f.highestBasicLeaf = 0; }, {0, 0x80000000u, 0x80000001u}, 0,
       ((1u << 17) - 1) & ~bits({lahf, lzcnt})},
  };
  for (const Case& c : cases) {
    ProcessorFacts given = fullProcessor();
    c.change(given);
    const FakeProcessor processor(given);
    const ProcessorFacts read = readProcessorFacts(processor);
    EXPECT_EQ(processor.asked, c.asked) << c.name;
    EXPECT_EQ(processor.stateReads, c.stateReads) << c.name;
    EXPECT_EQ(missingProcessorFeatures(read), c.missing) << c.name;
  }
}

TEST(ProcessorCheck, ThisMachinePasses) {
  // The tests themselves are built for x86-64-v3, so the machine running them has every feature.
  EXPECT_TRUE(checkProcessor());
}

}  // namespace
}  // namespace lum::win
