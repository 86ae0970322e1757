#pragma once
// The folder of videos the user chose for the places that show their own videos, kept in "videos.txt": built
// as ShellPictures is, except that the picker chooses one folder, the job first checks that videos can play
// here at all, and a found video is tested by reading one frame.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "win/ChoiceKeeper.h"

namespace lum::win {

class ShellVideos {
 public:
  using Work = ChoiceWork;

  ShellVideos(std::optional<std::string> keptText, std::function<void(std::string)> writer, ChoiceTools tools);

  MenuChoiceState menuState(bool placeShowsThem, std::vector<std::string> places) const {
    return keeper_.menuState(placeShowsThem, std::move(places));
  }
  // File > Use My Videos…: the folder picker, opened in the Videos folder when nothing was ever chosen.
  void choose(const os::NativeWindow* owner);
  void stopShowing() { keeper_.stopShowing(); }
  void resume(const os::NativeWindow* owner);
  void poll() { keeper_.poll(); }
  void startWork(const os::NativeWindow* owner, std::vector<std::string> toScan, ChoiceLists lists,
                 bool startInVideos);

  const std::shared_ptr<PictureChoice>& choice() const { return keeper_.choice(); }
  const ChoiceLists& lists() const { return keeper_.lists(); }
  bool busy() const { return keeper_.busy(); }

 private:
  ChoiceKeeper keeper_;
};

// A use list of the one folder, empty when a kept list may not hold it.
ChoiceLists videoChoiceLists(const std::string& folder);

// This computer's video decoding and file system, with `dialogs` for the picker and notices.
ChoiceTools videoTools(std::shared_ptr<os::ChoiceDialogs> dialogs);

}  // namespace lum::win
