/*
 * Decides whether the processor reaches the x86-64-v3 level. readProcessorFacts asks a
 * ProcessorQueries for the needed CPUID leaves and, where allowed, XCR0, and packs the answers
 * into ProcessorFacts. missingProcessorFeatures then checks the requirements table against those
 * facts and sets one bit for each feature that is absent. checkProcessor joins the two for the
 * real processor through ThisProcessor, while other ProcessorQueries can feed readProcessorFacts
 * the answers of another processor.
 */
#include "app/ProcessorCheck.h"

#include <cpuid.h>

namespace lum::win {
namespace {

enum class Register { basic, extended7, extended1, osState };

// Each entry names the register its bits come from; every bit of its mask must be set there, and
// the last entry needs two bits at once.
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

// Maps a register name to the field of ProcessorFacts that holds it.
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

class ThisProcessor final : public ProcessorQueries {
 public:
  CpuidAnswer cpuid(std::uint32_t leaf, std::uint32_t subleaf) const override {
    CpuidAnswer answer;
    // __cpuid_count puts the subleaf in ECX, which leaf 7 needs; the other leaves asked ignore it.
    __cpuid_count(leaf, subleaf, answer.a, answer.b, answer.c, answer.d);
    return answer;
  }
  std::uint32_t enabledState() const override {
    std::uint32_t low = 0, high = 0;
    // Only the low half is returned, since XCR0 bits 1 and 2 (SSE and AVX state) lie there.
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return low;
  }
};

}  // namespace

ProcessorFacts readProcessorFacts(const ProcessorQueries& processor) {
  ProcessorFacts facts;
  facts.highestBasicLeaf = processor.cpuid(0, 0).a;
  // A leaf is asked only when leaf 0 (or 0x80000000 below) names it as within range; otherwise its
  // fact stays zero and every feature in it counts as missing.
  if (facts.highestBasicLeaf >= 1) facts.basicFeatures = processor.cpuid(1, 0).c;
  if (facts.highestBasicLeaf >= 7) facts.extendedFeatures7 = processor.cpuid(7, 0).b;
  facts.highestExtendedLeaf = processor.cpuid(0x80000000u, 0).a;
  if (facts.highestExtendedLeaf >= 0x80000001u) facts.extendedFeatures1 = processor.cpuid(0x80000001u, 0).c;
  // XGETBV raises an invalid-opcode fault when OSXSAVE is clear, so it runs only after that bit is
  // seen.
  if ((facts.basicFeatures & osxsaveBit) != 0) facts.osEnabledState = processor.enabledState();
  return facts;
}

ProcessorFacts readProcessorFacts() { return readProcessorFacts(ThisProcessor{}); }

std::uint32_t missingProcessorFeatures(const ProcessorFacts& facts) {
  std::uint32_t missing = 0;
  for (unsigned i = 0; i < sizeof(requirements) / sizeof(requirements[0]); ++i) {
    const Requirement& need = requirements[i];
    // osEnabledState counts only when OSXSAVE is set, even in facts filled some other way; without
    // OSXSAVE both bit 15 and bit 16 come out set.
    const bool osStateUntested = need.from == Register::osState && (facts.basicFeatures & osxsaveBit) == 0;
    const bool present = !osStateUntested && (valueOf(facts, need.from) & need.mask) == need.mask;
    // Example: a processor lacking only AVX2 and FMA (table entries 8 and 9) gives 0x300.
    if (!present) missing |= 1u << i;
  }
  return missing;
}

bool checkProcessor() { return missingProcessorFeatures(readProcessorFacts()) == 0; }

}  // namespace lum::win
