/*
 * Plays the chosen pictures as a crossfading slideshow. reload takes a snapshot of the shared
 * choice, puts it in showing order and decodes the first usable picture at once. After that,
 * advance runs each frame on the main thread: it turns step and nudge requests into one background
 * decode at a time, collect picks up that decode's result as a texture, and change fades it in.
 * The showing order is either the list walked in turn or, when dealt, a shuffle bag seeded from
 * the launch number and kept the same size as the list. generation_ records which change of the
 * choice is shown, and any newer change reloads.
 */
#include "win/ChosenSlideshow.h"

#include <algorithm>
#include <chrono>

#include "os/LaunchSeed.h"
#include "win/PictureChoice.h"

namespace lum {
namespace {

// In seconds: how long a fade lasts, how long a picture is shown before the next one is decoded,
// and how long it must be shown before a music turn may change it.
constexpr double kFadeSeconds = 2.5;
constexpr double kDecodeAheadSeconds = 5.5;
constexpr double kShownBeforeTurn = 8.0;
// Each tag goes to seedFor with the launch number: this one for the list's order, the next one for
// the deck.
constexpr std::uint32_t kPictureOrderTag = 0x50484f54;  // PHOT
constexpr std::uint32_t kDeckTag = 0x50415353;          // PASS

// Sorted first, so that the same pictures give the same order whatever order the choice lists them in.
void shuffle(std::vector<std::string>& list, std::uint32_t launch) {
  std::sort(list.begin(), list.end());
  std::uint32_t x = seedFor(launch, kPictureOrderTag);
  // Fisher–Yates from the end. Each round steps x with a 13/17/5 xorshift, takes its low 24 bits
  // as u in [0,1) and picks j = floor(u·c). For c = 4 and u = 0.6, j = 2, so the last unfixed
  // entry swaps with the third. A list of 0 or 1 never enters the loop.
  for (std::size_t c = list.size(); c >= 2; --c) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    const float u = static_cast<float>(x & 0xffffff) * 0x1p-24f;
    const auto j = static_cast<std::size_t>(u * static_cast<float>(c));
    if (j < c - 1) std::swap(list[c - 1], list[j]);
  }
}

// Gives the deck's entry at its position, or 0 once the cycle is used up or empty; completeChange
// compares the shown index against it.
std::uint64_t cycleEntry(const ShuffleBag& deck) {
  return deck.position < deck.cycle.size() ? deck.cycle[deck.position] : 0;
}

// A picture counts only if it has pixels and at least one entry in halves; load and collect both
// refuse anything else.
bool pictureUsable(const ReducedImage& picture) { return !picture.empty() && !picture.halves.empty(); }

}  // namespace

ChosenSlideshow::ChosenSlideshow(std::shared_ptr<const PictureChoice> choice, ChosenOrder order, Decoder decoder,
                                 TextureMaker makeTexture)
    : choice_(std::move(choice)), order_(order), decoder_(decoder), makeTexture_(std::move(makeTexture)) {
  // decode_ is copied into each async job, so the job holds its own callable and does not reach
  // back into this object.
  decode_ = [decoder](const std::string& path, std::uint32_t height) {
    return decodeReduced(decoder, path, height);
  };
  // Loading happens in the constructor, so the first picture is ready before the first advance.
  reload();
}

ChosenSlideshow::~ChosenSlideshow() {
  if (job_.valid()) job_.wait();
}

void ChosenSlideshow::reload() {
  std::vector<std::string> list;
  // snapshot fills generation_ with the choice's change count, which advance compares with
  // changes() to know when to reload. Without a choice, generation_ stays 0.
  generation_ = 0;
  if (choice_) list = choice_->snapshot(generation_);
  // With nothing to show, or nothing to decode with, loaded_ stays false, so frame() gives an
  // empty frame and ready() answers false.
  if (list.empty() || decoder_ == nullptr) {
    clear();
    loaded_ = false;
    return;
  }
  // A dealt show shuffles the list too, so both the list and the deck follow the launch number.
  if (order_.shuffled || order_.dealt == 1) shuffle(list, order_.launch);
  dealt_ = order_.dealt == 1;
  deck_ = ShuffleBag();
  deck_.state = seedFor(order_.launch, kDeckTag);
  // When a list was already showing, the deck is sized to it and restarted near the old index;
  // load sizes it again to the new list.
  if (dealt_ && !paths_.empty()) {
    deck_.excluded.assign(paths_.size(), false);
    deck_.restart(std::min<std::uint64_t>(paths_.size() - 1, currentIndex_));
  }
  loaded_ = load(std::move(list));
  // If no path in the list yields a texture, the show is cleared rather than left on the old
  // pictures.
  if (!loaded_) clear();
}

bool ChosenSlideshow::load(std::vector<std::string> list) {
  if (list.empty()) {
    clear();
    return false;
  }
  std::size_t first = 0;
  ReducedImage picture;
  // Tries each path in turn until one decodes to a usable picture. When none does, picture is left
  // empty, the texture maker answers empty and load fails.
  for (; first < list.size(); ++first) {
    picture = decode_(list[first], order_.height);
    if (pictureUsable(picture)) break;
    picture = {};
  }
  std::shared_ptr<Texture> texture = makeTexture_ ? makeTexture_(picture) : nullptr;
  if (!texture) return false;
  current_ = std::move(texture);
  currentLuminance_ = picture.luminance;
  incomingLuminance_ = 0;
  paths_ = std::move(list);
  currentIndex_ = first;
  incoming_.reset();
  fade_ = 0;
  decodePending_ = false;
  // A decode from the old list may still be running. It is waited on and dropped so its result is
  // never taken for an index in the new list.
  if (job_.valid()) job_.wait();
  job_ = {};
  pendingIndex_ = failedInARow_ = 0;
  stepRequest_ = nudgeRequest_ = 0;
  gaveUp_ = stepped_ = false;
  shownSeconds_ = ageOffset_ = 0;
  // The paths skipped before `first` could not be decoded, so they are excluded from the deck.
  // With first = 2 of 5, indices 0 and 1 are excluded and the deck restarts at 2.
  if (dealt_) {
    deck_.excluded.assign(paths_.size(), false);
    deck_.restart(std::min<std::uint64_t>(paths_.size() - 1, first));
    for (std::uint64_t i = 0; i < first; ++i) deck_.exclude(i);
  }
  return true;
}

void ChosenSlideshow::clear() {
  current_.reset();
  incoming_.reset();
  currentLuminance_ = incomingLuminance_ = fade_ = 0;
  currentIndex_ = pendingIndex_ = failedInARow_ = 0;
  stepRequest_ = nudgeRequest_ = 0;
  shownSeconds_ = ageOffset_ = 0;
  decodePending_ = gaveUp_ = stepped_ = false;
  if (job_.valid()) job_.wait();
  job_ = {};
  paths_.clear();
  deck_.excluded.clear();
  deck_.restart(0);
}

void ChosenSlideshow::launchDecode(std::uint64_t index) {
  // The path, height and decoder are captured by value, so the task touches nothing of this object
  // while it runs.
  job_ = std::async(std::launch::async, [path = paths_[index], height = order_.height, decode = decode_] {
    return decode(path, height);
  });
  decodePending_ = true;
  pendingIndex_ = index;
}

// Keeps the deck the same size as paths_, which drop can shrink. On a mismatch the deck is rebuilt
// with nothing excluded and restarted at the current index, capped at the last one.
void ChosenSlideshow::matchDeckTo(std::uint64_t count) {
  if (deck_.excluded.size() == count) return;
  deck_.excluded.assign(count, false);
  deck_.restart(std::min(count - 1, currentIndex_));
}

std::uint64_t ChosenSlideshow::nextIndex() {
  if (dealt_ && !paths_.empty()) {
    matchDeckTo(paths_.size());
    return deck_.upcoming();
  }
  // Without a deck the next picture is the following one, wrapping: with 5 paths at index 4, the
  // next is 0.
  return (currentIndex_ + 1) % paths_.size();
}

// n is added before subtracting, so index 0 wraps to n - 1 without going below zero in unsigned
// arithmetic.
std::uint64_t ChosenSlideshow::previousIndex() const { return (currentIndex_ + paths_.size() - 1) % paths_.size(); }

// Decodes the picture a step or nudge asks for, unless it is already the one waiting.
void ChosenSlideshow::requestTarget(std::int32_t request) {
  const std::uint64_t target = request < 0 ? previousIndex() : nextIndex();
  // A step or nudge to the picture already decoded and waiting reuses it; otherwise the waiting
  // picture is dropped and the target is decoded.
  if (incoming_ && pendingIndex_ == target) return;
  incoming_.reset();
  launchDecode(target);
}

void ChosenSlideshow::advance(double seconds) {
  // Any change to the shared choice since the snapshot reloads the whole show before anything else
  // runs.
  if (choice_ && choice_->changes() != generation_) reload();
  // A music turn counts only when the place lets the music change pictures. It also lifts a
  // give-up, so decoding starts again.
  if (turned_ && order_.stepsOnly == 0) {
    turnRequested_ = true;
    gaveUp_ = false;
  }
  turned_ = false;
  shownSeconds_ += seconds;
  if (paths_.empty()) {
    stepRequest_ = 0;
    return;
  }
  const std::size_t n = paths_.size();
  if (stepRequest_ != 0) {
    // A step is dropped outright when there is one picture, or when it goes forward while a fade
    // runs. Otherwise it stays in stepRequest_ until no fade runs and no decode is pending.
    if (n == 1 || (stepRequest_ > 0 && fade_ > 0)) {
      stepRequest_ = 0;
    } else if (fade_ <= 0 && !decodePending_) {
      requestTarget(stepRequest_);
      stepped_ = true;
      stepRequest_ = 0;
    }
  }
  // Unlike a step, a nudge that cannot run now is dropped. It also leaves stepped_ unset, so its
  // picture waits for the usual turn instead of fading in at once.
  if (nudgeRequest_ != 0) {
    if (n >= 2 && fade_ <= 0 && !decodePending_) requestTarget(nudgeRequest_);
    nudgeRequest_ = 0;
  }
  // From 5.5 s on, the next picture is decoded ahead while nothing is pending or waiting, unless
  // every picture has just failed in a row.
  if (!decodePending_ && !incoming_ && shownSeconds_ >= kDecodeAheadSeconds && !gaveUp_) launchDecode(nextIndex());
  collect();
  change(seconds);
}

void ChosenSlideshow::collect() {
  // Polls without waiting; a decode still running is left for a later frame.
  if (!decodePending_ || job_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  const ReducedImage picture = job_.get();
  decodePending_ = false;
  std::shared_ptr<Texture> texture = pictureUsable(picture) && makeTexture_ ? makeTexture_(picture) : nullptr;
  if (texture) {
    incoming_ = std::move(texture);
    incomingLuminance_ = picture.luminance;
    fade_ = 0;
    failedInARow_ = 0;
    gaveUp_ = false;
    return;
  }
  // A failed decode moves on. Without a deck, currentIndex_ jumps to the failed index, so the next
  // try is the picture after it. With a deck, the failed picture is excluded from it instead.
  const std::size_t n = paths_.size();
  const std::uint64_t passed = pendingIndex_ % n;
  if (!dealt_) {
    currentIndex_ = passed;
  } else if (passed != currentIndex_) {
    matchDeckTo(n);
    deck_.exclude(passed);
    pendingIndex_ = currentIndex_;
  }
  stepped_ = false;
  ++failedInARow_;
  // After n failures in a row, such as 4 of 4 pictures, no more decodes start until a music turn
  // or a reload clears gaveUp_.
  gaveUp_ = failedInARow_ >= n;
}

void ChosenSlideshow::change(double seconds) {
  if (!incoming_) return;
  // A picture changes when a step asked for it, when a fade is already under way, or when a music
  // turn came and the current picture has been shown for 8 s.
  const bool due = turnRequested_ && shownSeconds_ >= kShownBeforeTurn;
  if (!(fade_ > 0 || stepped_ || due)) return;
  // fade_ rises by seconds / 2.5 each frame; at 60 frames a second a fade takes about 150 frames.
  fade_ += static_cast<float>(seconds / kFadeSeconds);
  if (fade_ >= 1) completeChange();
}

void ChosenSlideshow::completeChange() {
  const std::size_t n = paths_.size();
  current_ = std::move(incoming_);
  incoming_.reset();
  currentLuminance_ = incomingLuminance_;
  fade_ = 0;
  shownSeconds_ = 0;
  // The new picture's age starts at the fade length, since it was visible through the fade.
  ageOffset_ = kFadeSeconds;
  turnRequested_ = stepped_ = false;
  currentIndex_ = pendingIndex_ % n;
  if (!dealt_) return;
  matchDeckTo(n);
  // Brings the deck in line with what is now shown. A deck with no cycle restarts at the shown
  // index. A picture that was the deck's next pick advances the deck. A picture reached another
  // way, such as by a backward step, restarts the deck there, unless it is already the deck's
  // current entry.
  if (deck_.cycle.empty() && deck_.nextCycle.empty()) {
    if (currentIndex_ != 0) deck_.restart(currentIndex_);
  } else if (currentIndex_ == deck_.upcoming()) {
    deck_.advance();
  } else if (currentIndex_ != cycleEntry(deck_)) {
    deck_.restart(currentIndex_);
  }
}

void ChosenSlideshow::step(std::int32_t direction) {
  // Only the sign is kept, and a newer request replaces one not yet served.
  if (direction != 0) stepRequest_ = direction < 0 ? -1 : 1;
}

void ChosenSlideshow::nudge(std::int32_t direction) {
  if (direction != 0) nudgeRequest_ = direction < 0 ? -1 : 1;
}

std::string ChosenSlideshow::pathAt(std::int64_t offset) const {
  const std::size_t n = paths_.size();
  // One ahead in a dealt show is the deck's next pick, but only while the deck matches the list's
  // size; otherwise the plain order is used.
  if (offset == 1 && dealt_ && n != 0 && deck_.excluded.size() == n) return paths_[deck_.upcoming() % n];
  if (n == 0) return {};
  const auto count = static_cast<std::int64_t>(n);
  // offset % count keeps large offsets in range, and adding count keeps negative ones from going
  // below zero. With 5 paths, index 1 and offset -3: (1 - 3 + 5) % 5 = 3.
  const std::int64_t index = (static_cast<std::int64_t>(currentIndex_ % n) + offset % count + count) % count;
  return paths_[static_cast<std::size_t>(index)];
}

bool ChosenSlideshow::drop(std::int32_t direction) {
  const std::size_t n = paths_.size();
  // Removing a neighbour is refused while a decode, a step or a fade is under way, and when it
  // would leave fewer than two pictures.
  if (direction == 0 || n < 3 || decodePending_ || stepped_ || stepRequest_ != 0 || fade_ > 0) return false;
  // Forward uses the plain order even in a dealt show.
  const std::uint64_t target = direction < 0 ? previousIndex() : (currentIndex_ + 1) % n;
  if (incoming_ && pendingIndex_ == target) {
    incoming_.reset();
    incomingLuminance_ = 0;
  }
  // Indices past the removed one shift down by one, so currentIndex_ and pendingIndex_ keep naming
  // the same pictures. The deck is now one larger than the list, and matchDeckTo rebuilds it on
  // its next use.
  paths_.erase(paths_.begin() + static_cast<std::ptrdiff_t>(target));
  if (currentIndex_ > target) --currentIndex_;
  if (pendingIndex_ > target) --pendingIndex_;
  return true;
}

SlideshowFrame ChosenSlideshow::frame() const {
  if (!loaded_) return {};
  SlideshowFrame shown;
  shown.current = current_;
  shown.incoming = incoming_;
  shown.fade = incoming_ ? std::clamp(fade_, 0.0f, 1.0f) : 0.0f;
  shown.currentLuminance = currentLuminance_;
  shown.incomingLuminance = incomingLuminance_;
  // The age includes the fade that brought the current picture in.
  shown.age = shownSeconds_ + ageOffset_;
  shown.fadeSeconds = kFadeSeconds;
  return shown;
}

}  // namespace lum
