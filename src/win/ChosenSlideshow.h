#pragma once
// The slideshow over the user's chosen pictures: its own copy of the list in showing order, the first picture
// decoded at once, the next decoded ahead on the task pool from 5.5 s, reduced to the place's height, made into
// a texture on the main thread, and changed on the music's first turn after 8 s with a 2.5 s fade. A change of
// the choice reloads it. Construction may run on the place-opening thread; everything else on the main thread.
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "win/ChosenOrder.h"
#include "win/DecodedImage.h"
#include "win/PhotoSlideshow.h"
#include "win/ReducedImage.h"
#include "win/ShuffleBag.h"

namespace lum {

class PictureChoice;

class ChosenSlideshow final : public PhotoSlideshow {
 public:
  using Decoder = DecodedImage (*)(const std::string& path, std::uint32_t height);
  // Answers empty for an empty picture or when the graphics refuse it.
  using TextureMaker = std::function<std::shared_ptr<Texture>(const ReducedImage&)>;

  ChosenSlideshow(std::shared_ptr<const PictureChoice> choice, ChosenOrder order, Decoder decoder,
                  TextureMaker makeTexture);
  ChosenSlideshow(const ChosenSlideshow&) = delete;
  ChosenSlideshow& operator=(const ChosenSlideshow&) = delete;
  // Waits for a decode still running.
  ~ChosenSlideshow() override;

  void advance(double seconds) override;
  bool ready() const override { return loaded_ && current_ != nullptr; }
  std::uint32_t generation() const override { return generation_; }
  void step(std::int32_t direction) override;
  std::string pathAt(std::int64_t offset) const override;
  void nudge(std::int32_t direction) override;
  bool drop(std::int32_t direction) override;
  SlideshowFrame frame() const override;

  // The music turned: the picture may change once it has been shown for 8 s. Set by the live place.
  void markTurn() { turned_ = true; }

 private:
  void reload();
  bool load(std::vector<std::string> list);
  void clear();
  void launchDecode(std::uint64_t index);
  std::uint64_t nextIndex();
  std::uint64_t previousIndex() const;
  void matchDeckTo(std::uint64_t count);
  void requestTarget(std::int32_t request);
  void collect();
  void change(double seconds);
  void completeChange();

  std::shared_ptr<const PictureChoice> choice_;
  ChosenOrder order_;
  Decoder decoder_;
  std::function<ReducedImage(const std::string&, std::uint32_t)> decode_;
  TextureMaker makeTexture_;
  bool dealt_ = false;
  ShuffleBag deck_;
  std::shared_ptr<Texture> current_;
  std::vector<std::string> paths_;
  std::uint64_t currentIndex_ = 0;
  std::shared_ptr<Texture> incoming_;
  float fade_ = 0;
  bool turnRequested_ = false;
  std::int32_t stepRequest_ = 0;
  std::int32_t nudgeRequest_ = 0;
  bool stepped_ = false;
  std::uint64_t failedInARow_ = 0;
  bool gaveUp_ = false;
  std::uint64_t pendingIndex_ = 0;
  float currentLuminance_ = 0;
  float incomingLuminance_ = 0;
  double shownSeconds_ = 0;
  double ageOffset_ = 0;
  std::future<ReducedImage> job_;
  bool decodePending_ = false;
  std::uint32_t generation_ = 0;
  bool loaded_ = false;
  bool turned_ = false;
};

}  // namespace lum
