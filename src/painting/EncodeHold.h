#pragma once
// What a painting holds while its frame is encoded: the frame's passes, and one object a painting built on the
// plain one may hand it to keep for the length of the encoding. The object is let go of on every way out of the
// encoding, an early return or an exception alike.
#include <memory>

namespace lum {

class FramePasses;

// An object kept for the length of one frame's encoding.
class EncodeHeld {
 public:
  virtual ~EncodeHeld() = default;
};

class EncodeHold {
 public:
  explicit EncodeHold(FramePasses* passes) : passes_(passes) {}
  ~EncodeHold() { release(); }
  EncodeHold(const EncodeHold&) = delete;
  EncodeHold& operator=(const EncodeHold&) = delete;

  FramePasses* passes() const { return passes_; }
  // Keeps `object` until the release, letting go of the one kept before.
  void hold(std::unique_ptr<EncodeHeld> object) { owned_ = std::move(object); }
  bool holds() const { return owned_ != nullptr; }
  void release() { owned_.reset(); }

 private:
  FramePasses* passes_ = nullptr;
  std::unique_ptr<EncodeHeld> owned_;
};

}  // namespace lum
