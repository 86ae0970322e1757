#pragma once
// What a place shows of a list of videos: the user's chosen videos, or the program's own films for the lobby.
// Places hold it by pointer from their effect context; the videos subsystem gives it its operations.

namespace lum {

class VideoWall {
 public:
  virtual ~VideoWall() = default;
};

}  // namespace lum
