/*
 * Each set records the variable's prior value before changing it; the destructor replays the
 * records to put them back.
 */
#include "testing/ScopedEnvironment.h"

#include <cstdlib>

namespace lum::testing {
namespace {
void setVariable(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}
}  // namespace

ScopedEnvironment::~ScopedEnvironment() {
  // Reverse order matters when a name was set twice: its later entry holds the first set value,
  // the earlier the original, which is applied last.
  for (auto it = before_.rbegin(); it != before_.rend(); ++it) setVariable(it->first, it->second);
}

void ScopedEnvironment::set(const std::string& name, const std::optional<std::string>& value) {
  const char* was = std::getenv(name.c_str());
  before_.emplace_back(name, was != nullptr ? std::optional<std::string>(was) : std::nullopt);
  setVariable(name, value);
}

}  // namespace lum::testing
