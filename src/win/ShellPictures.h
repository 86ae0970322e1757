#pragma once
// The pictures the user chose for the places that show their own pictures: the kept list "pictures.txt", the
// start-up scan of what was chosen last time, File > Use My Pictures… (the picker, then a test decode on a
// thread of its own), Stop Showing and Resume, and the one list every slideshow reads.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "win/ChoiceKeeper.h"
#include "win/DecodedImage.h"

namespace lum::win {

class ShellPictures {
 public:
  using Work = ChoiceWork;

  // `keptText` is the whole of "pictures.txt" (none when there is no file); `writer` keeps a new text (may be
  // empty).
  ShellPictures(std::optional<std::string> keptText, std::function<void(std::string)> writer, ChoiceTools tools);

  MenuChoiceState menuState(bool placeShowsThem, std::vector<std::string> places) const {
    return keeper_.menuState(placeShowsThem, std::move(places));
  }
  // File > Use My Pictures…: the picker, opened in the folder chosen last (or that holds the pictures chosen
  // last), else in the Pictures folder.
  void choose(const os::NativeWindow* owner);
  void stopShowing() { keeper_.stopShowing(); }
  void resume(const os::NativeWindow* owner);
  void poll() { keeper_.poll(); }
  void startWork(const os::NativeWindow* owner, std::vector<std::string> toScan, ChoiceLists lists,
                 std::string lastChosen);

  const std::shared_ptr<PictureChoice>& choice() const { return keeper_.choice(); }
  const ChoiceLists& lists() const { return keeper_.lists(); }
  bool busy() const { return keeper_.busy(); }

 private:
  ChoiceKeeper keeper_;
  std::vector<std::string> extensions_;  // asked of the loaders when the first job starts
};

// This computer's picture loaders and file system, with `dialogs` for the picker and notices.
ChoiceTools pictureTools(std::shared_ptr<os::ChoiceDialogs> dialogs);

// The decoder a slideshow is given: a chosen picture fitted to `height`; a picture that does not open is
// logged and answered empty.
DecodedImage decodeChosenPicture(const std::string& path, std::uint32_t height);

}  // namespace lum::win
