#pragma once
// Five shared GPU objects of one kind (five kernels, five shapes' buffers), indexed 0 to 4 and let go from the
// last to the first.
#include <array>
#include <cstddef>
#include <memory>

namespace lum {

template <class Object>
class FiveHandles {
 public:
  FiveHandles() = default;
  FiveHandles(const FiveHandles&) = delete;
  FiveHandles& operator=(const FiveHandles&) = delete;
  ~FiveHandles() { releaseAll(); }

  std::shared_ptr<Object>& operator[](std::size_t index) { return handles_[index]; }
  const std::shared_ptr<Object>& operator[](std::size_t index) const { return handles_[index]; }
  static constexpr std::size_t size() { return 5; }

  void releaseAll() {
    for (std::size_t i = handles_.size(); i-- > 0;) handles_[i].reset();
  }

 private:
  std::array<std::shared_ptr<Object>, 5> handles_;
};

}  // namespace lum
