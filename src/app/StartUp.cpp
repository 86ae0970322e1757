// The start-up order. Only an unfit computer (and, once they are in the program, no window, no render device
// and no presenter) ends the start; everything else that fails is logged and the program goes on with less.
#include <future>

#include "app/Clock.h"
#include "app/FramePace.h"
#include "app/Folders.h"
#include "app/MessageBox.h"
#include "app/Shell.h"
#include "os/Files.h"
#include "os/LaunchNumber.h"
#include "os/PangoText.h"
#include "os/Log.h"
#include "render/PipelinesList.h"
#include "render/vulkan/VulkanDevice.h"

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
  Settings settings = readSettingsFile();
  // An earlier run that ended as the desktop's background is repaired here once the live wallpaper is built.
  startWriter(std::move(settings));
  if (!makeWindow()) {
    exitCode_ = 1;
    return false;
  }
  makeWords();
  // The chosen pictures and videos are made here.
  findVolumeFilms();
  if (!makeDevice() || !makePresenter()) {
    exitCode_ = 1;
    return false;
  }
  checkRays();
  noteKeptPipelineCache();
  readPipelinesLists();
  startHearing();
  makeCachesFolder();
  beatWeightsPath_ = programFolder() + "beatnet_ballroom.bin";
  // The first place asked for by the settings starts opening here; then the menus.
  startPace();
  followRepeatTiles();
  // The live wallpaper is switched on again here when the settings say it was on.
  return true;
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

Settings Shell::readSettingsFile() const {
  const std::string path = settingsPath(dataBase_);
  const auto text = readWholeFile(path, largestSettingsFile);
  if (!text) return Settings{};
  SettingsReading reading;
  Settings settings = readSettings(*text, &reading);
  if (reading.passedOver > 0 || reading.tooLarge) {
    logErr("settings: %u lines passed over%s\n", static_cast<unsigned>(reading.passedOver),
           reading.tooLarge ? ", the file too large" : "");
  }
  return settings;
}

void Shell::startWriter(Settings settings) {
  writer_ = std::make_unique<WriteBehind>();
  settings_ = std::make_unique<SettingsKeeper>(settingsPath(dataBase_), std::move(settings), *writer_);
}

void Shell::findVolumeFilms() {
  const std::string resources = resourcesFolderPath(packageFolder());
  for (int volume = 1; volume <= volumeCount; ++volume) {
    const std::string film = resources + "/sonorelume-vol-" + std::to_string(volume) + "-540p.mp4";
    if (os::exists(film)) volumeFilms_.push_back(film);
  }
  logOut("lobby: %zu volume film(s) for File > Lobby\n", volumeFilms_.size());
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
  return true;
}

void Shell::makeWords() {
  std::string why;
  words_ = os::PangoText::make(why);
  if (!words_) logErr("words: none can be set on this PC (%s), so each place draws without its words\n", why.c_str());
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
  if (device_) return true;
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
  if (!cachesFolder_.empty()) {
    int error = os::makeFolder(parentFolder(cachesFolder_));
    if (error == 0) error = os::makeFolder(cachesFolder_);
    if (error != 0) {
      logErr("folders: the Caches folder %s could not be made (error %lu), so nothing a place may keep is kept there\n",
             cachesFolder_.c_str(), static_cast<unsigned long>(error));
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

void Shell::followRepeatTiles() {
  std::vector<PixelRect> tiles;
  for (const Rect& tile : window_->repeatTiles()) {
    tiles.push_back({static_cast<std::uint32_t>(tile.left), static_cast<std::uint32_t>(tile.top),
                     static_cast<std::uint32_t>(tile.right - tile.left),
                     static_cast<std::uint32_t>(tile.bottom - tile.top)});
  }
  presenter_->setRepeatTiles(std::move(tiles));
}

}  // namespace lum::win
