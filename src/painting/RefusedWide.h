#pragma once
// The paintings whose wider pictures were refused in this run (their files turned out not to fit once shown): the
// one thing every painting of the process shares, so that a painting opened again does not look for them until
// the next launch.
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace lum {

class RefusedWidePaintings {
 public:
  bool has(std::string_view name) const;
  void add(std::string_view name);

 private:
  mutable std::mutex mutex_;
  std::set<std::string, std::less<>> names_;
};

RefusedWidePaintings& refusedWidePaintings();

}  // namespace lum
