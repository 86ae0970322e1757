#pragma once
// The video wall over a list of videos: a reader thread of its own opens them in turn, plays each at the speed
// of the place's time, finds black bars around the picture, and hands the newest frame over as a texture made
// on that thread. The list loops; a single video rewinds. Destruction does not wait for the reader, which ends
// after its current step.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "win/VideoClip.h"
#include "win/VideoWall.h"

namespace lum {

class PictureChoice;

// The black bars around a frame's picture: every fourth pixel of every fourth row counts as picture when its
// brightest colour byte is above 24; the picture's rectangle, widened by 4 pixels a side, unless it is under 0.4
// of the frame either way. Zero when nothing counts.
VideoFilm findFilm(const VideoFrameBytes& frame);

class ChosenVideoWall final : public VideoWall {
 public:
  using Opener = std::function<std::unique_ptr<VideoClipReader>(const std::string& path, std::uint32_t height)>;
  // Called on the reader thread; answers empty when the graphics refuse the frame.
  using TextureMaker = std::function<std::shared_ptr<Texture>(const VideoFrameBytes&, const VideoFilm&)>;

  // Starts the reader and waits up to `firstFrameWait` seconds (held to 0..60) for its first step.
  ChosenVideoWall(std::shared_ptr<const PictureChoice> choice, Opener open, TextureMaker makeTexture,
                  std::uint32_t height, double firstFrameWait);
  ChosenVideoWall(const ChosenVideoWall&) = delete;
  ChosenVideoWall& operator=(const ChosenVideoWall&) = delete;
  ~ChosenVideoWall() override;

  void advance(double seconds) override;
  std::shared_ptr<Texture> currentFrame() const override { return current_; }
  std::uint64_t count() const override;

  // Next video: when every video was passed over, the reader tries the list again. Set on the music's turns.
  void retry();

  // Waits up to `seconds` for the readers of walls already destroyed to leave the video libraries; whether they
  // all did. The program calls it once before it ends.
  static bool waitForReaders(double seconds);

  struct Shared;

 private:
  std::shared_ptr<const PictureChoice> choice_;
  std::shared_ptr<Shared> shared_;
  std::shared_ptr<Texture> current_;
};

}  // namespace lum
