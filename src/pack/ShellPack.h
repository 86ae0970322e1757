#pragma once
// The shell's one object for the optional wide-picture pack: it knows whether the pack is in, tells the painting
// engine where a painting's wide picture lies, offers the pack once when a painting that has one is shown on a
// very wide window, runs the download on the person's word and follows it, keeps the View menu's item, and tells
// the person how a job ended. The shell drives it from the main thread.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "pack/PackDialogs.h"
#include "pack/PackFetcher.h"
#include "pack/PackRecords.h"
#include "pack/PackSource.h"
#include "pack/WidePaintings.h"
#include "win/BakesLookup.h"

namespace lum::win {

struct PackMenuItem {
  std::string text;  // empty: no item
  bool enabled = false;
};

// The painting engine's wide-picture hook: the painting's folder in the packs root when only that root holds its
// wide picture, else its folder in the program's root. Reads only the roots the one ShellPack set.
BakesLookup widePictureFolder(std::string_view slug);

// The menu item for the pack's state.
PackMenuItem packMenuItem(bool packIn, PackStage stage, std::uint64_t done, std::uint64_t total);

class ShellPack {
 public:
  using Asked = PackAsked;
  using SourceMaker = std::function<std::unique_ptr<PackSource>()>;

  // `makeSource` makes the download's source (the network's, unless a test gives another); `setupChanges` may
  // adjust each job's setup (tests point it at their own site).
  ShellPack(std::string programFolder, std::string localFolder, PackDialogs& dialogs, SourceMaker makeSource = {},
            std::function<void(PackJobSetup&)> setupChanges = {});
  ShellPack(const ShellPack&) = delete;
  ShellPack& operator=(const ShellPack&) = delete;
  ~ShellPack();

  // Once a frame while a place is shown: the shown place's slug, the picture's size in pixels and whether a
  // place is being opened.
  void poll(std::string_view slug, std::uint32_t width, std::uint32_t height, bool opening);
  void offerFromMenu();
  std::string menuLabel() const;
  PackMenuItem menuItem() const;
  bool takeArrived();
  bool widePicturePresent(const std::string& slug);
  bool packIn() const { return packIn_; }

 private:
  void takeAnswer();
  void followJob();
  void offer(bool fromMenu);
  void startDownload();

  std::string programFolder_;
  std::string localFolder_;
  PackDialogs& dialogs_;
  SourceMaker makeSource_;
  std::function<void(PackJobSetup&)> setupChanges_;
  bool packIn_ = false;
  bool notWantedNow_ = false;
  bool offeredThisRun_ = false;
  bool arrived_ = false;
  std::shared_ptr<Asked> asked_;
  bool askedFromMenu_ = false;
  std::unique_ptr<PackFetcher> fetcher_;
  PackProgress progress_;
  std::map<std::string, bool> wideCache_;
};

}  // namespace lum::win
