/*
 * Runs the ray-traced Fireplace place through its frame cycle. create checks that the device can
 * trace rays, then builds the compose pipeline and the GPU passes. hear rebuilds the room whenever
 * the aspect moves, sizes the trace, turns the music into fire state and fills uniforms_. encode
 * then builds the traced scene and bakes the light map a few samples a frame. It steps the flames,
 * picks the prints and the television picture, and traces. drawToScreen composes only after a
 * trace in the same frame. samples_ returns to 0 whenever the camera, the room or the trace size
 * changes, so the picture restarts.
 */
#include "places/vol2/FireplaceEffect.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "effect/StatLine.h"
#include "hearing/Hearing.h"
#include "os/Log.h"
#include "os/Tunables.h"
#include "places/common/SeedJitter.h"
#include "places/vol2/FireplaceFurnishings.h"
#include "render/EncodeScope.h"
#include "render/KernelScope.h"
#include "render/RenderDevice.h"
#include "win/PhotoSlideshow.h"
#include "win/VideoWall.h"

namespace lum {
namespace {

constexpr std::uint32_t kClockTag = 0x46495245;  // "FIRE"
constexpr double kClockRange = 1200;
constexpr std::size_t kMostInstances = 256;
// The status line is considered once every 300 calls to statusLine, which run once for each traced
// frame.
constexpr std::int32_t kStatusEvery = 300;

// LUM_FIRE_OFF: the terms a measuring run leaves out, as a base-10 number; text that is no number gives 0.
std::uint32_t termsLeftOut(const std::string& text) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing stops at the first non-digit, so "12x" gives 12. "x", or a value too big for 32 bits,
  // gives 0.
  return error == std::errc{} && end != text.data() ? value : 0;
}

// The newest sound's level: 0 at -50 dB, 1 at -12 dB.
float levelOf(std::span<const float> wave) {
  if (wave.empty()) return 0;
  double squares = 0;
  for (const float sample : wave) squares += double(sample) * double(sample);
  const double mean = squares / double(wave.size());
  // Mean square as power in decibels. For example, a mean of 0.001 is -30 dB, giving (-30 + 50) /
  // 38 = 0.53. Silence is floored at -50 dB, giving 0.
  const double decibels = mean <= 1e-12 ? -50.0 : 10.0 * std::log10(mean);
  if (!std::isfinite(decibels)) return 0;
  return float(std::clamp((decibels + 50.0) / 38.0, 0.0, 1.0));
}

// The treble's share of the bands: the upper half's sum over both halves' sums.
float trebleShare(const Hearing& hearing) {
  const std::size_t n = hearing.bands == nullptr ? 0 : hearing.bandCount;
  // Fewer than four bands returns an even 0.5.
  if (n < 4) return 0.5f;
  double lo = 0, hi = 0;
  // With an odd count, the middle band falls in the upper half: five bands put bands 2 to 4 in hi.
  // Negative bands count as 0.
  for (std::size_t i = 0; i < n; ++i) (i < n / 2 ? lo : hi) += std::max(hearing.bands[i], 0.0f);
  const double share = lo + hi > 1e-9 ? hi / (lo + hi) : 0.5;
  return std::isfinite(share) ? float(share) : 0.0f;
}

float aspectOf(const Texture* picture) {
  if (picture == nullptr) return 0;
  const TextureDescription& d = picture->description();
  // A missing picture gives 0 and a zero height gives 1, so the two cases stay distinct in the
  // uniforms.
  return d.height == 0 ? 1.0f : float(d.width) / float(d.height);
}

}  // namespace

FireplaceEffect::~FireplaceEffect() {
  // The binder holds its own shared_ptr to the scene, so it is cleared as well as scene_ to
  // release the scene.
  binder_ = nullptr;
  pictures_ = {};
  instances_.clear();
  passes_.reset();
  compose_.reset();
  scene_.reset();
}

bool FireplaceEffect::create(const EffectContext& context) {
  // The flame clock starts at an offset seeded from the launch, so runs do not all begin at the
  // same point in the fire.
  fire_.clock = float(seedJitter(context.launch, kClockTag, kClockRange));
  device_ = context.device;
  processor_ = context.tier.processor;
  photos_ = context.photos;
  videoWall_ = context.videos;
  widthFactor_ = fireWidthFactor();
  // Read before the device checks, so the measuring terms are set even when the effect then fails.
  if (const std::optional<std::string> text = tunableText("LUM_FIRE_OFF")) {
    termsOff_ = termsLeftOut(*text);
    if (verbose()) logErr("%s: measuring with terms 0x%x left out.\n", kTag, termsOff_);
  }
  if (device_ == nullptr) {
    logErr("%s: the FIREPLACE needs a render device.\n", kTag);
    return false;
  }
  if (!device_->canTraceRays()) {
    logErr("%s: these graphics do not meet rays in a kernel (Vulkan's ray query), so the fireplace cannot run here.  "
           "Graphics that trace rays in hardware, with an up-to-date driver, are what it needs.\n",
           kTag);
    return false;
  }
  compose_ = device_->createPipeline("fullscreenVertex", "fireplaceComposeFragment", PixelFormat::RGBA16Float, false,
                                     false, false, false, 1);
  passes_ = FireplaceDoorPasses::create(*device_, processor_);
  if (!compose_ || !passes_) {
    logErr("%s: the fireplace's trace or its develop pass could not be built, so this effect cannot run.  A message "
           "just above says why.  Any other effect will still start.\n",
           kTag);
    return false;
  }
  // Matches the capacity the traced scene is made with in rebuildRoom.
  instances_.reserve(kMostInstances);
  return true;
}

void FireplaceEffect::aim() {
  aimCamera(camera_.eye, camera_.aim, uniforms_);
  // Any re-aim restarts accumulation.
  samples_ = 0;
}

bool FireplaceEffect::addRoomMesh(TracedScene& scene, const RoomMesh& mesh, std::int32_t material, const char* name) {
  // An empty mesh adds nothing and still counts as success.
  if (mesh.indices.empty()) return true;
  const int id = scene.addMesh(mesh.vertices, mesh.indices, RayMeshKind::Still, name);
  if (id < 0) return false;
  vulkan::TracedInstance instance;
  instance.meshIndex = std::uint32_t(id);
  instance.user0 = std::uint32_t(material);
  instance.user1 = 0;
  instance.instanceMask = 1;
  instances_.push_back(instance);
  // Three indices per triangle.
  triangles_ += mesh.indices.size() / 3;
  return true;
}

bool FireplaceEffect::rebuildRoom(float aspect) {
  // The new scene is made before the old one is replaced. If this fails, hear drops the old scene
  // too.
  std::shared_ptr<TracedScene> scene = device_->makeTracedScene(kMostInstances);
  if (!scene) {
    logErr("%s: these graphics make no scene for rays to meet (a message just above may say why), so the fireplace "
           "cannot run here.  Graphics that trace rays in hardware, with an up-to-date driver, are what it needs.\n",
           kTag);
    return false;
  }
  layout_ = layoutForAspect(aspect, widthFactor_);
  const FireplaceRoom room(layout_, processor_);
  instances_.clear();
  triangles_ = 0;
  const std::array<RoomMesh, 2> vessels = turnedVessels(layout_, aspect);
  const RoomMesh bed = mediaBed(layout_);
  const RoomMesh trim = openingTrim(layout_);
  struct MeshEntry {
    const RoomMesh& mesh;
    std::int32_t material;
    const char* name;
  };
  // Entries hold references to room, vessels, bed and trim, which all outlive the loop. The trim
  // shares material 8 with the brass vessels.
  const MeshEntry entries[] = {
      {room.meshOf(0), 0, "walls"},           {room.meshOf(1), 1, "ceiling"},
      {room.meshOf(2), 2, "carpet"},          {room.meshOf(3), 3, "hearth tile"},
      {room.meshOf(4), 4, "stone surround"},  {room.meshOf(5), 5, "firebox"},
      {vessels[0], 7, "chrome vessels"},      {vessels[1], 8, "brass vessels"},
      {trim, 8, "opening trim"},              {bed, 9, "media bed"},
      {room.meshOf(10), 10, "television"},    {room.meshOf(11), 11, "television bezel"},
      {room.meshOf(12), 12, "framed prints"},
  };
  for (const MeshEntry& entry : entries) {
    if (addRoomMesh(*scene, entry.mesh, entry.material, entry.name)) continue;
    logErr("%s: the room could not be built for the ray tracer, so this effect cannot run.  A message just above "
           "says which surface and why.\n",
           kTag);
    // A failed surface leaves no half-built instance list.
    instances_.clear();
    return false;
  }
  uniforms_.lightCount = float(fireplaceLights(layout_, uniforms_.lights));
  uniforms_.one = 1;
  uniforms_.four = 4;
  // A new room's light map starts unbaked, so bakeLightMap bakes it afresh.
  uniforms_.lightMapReady = 0;
  lightMapSamples_ = 0;
  lightMapBaked_ = false;
  // Without a light map the build still succeeds, because bakeLightMap skips when hasLightMap is
  // false.
  if (!passes_->prepareLightMap(room.surfaces())) logErr("%s: no light map; the room will be traced every frame.\n", kTag);
  scene_ = std::move(scene);
  // Made once a build, so that a frame binds the scene without making a binder of its own.
  binder_ = [scene = scene_](KernelScope& scope) { scope.setTracedScene(scene, 1, 2, 3); };
  builtAspect_ = aspect;
  samples_ = 0;
  if (verbose()) {
    logErr("%s: room built for aspect %.3f: fireplace %.2f m across, room %.2f m, %zu meshes, %llu triangles, %zu "
           "surfaces in the light map at %.0f texels a metre\n",
           kTag, double(aspect), 2.0 * layout_.openingHalfWidth, 2.0 * layout_.roomHalfWidth, instances_.size(),
           static_cast<unsigned long long>(triangles_), room.surfaces().size(), double(room.density()));
  }
  return true;
}

bool FireplaceEffect::sizeTrace(std::uint32_t width, std::uint32_t height) {
  const PixelSize traced = fireplaceTraceSize(width, height, processor_);
  // An unchanged traced size keeps the targets and the samples.
  if (traced.width == traceWidth_ && traced.height == traceHeight_ && passes_->hasTraceTargets()) return true;
  if (!passes_->makeTraceTargets(traced.width, traced.height)) return false;
  traceWidth_ = traced.width;
  traceHeight_ = traced.height;
  samples_ = 0;
  if (verbose()) logErr("%s: tracing %ux%u under a %ux%u drawable\n", kTag, traceWidth_, traceHeight_, width, height);
  return true;
}

void FireplaceEffect::followMusic(const Hearing& hearing) {
  const float level = levelOf(hearing.wave);
  lastDt_ = hearing.dt;
  // Time is capped at 0.1 s a frame. For example, with b 0.05 a valve at 0.2 facing a level of 0.8
  // moves at most 0.35, to 0.55. Closing from 0.8 toward 0.2, it moves at most 0.11.
  const float b = float(std::clamp(hearing.dt, 0.0, 0.1));
  // The valve opens quickly with the music and closes slowly after it.
  const float rate = fire_.valve < level ? 7.0f : 2.2f;
  fire_.valve += std::clamp(level - fire_.valve, -rate * b, rate * b);
  // Eased toward the target with a factor capped at 1, so it never overshoots.
  fire_.air += (trebleShare(hearing) - fire_.air) * std::min(1.8f * b, 1.0f);
  const float low = hearing.uniforms != nullptr && std::isfinite(hearing.uniforms->low) ? hearing.uniforms->low : 0.0f;
  fire_.low += (low - fire_.low) * std::min(6.0f * b, 1.0f);
  fire_.flash -= fire_.flash * std::min(3.2f * b, 1.0f);
  // A kick resets the flash to full after that frame's decay.
  if (hearing.kick) fire_.flash = 1;
  if (!hearing.paused) {
    // Tempo over 120, clamped to 0.5 to 2: 180 beats a minute runs the clock at 1.5. Silence or no
    // tempo gives 1, and a pause stops the clock.
    const float pace = level > 0 && hearing.tempo > 0 ? float(std::clamp(hearing.tempo / 120.0, 0.5, 2.0)) : 1.0f;
    fire_.clock += b * pace;
  }
}

void FireplaceEffect::hear(const Hearing& hearing) {
  // Cleared on every call, so drawToScreen composes only after encode has traced this frame.
  tracedThisFrame_ = false;
  width_ = hearing.width;
  height_ = hearing.height;
  // No passes means create failed, so only the size is recorded.
  if (!passes_) return;
  const float aspect = height_ == 0 ? 1.0f : float(width_) / float(height_);
  // The room rebuilds when the aspect drifts by more than 0.01. For example, 1.778 against a built
  // 1.770 keeps the room.
  if (!scene_ || std::fabs(aspect - builtAspect_) > 0.01f) {
    if (!rebuildRoom(aspect)) {
      // Without a scene, encode returns early, and the next hear tries the build again.
      scene_.reset();
      binder_ = nullptr;
      return;
    }
    aim();
  }
  uniforms_.aspect = aspect;
  // Returning here leaves the fire and the uniforms as they were last frame.
  if (!sizeTrace(width_, height_)) return;
  followMusic(hearing);
  placeFlames(fire_, layout_, uniforms_);
  uniforms_.traceSize = {float(traceWidth_), float(traceHeight_)};
  // The max with 1 keeps a zero size from dividing by zero.
  uniforms_.traceInverse = {1.0f / float(std::max(traceWidth_, 1u)), 1.0f / float(std::max(traceHeight_, 1u))};
  uniforms_.jitter = sampleJitter(samples_);
  // Uses the count from before encode's increment, so the first trace after a restart is sample 0.
  uniforms_.sampleIndex = float(samples_);
  uniforms_.termsOff = float(termsOff_);
}

FireplaceEffect::BakePace FireplaceEffect::bakePace(bool processor) {
  // On a processor device, 64 samples are taken 2 a frame, over 32 frames.
  return processor ? BakePace{64, 2} : BakePace{};
}

void FireplaceEffect::bakeLightMap(FramePasses& passes, const SceneBinder& binder) {
  if (lightMapBaked_ || !passes_->hasLightMap()) return;
  const BakePace pace = bakePace(processor_);
  for (std::uint32_t step = 0; step < pace.stepsAFrame && lightMapSamples_ < pace.samples; ++step) {
    FireplaceUniforms bake = uniforms_;
    bake.sampleIndex = float(lightMapSamples_);
    // A failed step stops this frame's baking without counting the step.
    if (!passes_->bakeStep(passes, binder, bake)) return;
    ++lightMapSamples_;
  }
  if (lightMapSamples_ < pace.samples) return;
  // Smoothing follows the last sample. If smoothing fails, lightMapBaked_ stays false and
  // smoothing is tried again next frame.
  lightMapBaked_ = passes_->smoothLightMap(passes);
  if (!lightMapBaked_) return;
  uniforms_.lightMapReady = 1;
  logErr("%s: light map baked, %u samples a texel; the room is a texture from here.\n", kTag, pace.samples);
}

const Texture* FireplaceEffect::choosePictures(std::array<const TextureReadView*, 3>& pictures) {
  // The print and television uniforms are reset every frame before being chosen anew.
  uniforms_.printFade = 0;
  uniforms_.printAspects = {0, 0, 0};
  uniforms_.televisionWindow = {0, 0, 1, 1};
  video_.reset();
  if (videoWall_ != nullptr && videoWall_->count() != 0) {
    videoWall_->advance(lastDt_);
    video_ = videoWall_->currentFrame();
  }
  const Texture* fading = nullptr;
  if (photos_ != nullptr) {
    photos_->advance(lastDt_);
    const SlideshowFrame frame = photos_->frame();
    // The picture coming in is the newest; the one it replaces fades out under it.
    const std::shared_ptr<Texture>& newest = frame.incoming ? frame.incoming : frame.current;
    // A new picture shifts the three along: after A, B arriving gives {B, A, none}, and then C
    // gives {C, B, A}.
    if (newest && newest != pictures_[0]) {
      pictures_ = {newest, pictures_[0], pictures_[1]};
    }
    // During a crossfade, the outgoing picture is the fading one, and frame.fade carries the
    // blend.
    if (frame.incoming && frame.current) {
      fading = frame.current.get();
      uniforms_.printFade = frame.fade;
    }
  }
  const Texture* newest = pictures_[0].get();
  // With one picture so far, older and fading both fall back to the newest.
  const Texture* older = pictures_[1] ? pictures_[1].get() : newest;
  if (fading == nullptr) fading = newest;
  pictures = {older != nullptr ? &older->readView() : nullptr, newest != nullptr ? &newest->readView() : nullptr,
              fading != nullptr ? &fading->readView() : nullptr};
  uniforms_.printAspects = {aspectOf(older), aspectOf(newest), aspectOf(fading)};
  // A video frame takes the television first, and the full 0,0,1,1 window set above is kept for
  // it.
  if (video_) return video_.get();
  // The television shows the third-newest picture, or the older one when there are only two.
  const Texture* shown = pictures_[2] ? pictures_[2].get() : older;
  // Slideshow pictures are stored bottom row first, so their window runs upward.
  uniforms_.televisionWindow = shown == nullptr ? std::array<float, 4>{0, 0, 0, 0} : std::array<float, 4>{0, 1, 1, -1};
  return shown;
}

void FireplaceEffect::encode(const FrameEncoder& encoder) {
  if (!scene_ || !passes_ || !passes_->hasTraceTargets() || encoder.passes == nullptr) return;
  FramePasses& passes = *encoder.passes;
  // The scene must begin, take its instances and build, in that order. Any failure skips the whole
  // frame.
  if (!passes.beginTracedScene(*scene_) || !scene_->placeInstances(instances_) || !passes.buildTracedScene(*scene_)) {
    return;
  }
  const SceneBinder& binder = binder_;
  // Baking comes before the trace, so the frame that finishes smoothing already traces with the
  // smoothed map.
  bakeLightMap(passes, binder);
  // The flame grid is stepped before the trace, which reads it.
  if (!passes_->stepFlame(passes, uniforms_)) return;
  std::array<const TextureReadView*, 3> pictures{};
  const Texture* source = choosePictures(pictures);
  const TextureReadView* television = passes_->prefilterTelevision(passes, source);
  if (!passes_->trace(passes, binder, uniforms_, television, pictures)) return;
  tracedThisFrame_ = true;
  ++samples_;
  statusLine();
  // Hands the converged picture to passes.keep once the trace is recorded.
  passes.keep(passes_->convergedPicture());
}

void FireplaceEffect::drawToScreen(const ScreenDraw& screen) {
  if (!tracedThisFrame_ || !passes_ || !passes_->convergedPicture() || !compose_ || screen.scope == nullptr) return;
  EncodeScope& scope = *screen.scope;
  scope.setPipeline(compose_);
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  const float block[4] = {1, 0, 0, 0};
  scope.setUniforms(block, sizeof block);
  scope.setTexture(passes_->convergedPicture()->readView(), 0);
  scope.drawFullscreenTriangle();
}

void FireplaceEffect::statusLine() {
  // The count is taken before the decrement, so the line prints on every 300th call. The countdown
  // restarts even when output is quiet.
  if (statusCountdown_-- > 1) return;
  statusCountdown_ = kStatusEvery;
  if (!verbose()) return;
  logErr("%s: %u samples a pixel, tracing %ux%u; light map %s (%u a texel); fire valve %.2f, air %.2f; eye (%.2f, "
         "%.2f, %.2f), aim %+.2f m\n",
         kTag, samples_, traceWidth_, traceHeight_, lightMapBaked_ ? "read" : "baking", lightMapSamples_,
         double(fire_.valve), double(fire_.air), double(camera_.eye[0]), double(camera_.eye[1]),
         double(camera_.eye[2]), double(camera_.aim));
}

void FireplaceEffect::statistics(std::vector<StatLine>& lines) {
  addCountStat(lines, "samples_per_pixel", samples_);
  addCountStat(lines, "light_map_samples", lightMapSamples_);
  addCountStat(lines, "traced_width", traceWidth_);
  addCountStat(lines, "traced_height", traceHeight_);
  addRealStat(lines, "fireplace_metres", 2.0 * layout_.openingHalfWidth);
  addRealStat(lines, "room_metres", 2.0 * layout_.roomHalfWidth);
  addRealStat(lines, "fire_valve", fire_.valve);
  addRealStat(lines, "fire_air", fire_.air);
  addRealStat(lines, "eye_x", camera_.eye[0]);
  addRealStat(lines, "eye_y", camera_.eye[1]);
  addRealStat(lines, "eye_z", camera_.eye[2]);
}

CommandResult FireplaceEffect::command(std::uint8_t code, std::int32_t direction) {
  CommandResult result;
  // Code 9 is answered with a message and changes nothing.
  if (code == 9) {
    result.handled = true;
    result.message = "frame grab: not available here";
    logErr("%s: a frame grab was asked for, and frame grabs are not available here.\n", kTag);
    return result;
  }
  if (code != 8) return result;
  const CameraMove move = moveCamera(camera_, direction, layout_.roomHalfWidth);
  // An unknown direction leaves handled false, so the command goes unanswered.
  if (move == CameraMove::Unknown) return result;
  result.handled = true;
  if (move == CameraMove::Unchanged) {
    result.message = "camera: this room is perspective only";
    return result;
  }
  // A moved camera re-aims and restarts the picture's accumulation.
  aim();
  char text[160];
  // snprintf truncates the message to the 160-character buffer.
  std::snprintf(text, sizeof text, "camera: eye (%.2f, %.2f, %.2f) m, aim %+.2f m; picture restarted",
                double(camera_.eye[0]), double(camera_.eye[1]), double(camera_.eye[2]), double(camera_.aim));
  result.message = text;
  logErr("%s: %s\n", kTag, text);
  return result;
}

std::unique_ptr<EffectModule> makeFireplace() { return std::make_unique<FireplaceEffect>(); }

}  // namespace lum
