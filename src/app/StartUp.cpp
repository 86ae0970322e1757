// The start-up order. Only an unfit computer, no window, no render device or no presenter ends the start, and a
// quit asked meanwhile; everything else that fails is logged and the program goes on with less. Steps whose
// subsystem is not in the program yet are marked where they go.
#include <future>
#include <vector>

#include "app/ChosenFiles.h"
#include "app/Clock.h"
#include "app/FramePace.h"
#include "app/Folders.h"
#include "app/MessageBox.h"
#include "app/Shell.h"
#include "app/ShippedBakes.h"
#include "app/ShellWorld.h"
#include "app/StartCard.h"
#include "app/WallpaperRepair.h"
#include "effect/EffectRegistry.h"
#include "os/ChoiceDialogs.h"
#include "os/Files.h"
#include "os/GtkClipboard.h"
#include "os/LaunchNumber.h"
#include "os/PangoText.h"
#include "os/QuitSignals.h"
#include "os/Log.h"
#include "os/ThreadPriority.h"
#include "os/Tunables.h"
#include "render/PipelinesList.h"
#include "render/vulkan/VulkanDevice.h"
#include "win/PictureDecoding.h"
#include "win/RadianceReader.h"
#include "win/VideoClip.h"
#include "win/VolumeFilms.h"

namespace lum::win {
namespace {
constexpr int volumeCount = 8;
}  // namespace

int Shell::run() {
  if (startUp()) mainLoop();
  shutDown();
  return exitCode_;
}

bool Shell::startUp() {
  if (!checkMachine()) {
    exitCode_ = 1;
    return false;
  }
  setLaunchNumberFromClock();
  dataBase_ = localDataFolder();
  startPipelineCacheRead();
  StartSettings settings = readSettingsFile(settingsPath(dataBase_));
  // An earlier run that ended as the desktop's background left it covered: it is drawn again first.
  repairEarlierBackdrop(productFolder(dataBase_));
  startWriter(std::move(settings));
  if (!makeWindow()) {
    exitCode_ = 1;
    return false;
  }
  if (quitWhileStarting()) return false;
  makeLiveWallpaper();
  makeWords();
  makeChosenLists();
  findVolumeFilms();
  if (!makeDevice() || !makePresenter()) {
    exitCode_ = 1;
    return false;
  }
  if (quitWhileStarting()) return false;
  checkRays();
  noteKeptPipelineCache();
  readPipelinesLists();
  startHearing();
  window_->setLogo(resourcesFolderPath(packageFolder()) + "/sonorelume-logo.png");
  // Waits for the app bundle: made here over the resources and caches folders, with the picture decoder it
  // serves to places.
  makeCachesFolder();
  // Waits for the baked pictures and the picture pack: the hooks through which places find baked pictures and
  // paintings reach the pack, then the pack over the package and program folders.
  beatWeightsPath_ = programFolder() + "beatnet_ballroom.bin";
  installBakesHooks();
  makePack();
  if (quitWhileStarting()) return false;
  startPlaces();
  startCommands();
  startPace();
  followRepeatTiles();
  restoreLiveWallpaper();
  return true;
}

// A quit asked while the program starts (the session ending, SIGTERM) ends the start at the next step: nothing
// more is made, no place begins to open, and the shutdown runs over what was made, with exit code 0.
bool Shell::quitWhileStarting() {
  if (!os::quitRequested()) return false;
  logOut("start: a quit was asked while starting, so the program ends before a place opens\n");
  return true;
}

// The pack knows at once whether it is in; the painting engine asks it for wide pictures from the first opening.
void Shell::makePack() {
  std::string folder = programFolder();
  if (!folder.empty() && folder.back() == '/') folder.pop_back();
  const std::string base = localDataFolder();
  packDialogs_ = makeDesktopPackDialogs();
  pack_ = std::make_unique<ShellPack>(folder, base.empty() ? std::string() : productFolder(base), *packDialogs_);
  widePictureBakesHook = widePictureFolder;
}

bool Shell::checkMachine() {
  probe_ = probeMachine();
  verdict_ = judgeMachine(probe_, anyGraphicsWanted());
  if (!verdict_.ok) {
    const RefusalText refusal = shortcomings(verdict_, probe_);
    logErr("start: %s\n%s\n", refusal.title.c_str(), refusal.body.c_str());
    messageBox(refusal.title, refusal.body);
    return false;
  }
  logOut("start: %s\n", startLine(verdict_, probe_).c_str());
  return true;
}

void Shell::startPipelineCacheRead() {
  // The cache may be large: it is read on the pool while the rest of the start goes on.
  pipelineCacheRead_ = std::async(std::launch::async, readFileBytes, pipelineCachePath(dataBase_));
}

void Shell::startWriter(StartSettings settings) {
  writer_ = std::make_unique<WriteBehind>();
  // A settings file still in the way after it could not be read is the person's: it is never written over.
  const std::string path = settings.keepable ? settingsPath(dataBase_) : std::string();
  settings_ = std::make_unique<SettingsKeeper>(path, std::move(settings.settings), *writer_);
}

void Shell::makeChosenLists() {
  emptyPhotos_ = std::make_unique<NoPicturesChosen>();
  // The pickers belong to the window's toolkit, so they are made after the window.
  choiceDialogs_ = os::makeGtkChoiceDialogs();
  const std::string picturesPath = dataBase_.empty() ? std::string() : picturesListPath(dataBase_);
  const std::string videosPath = dataBase_.empty() ? std::string() : videosListPath(dataBase_);
  pictures_ = std::make_unique<ShellPictures>(readKeptList(picturesPath),
                                              listSaver(*writer_, picturesPath, "pictures"),
                                              pictureTools(choiceDialogs_));
  videos_ = std::make_unique<ShellVideos>(readKeptList(videosPath), listSaver(*writer_, videosPath, "videos"),
                                          videoTools(choiceDialogs_));
}

void Shell::findVolumeFilms() {
  std::vector<std::string> films = volumeFilms(resourcesFolderPath(packageFolder()), volumeCount);
  logOut("lobby: %zu volume film(s) for File > Lobby\n", films.size());
  volumeFilms_ = std::make_shared<PictureChoice>();
  volumeFilms_->set(std::move(films));
  setLobbyCardSource(startCard, nullptr);
}

bool Shell::makeWindow() {
  std::string why;
  window_ = Win32Window::create({"Sonorelume", placementOf(settings_->settings())}, why);
  if (!window_) {
    messageBox("Sonorelume could not start", why);
    return false;
  }
  // The session ending: what is queued is written, then the settings with the window's last placement.
  window_->endingCallback = [this] { keepSettingsNow(); };
  clipboard_ = os::makeGtkClipboard();
  return true;
}

void Shell::makeWords() {
  std::string why;
  words_ = os::PangoText::make(why);
  if (!words_) {
    logErr("words: none can be set on this computer (%s), so each place draws without its words\n", why.c_str());
  }
}

bool Shell::makeDevice() {
  shaderFolder_ = programFolder() + "Shaders";
  vulkan::DeviceOptions options;
  options.shaderFolder = shaderFolder_;
  options.graphicsName = probe_.adapters[static_cast<std::size_t>(verdict_.chosenAdapter)].name;
  options.exactName = true;
  options.window = window_.get();
  std::string why;
  {
    // The cache bytes are needed only while the device takes them.
    const std::vector<std::byte> keptCache = pipelineCacheRead_.get();
    options.keptPipelineCache = keptCache;
    device_ = vulkan::makeVulkanDevice(options, why);
  }
  if (device_) {
    rehearsalDevices_ = rehearsalDevices(*device_, options);
    return true;
  }
  messageBox("Sonorelume cannot draw", why);
  return false;
}

bool Shell::makePresenter() {
  vulkan::PresenterOptions options;
  options.framesInFlight = 2;
  options.waitsForDisplay = true;
  std::string why;
  presenter_ = vulkan::makePresenter(*device_, *window_, options, why);
  if (!presenter_) {
    messageBox("Sonorelume cannot show its picture", why);
    return false;
  }
  // A picture drawn smaller than the screen (the picture scale) is stretched to fill it.
  presenter_->setScalesUp(true);
  presenter_->setWaitsForDisplay(true);
  logOut("graphics: %s\n", presenter_->describe().c_str());
  return true;
}

void Shell::checkRays() {
  // Every device this program makes is a Vulkan one.
  rays_ = std::make_unique<RaysCheck>(static_cast<vulkan::VulkanDevice&>(*device_), shaderFolder_);
  if (!rays_->why().empty()) {
    logErr("graphics: %s (a place that asks goes without, and says so)\n", rays_->why().c_str());
  }
}

void Shell::noteKeptPipelineCache() {
  const vulkan::detail::KeptCache& kept = device_->keptCache();
  if (kept.taken) {
    logOut("pipelines: %.1f MB kept from an earlier run, taken\n", static_cast<double>(kept.dataSize) / 1e6);
    keptCache_ = {kept.dataSize, kept.listSum};
    return;
  }
  logOut("pipelines: %s\n", kept.note.empty() ? "none kept from an earlier run" : kept.note.c_str());
}

void Shell::readPipelinesLists() {
  // The shipped list first, then what this user's runs asked for; only each place's count is kept, for the
  // progress of its opening.
  const auto shipped = loadPipelineList(resourcesFolderPath(packageFolder()) + "/pipelines.txt");
  const auto asked = loadPipelineList(pipelinesListPath(dataBase_));
  pipelinesPerPlace_ = pipelinesPerPlace(mergePipelineLists(shipped, asked));
  // A place this user's runs opened before has its pipelines in the kept cache, when the driver took it.
  if (device_->keptCache().taken) {
    for (const auto& [place, count] : pipelinesPerPlace(asked)) keptPlaces_.insert(place);
  }
}

void Shell::startHearing() {
  soundRings_ = std::make_unique<SoundRings>();
  listener_ = std::make_shared<Listener>();
  // The shared listener is fed by the analysis thread; the main thread only tries its lock.
  listener_->setPrivateMode(false);
  capture_ = std::make_unique<SoundCapture>(*soundRings_);
  analysis_ = std::make_unique<AnalysisPump>(*soundRings_, listener_, 1);
}

void Shell::makeCachesFolder() {
  resourcesFolder_ = resourcesFolderPath(packageFolder());
  cachesFolder_ = cachesFolderPath(dataBase_);
  bundle_ = std::make_unique<ShellBundle>(resourcesFolder_, cachesFolder_, decodePictureHalf, readRadianceFile);
  if (!cachesFolder_.empty()) {
    int error = os::makeFolder(parentFolder(cachesFolder_));
    if (error == 0) error = os::makeFolder(cachesFolder_);
    if (error != 0) {
      logErr("folders: the Caches folder %s could not be made (error %d: %s), so nothing a place may keep is kept "
             "there\n",
             cachesFolder_.c_str(), error, os::errorText(error).c_str());
    }
  }
  logOut("folders: resources %s, caches %s\n", resourcesFolder_.c_str(), cachesFolder_.c_str());
}

void Shell::startPace() {
  choosePace();
  if (!device_->facts().timestamps && presenter_->screenFacts().waitsForDisplay) {
    logOut("pace: %s\n", std::string(noGpuTimeText()).c_str());
  }
  flushLog();
  lastSettingsSave_ = secondsNow();
}

void Shell::choosePace() {
  logOut("%s\n", pace_.choose(window_->refreshRate(), presenter_->screenFacts().waitsForDisplay).c_str());
}

void Shell::startPlaces() {
  const PlaceRows rows = placeRows();
  const std::size_t openable = openableRows(rows).rows.size();
  if (openable == rows.rows.size()) {
    logOut("place: all %zu places are in this program\n", openable);
  } else {
    logOut("place: %zu of the %zu places are in this program; choice and cycling pass over the others\n", openable,
           rows.rows.size());
  }
  OpeningSupplies supplies;
  supplies.device = device_.get();
  supplies.presenter = presenter_.get();
  supplies.window = window_.get();
  supplies.bundle = bundle_.get();
  supplies.services.text = words_.get();
  supplies.services.emptyPhotos = emptyPhotos_.get();
  supplies.services.pictures = pictures_->choice();
  supplies.services.pictureReader = decodeChosenPicture;
  supplies.services.userVideos = videos_->choice();
  supplies.services.videoReader = openChosenVideo;
  supplies.services.ownVideos = volumeFilms_;
  supplies.services.beatNetPath = beatWeightsPath_;
  supplies.beatWeightsPath = beatWeightsPath_;
  supplies.pipelinesPerPlace = &pipelinesPerPlace_;
  supplies.keptPlaces = &keptPlaces_;
  supplies.settings = settings_.get();
  supplies.openingNotePath = openingNotePath(dataBase_);
  supplies.startWarmUp = [this](const EffectEntry* first) { startWarmUp(first); };
  supplies.pictureArea = [this] { return pictureArea(); };
  supplies.rehearsalDevice = rehearsalDevices_;
  supplies.shaderFolder = shaderFolder_;
  places_ = std::make_unique<ShellPlaces>(std::move(supplies));
  // Cycling's order differs from run to run, unless every random choice is asked to repeat.
  const auto shuffleSeed = fixedSeeds() ? 1u : static_cast<std::uint64_t>(secondsNow() * 1000.0);
  choice_ = std::make_unique<PlaceChoice>(*places_, shuffleSeed, secondsNow());
  drawFrame_ = [this](vulkan::Frame& frame, PixelSize screen) { return fillFrame(frame, screen); };
  choice_->chooseStart(settings_->settings().place, OpeningNote(openingNotePath(dataBase_)).takeLeftOver());
}

void Shell::startCommands() {
  world_ = std::make_unique<ShellWorld>(*this);
  commands_ = std::make_unique<CommandRunner>(*world_, personPause_);
  window_->setMenuBar([this] { return currentMenu(); });
}

void Shell::makeLiveWallpaper() {
  WallpaperHooks windowHooks;
  windowHooks.layOutOverlays = [this] { window_->layOverlays(); };
  windowHooks.setTrayIcon = [this](bool on) { window_->setTrayIcon(on); };
  windowHooks.showController = [this] { window_->showController(); };
  windowHooks.closeController = [this] { window_->closeController(); };
  windowHooks.windowRemade = [this] { window_->windowRemade(); };
  ShellHooks shellHooks;
  shellHooks.keepChoice = [this](bool on) {
    settings_->settings().wallpaper = on;
    settings_->takePlacement(window_->placement());
    settings_->save();
  };
  shellHooks.sendRepeatTiles = [this] {
    if (presenter_) followRepeatTiles();
  };
  shellHooks.addToCyclingClock = [this](double seconds) {
    if (choice_) choice_->delayCycleClock(seconds);
  };
  shellHooks.moveToWindow = [this](std::string& why) { return presenter_ && presenter_->moveToWindow(why); };
  live_ = LiveWallpaper::make(*window_, productFolder(dataBase_), std::move(windowHooks), std::move(shellHooks));
  if (!live_) logErr("backdrop: no desktop to draw behind on this display, so Live Wallpaper is not offered\n");
}

void Shell::restoreLiveWallpaper() {
  if (settings_->settings().wallpaper && live_) live_->switchBackdrop(true, secondsNow(), SwitchCause::person);
}

void Shell::startWarmUp(const EffectEntry* first) {
  WarmUpJob job;
  job.device = device_.get();
  job.state = &warmUp_;
  job.kept = &keptCache_;
  job.queue = [this](std::string key, std::function<void()> work) { writer_->put(key, std::move(work)); };
  job.keep = [](const std::string& path, std::string_view bytes, const char* label) {
    return keepFile(path, bytes, label);
  };
  for (const PlaceRow& row : openableRows(placeRows()).rows) job.places.push_back(row.slug);
  job.firstPlace = effectSlug(first);
  job.userList = pipelinesListPath(dataBase_);
  job.shippedList = resourcesFolderPath(packageFolder()) + "/pipelines.txt";
  job.shaderFolder = shaderFolder_;
  job.cachePath = pipelineCachePath(dataBase_);
  warmUp_.running.store(true);
  warmUpThread_ = std::thread([job = std::move(job)]() mutable {
    // Pipelines made ahead are for later: they must never slow the picture.
    os::lowestPriorityForThisThread();
    warmUpPipelines(std::move(job));
  });
}

std::vector<PixelRect> Shell::repeatRects() const {
  std::vector<PixelRect> tiles;
  for (const Rect& tile : window_->repeatTiles()) {
    tiles.push_back({static_cast<std::uint32_t>(tile.left), static_cast<std::uint32_t>(tile.top),
                     static_cast<std::uint32_t>(tile.right - tile.left),
                     static_cast<std::uint32_t>(tile.bottom - tile.top)});
  }
  return tiles;
}

PixelSize Shell::pictureArea() const {
  return repeatSize_.width != 0 && repeatSize_.height != 0 ? repeatSize_ : window_->pixelSize();
}

void Shell::followRepeatTiles() {
  std::vector<PixelRect> tiles = repeatRects();
  repeatSize_ = vulkan::detail::largestChunk(tiles);
  presenter_->setRepeatTiles(std::move(tiles));
}

}  // namespace lum::win
