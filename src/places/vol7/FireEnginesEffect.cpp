/*
 * Turns each frame's hearing into input for `FireEnginesRig` and steps the rig. It then writes a
 * frame-log row when the log opens, advances the wall picture's turn, and packs everything into a
 * 676-float block that `drawToScreen` binds with two textures for one fullscreen triangle.
 * `create` must succeed first, since it supplies the device, pipeline, blank texture and seed.
 * Within `hear` the rig steps before the pictures turn, because a change of its `boardChanges` is
 * what advances the slideshow. The block is filled last, so it holds both results.
 */
#include "places/vol7/FireEnginesEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "hearing/Heard.h"
#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "render/EncodeScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/Resources.h"
#include "render/TextureDescription.h"
#include "win/PhotoSlideshow.h"

namespace lum {
namespace {

// Header of the frame log. `bands...` stands for a varying number of band columns, and
// `writeLogRow` hands their count to `log_.open` as extra header text.
constexpr char kColumns[] =
    "frame\tdt\tbeats\tpaused\tmelodyRunning\tmelodyVoiced\tmelodyNote\tonset\tkick\tkickStrength\tsection\t"
    "bands...\tact\tpumperX\televation\tlength\tdrops\tacross0..7\ttouching0..7\tsquash";

// Width over height of a picture, or 1 when there is no picture or its height is zero, so the
// ratio stays finite.
float aspectOf(const std::shared_ptr<Texture>& picture) {
  if (!picture) return 1;
  const TextureDescription& d = picture->description();
  return d.height == 0 ? 1.0f : float(d.width) / float(d.height);
}

// A box around live drops, each grown by its radius and 0.02, written at `out`; zeros with none.
template <std::size_t N>
void dropBox(const std::array<FireDrop, N>& drops, float* out, std::array<double, 4>& box) {
  for (const FireDrop& d : drops) {
    if (!d.live) continue;
    const double r = d.radius + 0.02;
    box = {std::min(box[0], d.x - r), std::min(box[1], d.y - r), std::max(box[2], d.x + r), std::max(box[3], d.y + r)};
  }
  // The box is still inverted (min above max) only while nothing grew it. `out` then keeps what it
  // holds, which is zeros after `fillBlock`'s `fill(0)`.
  if (box[0] > box[2]) return;
  for (int i = 0; i < 4; ++i) out[i] = float(box[i]);
}

// Inverted start box: the min and max of any real point replace it.
constexpr std::array<double, 4> kNoBox = {1e9, 1e9, -1e9, -1e9};

}  // namespace

// Until `create` the place holds the rig of seed 1 and a deck of the nine friends that begins at friend 0.
FireEnginesEffect::FireEnginesEffect() {
  rig_.reset(1);
  friends_.init(kFriendTag, 0);
}

// The members go in reverse order: the log is closed first, then the deck, the pictures and the pipeline.
FireEnginesEffect::~FireEnginesEffect() = default;

bool FireEnginesEffect::create(const EffectContext& context) {
  device_ = context.device;
  photos_ = context.photos;
  if (!device_) {
    logErr("%s: needs a render device.\n", kTag);
    return false;
  }
  pipeline_ = device_->createPipeline("fireenginesVertex", "fireenginesFragment", PixelFormat::RGBA16Float, false,
                                      false, false, false, 1);
  if (!pipeline_) {
    logErr("%s: its pipeline (%s, %s) could not be built.\n", kTag, "fireenginesVertex", "fireenginesFragment");
    return false;
  }
  // A 1×1 RGBA16Float texel has four 16-bit channels, which is 8 bytes. This blank is bound
  // wherever a picture slot is empty.
  const std::uint8_t zeros[8] = {};
  blank_ = device_->createTexture(describePicture(1, 1, PixelFormat::RGBA16Float), zeros, 8);
  if (!blank_) {
    logErr("%s: could not make the blank picture.\n", kTag);
    return false;
  }
  // With `seedsFixed()` the seed is the tag itself; otherwise it is derived from the launch and
  // the tag. The same seed is later handed to the log.
  seed_ = seedsFixed() ? kSeedTag : seedFor(context.launch, kSeedTag);
  rig_.reset(seed_);
  friends_ = FriendDeck::make(context.launch, kFriendTag, 0);
  // Fills the block once, so a draw before the first `hear` binds the fresh scene.
  fillBlock();
  return true;
}

FireEnginesInput FireEnginesEffect::inputFrom(const Hearing& hearing) const {
  FireEnginesInput in;
  in.bands = hearing.bands;
  // A null bands pointer forces the count to 0, so the logger's band loop reads nothing.
  in.bandCount = hearing.bands ? hearing.bandCount : 0;
  in.melodyRunning = hearing.melodyArrived;
  in.melodyVoiced = hearing.melodyVoiced;
  in.melodyNote = hearing.melodyNote;
  // Onset and kick come from the `heard` detector when present, else from the hearing's own
  // fields. Kick strength has no fallback and becomes 0.
  in.onset = hearing.heard ? hearing.heard->onset : hearing.onset;
  in.kick = hearing.heard ? hearing.heard->kick : hearing.kick;
  in.kickStrength = hearing.heard ? hearing.heard->kickStrength : 0.0f;
  in.section = hearing.section;
  in.beats = hearing.beats;
  // A non-finite rate or tracker beat count becomes 0 before it reaches the rig.
  in.rate = std::isfinite(hearing.rate) ? hearing.rate : 0.0;
  in.trackerBeats = std::isfinite(hearing.trackerBeats) ? hearing.trackerBeats : 0.0;
  in.trackerLocked = hearing.trackerLocked;
  in.dt = hearing.dt;
  in.paused = hearing.paused;
  return in;
}

void FireEnginesEffect::hear(const Hearing& hearing) {
  // The place's own frame time. It is 0 when paused or when dt is not positive (the negated test
  // also catches NaN), and at most 0.1 s. The rig still receives the raw `dt` through `inputFrom`.
  const double d = hearing.paused || !(hearing.dt > 0) ? 0.0 : std::min(hearing.dt, 0.1);
  if (photos_) {
    // The slideshow is asked only on the main thread, so its change count is first read here.
    if (!generationRead_) {
      seenGeneration_ = photos_->generation();
      generationRead_ = true;
    }
    photos_->advance(d);
  }
  const FireEnginesInput in = inputFrom(hearing);
  // Must precede `turnPictures`, which compares the rig's `boardChanges` with the last count seen.
  rig_.step(in);
  writeLogRow(in);
  turnPictures(d);
  aspect_ = hearing.aspect > 0 ? hearing.aspect : 1.0f;
  // Screens narrower than 4:3 scale the scene up. Aspect 1.0 gives s ≈ 1.333, width 1.333, height
  // 1.333; aspect 16/9 gives s = 1, width 1.778, height 1.
  const float s = aspect_ < 4.0f / 3.0f ? (4.0f / 3.0f) / aspect_ : 1.0f;
  sceneWidth_ = aspect_ * s;
  sceneHeight_ = s;
  // One screen pixel in scene units: 2·s spread over the screen's rows, with a height of 0 counted
  // as 1.
  pixel_ = 2 * s / float(std::max<std::uint32_t>(hearing.height, 1));
  fillBlock();
}

void FireEnginesEffect::turnPictures(double d) {
  // Paused or zero-length frames leave the pictures, the turn and the friends' fade untouched.
  if (!(d > 0)) return;
  // Without a ready slideshow the wall falls back to the friends. Both pictures drop and the turn
  // resets. Each board change cues the deck, whose fade then advances.
  if (!photos_ || !photos_->ready()) {
    picture_.reset();
    incoming_.reset();
    turn_ = turnSpeed_ = 0;
    wantPicture_ = true;
    if (rig_.boardChanges != seenBoardChanges_) {
      seenBoardChanges_ = rig_.boardChanges;
      friends_.cue();
    }
    friends_.fadeStep(d);
    return;
  }
  if (photos_->generation() != seenGeneration_) {
    seenGeneration_ = photos_->generation();
    wantPicture_ = true;
  }
  if (rig_.boardChanges != seenBoardChanges_) {
    seenBoardChanges_ = rig_.boardChanges;
    // A board change steps the slideshow only while a picture is shown and none is turning in. A
    // change that arrives mid-turn is marked as seen without advancing.
    if (picture_ && !incoming_) {
      photos_->step(1);
      wantPicture_ = true;
    }
  }
  if (wantPicture_ && !incoming_) {
    const SlideshowFrame frame = photos_->frame();
    // A frame equal to the shown picture is not turned in. `wantPicture_` stays set, so the next
    // frame asks again.
    if (frame.current && frame.current != picture_) {
      incoming_ = frame.current;
      wantPicture_ = false;
      turn_ = turnSpeed_ = 0;
    }
  }
  if (!incoming_) return;
  // The turn is a spring toward 1 with stiffness 1.69 and damping 2.6, so ζ = 2.6/(2·1.3) = 1
  // (critically damped). It runs in substeps of at most 1/240 s; e.g. d = 0.1 gives n = 24 and h ≈
  // 0.00417.
  const int n = std::max(1, int(std::ceil(d * 240)));
  const double h = d / n;
  for (int i = 0; i < n; ++i) {
    turnSpeed_ += h * (-2.6 * turnSpeed_ - 1.69 * (turn_ - 1));
    turn_ += h * turnSpeed_;
  }
  // Past 0.995 the incoming picture becomes the shown one. `turn_` is not reset here, but `b[3]`
  // writes 0 while nothing is incoming.
  if (turn_ > 0.995) {
    picture_ = std::move(incoming_);
    incoming_.reset();
  }
}

// Slots not written below stay 0 from `fill(0)`, and so do the slots of dead drops, puffs and
// puddles.
void FireEnginesEffect::fillBlock() {
  FireEnginesBlock& b = block_;
  b.fill(0);
  const FireEnginesRig& r = rig_;
  b[0] = aspect_;
  b[1] = pixel_;
  b[2] = picture_ ? 1.0f : 0.0f;
  b[3] = incoming_ ? float(std::clamp(turn_, 0.0, 1.0)) : 0.0f;
  // These fill b[4] to b[17] in order.
  const double values[] = {r.squash.value, r.swing.value, (1 - r.quiet) * r.midPulse, r.quiet, r.pumperX,
                           r.pumperSway.value, r.pumperTilt.value, r.pumperSquash.value, -0.873,
                           r.squash.value - 0.257, r.elevation.value, r.length.value, r.lookX.value, r.lookY.value};
  for (std::size_t i = 0; i < std::size(values); ++i) b[4 + i] = float(values[i]);
  b[20] = float(r.toyBob.value);
  b[21] = float(r.toyRock.value);
  b[24] = aspectOf(picture_);
  b[25] = aspectOf(incoming_);
  // Water box: grows over each live puddle's ring (drawn radius plus 0.02), then over each live
  // hose drop, and lands in b[28..31]. For a puddle of age 0.5 the ring is 0.065 + 0.012 + 0.02 =
  // 0.097.
  std::array<double, 4> water = kNoBox;
  for (const FirePuddle& p : r.puddles) {
    if (!p.live) continue;
    const double ring = 0.065 * 2 * p.age + 0.012 + 0.02;
    water = {std::min(water[0], p.x - ring), std::min(water[1], p.y - ring), std::max(water[2], p.x + ring),
             std::max(water[3], p.y + ring)};
  }
  dropBox(r.drops, &b[28], water);
  for (int k = 0; k < 3; ++k) b[32 + k] = float(r.toyAmount[k].value);
  b[36] = float(fireSmoother(r.pumperLadderRaise) * 1.22);
  b[37] = float(fireSmoother(r.pumperLadderRaise));
  b[38] = float(r.climb.value);
  b[39] = float(fireSmoother(r.firefighterOut));
  b[40] = float(r.armAngle.value);
  b[41] = float(r.armRaise.value);
  for (int k = 0; k < 8; ++k) b[44 + k] = float(r.beatWave[k].value);
  b[52] = float(fireSmoother(r.driverLean));
  b[53] = float(r.waveAngle.value);
  b[54] = float(fireSmoother(r.act5Amount) * 1.9 - 1.35);
  // Pumper drops get their own box in b[56..59], starting inverted again.
  std::array<double, 4> pumperWater = kNoBox;
  dropBox(r.pumperDrops, &b[56], pumperWater);
  b[60] = float(friends_.shown);
  b[61] = float(friends_.next);
  b[62] = float(std::clamp(friends_.fade, 0.0, 1.0));
  b[64] = sceneWidth_;
  b[65] = sceneHeight_;
  // Four slots per puff from b[68]; 16 puffs end at b[131], just before the hose drops.
  for (std::size_t i = 0; i < r.puffs.size(); ++i) {
    const FirePuff& p = r.puffs[i];
    if (!p.live) continue;
    float* out = &b[68 + 4 * i];
    const double sway = 0.03 * std::sin(6 * p.travelled + 2 * std::numbers::pi * p.phase) *
                        std::clamp(p.travelled / 0.2, 0.0, 1.0);
    out[0] = float(p.x + sway);
    out[1] = float(p.y);
    out[2] = float(p.size);
    // Opacity fades in over the first 0.05 travelled, out as y nears 1.02, and out over the last
    // 0.1 before `reach`. For example, travelled 0.025, y 0.5 and reach 1 give 0.5·1·1 = 0.5.
    out[3] = float(std::clamp(p.travelled / 0.05, 0.0, 1.0) * std::clamp((1.02 - p.y) / 0.1, 0.0, 1.0) *
                   std::clamp((p.reach - p.travelled) / 0.1, 0.0, 1.0));
  }
  // Four slots per drop with the fourth left 0. The 96 hose drops fill 132..515 and the 24 pumper
  // drops fill 516..611.
  const auto writeDrops = [&](const auto& drops, std::size_t at) {
    for (std::size_t i = 0; i < drops.size(); ++i) {
      if (!drops[i].live) continue;
      b[at + 4 * i] = float(drops[i].x);
      b[at + 4 * i + 1] = float(drops[i].y);
      b[at + 4 * i + 2] = float(drops[i].radius);
    }
  };
  writeDrops(r.drops, 132);
  writeDrops(r.pumperDrops, 516);
  for (std::size_t i = 0; i < r.puddles.size(); ++i) {
    const FirePuddle& p = r.puddles[i];
    if (!p.live) continue;
    // The 16 puddles fill 612..675, the end of the block. The ring grows 0.13 per unit of age from
    // 0.012, and the fourth slot is 0.75·(1 − 2·age); e.g. age 0.25 gives 0.375.
    float* out = &b[612 + 4 * i];
    out[0] = float(p.x);
    out[1] = float(p.y);
    out[2] = float(0.065 * 2 * p.age + 0.012);
    out[3] = float(0.75 * (1 - 2 * p.age));
  }
}

void FireEnginesEffect::writeLogRow(const FireEnginesInput& in) {
  char more[32];
  std::snprintf(more, sizeof more, "\tbands\t%zu", in.bandCount);
  // `log_.open` is asked every frame; when it answers false the frame writes no row.
  if (!log_.open(kTag, "LUM_FIREENGINES_LOG", "fireengines", seed_, kColumns, more)) return;
  std::FILE* file = log_.file();
  log_.startRow(0);
  // Writing with %.17g keeps every double exact when it is read back.
  std::fprintf(file, "\t%.17g\t%.17g\t%d\t%d\t%d\t%.9g\t%d\t%d\t%.9g\t%d", in.dt, in.beats, in.paused,
               in.melodyRunning, in.melodyVoiced, double(in.melodyNote), in.onset, in.kick, double(in.kickStrength),
               in.section);
  for (std::size_t i = 0; i < in.bandCount; ++i) std::fprintf(file, "\t%.9g", double(in.bands[i]));
  const auto live = [](const auto& drops) {
    return int(std::count_if(drops.begin(), drops.end(), [](const FireDrop& d) { return d.live; }));
  };
  std::fprintf(file, "\t%d\t%.6f\t%.6f\t%.6f\t%d", rig_.act, rig_.pumperX, rig_.elevation.value, rig_.length.value,
               live(rig_.drops) + live(rig_.pumperDrops));
  std::array<std::uint32_t, 8> across{}, touching{};
  // Eight across masks and eight touching masks, one bit per kind, close the row before squash.
  rig_.contactMasks(across, touching);
  for (const std::uint32_t mask : across) std::fprintf(file, "\t%u", mask);
  for (const std::uint32_t mask : touching) std::fprintf(file, "\t%u", mask);
  std::fprintf(file, "\t%.6f", rig_.squash.value);
  log_.endRow();
}

void FireEnginesEffect::drawToScreen(const ScreenDraw& screen) {
  // Does nothing without a scope, or before `create` has built the pipeline.
  if (!screen.scope || !pipeline_) return;
  EncodeScope& scope = *screen.scope;
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setPipeline(pipeline_);
  // Empty picture slots bind `blank_`, so slots 0 and 1 both hold a texture at every draw.
  scope.setTexture((picture_ ? picture_ : blank_)->readView(), 0);
  scope.setTexture((incoming_ ? incoming_ : blank_)->readView(), 1);
  scope.setUniforms(block_.data(), sizeof(block_));
  scope.drawFullscreenTriangle();
}

void FireEnginesEffect::statistics(std::vector<StatLine>& lines) {
  // Negative counts are clamped to 0 before the unsigned cast, so none reports as a huge number.
  addCountStat(lines, "drops thrown", std::uint64_t(std::max(0, rig_.dropsThrown)));
  addCountStat(lines, "drops landed", std::uint64_t(std::max(0, rig_.dropsLanded)));
  addCountStat(lines, "board changes", std::uint64_t(std::max(0, rig_.boardChanges)));
}

std::unique_ptr<EffectModule> makeFireEngines() { return std::make_unique<FireEnginesEffect>(); }

}  // namespace lum
