#include "testing/CountingNew.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool counting = false;
thread_local std::uint64_t counted = 0;

void* allocate(std::size_t size) {
  if (counting) ++counted;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

void* allocateOrNull(std::size_t size) noexcept {
  if (counting) ++counted;
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

// Every form that the plain deletes below may free is replaced, the nothrow ones too (the standard library's
// temporary buffers use them): memory from another allocator must never reach free.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace lum::testing {

CountingNew::CountingNew() {
  counted = 0;
  counting = true;
}

CountingNew::~CountingNew() { counting = false; }

std::uint64_t CountingNew::count() const { return counted; }

}  // namespace lum::testing
