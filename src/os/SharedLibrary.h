#pragma once
// A shared library opened by name at run time and closed with its owner.
#include <string>

namespace lum::os {

class SharedLibrary {
 public:
  explicit SharedLibrary(const char* name);
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  ~SharedLibrary();

  bool loaded() const { return handle_ != nullptr; }
  // The address of an exported symbol, or null.
  void* find(const char* symbol) const;

 private:
  void* handle_ = nullptr;
};

}  // namespace lum::os
