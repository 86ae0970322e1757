/*
 * Plays the chosen videos one after another on a detached reader thread and hands each frame's
 * texture to the main thread. The wall and its reader share one Shared block. advance adds elapsed
 * seconds to a capped budget and wakes the reader. The reader spends that budget reading frames,
 * trims dark bars and makes a texture under makerMutex. The main thread then takes the latest
 * frame if it belongs to the current change of the choice. The destructor only marks the block
 * dead and wakes the reader, which ends and frees its own share; waitForReaders lets the program
 * wait for every such thread.
 */
#include "win/ChosenVideoWall.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <system_error>
#include <vector>

#include "os/Log.h"
#include "win/PictureChoice.h"

namespace lum {

// Holds everything both threads touch. mutex guards the flags, the budget and the frame.
// makerMutex is held while a texture is made, so once the destructor clears live, makeTexture is
// not called again. warned keeps a texture failure to one log line.
struct ChosenVideoWall::Shared {
  std::mutex mutex;
  std::condition_variable wake;
  bool stop = false;
  bool started = false;
  bool retry = false;
  double budget = 0;
  std::shared_ptr<Texture> frame;
  std::uint32_t frameGeneration = 0;
  std::mutex makerMutex;
  bool live = true;
  TextureMaker makeTexture;
  bool warned = false;
};

namespace {

// kTimeSlack absorbs rounding when the clock is compared with frame times; kScanGap and
// kScansAVideo space the bar scans 0.35 s apart and stop them after 8 for each frame size.
constexpr double kTimeSlack = 0.000001;
constexpr double kScanGap = 0.35;
constexpr std::uint32_t kScansAVideo = 8;

// The reader threads still running, so that the program can let them leave the video libraries before it ends.
// Never destroyed: a detached reader may still count itself out while the program's statics are torn down.
struct RunningReaders {
  std::mutex mutex;
  std::condition_variable ended;
  int count = 0;
};

RunningReaders& runningReaders() {
  static auto* readers = new RunningReaders;
  return *readers;
}

void countReader(int change) {
  RunningReaders& readers = runningReaders();
  std::lock_guard lock(readers.mutex);
  readers.count += change;
  // waitForReaders waits on this notice for the count to reach 0.
  if (readers.count == 0) readers.ended.notify_all();
}

std::uint32_t changesOf(const PictureChoice* choice) { return choice ? choice->changes() : 0; }

// Gives the smallest rectangle holding both: joining (10,0,100,50) and (0,20,80,50) gives
// (0,0,110,70).
VideoFilm joined(const VideoFilm& a, const VideoFilm& b) {
  const std::uint32_t left = std::min(a.x, b.x);
  const std::uint32_t top = std::min(a.y, b.y);
  const std::uint32_t right = std::max(a.x + a.width, b.x + b.width);
  const std::uint32_t bottom = std::max(a.y + a.height, b.y + b.height);
  return {left, top, right - left, bottom - top};
}

// What the reader thread owns alone: the list it plays, the open clip and the frames read ahead.
class Reader {
 public:
  Reader(std::shared_ptr<const PictureChoice> choice, ChosenVideoWall::Opener open, std::uint32_t height,
         ChosenVideoWall::Shared& shared)
      : choice_(std::move(choice)), open_(std::move(open)), height_(height), shared_(shared) {}

  // The list is loaded and the first frame handed over before started is set, so the constructor's
  // wait can pick up that frame.
  void run() {
    loadList();
    step(0);
    {
      std::lock_guard lock(shared_.mutex);
      shared_.started = true;
    }
    shared_.wake.notify_all();
    for (;;) {
      double seconds = 0;
      bool retrying = false;
      {
        std::unique_lock lock(shared_.mutex);
        // Sleeps until stopped, given time, asked to retry, or the choice changes. The budget is
        // taken whole and zeroed, so time that the main thread adds during reading is kept for the
        // next round.
        while (!shared_.stop && !(shared_.budget > 0) && !shared_.retry &&
               changesOf(choice_.get()) == generation_)
          shared_.wake.wait(lock);
        if (shared_.stop) return;
        seconds = shared_.budget;
        retrying = shared_.retry;
        shared_.budget = 0;
        shared_.retry = false;
      }
      // A changed choice reloads and spends none of the budget, so the new list starts at its
      // first frame.
      if (changesOf(choice_.get()) != generation_) {
        loadList();
        seconds = 0;
      }
      if (retrying) retry();
      step(seconds);
    }
  }

 private:
  void loadList() {
    generation_ = 0;
    // snapshot also sets generation_, which the wait loop compares with changes() and handOver
    // stamps on each frame.
    paths_ = choice_ ? choice_->snapshot(generation_) : std::vector<std::string>{};
    clip_.reset();
    pending_.reset();
    shown_.reset();
    passedOver_.assign(paths_.size(), false);
    index_ = 0;
    clock_ = 0;
    scanWidth_ = scanHeight_ = 0;
    film_ = {};
    scans_ = 0;
    if (!paths_.empty()) openVideo(0, true);
  }

  void openVideo(std::size_t k, bool fresh) {
    pending_.reset();
    videoEnd_ = lastTime_ = firstTime_ = 0;
    framesRead_ = 0;
    if (k >= paths_.size()) {
      clip_.reset();
      return;
    }
    // When the list wraps back to the clip already open, it seeks to the start instead of
    // reopening; a failed seek falls through to a fresh open.
    const bool alreadyOpen = !fresh && clip_ && openIndex_ == k;
    openIndex_ = k;
    // A clip marked as passed over is not opened again until retry clears its mark.
    if (passedOver_[k]) {
      clip_.reset();
      return;
    }
    if (alreadyOpen && clip_->seek(0)) {
      nextScan_ = 0;
      return;
    }
    clip_.reset();
    nextScan_ = 0;
    scanWidth_ = scanHeight_ = 0;
    film_ = {};
    scans_ = 0;
    if (open_) clip_ = open_(paths_[k], height_);
    // An opener that fails marks the path, so later rounds skip it.
    if (!clip_) passedOver_[k] = true;
  }

  bool readNext() {
    if (!clip_) return false;
    std::unique_ptr<DecodedVideoFrame> frame = clip_->readFrame();
    if (!frame) {
      // A clip that ends before its first frame is marked and logged only once.
      if (framesRead_ == 0 && !passedOver_[openIndex_]) {
        passedOver_[openIndex_] = true;
        logErr("videos: %s opened but gave no pictures; it is passed over.\n", paths_[openIndex_].c_str());
      }
      return false;
    }
    // A frame without a time is placed at the end of what was read so far. Times count from the
    // clip's first frame, so a clip whose first frame is at 10 s starts at 0.
    const double time = std::isfinite(frame->time()) ? frame->time() : videoEnd_ + firstTime_;
    if (framesRead_ == 0) firstTime_ = time;
    const double place = std::max(time - firstTime_, 0.0);
    // A frame without a usable duration lasts the gap since the previous frame. videoEnd_ keeps
    // the latest frame end, which tryNext subtracts from the clock when moving on.
    const double length = std::isfinite(frame->duration()) && frame->duration() > 0
                              ? frame->duration()
                              : std::max(place - lastTime_, 0.0);
    pendingTime_ = place;
    lastTime_ = place;
    videoEnd_ = std::max(place + length, videoEnd_);
    pending_ = std::move(frame);
    ++framesRead_;
    return true;
  }

  void step(double seconds) {
    if (paths_.empty()) return;
    const std::size_t n = paths_.size();
    // Each round adds at most 1 s, so a long pause does not race through many frames.
    clock_ += std::isfinite(seconds) ? std::clamp(seconds, 0.0, 1.0) : 0.0;
    std::size_t tries = 0;
    // Moves to the next clip and carries the clock's overshoot past the old clip's end into the
    // new one. It gives up after n tries in one step, so a list where every clip fails does not
    // spin.
    const auto tryNext = [&] {
      if (++tries > n) return false;
      clock_ = std::max(clock_ - (clip_ ? videoEnd_ : 0.0), 0.0);
      index_ = (index_ + 1) % n;
      openVideo(index_, false);
      return true;
    };
    for (;;) {
      if (!clip_) {
        if (!tryNext()) break;
        continue;
      }
      // Out of frames: if the clip's last frame still has time to run, the loop waits; otherwise
      // it moves on.
      if (!pending_ && !readNext()) {
        if (clock_ + kTimeSlack < videoEnd_) break;
        if (!tryNext()) break;
        continue;
      }
      // The clock has not reached this frame yet, so it stays in pending_ for a later step. Frames
      // the clock has passed replace one another in shown_, so only the latest is handed over.
      if (clock_ + kTimeSlack < pendingTime_) break;
      shown_ = std::move(pending_);
      shownTime_ = pendingTime_;
    }
    handOver();
  }

  void handOver() {
    // Only the last frame due in this step becomes a texture, and shown_ is emptied either way.
    const std::unique_ptr<DecodedVideoFrame> shown = std::move(shown_);
    if (!shown) return;
    VideoFrameBytes pixels;
    // A frame whose pixels cannot be copied, or that has fewer than 4 bytes a pixel, is dropped
    // and the previous texture stays.
    if (!shown->copyPixels(pixels) || pixels.width == 0 || pixels.height == 0 ||
        pixels.bytes.size() < std::size_t{pixels.width} * pixels.height * 4)
      return;
    findBars(pixels);
    const VideoFilm whole{0, 0, pixels.width, pixels.height};
    const VideoFilm& film = film_.width != 0 && film_.height != 0 ? film_ : whole;
    // makerMutex is taken before live is read and held through makeTexture, so once the destructor
    // has cleared live, no texture is made for a wall that is gone.
    std::lock_guard maker(shared_.makerMutex);
    if (!shared_.live) return;
    std::shared_ptr<Texture> texture = shared_.makeTexture ? shared_.makeTexture(pixels, film) : nullptr;
    if (texture) {
      std::lock_guard lock(shared_.mutex);
      shared_.frame = std::move(texture);
      // The frame is stamped with the list's change count, so the main thread shows nothing from a
      // list it no longer has.
      shared_.frameGeneration = generation_;
    } else if (!shared_.warned) {
      shared_.warned = true;
      logErr("videos: a picture of %u by %u could not be handed to the graphics; the last one stays.\n",
             pixels.width, pixels.height);
    }
  }

  void findBars(const VideoFrameBytes& pixels) {
    // A new frame size, as the next clip may bring, starts the bar search over.
    if (pixels.width != scanWidth_ || pixels.height != scanHeight_) {
      scanWidth_ = pixels.width;
      scanHeight_ = pixels.height;
      film_ = {};
      scans_ = 0;
      nextScan_ = 0;
    }
    // Scans at most 8 times for each frame size, 0.35 s apart in video time. Each area found is
    // joined to the one before, so the crop only grows and a dark opening frame does not trim the
    // rest.
    if (scans_ >= kScansAVideo || nextScan_ > shownTime_) return;
    ++scans_;
    nextScan_ = shownTime_ + kScanGap;
    const VideoFilm found = findFilm(pixels);
    if (found.width == 0) return;
    film_ = film_.width != 0 && film_.height != 0 ? joined(film_, found) : found;
  }

  void retry() {
    const std::size_t n = paths_.size();
    // Acts only when every clip is passed over. The current clip gets one more try, and if it
    // gives a frame, every mark is cleared so the others are tried again too.
    if (n == 0 || std::find(passedOver_.begin(), passedOver_.end(), false) != passedOver_.end()) return;
    const std::size_t k = index_ < n ? index_ : 0;
    passedOver_[k] = false;
    openVideo(k, true);
    if (readNext()) passedOver_.assign(n, false);
  }

  std::shared_ptr<const PictureChoice> choice_;
  ChosenVideoWall::Opener open_;
  std::uint32_t height_;
  ChosenVideoWall::Shared& shared_;
  std::uint32_t generation_ = 0;
  std::vector<std::string> paths_;
  std::vector<bool> passedOver_;
  std::size_t index_ = 0;
  double clock_ = 0;
  std::size_t openIndex_ = 0;
  std::unique_ptr<VideoClipReader> clip_;
  std::unique_ptr<DecodedVideoFrame> pending_;
  std::unique_ptr<DecodedVideoFrame> shown_;
  double pendingTime_ = 0;
  double shownTime_ = 0;
  double videoEnd_ = 0;
  double lastTime_ = 0;
  double firstTime_ = 0;
  std::uint64_t framesRead_ = 0;
  std::uint32_t scanWidth_ = 0;
  std::uint32_t scanHeight_ = 0;
  VideoFilm film_;
  std::uint32_t scans_ = 0;
  double nextScan_ = 0;
};

// The thread owns the reader and a share of the block, and any exception ends the reading with a
// log line. started is set again so a constructor still waiting is not held for its full wait. The
// reader and the block are released before the count drops, so a true answer from waitForReaders
// means these threads hold neither.
void readerThread(std::shared_ptr<ChosenVideoWall::Shared> shared, std::unique_ptr<Reader> reader) {
  try {
    reader->run();
  } catch (const std::exception& error) {
    logErr("videos: reading them stopped (%s); this place shows no more of them.\n", error.what());
  } catch (...) {
    logErr("videos: reading them stopped; this place shows no more of them.\n");
  }
  {
    std::lock_guard lock(shared->mutex);
    shared->started = true;
  }
  shared->wake.notify_all();
  reader.reset();
  shared.reset();
  countReader(-1);
}

}  // namespace

// Samples every fourth pixel across and down a frame of 4-byte pixels. A pixel counts as picture
// when any of its first three bytes is above 24.
VideoFilm findFilm(const VideoFrameBytes& frame) {
  std::uint32_t left = frame.width, right = 0, top = frame.height, bottom = 0;
  bool any = false;
  if (frame.bytes.size() < std::size_t{frame.width} * frame.height * 4) return {};
  for (std::uint32_t y = 0; y < frame.height; y += 4)
    for (std::uint32_t x = 0; x < frame.width; x += 4) {
      const std::uint8_t* pixel = &frame.bytes[(std::size_t{y} * frame.width + x) * 4];
      if (std::max({pixel[0], pixel[1], pixel[2]}) <= 24) continue;
      any = true;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  if (!any) return {};
  // The box is widened by one sample step on each side and kept inside the frame. With lit samples
  // from x = 8 to 1900 in a 1920-wide frame, the film runs from 4 to 1904, 1901 wide.
  const std::uint32_t x0 = left >= 4 ? left - 4 : 0;
  const std::uint32_t x1 = std::min(right + 4, frame.width - 1);
  const std::uint32_t y0 = top >= 4 ? top - 4 : 0;
  const std::uint32_t y1 = std::min(bottom + 4, frame.height - 1);
  const VideoFilm film{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  // An area under 40% of the frame's width or height gives no crop.
  if (film.width < 0.4 * frame.width || film.height < 0.4 * frame.height) return {};
  return film;
}

ChosenVideoWall::ChosenVideoWall(std::shared_ptr<const PictureChoice> choice, Opener open, TextureMaker makeTexture,
                                 std::uint32_t height, double firstFrameWait)
    : choice_(std::move(choice)), shared_(std::make_shared<Shared>()) {
  shared_->makeTexture = std::move(makeTexture);
  // The thread is counted before it starts and counted back if it cannot be made, so the count
  // matches the readers running.
  countReader(+1);
  try {
    std::thread(readerThread, shared_, std::make_unique<Reader>(choice_, std::move(open), height, *shared_))
        .detach();
  } catch (const std::system_error& error) {
    countReader(-1);
    logErr("videos: no thread could be made to read them (%s); this place shows none.\n", error.what());
    return;
  }
  // Waits up to firstFrameWait seconds, at most 60, for the reader's first frame, so a place can
  // open already showing a video.
  const double wait = std::isfinite(firstFrameWait) ? std::clamp(firstFrameWait, 0.0, 60.0) : 0.0;
  std::unique_lock lock(shared_->mutex);
  shared_->wake.wait_for(lock, std::chrono::duration<double>(wait), [&] { return shared_->started; });
  // The first frame is taken only if it was made from the choice as it is now.
  if (shared_->frame && choice_ && shared_->frameGeneration == choice_->changes()) current_ = shared_->frame;
}

ChosenVideoWall::~ChosenVideoWall() {
  {
    // Both locks are taken together. After this the reader makes no more textures and leaves at
    // its next wake. Nothing joins it: the detached thread frees its share of the block when it
    // ends.
    std::scoped_lock lock(shared_->makerMutex, shared_->mutex);
    shared_->live = false;
    shared_->stop = true;
    shared_->frame.reset();
  }
  shared_->wake.notify_all();
}

void ChosenVideoWall::advance(double seconds) {
  std::shared_ptr<Texture> frame;
  std::uint32_t generation = 0;
  {
    std::lock_guard lock(shared_->mutex);
    // The budget is capped at 1 s, so the reader is never asked to catch up more than a second.
    if (std::isfinite(seconds) && seconds > 0) shared_->budget = std::min(shared_->budget + seconds, 1.0);
    frame = shared_->frame;
    generation = shared_->frameGeneration;
  }
  shared_->wake.notify_one();
  // A frame from an older list is not shown; the wall shows nothing until the reader has caught
  // up.
  current_ = frame && choice_ && generation == choice_->changes() ? std::move(frame) : nullptr;
}

void ChosenVideoWall::retry() {
  std::lock_guard lock(shared_->mutex);
  // Nothing is notified here; the reader sees the flag when advance next wakes it.
  shared_->retry = true;
}

std::uint64_t ChosenVideoWall::count() const {
  if (!choice_) return 0;
  std::uint32_t changes = 0;
  // Counts the choice as it is now, not the reader's copy of it.
  return choice_->snapshot(changes).size();
}

bool ChosenVideoWall::waitForReaders(double seconds) {
  RunningReaders& readers = runningReaders();
  std::unique_lock lock(readers.mutex);
  // Answers true when every reader has ended in time; a negative wait counts as zero.
  return readers.ended.wait_for(lock, std::chrono::duration<double>(std::max(seconds, 0.0)),
                                [&] { return readers.count == 0; });
}

}  // namespace lum
