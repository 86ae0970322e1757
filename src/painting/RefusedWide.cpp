/*
 * Keeps, for the whole process and under one lock, the set of painting names whose wider picture
 * was refused, so lookups and additions may come from any thread.
 */
#include "painting/RefusedWide.h"

namespace lum {

bool RefusedWidePaintings::has(std::string_view name) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return names_.find(name) != names_.end();
}

void RefusedWidePaintings::add(std::string_view name) {
  const std::lock_guard<std::mutex> lock(mutex_);
  names_.emplace(name);
}

RefusedWidePaintings& refusedWidePaintings() {
  static RefusedWidePaintings refused;
  return refused;
}

}  // namespace lum
