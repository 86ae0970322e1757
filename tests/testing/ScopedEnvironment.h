#pragma once
// Environment variables set for one test and put back as they were when it ends.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lum::testing {

class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment();

  // Sets the variable (nothing unsets it), remembering what it was the first time it is set here.
  void set(const std::string& name, const std::optional<std::string>& value);

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> before_;
};

}  // namespace lum::testing
