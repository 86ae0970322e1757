#include "PlaceRun.h"

#include <cinttypes>
#include <cstdio>
#include <vector>

#include "app/Folders.h"
#include "hearing/Hearing.h"
#include "os/Log.h"
#include "os/Places.h"
#include "os/PangoText.h"
#include "os/PngFile.h"
#include "render/Rightsizer.h"
#include "render/vulkan/DeviceOptions.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/VulkanDevice.h"
#include "win/PictureChoice.h"
#include "win/PictureDecoding.h"
#include "win/RadianceReader.h"
#include "win/ShellBundle.h"
#include "win/VideoClip.h"
#include "win/VolumeFilms.h"

namespace lum::place {
namespace {

// Every run opens its place with the same launch number, so that places seeded from it repeat too.
constexpr std::uint32_t kLaunch = 1;
constexpr int kVolumes = 8;

// The build folder is laid out as the program's folder, with the tools one level down.
std::string programFolder() { return os::executableFolder() + "../"; }

const char* openStepName(win::OpenStep step) {
  switch (step) {
    case win::OpenStep::row: return "its registry row";
    case win::OpenStep::notReady: return "making it ready";
    case win::OpenStep::graphics: return "its targets";
  }
  return "an unknown step";
}

}  // namespace

PlaceRun::PlaceRun(const Arguments& arguments, const EffectEntry& entry)
    : arguments_(arguments), entry_(entry), size_(arguments.size) {}

PlaceRun::~PlaceRun() = default;

bool PlaceRun::open() { return makeDevice() && makeOutput() && openPlace(); }

bool PlaceRun::makeDevice() {
  // No display here reports a rate, so the places hear the one the program tells them then.
  setDisplayRefreshHz(refreshHzWhenUnknown);
  vulkan::DeviceOptions options;
  options.shaderFolder = programFolder() + "Shaders";
  options.allowCpuGraphics = true;
  // The pipelines the program keeps in the user's data folder, so that a run after another makes them as quickly
  // as the program's second start does. The bytes are needed only while the device takes them.
  cachePath_ = win::pipelineCachePath(os::localDataFolder());
  std::string why;
  {
    const std::vector<std::byte> keptCache = win::readFileBytes(cachePath_);
    options.keptPipelineCache = keptCache;
    device_ = vulkan::makeVulkanDevice(options, why);
  }
  if (!device_) {
    logErr("lum-place: no render device: %s\n", why.c_str());
    return false;
  }
  noteKeptPipelines();
  // The shell gives the device its ray and kernel services the same way; a place that needs them says so.
  rays_ = std::make_unique<win::RaysCheck>(static_cast<vulkan::VulkanDevice&>(*device_), options.shaderFolder);
  if (!rays_->why().empty()) logErr("graphics: %s (a place that asks goes without, and says so)\n", rays_->why().c_str());
  return true;
}

void PlaceRun::noteKeptPipelines() {
  const vulkan::detail::KeptCache& kept = device_->keptCache();
  if (!kept.taken) {
    logOut("pipelines: %s\n", kept.note.empty() ? "none kept from an earlier run" : kept.note.c_str());
    return;
  }
  logOut("pipelines: %.1f MB kept from an earlier run, taken\n", static_cast<double>(kept.dataSize) / 1e6);
  keptCache_ = {kept.dataSize, kept.listSum};
}

void PlaceRun::keepPipelines() {
  if (!device_) return;
  // The program's warm-up trusts a file only under the sum of the list it made; a run that took none keeps 0,
  // so that the program still makes its list ahead, finding in the file what this run made.
  const vulkan::detail::KeptCache& kept = device_->keptCache();
  keepPipelineCache(*device_, cachePath_, kept.taken ? kept.listSum : 0, keptCache_, win::keepFile);
}

bool PlaceRun::makeOutput() {
  std::string why;
  text_ = os::PangoText::make(why);
  if (!text_) logErr("words: none can be set here (%s), so the place draws without its words\n", why.c_str());
  output_ = vulkan::OffscreenOutput::make(*device_, why);
  if (!output_) logErr("lum-place: %s\n", why.c_str());
  return output_ != nullptr;
}

bool PlaceRun::openPlace() {
  win::LivePlace::Services services;
  services.text = text_.get();
  services.beatNetPath = programFolder() + "beatnet_ballroom.bin";
  services.waitForMelody = true;  // the run goes in sound time, so it waits for the analyses the clock would not
  // The program's own films, found in the Resources folder beside the tools as the program finds them.
  services.ownVideos = std::make_shared<PictureChoice>();
  services.ownVideos->set(win::volumeFilms(programFolder() + "Resources", kVolumes));
  services.videoReader = win::openChosenVideo;
  media_ = std::make_unique<ChosenMedia>(arguments_.picturesPath, arguments_.videosPath);
  media_->fill(services);
  std::string why;
  win::OpenStep step = win::OpenStep::row;
  // The program's resources beside the tools and its caches in the user's data folder, as the program has them.
  const std::string data = os::localDataFolder();
  bundle_ = std::make_unique<win::ShellBundle>(programFolder() + "Resources",
                                               data.empty() ? std::string() : data + "/Sonorelume/Caches",
                                               win::decodePictureHalf, readRadianceFile);
  place_ = win::LivePlace::open(entry_, static_cast<vulkan::VulkanDevice&>(*device_), bundle_.get(), services,
                                services.beatNetPath, kLaunch, size_, why, &step);
  if (!place_) {
    logErr("lum-place: %s did not open (at %s): %s\n", effectSlug(&entry_), openStepName(step), why.c_str());
    return false;
  }
  logOut("lum-place: %s open at %ux%u on %s\n", effectSlug(&entry_), size_.width, size_.height,
         device_->facts().deviceName.c_str());
  return true;
}

bool PlaceRun::runFrames(SoundFeed& feed) {
  for (std::uint64_t number = 1; number <= arguments_.frames; ++number) {
    if (!runFrame(feed, number)) return false;
  }
  return true;
}

bool PlaceRun::runFrame(SoundFeed& feed, std::uint64_t number) {
  takeResize(number);
  giveCommands(number);
  return hear(feed, number) && draw(number);
}

bool PlaceRun::hear(SoundFeed& feed, std::uint64_t number) {
  if (!feed.step(number)) {
    logErr("lum-place: frame %" PRIu64 ": the analysis thread did not take the sound within ten seconds\n", number);
    return false;
  }
  const double dt = 1.0 / SoundFeed::framesPerSecond;
  place_->advance(feed.listener(), feed.seconds(), static_cast<double>(number) * dt, dt, number, feed.openPeak());
  if (place_->hearingRecord().onset) ++onsets_;
  return true;
}

bool PlaceRun::draw(std::uint64_t number) {
  std::unique_ptr<vulkan::Frame> frame = device_->newFrame();
  std::string why;
  if (!place_->add(*frame, size_, why)) {
    logErr("lum-place: frame %" PRIu64 " failed: %s\n", number, why.c_str());
    return false;
  }
  std::shared_ptr<vulkan::ReadBack> grab;
  if (!output_->add(*frame, place_->picture(), size_, grabs(number) ? &grab : nullptr, why)) {
    logErr("lum-place: frame %" PRIu64 " cannot be shown: %s\n", number, why.c_str());
    return false;
  }
  // One frame at a time, so that each sees the completion of the last, as a run repeated must.
  if (!frame->submit() || !frame->wait()) {
    logErr("lum-place: frame %" PRIu64 " did not finish on the graphics (the device's messages say why)\n", number);
    return false;
  }
  place_->countShown();
  ++framesDrawn_;
  return !grab || writeGrab(*grab, number);
}

void PlaceRun::takeResize(std::uint64_t number) {
  for (; nextResize_ < arguments_.resizes.size() && arguments_.resizes[nextResize_].frame == number; ++nextResize_) {
    size_ = arguments_.resizes[nextResize_].size;
    logOut("lum-place: frame %" PRIu64 ": the picture is now %ux%u\n", number, size_.width, size_.height);
  }
}

void PlaceRun::giveCommands(std::uint64_t number) {
  for (; nextCommand_ < arguments_.commands.size() && arguments_.commands[nextCommand_].frame == number;
       ++nextCommand_) {
    const FrameCommand& given = arguments_.commands[nextCommand_];
    const CommandResult result = place_->effect().command(given.code, given.argument);
    if (!result.handled) {
      logOut("lum-place: frame %" PRIu64 ": command %u (%d) not handled\n", number, given.code, given.argument);
      continue;
    }
    logOut("lum-place: frame %" PRIu64 ": command %u (%d) handled, %s, value %d%s%s%s%s\n", number, given.code,
           given.argument, result.on ? "on" : "off", result.value, result.message.empty() ? "" : ": ",
           result.message.c_str(), result.detail.empty() ? "" : " / ", result.detail.c_str());
  }
}

bool PlaceRun::grabs(std::uint64_t number) const {
  if (arguments_.pngPath.empty()) return false;
  return arguments_.every == 0 ? number == arguments_.frames : number % arguments_.every == 0;
}

bool PlaceRun::writeGrab(const vulkan::ReadBack& grab, std::uint64_t number) const {
  const std::vector<std::byte> rows = vulkan::rgbaRows(grab);
  const std::string path = grabPath(arguments_, number);
  if (rows.empty()) {
    logErr("lum-place: frame %" PRIu64 ": the screen was not read back, so %s is not written\n", number,
           path.c_str());
    return false;
  }
  if (!os::writePng(path, grab.width, grab.height, rows)) {
    logErr("lum-place: could not write %s\n", path.c_str());
    return false;
  }
  logOut("lum-place: frame %" PRIu64 " written to %s\n", number, path.c_str());
  return true;
}

void PlaceRun::printStatistics() const {
  std::vector<StatLine> table;
  place_->effect().statistics(table);
  for (const StatLine& line : table) {
    if (line.isCount) {
      logOut("statistic: %s = %" PRIu64 "\n", line.name.c_str(), line.count);
    } else {
      logOut("statistic: %s = %.4f\n", line.name.c_str(), line.real);
    }
  }
  logOut("statistic: draws refused = %" PRIu64 "\n", vulkan::drawsRefused(*device_));
  logOut("lum-place: %s drew %" PRIu64 " frames, ending at %ux%u; %" PRIu64 " frames heard an onset\n",
         effectSlug(&entry_), framesDrawn_, size_.width, size_.height, onsets_);
}

bool PlaceRun::noDrawRefused() const {
  const std::uint64_t refused = vulkan::drawsRefused(*device_);
  if (refused == 0) return true;
  logErr("lum-place: %s: %" PRIu64 " draws were refused by the pass checks (the log says why); a refused draw is a "
         "fault in the program, so the run fails\n",
         effectSlug(&entry_), refused);
  return false;
}

}  // namespace lum::place
