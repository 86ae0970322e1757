#pragma once
// Counts the allocations the calling thread makes while one of these lives. It replaces the test program's
// global operator new, which counts only on a thread where counting is on; so that no other test runs on a
// replaced allocator, only the test programs whose sources include this header link it.
#include <cstdint>

namespace lum::testing {

class CountingNew {
 public:
  CountingNew();
  ~CountingNew();
  CountingNew(const CountingNew&) = delete;
  CountingNew& operator=(const CountingNew&) = delete;

  std::uint64_t count() const;
};

}  // namespace lum::testing
