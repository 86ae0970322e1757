/*
 * Runs the same ChoiceKeeper flow for one chosen folder of videos. choose and resume build a
 * PickJob, and pickVideoFolder runs it on the keeper's thread. For a fresh choice it opens the
 * folder picker. It stops with a notice if tools.ready reports that videos cannot play, then
 * gathers the files that match the loaders' extensions. It tries up to 20 until one plays, leaving
 * a result or a notice. videoChoiceLists turns one folder into keepable lists.
 */
#include "win/ShellVideos.h"

#include <algorithm>

#include "os/ChoiceDialogs.h"
#include "os/Log.h"

namespace lum::win {
namespace {

// Damaged videos are tried only so far: the first that plays is enough.
constexpr std::size_t kMostTried = 20;

void logScan(const GatherResult& gathered) {
  // Only one folder is scanned, so any missing count just reads as "not there".
  logOut("videos: %zu found in the folder chosen last time%s\n", gathered.found.size(),
         gathered.missing != 0 ? " (not there)" : "");
}

constexpr ChoiceKeeper::Kind kVideos{"videos", kVideosHeader, logScan};

const ChoiceNotice kNotAFolder{
    "That is not a folder on this computer",
    "Use My Videos takes a folder on one of this computer's drives, and what you chose is not one (recent files, a "
    "phone or a camera).\n\nTo fix it: choose File > Use My Videos\u2026 again and open the folder itself, under your "
    "home folder or another drive."};

const ChoiceNotice kNoFolderDialog{
    "The desktop's folder dialog did not open",
    "The desktop would not open its own dialog for choosing a folder, so no videos could be chosen. Nothing has "
    "changed.\n\nTo fix it: try File > Use My Videos\u2026 again; if it still does not open, restart Sonorelume."};

const ChoiceNotice kCannotPlay{
    "This computer cannot play videos here",
    "This computer has no working FFmpeg libraries, the part that plays videos, so no videos can be shown. Nothing "
    "has changed.\n\nTo fix it: install FFmpeg's libraries (libavformat, libavcodec and libswscale) with the "
    "system's package manager, restart Sonorelume, and choose File > Use My Videos\u2026 again."};

// The chosen folder's lists, or empty lists when the picker was cancelled or took nothing.
ChoiceLists runFolderPicker(os::ChoiceDialogs* dialogs, const PickJob& job) {
  if (dialogs == nullptr) {
    tellPerson(nullptr, job.owner, kNoFolderDialog);
    return {};
  }
  os::FolderPickAsk ask;
  ask.owner = job.owner;
  ask.title = "Use My Videos";
  ask.acceptLabel = "Use This Folder";
  ask.hint = "Choose a folder of videos: every video directly inside it is shown, one after another, the ones you "
             "add later too. Their own sound is never played.";
  // The Videos folder is asked for only when nothing was ever chosen; otherwise no start folder is
  // named.
  ask.start = job.startInFolder ? os::StartFolder::videos : os::StartFolder::none;
  const os::FolderPick pick = dialogs->pickFolder(ask);
  // Only the notOnDisk outcome gets a notice; any outcome other than chosen returns empty lists
  // quietly.
  if (pick.outcome == os::FolderPick::Outcome::notOnDisk) tellPerson(dialogs, job.owner, kNotAFolder);
  if (pick.outcome != os::FolderPick::Outcome::chosen) return {};
  // These lists can be empty when a kept list may not hold the folder, which ends the job quietly.
  return videoChoiceLists(pick.folder);
}

bool firstThatPlays(const ChoiceTools& tools, const std::vector<std::string>& found) {
  const std::size_t tried = std::min(found.size(), kMostTried);
  for (std::size_t i = 0; i < tried; ++i) {
    std::string why;
    if (tools.opens && tools.opens(found[i], why)) return true;
    // An empty reason is replaced by fixed words, so the log line always has one.
    logErr("videos: %s did not play: %s\n", found[i].c_str(), why.empty() ? "it gave no picture" : why.c_str());
  }
  return false;
}

// The job's thread: the folder picker (for a choice), whether videos play here, the gathering, a test frame,
// then the result or a notice.
void pickVideoFolder(PickJob& job, const ChoiceTools& tools) {
  const ChoiceWay way = job.toScan.empty() ? ChoiceWay::picked : ChoiceWay::resumed;
  if (way == ChoiceWay::picked) {
    job.lists = runFolderPicker(tools.dialogs.get(), job);
    job.toScan = job.lists.use;
  }
  // Covers both ways: a cancelled picker, or a folder refused by videoChoiceLists, ends the job
  // here with no notice.
  if (job.toScan.empty()) return;
  std::string why;
  // Readiness is checked before any gathering, and only when a ready function is given; without
  // one, videos are taken as playable.
  if (tools.ready && !tools.ready(why)) {
    logErr("videos: none can be played on this computer: %s\n", why.c_str());
    tellPerson(tools.dialogs.get(), job.owner, kCannotPlay);
    return;
  }
  // The extensions are asked anew for each job, unlike the pictures, which keep them after the
  // first job.
  const std::vector<std::string> extensions = tools.extensions ? tools.extensions() : std::vector<std::string>{};
  GatherResult gathered = gatherChosen(job.toScan, tools.look, extensions);
  if (firstThatPlays(tools, gathered.found)) {
    leaveResult(*job.work, {std::move(job.lists.use), std::move(job.lists.away), std::move(gathered.found)});
    return;
  }
  tellPerson(tools.dialogs.get(), job.owner,
             videosNotice(emptyChoiceKind(gathered.found.size(), gathered.missing, job.toScan.size()), way));
}

}  // namespace

ShellVideos::ShellVideos(std::optional<std::string> keptText, std::function<void(std::string)> writer,
                         ChoiceTools tools)
    : keeper_(kVideos, std::move(keptText), std::move(writer), std::move(tools)) {}

void ShellVideos::choose(const os::NativeWindow* owner) {
  // True only when both the use list and the away list are empty.
  const bool nothingEver = keeper_.lists().use.empty() && keeper_.lists().away.empty();
  startWork(owner, {}, {}, nothingEver);
}

void ShellVideos::resume(const os::NativeWindow* owner) {
  if (keeper_.lists().away.empty()) return;
  // A resume passes false, since the picker is not opened for it.
  startWork(owner, keeper_.lists().away, resumedLists(keeper_.lists()), false);
}

void ShellVideos::startWork(const os::NativeWindow* owner, std::vector<std::string> toScan, ChoiceLists lists,
                            bool startInVideos) {
  PickJob job;
  job.owner = owner;
  job.toScan = std::move(toScan);
  job.lists = std::move(lists);
  job.startInFolder = startInVideos;
  keeper_.startWork(std::move(job), [tools = keeper_.tools()](PickJob& claimed) { pickVideoFolder(claimed, tools); });
}

// The folder becomes the only use entry, with an empty away list.
ChoiceLists videoChoiceLists(const std::string& folder) { return keepableChoices({{folder}, {}}, kVideosHeader); }

}  // namespace lum::win
