/*
 * Runs the mist screen. `hear` updates the clock face, the lamp level, the music follower, the
 * pacer and the photo or video players on every frame. It then decides which source the lamp
 * shows: 0 for a projected scene, 1 for chosen photos, 2 for videos. A change of source or scene
 * only starts a fade; `stepLamp` makes the switch once the fade reaches zero, and it drops the
 * projection so that `encode` starts the new one. `encode` steps the mist sheet, and
 * `drawToScreen` packs 40 floats of uniforms for a full-screen pass and a drop pass.
 */
#include "places/vol4/MistEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "effect/EffectProjector.h"
#include "effect/SectionSource.h"
#include "hearing/HearingRecord.h"
#include "os/Log.h"
#include "places/vol4/ProjectedScenes.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "win/PhotoSlideshow.h"
#include "win/VideoWall.h"

namespace lum {
namespace {

constexpr std::uint32_t kLampWidth = 640;
constexpr std::uint32_t kLampHeight = 560;
constexpr double kLampAspect = 1.1351351696940741;
constexpr std::uint8_t kArrowKeys = 16;

// Adding the count before the direction keeps the unsigned sum from going below zero: with N
// scenes, scene 0 stepped by -1 gives N-1. The scene list must not be empty.
std::uint64_t sceneAfter(std::uint64_t scene, int direction) {
  const std::uint64_t count = kProjectedScenes.size();
  return (scene + count + std::uint64_t(std::int64_t(direction))) % count;
}

// Row r fills values[4r] to values[4r + 3], so the 40 floats hold ten rows.
void putRow(std::array<float, 40>& values, int row, const std::array<float, 4>& four) {
  std::copy(four.begin(), four.end(), values.begin() + 4 * row);
}

// A texture with zero height counts as square.
float aspectOf(const Texture& picture) {
  const TextureDescription& d = picture.description();
  return d.height == 0 ? 1.0f : float(d.width) / float(d.height);
}

}  // namespace

std::string_view mistSceneName(std::uint64_t scene) { return projectedScene(scene); }

// Scales a picture to fit inside the lamp's frame. An aspect of 1 gives {1 / kLampAspect, 1},
// about {0.88, 1}, and an aspect of 2 gives {1, kLampAspect / 2}, about {1, 0.57}. A bad aspect
// gives {1, 1}.
std::array<float, 2> mistFit(double aspect) {
  if (!std::isfinite(aspect) || aspect <= 0) return {1, 1};
  if (aspect <= kLampAspect) return {float(aspect / kLampAspect), 1};
  return {1, float(kLampAspect / aspect)};
}

MistEffect::~MistEffect() = default;

bool MistEffect::create(const EffectContext& context) {
  device_ = context.device;
  projector_ = context.projector;
  // When pinned, the date order is month, day, year, the clock uses 12 hours, and `readClock`
  // shows a fixed face, so runs can be compared.
  pinned_ = std::getenv("LUM_MIST_PINNED") != nullptr;
  if (pinned_) {
    dateOrder_ = 0;
    twelveHour_ = true;
  } else {
    dateOrder_ = dateOrderOf(localePattern("yMd"));
    twelveHour_ = twelveHourOf(localePattern("j"));
  }
  sectionSource_ = context.sectionSource;
  slideshow_ = context.photos;
  videoWall_ = context.videos;
  // The context fields are stored before this check, and a missing device fails creation.
  if (!device_) {
    logErr("%s: needs a render device.\n", kMistTag);
    return false;
  }
  showPipeline_ = device_->createPipeline("fullscreenVertex", "mistShowFragment", PixelFormat::RGBA16Float, false,
                                          false, false, false, 1);
  dropPipeline_ = device_->createPipeline("mistDropVertex", "mistDropFragment", PixelFormat::RGBA16Float, false, true,
                                          false, true, 1);
  if (!showPipeline_) {
    logErr("%s: its pipeline could not be made.\n", kMistTag);
    return false;
  }
  if (!sheet_.make(*device_, context.tier.processor) || !dropPipeline_) {
    logErr("%s: the sheet's kernels or fields could not be made.\n", kMistTag);
    return false;
  }
  return true;
}

void MistEffect::readClock() {
  if (pinned_) {
    clockFace_ = mistClockFace(10, 10, 2, 17, 11, 2026, dateOrder_, twelveHour_);
    return;
  }
  // The hearing's wall clock, so that a clock fixed for repeatable runs holds here too.
  const auto now = static_cast<std::time_t>(wallClockSeconds());
  std::tm local{};
  // If local time cannot be read, the previous face stays.
  if (localtime_r(&now, &local) == nullptr) return;
  clockFace_ = mistClockFace(local.tm_hour, local.tm_min, local.tm_wday, local.tm_mday, local.tm_mon + 1,
                             local.tm_year + 1900, dateOrder_, twelveHour_);
}

void MistEffect::hear(const Hearing& hearing) {
  // The clock is read even while paused; nothing after the pause check advances.
  hearing_ = hearing;
  readClock();
  aspect_ = hearing.aspect > 0 ? hearing.aspect : 1.0f;
  if (hearing.paused) return;
  const double dt = std::isfinite(hearing.dt) && hearing.dt > 0 ? hearing.dt : 0.0;
  const std::span<const float> bands(hearing.bands, hearing.bands ? hearing.bandCount : 0);
  if (dt > 0) {
    const double step = std::min(dt, 0.1);
    float loudest = 0;
    for (float band : bands) loudest = std::isfinite(band) ? std::max(loudest, band) : loudest;
    // The lamp aims for full brightness while any band is above 0.01, and 0.35 otherwise. Going
    // from 0.35 to 1 takes 0.65 × 0.4 = 0.26 s, and coming back takes 0.65 × 1.5 ≈ 0.98 s. Capping
    // the step at 0.1 keeps one long frame from jumping.
    const double target = loudest > 0.01f ? 1.0 : 0.35;
    lampLevel_ =
        lampLevel_ < target ? std::min(target, lampLevel_ + step / 0.4) : std::max(target, lampLevel_ - step / 1.5);
  }
  music_.step(bands, hearing.kick, hearing.onset, hearing.beats, dt);
  float peak = 0;
  for (float sample : hearing.wave) peak = std::isfinite(sample) ? std::max(peak, std::abs(sample)) : peak;
  pacer_.update(hearing.seconds, peak, sectionSource_ ? sectionSource_->section() : 0);
  if (slideshow_) slideshow_->advance(dt);
  const bool videos = videoWall_ && videoWall_->count() > 0;
  if (videos) videoWall_->advance(dt);
  const bool pictures =
      slideshow_ && slideshow_->ready() && (slideshow_->frame().current || slideshow_->frame().incoming);
  // Videos win over photos, and photos win over the lamp's scene.
  const std::uint8_t wanted = videos ? 2 : pictures ? 1 : 0;
  // Only the fade is started here; `source_` changes in `stepLamp` once the fade reaches zero,
  // which needs frames with dt above zero.
  if (wanted != source_) changing_ = true;
  if (dt > 0) stepLamp(dt, wanted);
  // Capped at 0.05 and used only once, by the next `encode`.
  sheetStep_ = std::min(dt, 0.05);
}

void MistEffect::stepLamp(double dt, std::uint8_t wanted) {
  if (pacer_.changes() > pacerEventsSeen_) {
    // The first pacer change seen only sets the count; each later change steps the scene forward.
    const bool first = pacerEventsSeen_ == 0;
    pacerEventsSeen_ = pacer_.changes();
    if (!first) {
      direction_ = 1;
      changing_ = true;
    }
  }
  const double step = std::min(dt, 0.1);
  // The fade rises and falls at one unit per second, so going from full to dark takes one second
  // of frames.
  if (!changing_) {
    fade_ = std::min(1.0, fade_ + step);
    return;
  }
  fade_ -= step;
  if (fade_ > 0) return;
  fade_ = 0;
  changing_ = false;
  scene_ = sceneAfter(scene_, direction_);
  // The direction goes back to 1 so that later pacer changes step forward even after a backward
  // arrow.
  direction_ = 1;
  source_ = wanted;
  projected_.reset();
  lampStarted_ = false;
}

CommandResult MistEffect::command(std::uint8_t code, std::int32_t direction) {
  if (code != kArrowKeys) return {};
  CommandResult result;
  result.handled = true;
  // While photos or videos are the source, the arrows are reported as handled but change nothing.
  if (source_ != 0) {
    result.message = "mist: the lamp throws the chosen pictures; the arrows step the scenes";
    return result;
  }
  direction_ = direction < 0 ? -1 : 1;
  changing_ = true;
  const std::uint64_t next = sceneAfter(scene_, direction_);
  // The value reports the scene that will show once the fade ends.
  result.value = std::int32_t(next);
  result.message = "mist: the lamp goes to " + std::string(mistSceneName(next));
  return result;
}

std::string_view MistEffect::hint() { return "← and → change projected image"; }

std::string_view MistEffect::nowShowing() { return projected_ ? projected_->nowShowing() : std::string_view{}; }

void MistEffect::startLamp() {
  lampStarted_ = true;
  // The lamp picture is made once and reused across scenes.
  if (!lampPicture_) {
    lampPicture_ = device_->createRenderTarget(describePicture(kLampWidth, kLampHeight, PixelFormat::RGBA16Float));
  }
  projected_.reset();
  if (lampPicture_) projected_ = projector_->project(mistSceneName(scene_), kLampWidth, kLampHeight);
  if (!projected_) {
    const std::string_view name = mistSceneName(scene_);
    // `lampStarted_` stays true, so a failed projection is not tried again until the next scene
    // change resets it.
    logErr("%s: the lamp could not start %.*s; it stays white.\n", kMistTag, int(name.size()), name.data());
  }
}

void MistEffect::encode(const FrameEncoder& encoder) {
  if (!encoder.passes) return;
  FramePasses& passes = *encoder.passes;
  if (projector_ && !lampStarted_ && source_ == 0) startLamp();
  if (projected_ && lampPicture_) projected_->projectThroughDoor(hearing_, passes, *lampPicture_);
  // The sheet also runs with a zero step and an all-zero block until it reports cleared. The frame
  // counter wraps at 4096.
  if (!sheet_.cleared() || sheetStep_ > 0) {
    const std::array<float, 16> block =
        sheetStep_ > 0 ? music_.kernelBlock(sheetStep_, lampLevel_, sheetFrame_) : std::array<float, 16>{};
    sheet_.run(passes, sheetStep_, block);
    if (sheetStep_ > 0) sheetFrame_ = std::fmod(sheetFrame_ + 1, 4096.0);
    sheetStep_ = 0;
  }
  // These are the same textures that `drawToScreen` binds.
  passes.keep(sheet_.density());
  passes.keep(sheet_.waveImage());
  if (source_ == 0 && projected_) passes.keep(lampPicture_);
}

// Row 0 holds the view aspect, the lamp level and the screen size. Row 1 holds the fade, scaled by
// 1, 0.97 and 0.92, and the has-source flag. Row 2 holds the fit of the shown picture and of the
// previous one, rows 3 and 4 place the pictures, values[20] is the photo cross-fade, and rows 6 to
// 9 hold the clock masks.
std::array<float, 40> MistEffect::drawValues(const ScreenDraw& screen) {
  std::array<float, 40> values{};
  putRow(values, 2, {1, 1, 1, 1});
  putRow(values, 3, {0, 0, 1, 1});
  putRow(values, 4, {0, 0, 1, 1});
  bool hasSource = false;
  shownPicture_.reset();
  previousPicture_.reset();
  if (source_ == 2 && videoWall_) {
    hasSource = true;
    shownPicture_ = videoWall_->currentFrame();
    if (shownPicture_) {
      const TextureDescription& d = shownPicture_->description();
      const ContentRect& c = d.content;
      const double w = std::max(1u, d.width), h = std::max(1u, d.height);
      const bool cropped = c.width > 0 && c.height > 0;
      const std::array<float, 2> fit = mistFit(cropped ? c.width / c.height : w / h);
      putRow(values, 2, {fit[0], fit[1], 1, 1});
      // For a cropped frame, row 3 starts at the bottom of the content and uses a negative height.
      // For example, a 1920 × 1080 frame with content 1440 wide at x = 240 and full height gives
      // {0.125, 1, 0.75, -1}.
      putRow(values, 3,
             cropped ? std::array<float, 4>{float(c.x / w), float((c.y + c.height) / h), float(c.width / w),
                                            float(-c.height / h)}
                     : kUprightPicture);
    } else {
      // A video source with no frame yet gets a zero fit.
      putRow(values, 2, {0, 0, 0, 0});
    }
  } else if (source_ == 1 && slideshow_) {
    hasSource = true;
    const SlideshowFrame frame = slideshow_->frame();
    // During a cross-fade the incoming photo is shown and the current one becomes the previous
    // one.
    shownPicture_ = frame.incoming ? frame.incoming : frame.current;
    previousPicture_ = frame.incoming ? frame.current : nullptr;
    putRow(values, 3, kChosenPicture);
    putRow(values, 4, kChosenPicture);
    const std::array<float, 2> fit = shownPicture_ ? mistFit(aspectOf(*shownPicture_)) : std::array<float, 2>{};
    const std::array<float, 2> before = previousPicture_ ? mistFit(aspectOf(*previousPicture_)) : fit;
    putRow(values, 2, {fit[0], fit[1], before[0], before[1]});
    if (previousPicture_) values[20] = frame.fade;
  } else if (source_ == 0) {
    // The lamp counts as a source only while a projection is running into its picture.
    hasSource = projected_ && lampPicture_;
    putRow(values, 3, kUprightPicture);
  }
  putRow(values, 0, {aspect_, float(lampLevel_), float(screen.size.width), float(screen.size.height)});
  putRow(values, 1, {float(fade_), float(0.97 * fade_), float(0.92 * fade_), hasSource ? 1.0f : 0.0f});
  const MistClockFace& face = clockFace_;
  putRow(values, 6, {float(face.time[0]), float(face.time[1]), float(face.time[2]), float(face.time[3])});
  putRow(values, 7, {float(face.weekday[0]), float(face.weekday[1]), float(face.weekday[2]), face.pm ? 1.0f : 0.0f});
  putRow(values, 8, {float(face.date[0]), float(face.date[1]), float(face.date[2]), float(face.date[3])});
  putRow(values, 9, {float(face.date[4]), float(face.date[5]), 0, 0});
  return values;
}

void MistEffect::drawToScreen(const ScreenDraw& screen) {
  if (!screen.scope || !showPipeline_) return;
  EncodeScope& scope = *screen.scope;
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  const std::array<float, 40> values = drawValues(screen);
  const TextureReadView& density = sheet_.density()->readView();
  // The density texture fills any slot that has no picture, so every slot is always bound.
  const TextureReadView* source = shownPicture_                                  ? &shownPicture_->readView()
                                  : (source_ == 0 && projected_ && lampPicture_) ? &lampPicture_->readView()
                                                                                 : &density;
  const TextureReadView& previous = previousPicture_ ? previousPicture_->readView() : density;
  scope.setPipeline(showPipeline_);
  scope.setUniforms(values.data(), sizeof values);
  scope.setTexture(density, 0);
  scope.setTexture(*source, 1);
  scope.setTexture(previous, 2);
  scope.setTexture(sheet_.waveImage()->readView(), 3);
  scope.drawFullscreenTriangle();

  // The drop pass uses the same uniforms, and it samples the same source and previous pictures in
  // its vertex stage.
  scope.setPipeline(dropPipeline_);
  scope.setUniforms(values.data(), sizeof values);
  scope.setVertexBuffer(sheet_.drops(), 1);
  scope.setVertexTexture(*source, 1);
  scope.setVertexTexture(previous, 2);
  scope.drawTriangles(3072, 0);
}

std::unique_ptr<EffectModule> makeMist() { return std::make_unique<MistEffect>(); }

}  // namespace lum
