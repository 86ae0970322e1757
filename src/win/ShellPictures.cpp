/*
 * Runs the picture-choosing job on top of ChoiceKeeper. choose and resume build a PickJob, and the
 * keeper's work thread runs pickPictures on it. A fresh choice opens the picker, trims and sorts
 * the paths and makes keepable lists from them; a resume rescans the kept away list. Either way
 * the job gathers matching files and test-decodes up to 100 of them. It leaves a result at the
 * first that opens, or else shows a notice built from the counts.
 */
#include "win/ShellPictures.h"

#include <algorithm>
#include <filesystem>

#include "os/ChoiceDialogs.h"
#include "os/Log.h"
#include "win/NaturalOrder.h"
#include "win/PathExtension.h"
#include "win/PictureDecoding.h"
#include "win/PictureExtensions.h"

namespace lum::win {
namespace {

// Damaged pictures are tried only so far: the first that opens is enough.
constexpr std::size_t kMostTried = 100;

void logScan(const GatherResult& gathered) {
  logOut("pictures: %zu found in what was chosen last time (%zu of it not there)\n", gathered.found.size(),
         static_cast<std::size_t>(gathered.missing));
}

constexpr ChoiceKeeper::Kind kPictures{"pictures", kPicturesHeader, logScan};

// The folder the picker opens in: the folder chosen last, or the one that holds the picture chosen last. Told
// apart by the name, without asking the disk, so that a folder slow to answer cannot hold the picker back.
std::string folderOf(const std::string& chosen, const std::vector<std::string>& extensions) {
  if (chosen.empty()) return {};
  const std::string extension = extensionOf(chosen);
  // A name whose extension is a picture extension is taken as a picture, and its parent folder is
  // used; any other name is taken to be a folder itself.
  if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end()) return chosen;
  return std::filesystem::path(chosen).parent_path().string();
}

os::PicturePickAsk pickerAsk(const PickJob& job) {
  os::PicturePickAsk ask;
  ask.owner = job.owner;
  ask.title = "Use My Pictures";
  ask.acceptLabel = "Use These Pictures";
  ask.hint = "Pick pictures, or open a folder and click Use This Whole Folder to show every picture in it, the ones "
             "you add later too.";
  ask.folderLabel = "Use This Whole Folder";
  ask.filterName = "Pictures";
  ask.extensions = job.extensions;
  ask.startPath = folderOf(job.lastChosen, job.extensions);
  ask.start = os::StartFolder::pictures;
  ask.notFolderCaption = "That is not a folder on this computer";
  ask.notFolderText =
      "Use This Whole Folder takes a folder on one of this computer's drives, and what is open is not one (recent "
      "files, a phone or a camera).\n\nTo fix it: open the folder itself, under your home folder or another drive, "
      "and click Use This Whole Folder again; or pick the pictures themselves.";
  return ask;
}

// The picked paths, at most as many as a kept list holds, in the order of their names.
std::vector<std::string> runPicker(os::ChoiceDialogs* dialogs, const PickJob& job) {
  // Without dialogs the person is told, and the empty list ends the job in pickPictures.
  if (dialogs == nullptr) {
    tellPerson(nullptr, job.owner,
               {"The desktop's file dialog did not open",
                "The desktop would not open its own dialog for choosing files, so no pictures could be chosen. "
                "Nothing has changed.\n\nTo fix it: try File > Use My Pictures\u2026 again; if it still does not "
                "open, restart Sonorelume."});
    return {};
  }
  std::vector<std::string> picked = dialogs->pickPictures(pickerAsk(job));
  // Trimming comes before sorting, so the paths kept are the first ones in the dialog's order, not
  // the first by name.
  if (picked.size() > kMostChoiceEntries) picked.resize(kMostChoiceEntries);
  std::sort(picked.begin(), picked.end(),
            [](const std::string& a, const std::string& b) { return pickedPathLess(a, b); });
  return picked;
}

bool firstThatOpens(const ChoiceTools& tools, const std::vector<std::string>& found) {
  // Without an opens function every path fails, and each of them is logged.
  const std::size_t tried = std::min(found.size(), kMostTried);
  for (std::size_t i = 0; i < tried; ++i) {
    // A fresh reason for each path, so each log line carries only that path's reason.
    std::string why;
    if (tools.opens && tools.opens(found[i], why)) return true;
    logErr("pictures: %s did not open: %s\n", found[i].c_str(), why.c_str());
  }
  return false;
}

// The job's thread: the picker (for a choice), the gathering, a test decode, then the result or a notice.
void pickPictures(PickJob& job, const ChoiceTools& tools) {
  // An empty toScan marks a fresh choice; resume passes the away list, which it has checked is not
  // empty.
  const ChoiceWay way = job.toScan.empty() ? ChoiceWay::picked : ChoiceWay::resumed;
  if (way == ChoiceWay::picked) {
    // Both the job's lists and toScan take what keepableChoices keeps; if nothing is kept, as
    // after a cancelled picker, the job ends with no notice.
    const ChoiceLists kept = keepableChoices({runPicker(tools.dialogs.get(), job), {}}, kPicturesHeader);
    job.lists = kept;
    job.toScan = kept.use;
    if (job.toScan.empty()) return;
  }
  GatherResult gathered = gatherChosen(job.toScan, tools.look, job.extensions);
  if (firstThatOpens(tools, gathered.found)) {
    // The lists and found paths are moved into the result; the job is not read again afterwards.
    leaveResult(*job.work, {std::move(job.lists.use), std::move(job.lists.away), std::move(gathered.found)});
    return;
  }
  // The notice kind comes from the counts of found, missing and scanned entries.
  const EmptyChoice kind = emptyChoiceKind(gathered.found.size(), gathered.missing, job.toScan.size());
  tellPerson(tools.dialogs.get(), job.owner, picturesNotice(kind, gathered.heicUnopenable, way));
}

}  // namespace

ShellPictures::ShellPictures(std::optional<std::string> keptText, std::function<void(std::string)> writer,
                             ChoiceTools tools)
    : keeper_(kPictures, std::move(keptText), std::move(writer), std::move(tools)) {}

void ShellPictures::choose(const os::NativeWindow* owner) {
  const ChoiceLists& lists = keeper_.lists();
  // The use list is preferred and the away list is the fallback; its first entry seeds the
  // picker's start folder.
  const std::vector<std::string>& last = lists.use.empty() ? lists.away : lists.use;
  startWork(owner, {}, {}, last.empty() ? std::string() : last.front());
}

void ShellPictures::resume(const os::NativeWindow* owner) {
  if (keeper_.lists().away.empty()) return;
  startWork(owner, keeper_.lists().away, resumedLists(keeper_.lists()), {});
}

void ShellPictures::startWork(const os::NativeWindow* owner, std::vector<std::string> toScan, ChoiceLists lists,
                              std::string lastChosen) {
  // Only one job runs at a time; a call made while busy does nothing.
  if (keeper_.busy()) return;
  // The extensions are asked once and reused; if the loaders answer with none, they are asked
  // again at the next start.
  if (extensions_.empty() && keeper_.tools().extensions) extensions_ = keeper_.tools().extensions();
  PickJob job;
  job.owner = owner;
  job.extensions = extensions_;
  job.toScan = std::move(toScan);
  job.lists = std::move(lists);
  job.lastChosen = std::move(lastChosen);
  // The thread gets its own copy of the tools, captured by value.
  keeper_.startWork(std::move(job), [tools = keeper_.tools()](PickJob& claimed) { pickPictures(claimed, tools); });
}

ChoiceTools pictureTools(std::shared_ptr<os::ChoiceDialogs> dialogs) {
  ChoiceTools tools;
  tools.dialogs = std::move(dialogs);
  tools.look = fileSystemLook();
  tools.extensions = pictureExtensions;
  tools.opens = [](const std::string& path, std::string& why) {
    // A path counts as opening when a decode fitted to 64 high is not empty.
    return !decodePictureFitted(path, 64, why).empty();
  };
  return tools;
}

DecodedImage decodeChosenPicture(const std::string& path, std::uint32_t height) {
  std::string why;
  DecodedImage picture = decodePictureFitted(path, height, why);
  if (!picture.empty()) return picture;
  // Unlike ShellBundle, this logs a failure on every call, not once.
  logErr("pictures: %s was passed over: %s\n", path.c_str(), why.c_str());
  return {};
}

}  // namespace lum::win
