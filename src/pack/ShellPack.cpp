/*
 * Ties the pack to the shell. It offers the pack, turns the user's answer into a download job,
 * follows the job to its end and keeps the menu item in step. poll is called over and over: it
 * takes a finished answer first, then reads the job's status, and only then weighs a new automatic
 * offer. The two roots at file scope let widePictureFolder choose between the program's paintings
 * and those in the local packs folder.
 */
#include "pack/ShellPack.h"

#include <sys/stat.h>

#include "os/Log.h"
#include "pack/PackList.h"
#include "win/Inflate.h"

namespace lum::win {
namespace {

// Set by the one ShellPack before the shell installs the hook, and only read afterwards.
std::string programRoot;
std::string packsRoot;

std::string paintingFolderIn(const std::string& root, std::string_view slug) {
  // Empty when the root is unknown or the slug is refused, and callers read empty as no folder.
  if (root.empty() || !isSafeSlug(slug)) return {};
  return root + "/Bakes/paintings/" + std::string(slug);
}

bool hasWideFolder(const std::string& folder) {
  struct stat facts {};
  // Only the 4266x1200 subfolder is looked at, and it must be a directory.
  return !folder.empty() && ::stat((folder + "/4266x1200").c_str(), &facts) == 0 && S_ISDIR(facts.st_mode);
}

std::string ellipsis() { return "\xE2\x80\xA6"; }

}  // namespace

BakesLookup widePictureFolder(std::string_view slug) {
  BakesLookup found;
  const std::string program = paintingFolderIn(programRoot, slug);
  if (program.empty()) {
    found.missing = true;
    found.reason = "the program's folder is not known";
    return found;
  }
  const std::string packs = paintingFolderIn(packsRoot, slug);
  // The packs copy is chosen only when it has the wide folder and the program's copy lacks it; in
  // every other case the program's folder is given.
  found.folder = !packs.empty() && hasWideFolder(packs) && !hasWideFolder(program) ? packs : program;
  return found;
}

PackMenuItem packMenuItem(bool packIn, PackStage stage, std::uint64_t done, std::uint64_t total) {
  // An installed pack gives an empty item. A running job gives its stage label, disabled;
  // otherwise the offer is given, enabled.
  if (packIn) return {};
  const std::string label = progressLabel(stage, done, total);
  if (!label.empty()) return {label, false};
  return {"Get the " + std::string(packName) + ellipsis(), true};
}

ShellPack::ShellPack(std::string programFolder, std::string localFolder, PackDialogs& dialogs, SourceMaker makeSource,
                     std::function<void(PackJobSetup&)> setupChanges)
    : programFolder_(std::move(programFolder)),
      localFolder_(std::move(localFolder)),
      dialogs_(dialogs),
      makeSource_(std::move(makeSource)),
      setupChanges_(std::move(setupChanges)) {
  programRoot = programFolder_;
  packsRoot = localFolder_.empty() ? std::string() : localFolder_ + "/Packs";
  // The pack counts as in when either root holds a valid record.
  packIn_ = hasPackRecord(programRoot) || hasPackRecord(packsRoot);
  notWantedNow_ = !localFolder_.empty() && packNotWantedNow(localFolder_);
  const char* state = packIn_ ? "in" : notWantedNow_ ? "not in, and not wanted now" : "not in";
  logOut("pack: the %.*s is %s\n", static_cast<int>(packName.size()), packName.data(), state);
}

ShellPack::~ShellPack() {
  wideCache_.clear();
  fetcher_.reset();
  asked_.reset();
}

void ShellPack::poll(std::string_view slug, std::uint32_t width, std::uint32_t height, bool opening) {
  takeAnswer();
  followJob();
  if (slug.empty() || packIn_ || notWantedNow_ || offeredThisRun_ || fetcher_ || asked_) return;
  // A picture counts as wide when it is at least 2.5 times as wide as high: 4266x1200 qualifies,
  // 2560x1440 does not.
  const bool wide = width != 0 && height != 0 && static_cast<double>(width) >= 2.5 * static_cast<double>(height);
  if (!hasWidePicture(slug) || !wide || opening || widePicturePresent(std::string(slug))) return;
  // Set before the offer is made, so the automatic offer comes at most once per run, even when it
  // could not be shown.
  offeredThisRun_ = true;
  offer(false);
}

// A declined automatic offer is remembered; one declined from the menu, or one that could not be shown at all,
// leaves no trace.
void ShellPack::takeAnswer() {
  if (!asked_) return;
  const std::int32_t answer = asked_->answer.load();
  // While the question is still open, asked_ is kept and looked at again on the next poll.
  if (answer == packAskOpen) return;
  asked_.reset();
  if (answer == packAskDownload) {
    startDownload();
  } else if (answer == packAskNotNow && !askedFromMenu_ && !localFolder_.empty()) {
    notWantedNow_ = true;
    writePackNotWantedNow(localFolder_);
  }
}

void ShellPack::followJob() {
  if (!fetcher_) return;
  const PackStatus status = fetcher_->poll();
  // Until the job's first report the fetcher holds no stage; the shell keeps the "getting" it started with.
  if (status.progress.stage != PackStage::none) progress_ = status.progress;
  if (!status.finished) return;
  const PackOutcome& outcome = status.outcome;
  if (outcome.kind != PackOutcomeKind::got) {
    logErr("pack: not got: %s\n", outcome.text.c_str());
    tellOutcome(dialogs_, outcome);
  } else {
    packIn_ = true;
    arrived_ = true;
    // Emptying the cache makes widePicturePresent look at the disk again now that the pictures are
    // in.
    wideCache_.clear();
  }
  logOut("pack: %s\n", outcome.kind == PackOutcomeKind::got ? "in" : outcome.text.c_str());
  flushLog();
  fetcher_.reset();
  progress_ = {};
}

void ShellPack::offerFromMenu() {
  if (asked_ || fetcher_ || packIn_) return;
  offer(true);
}

void ShellPack::offer(bool fromMenu) {
  asked_ = std::make_shared<PackAsked>();
  askedFromMenu_ = fromMenu;
  // asked_ is shared with the dialog, which sets the answer that takeAnswer reads. When nothing
  // could be shown, asked_ is dropped so that a later offer is possible.
  if (!dialogs_.offer(offerTexts(fromMenu), asked_)) {
    logErr("pack: no thread could be made for the offer\n");
    asked_.reset();
  }
}

std::string ShellPack::menuLabel() const {
  return fetcher_ ? progressLabel(progress_.stage, progress_.done, progress_.total) : std::string();
}

PackMenuItem ShellPack::menuItem() const {
  PackMenuItem item = packMenuItem(packIn_, fetcher_ ? progress_.stage : PackStage::none, progress_.done,
                                   progress_.total);
  if (asked_) item.enabled = false;
  return item;
}

bool ShellPack::takeArrived() {
  const bool was = arrived_;
  arrived_ = false;
  return was;
}

bool ShellPack::widePicturePresent(const std::string& slug) {
  // Each slug's answer is kept until the pack arrives.
  if (const auto cached = wideCache_.find(slug); cached != wideCache_.end()) return cached->second;
  const bool present = hasWideFolder(paintingFolderIn(programFolder_, slug)) ||
                       hasWideFolder(paintingFolderIn(packsRoot, slug));
  wideCache_[slug] = present;
  return present;
}

void ShellPack::startDownload() {
  const std::string site = "https://" + std::string(packServerHost);
  PackJobSetup setup;
  setup.listUrl = site + "/Sonorelume-Linux-Wide-Pack.txt";
  setup.zipUrl = site + "/Sonorelume-Linux-Wide-Pack.zip";
  setup.programRoot = programFolder_;
  setup.packsRoot = packsRoot;
  setup.inflate = inflateRawPieces;
  setup.attempts = 3;
  setup.retryPause = 5.0;
  // The caller's changes run after the defaults, so they may replace any of them.
  if (setupChanges_) setupChanges_(setup);
  // Without a maker, the network source is made with timeouts equal to the defaults of
  // PackTimeouts.
  auto source = makeSource_ ? makeSource_() : makeWinHttpSource(packAgent, {30000, 30000, 30000, 60000});
  fetcher_ = std::make_unique<PackFetcher>(std::move(setup), std::move(source));
  if (fetcher_->start()) {
    // The stage is set to getting here so that the menu has a label before the job's first report.
    progress_ = {PackStage::getting, 0, 0};
    logOut("pack: getting it\n");
    flushLog();
    return;
  }
  logErr("pack: no thread could be made for the download\n");
  fetcher_.reset();
  PackOutcome failed;
  failed.kind = PackOutcomeKind::cannotSave;
  // The outcome carries no text; its kind alone chooses the message.
  tellOutcome(dialogs_, failed);
}

}  // namespace lum::win
