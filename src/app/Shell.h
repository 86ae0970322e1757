#pragma once
// The application after the entry: everything long-lived that the program makes, in the order it is made, and
// the three phases of a run: start-up, the main loop and shutdown. Subsystems that are not in the program yet
// have their place in the order marked where they go.
#include <cstddef>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/CommandRunner.h"
#include "app/HearingTally.h"
#include "app/HeldShow.h"
#include "app/LiveWallpaper.h"
#include "app/Notices.h"
#include "app/PaceKeeper.h"
#include "app/PlaceChoice.h"
#include "app/PlaceCommands.h"
#include "app/ScaleKeeper.h"
#include "app/Settings.h"
#include "app/ShellPlaces.h"
#include "app/ShellWorld.h"
#include "app/StartChecks.h"
#include "app/WriteBehind.h"
#include "effect/RaysCheck.h"
#include "hearing/AnalysisPump.h"
#include "hearing/Listener.h"
#include "hearing/SoundCapture.h"
#include "hearing/SoundRings.h"
#include "os/Clipboard.h"
#include "pack/ShellPack.h"
#include "render/PipelinesAhead.h"
#include "render/RenderDevice.h"
#include "render/vulkan/Presenter.h"
#include "win/MenuModel.h"
#include "win/PhotoSlideshow.h"
#include "win/PictureChoice.h"
#include "win/ShellBundle.h"
#include "win/ShellPictures.h"
#include "win/ShellVideos.h"
#include "os/TextRasterizer.h"
#include "win/Win32Window.h"

namespace lum::win {


class Shell {
 public:
  Shell() = default;
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // Starts, runs the loop until the person or the session ends it, shuts down; answers the exit code.
  int run();

  // The menus as they are at this moment, for the menu bar, the popups, the tray and the controls.
  MenuRows currentMenu();

 private:
  friend class ShellWorld;

  // Start-up steps, in order; a false answer ends the start: with exit code 1 for a failure, with 0 for a quit
  // asked meanwhile.
  bool startUp();
  bool quitWhileStarting();
  bool checkMachine();
  void startPipelineCacheRead();
  void startWriter(StartSettings settings);
  bool makeWindow();
  void makeWords();
  void makeChosenLists();
  void findVolumeFilms();
  bool makeDevice();
  bool makePresenter();
  void checkRays();
  void noteKeptPipelineCache();
  void readPipelinesLists();
  void startHearing();
  void makeCachesFolder();
  void makePack();
  void startPlaces();
  void startWarmUp(const EffectEntry* first);
  void startPace();
  void followRepeatTiles();
  void choosePace();
  void startCommands();
  void makeLiveWallpaper();
  void restoreLiveWallpaper();

  // The main loop and one pass of it; a pass answers false when the loop ends.
  void mainLoop();
  bool loopPass();
  bool followWindow(const WindowEvents& events);
  bool followWallpaper(const WindowEvents& events, double now);
  bool runCommands(const WindowEvents& events, double now);
  bool showHeld();
  void redrawPaused();
  // Presents the live place's last picture again without advancing it, so that nothing a closed menu left on
  // the window stays there; false when nothing was shown.
  bool presentAgain();
  bool backdropPaused() const;
  bool outOfSight() const;
  void keepSettings(double now);
  void rest(int milliseconds);
  // Who owns a picker or a notice now: the picture's window, or none while it is behind the desktop's icons.
  const os::NativeWindow* dialogOwner();
  bool inSight() const;
  PixelSize pictureArea() const;
  std::vector<PixelRect> repeatRects() const;

  // One frame of the live place (ShellFrame.cpp); false when the loop ends.
  bool drawFrame(double timeAfterPump);
  void advanceLive(LivePlace& live, const PictureStep& step, double passTime);
  void followScale(LivePlace& live, const PixelSize& area, double gpuSeconds, double passTime);
  std::shared_ptr<RenderTarget> fillFrame(vulkan::Frame& frame, PixelSize screen);
  bool afterPresent(const vulkan::PresentResult& result, bool newPicture);

  void shutDown();
  void stopHearing();
  void queuePipelineJobs();
  void releaseHearing();
  void keepSettingsNow();
  void stopWarmUp();
  // False when an opening was still at work after the wait and was left behind.
  bool closePlaces();
  void endLeavingOpening();
  void leaveLiveWallpaper();

  // What the person is told over the picture each pass (ShellNotices.cpp).
  void showNotices(double now, float level);
  std::string noticeText(double now, const CaptureStatus& status);
  void showNameCard(double now);
  void showCaptionNotice(double now);

  MachineProbe probe_;
  MachineVerdict verdict_;
  std::string shaderFolder_;
  RehearsalDevice rehearsalDevices_;  // empty when openings are not rehearsed
  std::string dataBase_;  // the user's local data folder, the base of every kept file's path
  std::future<std::vector<std::byte>> pipelineCacheRead_;
  std::unique_ptr<WriteBehind> writer_;
  std::unique_ptr<SettingsKeeper> settings_;
  std::unique_ptr<NoPicturesChosen> emptyPhotos_;  // the slideshow of a place given no pictures
  std::shared_ptr<os::ChoiceDialogs> choiceDialogs_;  // none without a display
  std::unique_ptr<ShellPictures> pictures_;
  std::unique_ptr<ShellVideos> videos_;
  std::shared_ptr<PictureChoice> volumeFilms_;  // the program's own films, for the lobby
  std::unique_ptr<Win32Window> window_;
  std::unique_ptr<os::Clipboard> clipboard_;  // on the window's display
  std::unique_ptr<TextRasterizer> words_;  // none when words cannot be set here
  std::unique_ptr<RenderDevice> device_;
  std::unique_ptr<vulkan::VulkanPresenter> presenter_;
  std::unique_ptr<RaysCheck> rays_;
  KeptCacheState keptCache_;
  WarmUpState warmUp_;
  std::map<std::string, std::int32_t> pipelinesPerPlace_;
  std::set<std::string, std::less<>> keptPlaces_;
  std::unique_ptr<SoundRings> soundRings_;
  std::shared_ptr<Listener> listener_;
  std::unique_ptr<SoundCapture> capture_;
  std::unique_ptr<AnalysisPump> analysis_;
  std::string resourcesFolder_;
  std::string cachesFolder_;
  std::unique_ptr<ShellBundle> bundle_;  // handed to every place it opens
  std::string beatWeightsPath_;
  std::unique_ptr<ShellPlaces> places_;
  // The wide-picture pack and its dialogs: made before any place opens, destroyed before the window.
  std::unique_ptr<PackDialogs> packDialogs_;
  std::unique_ptr<ShellPack> pack_;
  std::unique_ptr<PlaceChoice> choice_;
  std::thread warmUpThread_;
  PaceKeeper pace_;
  ScaleKeeper scale_;
  HearingTally tally_;
  HeldShow heldShow_{[this](int milliseconds) { rest(milliseconds); }};
  // The frame being presented: what the callback draws, made once so that a frame allocates nothing.
  vulkan::DrawFrame drawFrame_;
  bool frameAdvances_ = false;
  bool frameShowsHeld_ = false;
  std::string frameWhy_;
  PixelSize repeatSize_;  // the largest repeat tile; 0 by 0 when the picture is not repeated
  PixelSize lastDrawnSize_;
  std::uint64_t frameNumber_ = 0;
  float loudestSincePicture_ = 0;
  double lastSettingsSave_ = 0;
  double outsideDrawing_ = 0;  // pump and waits for input since the last drawing pass
  // The picture behind the desktop's icons; none without a desktop to go onto.
  std::unique_ptr<LiveWallpaper> live_;
  PersonPause personPause_;
  bool redrawWhilePaused_ = false;
  std::unique_ptr<ShellWorld> world_;
  std::unique_ptr<CommandRunner> commands_;
  PlaceCommands placeCommands_;
  SilenceWatch silence_;
  HearingLines hearingLines_;
  CaptionLine captionLine_;
  double loopStart_ = 0;
  double lastNoticePass_ = 0;
  // The open place's row for its name card, looked up when another place is open.
  const EffectEntry* cardEntry_ = nullptr;
  std::optional<PlaceRow> cardRow_;
  // The caption that confirms a favourite, fading from the time it was set.
  std::string captionNotice_;
  double captionNoticeAt_ = 0;
  int exitCode_ = 0;
};

}  // namespace lum::win
