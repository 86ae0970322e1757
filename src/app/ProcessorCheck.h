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

// One answer of CPUID: EAX, EBX, ECX and EDX.
struct CpuidAnswer {
  std::uint32_t a = 0, b = 0, c = 0, d = 0;
};

// What the facts are read from: this processor's CPUID and XGETBV, or a stand-in for a processor that is not
// this one.
class ProcessorQueries {
 public:
  virtual ~ProcessorQueries() = default;
  virtual CpuidAnswer cpuid(std::uint32_t leaf, std::uint32_t subleaf) const = 0;
  // The low half of XCR0 (XGETBV with ECX 0).
  virtual std::uint32_t enabledState() const = 0;
};

// Reads the facts, each only where the processor says it can be read: leaves above the highest it names are not
// asked, nor XGETBV without OSXSAVE.
ProcessorFacts readProcessorFacts(const ProcessorQueries& processor);
// The same of this processor.
ProcessorFacts readProcessorFacts();

// One bit a required feature (bit i for the i-th feature of the x86-64-v3 list); 0 when all are present.
std::uint32_t missingProcessorFeatures(const ProcessorFacts& facts);

// True when this processor has every required feature.
bool checkProcessor();

}  // namespace lum::win
