/*
 * Runs the halftime stadium scene as an effect module. create builds the pipelines and uploads the
 * stadium, crowd, card picture and the default card block. hear runs once per frame: it advances
 * time, blimp, tempo, skycam, sky and events, steps the stunt state machine with cues(), copies
 * its show into uniforms_ and culls the crowd with the new camera. The state machine calls back
 * into this object to load picture slots or rebuild cards. encode renders any projected place into
 * its slot's render target, and drawToScreen then draws sky, cards, people, bowl, flags, glows and
 * blimp from uniforms_. Because drawing relies on what hear computed, hear must run before the
 * frame's encode and drawToScreen.
 */
#include "places/vol2/HalftimeEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <span>

#include "effect/EffectProjector.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "os/Tunables.h"
#include "places/common/BusyBoxFrame.h"
#include "places/vol2/HalftimeCardPicture.h"
#include "places/vol2/HalftimeCrowd.h"
#include "places/vol2/HalftimeSky.h"
#include "places/vol2/HalftimeStadium.h"
#include "render/EncodeScope.h"
#include "render/FramePasses.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/Resources.h"
#include "render/TextureDescription.h"
#include "win/PhotoSlideshow.h"

namespace lum {
namespace {

// The place's four letters, HALF, read as one number.
constexpr std::uint32_t kSeedTag = 0x48414c46;
constexpr int kBlockColumns = 65;
constexpr std::uint32_t kProjectedSide = 384;
constexpr float kHalfView = 0.36397025f;
constexpr float kMoonDirection[3] = {-0.23072504f, 0.30070582f, 0.925387442f};
constexpr std::uint8_t kArrowKeys = 16;

// An empty list uploads nothing and returns null, so callers report a count of zero for it.
template <class T>
std::shared_ptr<Buffer> upload(RenderDevice& device, const std::vector<T>& items) {
  return items.empty() ? nullptr : device.createBuffer(items.data(), items.size() * sizeof(T));
}

void copy3(float* to, const std::array<float, 3>& from) { std::copy(from.begin(), from.end(), to); }

// A variable read every frame: its number clamped to [low, high], or nothing; a bad value is told once.
std::optional<float> hourlyNumber(const char* name, float low, float high, bool& told) {
  const char* text = std::getenv(name);
  if (!text) return std::nullopt;
  const std::optional<double> value = decimalIn(text);
  if (!value || !std::isfinite(*value)) {
    if (!told) logErr("%s: %s=%s is not a number; ignored.\n", HalftimeEffect::kTag, name, text);
    told = true;
    return std::nullopt;
  }
  return std::clamp(float(*value), low, high);
}

// The largest absolute sample; an empty wave gives 0.
float peakOf(std::span<const float> wave) {
  float peak = 0;
  for (float s : wave) peak = std::max(peak, std::fabs(s));
  return peak;
}

// The mean of the bands, in which negative or non-finite bands count as zero but still count
// toward the divisor. For example, {0.2, NaN, -1, 0.6} gives 0.8 / 4 = 0.2.
float levelOf(const Hearing& hearing) {
  if (!hearing.bands || hearing.bandCount == 0) return 0;
  double sum = 0;
  for (std::size_t i = 0; i < hearing.bandCount; ++i) {
    const float v = hearing.bands[i];
    if (std::isfinite(v)) sum += std::max(v, 0.0f);
  }
  return float(sum / double(hearing.bandCount));
}

// These four states form the break, during which no new section countdown is started or
// decremented.
bool onBreak(StuntState state) {
  return state == StuntState::stowing || state == StuntState::waiting || state == StuntState::waving ||
         state == StuntState::swaying;
}

}  // namespace

// Always reports the arrows as handled. Without ready photos it only returns a message, leaving
// stepped and the value unchanged.
CommandResult halftimeArrows(PhotoSlideshow* photos, std::int32_t direction, bool& stepped) {
  CommandResult result;
  result.handled = true;
  if (!photos || !photos->ready()) {
    result.message = "sports: no pictures of the person's are chosen; the arrows step through those";
    return result;
  }
  photos->step(direction);
  stepped = true;
  result.value = direction < 0 ? -1 : 1;
  result.message = direction < 0 ? "sports: the picture before, now" : "sports: the next picture, now";
  return result;
}

HalftimeEffect::HalftimeEffect() = default;

HalftimeEffect::~HalftimeEffect() {
  // The pictures shown go before the projected place; the card picture, buffers and pipelines follow as members.
  stunt_.release();
  projected_.reset();
}

bool HalftimeEffect::create(const EffectContext& context) {
  device_ = context.device;
  if (!device_) {
    logErr("%s: halftime needs a render device.\n", kTag);
    return false;
  }
  // Every pipeline renders to RGBA16Float. Only the glow passes true, which sets both additive
  // flags.
  const auto make = [&](const char* vertex, const char* fragment, bool additive = false) {
    return device_->createPipeline(vertex, fragment, PixelFormat::RGBA16Float, true, additive, false, additive, 1);
  };
  sky_ = make("fullscreenVertex", "halftimeSkyFragment");
  bowl_ = make("halftimeBowlVertex", "halftimeBowlFragment");
  bowlCut_ = make("halftimeBowlVertex", "halftimeBowlCutFragment");
  // On the processor, which sets up every triangle of the crowd itself, a person leaves out the torso's sides and
  // draws hanging arms as a widened torso front.
  person_ = make(context.tier.processor ? "halftimePersonCoarseVertex" : "halftimePersonVertex",
                 "halftimePersonFragment");
  card_ = make("halftimeCardVertex", "halftimeCardFragment");
  blimp_ = make("halftimeBlimpVertex", "halftimeBlimpFragment");
  flag_ = make("halftimeFlagVertex", "halftimeFlagFragment");
  glow_ = make("halftimeGlowVertex", "halftimeGlowFragment", true);
  if (!sky_ || !bowl_ || !bowlCut_ || !person_ || !card_ || !blimp_ || !flag_ || !glow_) {
    logErr("%s: halftime's pass could not be built, so this effect cannot run.  Any other effect will still "
           "start.\n",
           kTag);
    return false;
  }
  // The stadium and crowd are built before the check below; a card picture or card block that
  // fails to upload does not stop create.
  buildStadium();
  placeCrowd(context.tier.processor);
  makeCardPicture(context);
  buildCardBlock(kBlockColumns);
  photos_ = context.photos;
  projector_ = context.projector;
  // The photos' current generation is recorded so the stunt can tell new choices from those
  // already present at start.
  stunt_.rememberGeneration(photos_ ? photos_->generation() : 0);
  if (!stadium_ || !people_) {
    logErr("%s: halftime's stadium could not be built.\n", kTag);
    return false;
  }
  logOut("%s: %u triangles of stadium, %u people, %u cards.\n", kTag, stadiumCount_ / 3, personCount_, cardCount_);
  // The seed is tagged for this place. With fixed seeds, the random starting wave, tempo phase and
  // blimp offset keep their defaults.
  counter_ = seedFor(context.launch, kSeedTag);
  if (!fixedSeeds()) {
    const HalftimeStart start = halftimeStartDraws(counter_, kCardWaves, 150);
    stunt_.setBaseWave(start.wave);
    tempo_.phase = start.phase;
    blimpOffset_ = start.offset;
  }
  return true;
}

void HalftimeEffect::buildStadium() {
  const StadiumMesh mesh = stadiumMesh();
  glows_ = upload(*device_, mesh.glows);
  glowCount_ = glows_ ? std::uint32_t(mesh.glows.size()) : 0;
  flags_ = upload(*device_, mesh.flags);
  flagCount_ = flags_ ? std::uint32_t(mesh.flags.size()) : 0;
  firstPart_ = std::uint32_t(mesh.firstPart);
  stadiumCount_ = std::uint32_t(mesh.vertices.size());
  stadium_ = upload(*device_, mesh.vertices);
}

// Only the processor path keeps a copy of the crowd and a dynamic buffer big enough for all of it,
// so any culled subset fits. If that buffer cannot be made, seenPeople_ stays null and the whole
// crowd is drawn.
void HalftimeEffect::placeCrowd(bool processor) {
  std::vector<PersonInstance> people = crowdInstances();
  people_ = upload(*device_, people);
  personCount_ = std::uint32_t(people.size());
  if (!processor || people.empty()) return;
  seenPeople_ = device_->createDynamicBuffer(people.size() * sizeof(PersonInstance));
  if (!seenPeople_) return;
  seenCrowd_.reserve(people.size());
  crowd_ = std::move(people);
}

void HalftimeEffect::gatherPeopleInView() {
  seenFresh_ = false;
  if (!seenPeople_) return;
  peopleInView(crowd_, uniforms_, seenCrowd_);
  // Fresh means nothing was seen, so there is nothing to upload, or the upload succeeded; a failed
  // update makes drawCrowd fall back to the full crowd.
  seenFresh_ =
      seenCrowd_.empty() || seenPeople_->update(seenCrowd_.data(), seenCrowd_.size() * sizeof(PersonInstance));
}

std::span<const std::shared_ptr<DynamicBuffer>> HalftimeEffect::frameWatchers() {
  // The dynamic buffer is reported only in a frame that uploaded a non-empty culled set.
  if (!seenFresh_ || seenCrowd_.empty()) return {};
  return {&seenPeople_, 1};
}

void HalftimeEffect::drawCrowd(EncodeScope& scope) {
  // Without this frame's people in view (elsewhere than on the processor, or no copy of their buffer free) the
  // whole crowd is drawn.
  const bool seenOnly = seenFresh_;
  const std::uint32_t count = seenOnly ? std::uint32_t(seenCrowd_.size()) : personCount_;
  if (count == 0) return;
  scope.setVertexBuffer(seenOnly ? std::shared_ptr<Buffer>(seenPeople_) : people_, 1);
  // Each person instance expands to 48 vertices.
  scope.drawTrianglesInstanced(48, 0, count, 0);
}

void HalftimeEffect::makeCardPicture(const EffectContext& context) {
  const CardPicture picture = lum::makeCardPicture(context.text, kTag);
  // The row pitch equals the width because the picture has one byte per pixel.
  cardPicture_ = device_->createTexture(describePicture(picture.width, picture.height, PixelFormat::R8Unorm),
                                        picture.bytes.data(), picture.width);
  stunt_.setCardPicture(cardPicture_);
  if (const char* path = std::getenv("LUM_HALFTIME_PICTURE")) writeCardPicture(picture, path);
}

void HalftimeEffect::buildCards(const std::vector<CardInstance>& cards) {
  cards_ = upload(*device_, cards);
  cardCount_ = cards_ ? std::uint32_t(cards.size()) : 0;
}

void HalftimeEffect::buildCardBlock(int asked) {
  buildCards(cardBlock(asked, cardColumns_));
  // The 32 here is the block's row count, kBlockRows in the crowd code.
  logOut("%s: a block of %d by %d cards.\n", kTag, cardColumns_, 32);
}

void HalftimeEffect::buildStandCards(float aspect) {
  buildCards(standCards(aspect, cardColumns_));
  logOut("%s: %u cards, the picture once on each stand, %d cards across on a long side.\n", kTag, cardCount_,
         cardColumns_);
}

StuntCues HalftimeEffect::cues() const {
  StuntCues c;
  c.quiet = quiet_.quiet;
  c.newBeat = newBeat_;
  c.loudHit = loudHit_;
  c.projector = projector_ != nullptr;
  c.placeRequested = requestedPlace_ >= 0;
  if (photos_) {
    const SlideshowFrame frame = photos_->frame();
    // An incoming slide is offered ahead of the current one.
    c.offer = frame.incoming ? frame.incoming : frame.current;
    c.generation = photos_->generation();
  }
  c.stepped = stepped_;
  return c;
}

void HalftimeEffect::hear(const Hearing& hearing) {
  const double dt = std::max(hearing.dt, 0.0);
  // Time advances only while unpaused, and a negative dt counts as zero.
  if (!hearing.paused) ownTime_ += dt;
  const float t = float(ownTime_);

  const BlimpCrossing blimp = blimpAt(t, blimpOffset_);
  copy3(uniforms_.blimp, blimp.position);
  uniforms_.blimpProgress = blimp.progress;
  uniforms_.blimpHeading = blimp.heading;

  const float peak = peakOf(hearing.wave);
  const bool quiet = quiet_.update(peak, float(hearing.dt), hearing.paused);
  tempo_.advance(hearing.paused ? 0 : dt, levelOf(hearing), quiet);
  // Each unpaused frame with a section mark moves the counter by one here, and stepEvents adds two
  // more when dt is positive.
  if (!hearing.paused && hearing.section != 0) ++counter_;

  // The skycam follows the tempo's phase, so tempo must advance first; the blimp can then pull the
  // aim toward itself.
  const SkycamPlace skycam = skycamAt(tempo_.phase, t);
  const Point3 aim =
      aimWithBlimp(skycam.camera, skycam.target, blimp.position, blimp.weight, hearing.aspect, blimp.parking,
                   blimp.parked);
  const CameraBasis basis = cameraBasis(skycam.camera, aim);
  copy3(uniforms_.camera, skycam.camera);
  copy3(uniforms_.right, basis.right);
  copy3(uniforms_.up, basis.up);
  copy3(uniforms_.forward, basis.forward);
  uniforms_.aspect = hearing.aspect;
  uniforms_.halfView = kHalfView;
  uniforms_.time = t;
  // The angle per pixel row is twice kHalfView spread over the rows; a height of 0 is treated as
  // 1.
  uniforms_.pixelAngle = 0.7279405f / float(hearing.height == 0 ? 1 : hearing.height);
  stepSky(hearing);

  kept_ = hearing;
  if (photos_) photos_->advance(hearing.paused ? 0 : dt);
  stepEvents(hearing, peak);
  uniforms_.beatFraction = float(hearing.beats - std::floor(hearing.beats));
  uniforms_.beatPair = float(std::fmod(hearing.beats, 2.0) / 2);
  // A new countdown starts when none is running, no stow is pending and the crowd is not on break.
  // It lasts 3 + min(int(3 * draw), 2) sections, which is 3, 4 or 5 for draws from 0 to 1.
  if (sectionCountdown_ <= 0 && !stowRequest_ && !onBreak(stunt_.state())) {
    sectionCountdown_ = 3 + std::min(int(3 * counterDraw(counter_)), 2);
  }

  // The stunt reads this frame's cues, including stepped_, and may call back into this object.
  // stepped_ is cleared afterwards so one arrow press counts once.
  stunt_.step(ownTime_, cues(), stowRequest_, counter_, *this);
  stepped_ = false;
  const StuntShow& show = stunt_.show();
  uniforms_.raised = show.raised;
  uniforms_.sinceFlip = show.sinceFlip;
  uniforms_.wave = show.wave;
  uniforms_.activeSlot = show.activeSlot;
  uniforms_.fade = show.fade;
  uniforms_.kinds[0] = show.kinds[0];
  uniforms_.kinds[1] = show.kinds[1];
  uniforms_.waveAngle = show.waveAngle;
  uniforms_.waveStart = show.waveStart;
  uniforms_.waveEnvelope = show.waveEnvelope;
  uniforms_.waveDirection = show.waveDirection;
  uniforms_.sway = show.sway;
  uniforms_.blimpKind = show.shownKind;
  uniforms_.blimpAspect = show.shownAspect;
  // Culling uses the camera just written into uniforms_, so it has to follow those copies.
  gatherPeopleInView();

  // While verbose, the sky state is logged on the first frame and every 600 frames after it.
  if (frames_++ % 600 == 0 && verbose()) {
    logOut("%s: hour %.2f, sun %.1f degrees, floodlights %.2f, night %.2f, moon phase %.3f\n", kTag, hourShown_,
           sunElevation_, uniforms_.floodlights, uniforms_.night, uniforms_.moonPhase);
  }
}

void HalftimeEffect::stepSky(const Hearing& hearing) {
  // LUM_HALFTIME_HOUR and LUM_HALFTIME_MOON, when set to numbers, replace the clock's local hour
  // and moon phase.
  hourShown_ = hourlyNumber("LUM_HALFTIME_HOUR", 0, 24, hourTold_).value_or(localHour(hearing.clock));
  const SunState sun = sunAt(hourShown_);
  sunElevation_ = sun.elevation;
  copy3(uniforms_.sun, sun.direction);
  copy3(uniforms_.sunlight, sun.sunlight);
  copy3(uniforms_.zenith, sun.zenith);
  copy3(uniforms_.horizon, sun.horizon);
  uniforms_.floodlights = sun.floodlights;
  uniforms_.night = sun.night;
  uniforms_.moonPhase = hourlyNumber("LUM_HALFTIME_MOON", 0, 1, moonTold_).value_or(moonPhase(hearing.clock));
  std::copy(std::begin(kMoonDirection), std::end(kMoonDirection), uniforms_.moon);
}

void HalftimeEffect::stepEvents(const Hearing& hearing, float peak) {
  newBeat_ = false;
  const double dt = std::max(hearing.dt, 0.0);
  if (!hearing.paused && dt > 0) {
    // A beat is new when the whole-beat count rises. lastBeats_ is only updated on unpaused frames
    // with positive dt, so a pause does not count as a beat.
    newBeat_ = std::floor(hearing.beats) > std::floor(lastBeats_);
    lastBeats_ = hearing.beats;
    if (hearing.section != 0) {
      const std::uint32_t m = murmurFinal(counter_);
      const float r = sectionDraw(m);
      counter_ += 2;
      // About one section mark in five asks for a place, drawn from a second hash of the same
      // value and clamped to 0 to 8. projectPlace tries that place first.
      if (r < 0.2f) requestedPlace_ = std::clamp(int(9 * sectionDraw(murmurFinal(m ^ 0x9e3779b9u))), 0, 8);
      // The countdown runs down one per section mark; reaching zero requests a stow, and hear then
      // waits for it before starting another.
      if (!onBreak(stunt_.state()) && sectionCountdown_ > 0 && --sectionCountdown_ == 0) stowRequest_ = true;
    }
    // Exponential smoothing with a 2.5 s time constant; at dt = 1/60 each frame moves about 0.66%
    // of the way to the new peak.
    smoothedPeak_ += (peak - smoothedPeak_) * float(1 - std::exp(-dt / 2.5));
  }
  // A loud hit needs a peak above 0.06, an onset, and a peak 45% above the smoothed level.
  loudHit_ = peak > 0.06f && hearing.onset && peak > 1.45f * smoothedPeak_;
}

void HalftimeEffect::closeProjection() {
  projected_.reset();
  projectedSlot_ = -1;
}

// A slide chosen by the person wins over projecting a place. If projecting fails, the slot is left
// as it was, though any previous projection has already been closed.
bool HalftimeEffect::loadSlot(int slot) {
  PictureSlot& s = stunt_.slots()[std::size_t(slot)];
  if (std::shared_ptr<Texture> offer = cues().offer) {
    s.kind = SlotKind::chosenPicture;
    s.picture = offer;
    stunt_.setLastShown(std::move(offer));
    return true;
  }
  if (!projectPlace(slot)) return false;
  s.kind = SlotKind::projectedPlace;
  s.picture.reset();
  stunt_.setLastShown(nullptr);
  return true;
}

// Places are tried from the requested one, or else from the one after the last shown, wrapping
// round. The shown place goes last so it repeats only when no other can project. With four places,
// shown 1 and no request, the order is 2, 3, 0, 1.
bool HalftimeEffect::projectPlace(int slot) {
  closeProjection();
  if (!projector_) return false;
  PictureSlot& s = stunt_.slots()[std::size_t(slot)];
  // The slot's render target is made once, square at kProjectedSide, and reused on later
  // projections.
  if (!s.target) {
    TextureDescription description = describePicture(kProjectedSide, kProjectedSide, PixelFormat::RGBA16Float);
    description.read = 1;
    s.target = device_->createRenderTarget(description);
    if (!s.target) return false;
  }
  const int count = int(kProjectablePlaces.size());
  const int requested = requestedPlace_;
  // A request is used once, whether or not its place projects.
  requestedPlace_ = -1;
  const int start = requested >= 0 ? requested : (shownPlace_ >= 0 ? shownPlace_ + 1 : 0);
  std::array<bool, kProjectablePlaces.size()> failed{};
  std::array<int, kProjectablePlaces.size()> order{};
  int n = 0;
  for (int k = 0; k < count; ++k) {
    const int index = (start + k) % count;
    if (index != shownPlace_) order[std::size_t(n++)] = index;
  }
  if (shownPlace_ >= 0) order[std::size_t(n++)] = shownPlace_;
  for (int k = 0; k < n; ++k) {
    const int index = order[std::size_t(k)];
    const char* name = kProjectablePlaces[std::size_t(index)];
    if (failed[std::size_t(index)] || !projector_->mayProject(name)) continue;
    projected_ = projector_->project(name, kProjectedSide, kProjectedSide);
    if (!projected_) {
      failed[std::size_t(index)] = true;
      continue;
    }
    shownPlace_ = index;
    projectedSlot_ = slot;
    logOut("%s: the cards show %s\n", kTag, name);
    return true;
  }
  return false;
}

void HalftimeEffect::encode(const FrameEncoder& encoder) {
  if (!encoder.passes) return;
  auto& slots = stunt_.slots();
  // The projected place is rendered into its slot's target only on unpaused frames, using the
  // Hearing kept by hear.
  if (projected_ && projectedSlot_ >= 0 && !kept_.paused) {
    if (RenderTarget* target = slots[std::size_t(projectedSlot_)].target.get()) {
      projected_->projectThroughDoor(kept_, *encoder.passes, *target);
    }
  }
  for (PictureSlot& slot : slots) {
    // The targets of every projected slot are kept for the frame passes, including those not
    // redrawn this frame.
    if (slot.kind == SlotKind::projectedPlace && slot.target) encoder.passes->keep(slot.target);
  }
}

// A projected slot shows its target, a slot with a picture shows that picture, and otherwise the
// card picture is shown.
const TextureReadView* HalftimeEffect::slotPicture(int slot) const {
  const PictureSlot& s = stunt_.slots()[std::size_t(slot)];
  if (s.kind == SlotKind::projectedPlace && s.target) return &s.target->readView();
  if (s.picture) return &s.picture->readView();
  return cardPicture_ ? &cardPicture_->readView() : nullptr;
}

void HalftimeEffect::drawToScreen(const ScreenDraw& screen) {
  if (!sky_ || !screen.scope) return;
  EncodeScope& scope = *screen.scope;
  scope.setPipeline(sky_);
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setUniforms(&uniforms_, sizeof uniforms_);
  scope.drawFullscreenTriangle();

  const TextureReadView* first = slotPicture(0);
  const TextureReadView* second = slotPicture(1);
  // Cards are drawn only while raised and with both slot pictures available; the stunt's two slots
  // feed texture indices 0 and 1.
  if (cards_ && cardPicture_ && uniforms_.raised > 0 && first && second) {
    scope.setPipeline(card_);
    scope.setDepthState(screen.depthOn);
    scope.setUniforms(&uniforms_, sizeof uniforms_);
    scope.setVertexBuffer(cards_, 1);
    scope.setTexture(*first, 0);
    scope.setTexture(*second, 1);
    scope.drawTrianglesInstanced(6, 0, cardCount_, 0);
  }
  scope.setPipeline(person_);
  scope.setDepthState(screen.depthOn);
  scope.setUniforms(&uniforms_, sizeof uniforms_);
  drawCrowd(scope);

  scope.setPipeline(bowl_);
  scope.setDepthState(screen.depthOn);
  scope.setUniforms(&uniforms_, sizeof uniforms_);
  scope.setVertexBuffer(stadium_, 1);
  // The bowl's vertices split at firstPart_: the first part uses the plain fragment and the rest
  // uses the cut fragment.
  scope.drawTriangles(firstPart_, 0);
  scope.setPipeline(bowlCut_);
  scope.drawTriangles(stadiumCount_ - firstPart_, firstPart_);

  if (flags_) {
    scope.setPipeline(flag_);
    scope.setDepthState(screen.depthOn);
    scope.setUniforms(&uniforms_, sizeof uniforms_);
    scope.setVertexBuffer(flags_, 1);
    scope.drawTrianglesInstanced(72, 0, flagCount_, 0);
  }
  // Glows blend additively with depth off, and only while the floodlights are on.
  if (glows_ && uniforms_.floodlights > 0) {
    scope.setPipeline(glow_);
    scope.setDepthState(screen.depthOff);
    scope.setUniforms(&uniforms_, sizeof uniforms_);
    scope.setVertexBuffer(glows_, 1);
    scope.drawTrianglesInstanced(6, 0, glowCount_, 0);
  }
  // The blimp shows whichever slot the stunt names, drawn last with depth off.
  const TextureReadView* shown = slotPicture(stunt_.show().shownSlot);
  if (uniforms_.blimpProgress > 0 && shown) {
    scope.setPipeline(blimp_);
    scope.setDepthState(screen.depthOff);
    scope.setUniforms(&uniforms_, sizeof uniforms_);
    scope.setTexture(*shown, 0);
    scope.drawTriangles(6, 0);
  }
}

CommandResult HalftimeEffect::command(std::uint8_t code, std::int32_t direction) {
  // Only the arrow keys' code is handled; any other code returns a default result.
  if (code != kArrowKeys) return {};
  return halftimeArrows(photos_, direction, stepped_);
}

std::unique_ptr<EffectModule> makeHalftime() { return std::make_unique<HalftimeEffect>(); }

}  // namespace lum
