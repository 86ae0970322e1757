/*
 * Drives the xylophone place from the music each frame and packs it for drawing. hear() turns
 * Hearing into an XylophoneInput, with non-finite numbers set to zero, loudness and chroma
 * computed, steps the XylophoneState built by makeState, and may log one tab-separated row.
 * fillBlock() reads that state back into the float block that the shader side reads, and
 * writeView() fills in the view numbers. Nothing is done until makeState has run, because hear and
 * fillBlock return early without a state.
 */
#include "places/vol7/XylophoneEffect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "hearing/Heard.h"
#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"

namespace lum {
namespace {

// Passed with the launch to seedFor, so this place gets a seed of its own from the shared launch
// seed.
constexpr std::uint32_t kSeedTag = 9;

// The bars' paint in sRGB, from the left.
constexpr float kBarPaint[8][3] = {{1.0f, 0.5608f, 0.6588f}, {1.0f, 0.698f, 0.4902f},  {1.0f, 0.8863f, 0.4784f},
                                   {0.651f, 0.9216f, 0.5608f}, {0.498f, 0.8627f, 0.9216f}, {0.5529f, 0.7137f, 1.0f},
                                   {0.7451f, 0.6078f, 1.0f},  {1.0f, 0.6235f, 0.8667f}};
// Unlike the bar colours, these go into the block without passing through linear().
constexpr float kMalletPaint[2][3] = {{0.10702f, 0.67244f, 0.19462f}, {1.0f, 0.46778f, 0.02029f}};

float linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

float smoothstep(float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  return x * x * (3 - 2 * x);
}

// Keeps a NaN or infinite hearing value from reaching the state, where it would spread through
// every later step.
double finiteOrZero(double x) { return std::isfinite(x) ? x : 0.0; }

// The log's header. Its order must match the fields that writeRow prints. writeRow's first field
// starts with a tab, so the frame column comes before it through log_.startRow.
constexpr const char* kColumns =
    "frame\tseconds\tdt\tbeats\trate\tonset\tkick\tpaused\tsection\tloudness"
    "\tchroma0\tchroma1\tchroma2\tchroma3\tchroma4\tchroma5\tchroma6\tchroma7\tchroma8\tchroma9\tchroma10\tchroma11"
    "\tstrikes\tlift0\theight0\tx0\tbar0\tstruck0\tstriking0\tlift1\theight1\tx1\tbar1\tstruck1\tstriking1"
    "\tgrid\tgridLive\tbeater\tsquash\toctave";

}  // namespace

// Uses the chroma of the heard spectrum when it has any nonzero bin. Otherwise it falls back to
// the bands, and returns an all-zero chroma when neither is there.
Chroma xylophoneChroma(const Hearing& hearing) {
  if (hearing.heard) {
    const Chroma heard = chromaOfSpectrum(hearing.heard->spectrum, hearing.heard->nyquist);
    if (*std::max_element(heard.begin(), heard.end()) > 0) return heard;
  }
  if (!hearing.bands) return {};
  return chromaOfBands({hearing.bands, hearing.bandCount});
}

XylophoneEffect::~XylophoneEffect() = default;

std::uint32_t XylophoneEffect::stateSeed(const EffectContext& context) const {
  return seedFor(context.launch, kSeedTag);
}

void XylophoneEffect::makeState(std::uint32_t seed) {
  seed_ = seed;
  state_ = std::make_unique<XylophoneState>(seed);
}

void XylophoneEffect::hear(const Hearing& hearing) {
  if (!state_) return;
  XylophoneInput input;
  input.dt = finiteOrZero(hearing.dt);
  input.beats = finiteOrZero(hearing.beats);
  input.rate = finiteOrZero(hearing.rate);
  input.trackerBeats = finiteOrZero(hearing.trackerBeats);
  input.trackerLocked = hearing.trackerLocked;
  input.kick = hearing.kick;
  input.onset = hearing.onset;
  input.paused = hearing.paused;
  input.section = hearing.section;
  input.loudness = busyLoudness(hearing.wave);
  input.chroma = xylophoneChroma(hearing);
  state_->step(input);
  // A row is written only when log_.open succeeds for this tag, switch name and seed, and only
  // after the step, so it shows the state that this input produced.
  if (log_.open(kTag, "LUM_XYLOPHONE_LOG", "xylophone", seed_, kColumns)) writeRow(input);
}

void XylophoneEffect::writeRow(const XylophoneInput& input) {
  std::FILE* file = log_.file();
  // A paused frame adds no time to the log's seconds column.
  const double seconds = log_.startRow(input.paused ? 0.0 : input.dt);
  std::fprintf(file, "\t%.6f\t%.9g\t%.9g\t%.9g\t%d\t%d\t%d\t%d\t%.9g", seconds, input.dt, input.beats, input.rate,
               input.onset ? 1 : 0, input.kick ? 1 : 0, input.paused ? 1 : 0, static_cast<int>(input.section),
               double(input.loudness));
  for (const float value : input.chroma) std::fprintf(file, "\t%.9g", double(value));
  std::fprintf(file, "\t%d", static_cast<int>(state_->strikes()));
  for (const XylophoneMallet& mallet : state_->mallets()) {
    std::fprintf(file, "\t%.6f\t%.6f\t%.6f\t%d\t%d\t%d", double(mallet.angleLift - mallet.angle), double(mallet.drop),
                 double(mallet.headX), static_cast<int>(mallet.restBar), static_cast<int>(mallet.strikeCount),
                 mallet.swing != 0 ? 1 : 0);
  }
  std::fprintf(file, "\t%.9g\t%d\t%.6f\t%.6f\t%d", input.trackerBeats, input.trackerLocked ? 1 : 0,
               double(state_->boardBounce()), double(state_->bounceEnvelope()),
               static_cast<int>(state_->follower().reading.octave));
  log_.endRow();
}

// Width and height are raised to at least 1 so that a zero-sized view cannot divide by zero.
// block[2] is aspect over 1.55, capped at 1: a square view gives 0.645, and anything 1.55 wide or
// wider gives 1.
void XylophoneEffect::writeView(std::span<float> block, PixelSize size) const {
  const float aspect = float(std::max<std::uint32_t>(size.width, 1)) / float(std::max<std::uint32_t>(size.height, 1));
  block[0] = aspect;
  block[1] = float(std::max<std::uint32_t>(size.height, 1));
  block[2] = std::min(1.0f, aspect / 1.55f);
}

// Starts from all zeros on every call, so unused bar slots, note slots and the gaps in each group
// of four stay zero. Bars use groups of four from 12 and 44, mallets from 76, 84 and 92, the board
// 100 to 102, and notes from 104 and 136.
std::span<float> XylophoneEffect::fillBlock() {
  if (!state_) return {};
  const XylophoneState& s = *state_;
  std::fill(block_.begin(), block_.end(), 0.0f);
  float* b = block_.data();
  const float bounce = smoothstep(s.bounceLevel() / 0.6f);
  b[3] = s.playing();
  b[4] = -0.28f;
  b[5] = 0.175f;
  b[6] = 0.215f;
  b[7] = -1.19f;
  b[8] = -0.16f;
  b[10] = float(s.leader());
  for (int i = 0; i < XylophoneState::kBars; ++i) {
    const double u = s.sinceStruck(i);
    const float h = s.strikeStrength(i);
    b[12 + 4 * i] = 1.02f - 0.06f * float(i);
    // The bar wobbles with a sine that dies away as exp(-2u). Its glow fades with a time constant
    // of 0.1, so it falls to about 37% of the strike strength 0.1 after the strike.
    b[13 + 4 * i] = float(0.045 * h * std::exp(-2 * u) * std::sin(20.106193 * u));
    b[14 + 4 * i] = float(h * std::exp(-u / 0.1));
    for (int c = 0; c < 3; ++c) b[44 + 4 * i + c] = linear(kBarPaint[i][c]);
  }
  for (int k = 0; k < 2; ++k) {
    const XylophoneMallet& m = s.mallets()[k];
    b[76 + 4 * k] = m.headX;
    b[77 + 4 * k] = m.drop - 0.16f;
    b[78 + 4 * k] = m.angleLift;
    b[79 + 4 * k] = m.glow;
    // The mallet leans towards its target bar in proportion to the distance, reaching full lean at
    // 0.4 away. As the bounce level rises, the lean fades and the tilt moves from −0.55 to 0.05.
    const float lean = std::clamp((XylophoneState::barX(m.targetBar) - m.x) / 0.4f, -1.0f, 1.0f);
    b[84 + 4 * k] = lean * 0.8f * (1 - bounce);
    b[85 + 4 * k] = 0.05f * bounce - 0.55f * (1 - bounce);
    b[86 + 4 * k] = smoothstep((s.playing() - 0.12f) / 0.43f);
    b[87 + 4 * k] = std::clamp(0.55f + 0.9f * m.glow + 0.3f * s.bounceLevel(), 0.0f, 1.0f);
    for (int c = 0; c < 3; ++c) b[92 + 4 * k + c] = kMalletPaint[k][c];
    b[95 + 4 * k] = m.drop;
  }
  b[100] = s.boardBounce();
  b[101] = 1.3f - 0.437f * s.bounceEnvelope();
  b[102] = s.bounceKick();
  int shown = 0;
  for (const FloatingNote& note : s.notes()) {
    if (!note.active) continue;
    // Half a turn per beat. The fmod keeps the double small, and only the fractional part of the
    // turn adds to the note's own phase.
    const double turn = std::fmod((s.lastBeats() - note.spawnBeat) * 0.5, 1024.0);
    const double theta = 2 * std::numbers::pi * (turn - std::floor(turn)) + note.phase;
    const double age = note.age;
    float* n = b + 104 + 4 * shown;
    n[0] = note.x + float(0.035 * std::sin(theta));
    n[1] = note.y + float(0.26 * age);
    n[2] = note.size * float(0.7 + 0.3 * std::min(4 * age, 1.0));
    // Fades in over an age of 0.12 and fades out smoothly between ages 1.8 and 2.8. At age 0.06
    // the value is 0.5.
    n[3] = float(std::min(age / 0.12, 1.0)) * (1 - smoothstep(float(std::clamp(age - 1.8, 0.0, 1.0))));
    float* paint = b + 136 + 4 * shown;
    for (int c = 0; c < 3; ++c) paint[c] = linear(kBarPaint[note.bar][c]);
    paint[3] = float(0.25 * std::sin(theta + 1.3));
    ++shown;
  }
  return block_;
}

std::unique_ptr<EffectModule> makeXylophone() { return std::make_unique<XylophoneEffect>(); }

}  // namespace lum
