#pragma once
// What the user's chosen pictures and chosen videos share: the kept list read at start and written on every
// change, the start-up scan of what was chosen last time, the one job at a time (a picker or a rescan on a
// thread of its own) whose result waits until the main loop polls, Stop Showing, and the File menu's state.
// ShellPictures and ShellVideos each hold one keeper and bring their own job.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/ChoiceNotices.h"
#include "win/GatherChosen.h"
#include "win/KeptChoices.h"
#include "win/PictureChoice.h"

namespace lum::os {
class ChoiceDialogs;
class NativeWindow;
}  // namespace lum::os

namespace lum::win {

// What a finished job leaves for the main thread.
struct PickResult {
  std::vector<std::string> use;    // the lists to keep
  std::vector<std::string> away;
  std::vector<std::string> found;  // the files to show
};

// What the File menu needs of one kind.
struct MenuChoiceState {
  bool shown = true;
  bool placeShowsThem = false;  // the open place shows this kind
  bool chosen = false;          // the use list is not empty
  bool setAside = false;        // the away list is not empty
  bool busy = false;            // a picker or rescan job runs
  std::vector<std::string> places;  // the places that show this kind, as the shell names them
};

// Shared between a keeper and its job thread, so that a thread still running keeps it alive.
struct ChoiceWork {
  std::mutex mutex;               // guards `pending` only
  std::atomic<bool> busy{false};  // from the claim of a job until its thread ends
  std::optional<PickResult> pending;
};

// What a kind brings from this computer; tests give their own dialogs.
struct ChoiceTools {
  std::shared_ptr<os::ChoiceDialogs> dialogs;  // none: no picker can open, and notices go to the log
  PictureLook look;
  // The extensions of the files a folder gives (lower case, with the dot).
  std::function<std::vector<std::string>()> extensions;
  // Whether one found file opens; false with the reason.
  std::function<bool(const std::string& path, std::string& why)> opens;
  // Whether any file of the kind can open on this computer at all; none: they can.
  std::function<bool(std::string& why)> ready;
};

// What a job thread is given and owns.
struct PickJob {
  std::shared_ptr<ChoiceWork> work;
  const os::NativeWindow* owner = nullptr;
  std::vector<std::string> extensions;
  std::vector<std::string> toScan;  // empty: the picker opens first
  ChoiceLists lists;                // kept when the job succeeds
  bool startInFolder = false;       // open the picker in the person's Pictures (or Videos) folder
  std::string lastChosen;           // a path chosen last: the picture picker opens at its folder
};

// Shows the notice and waits until the person closes it; without dialogs its words go to the log. An empty
// notice shows nothing.
void tellPerson(os::ChoiceDialogs* dialogs, const os::NativeWindow* owner, const ChoiceNotice& notice);

// The lists a Resume keeps when it succeeds: what was set aside becomes the use list, unless one is in use.
ChoiceLists resumedLists(ChoiceLists lists);

// Leaves the job's result for the main thread, replacing one still waiting.
void leaveResult(ChoiceWork& work, PickResult result);

class ChoiceKeeper {
 public:
  struct Kind {
    const char* noun;  // "pictures" or "videos"
    std::string_view header;
    // The line the start-up scan logs.
    void (*scanLine)(const GatherResult& gathered);
  };
  // Runs on a job's thread; the keeper clears `busy` after it.
  using JobWork = std::function<void(PickJob& job)>;

  // Reads both lists from the kept text (none: both empty), logs lines passed over, and starts the start-up
  // scan when the use list is not empty.
  ChoiceKeeper(Kind kind, std::optional<std::string> keptText, std::function<void(std::string)> writer,
               ChoiceTools tools);

  MenuChoiceState menuState(bool placeShowsThem, std::vector<std::string> places) const;
  // Sets the use list aside, writes the lists and shows nothing at once; nothing while a job runs.
  void stopShowing();
  // Applies a finished job's result: the lists kept and written, the files shown.
  void poll();
  // Claims the one job and runs `work` on its own thread; nothing when a job runs already.
  void startWork(PickJob job, JobWork work);

  const ChoiceLists& lists() const { return lists_; }
  const std::shared_ptr<PictureChoice>& choice() const { return choice_; }
  const ChoiceTools& tools() const { return tools_; }
  bool busy() const { return work_->busy.load(); }
  Kind kind() const { return kind_; }

 private:
  void write();
  void startScan();

  Kind kind_;
  std::shared_ptr<ChoiceWork> work_ = std::make_shared<ChoiceWork>();
  std::shared_ptr<PictureChoice> choice_ = std::make_shared<PictureChoice>();
  ChoiceLists lists_;
  std::function<void(std::string)> writer_;
  ChoiceTools tools_;
};

}  // namespace lum::win
