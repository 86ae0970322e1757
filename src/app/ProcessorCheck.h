#pragma once
// The processor test: the seventeen features of the x86-64-v3 level, AVX2 and FMA among them, with the
// operating system saving the wide registers. Built for plain x86-64 so that it can refuse an older processor.
#include <cstdint>

namespace lum::win {

// What the processor reports, each fact zero when it was not read.
struct ProcessorFacts {
  std::uint32_t highestBasicLeaf = 0;
  std::uint32_t basicFeatures = 0;      // leaf 1 ECX
  std::uint32_t extendedFeatures7 = 0;  // leaf 7.0 EBX
  std::uint32_t highestExtendedLeaf = 0;
  std::uint32_t extendedFeatures1 = 0;  // leaf 0x80000001 ECX
  std::uint32_t osEnabledState = 0;     // XCR0, low half
};

// Reads the facts from CPUID and XGETBV, each only where the processor says it can be read.
ProcessorFacts readProcessorFacts();

// One bit a required feature (bit i for the i-th feature of the x86-64-v3 list); 0 when all are present.
std::uint32_t missingProcessorFeatures(const ProcessorFacts& facts);

// True when this processor has every required feature.
bool checkProcessor();

}  // namespace lum::win
