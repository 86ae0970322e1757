#pragma once
// The user's pictures and videos for one run, made from a path each as the shell makes them from its kept
// lists ("use=PATH"), and waited for until their start-up scans have listed the files.
#include <memory>
#include <string>

#include "effect/LivePlace.h"
#include "win/ShellPictures.h"
#include "win/ShellVideos.h"

namespace lum::place {

class ChosenMedia {
 public:
  // An empty path chooses nothing of its kind.
  ChosenMedia(const std::string& picturesPath, const std::string& videosPath);

  // The chosen lists and their readers, for the kinds chosen.
  void fill(win::LivePlace::Services& services) const;

 private:
  std::unique_ptr<win::ShellPictures> pictures_;
  std::unique_ptr<win::ShellVideos> videos_;
};

}  // namespace lum::place
