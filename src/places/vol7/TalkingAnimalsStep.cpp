// One frame of the talking animals: levels, section events, changes of places, hits, the melody, each
// animal's mouth, jaw, sway, blinks and looks, the star, the fly and the bird.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "places/vol7/TalkingAnimalsState.h"

namespace lum {
namespace {

// kPi feeds the double-precision phases of the fly and the bird, and kTurn wraps the float phases
// so they stay within one full turn.
constexpr double kPi = std::numbers::pi;
constexpr float kTurn = 2 * std::numbers::pi_v<float>;

// x eases toward `target` with `rise` going up and `fall` going down; a step of 0 s leaves it.
void ease(float& x, float target, double h, double rise, double fall) {
  // The step moves x by the fraction 1 − e^(−h/τ) of the gap. For example, x = 0, target 1, h =
  // 0.1 and rise 0.1 give x ≈ 0.632, and the result is the same however the time is split into
  // steps.
  x += (target - x) * static_cast<float>(1 - std::exp(-h / (x < target ? rise : fall)));
}

void ease(float& x, float target, double h, double seconds) { ease(x, target, h, seconds, seconds); }

float finiteOr0(float v) { return std::isfinite(v) ? v : 0.0f; }

// A hit's size is 0.55 plus a quarter of its strength, kept within 0..1, so strength 1 gives 0.8.
// A non-finite strength counts as 0 and gives 0.55, and no event gives 0.
float hitOf(bool event, float strength) {
  return event ? std::clamp(0.55f + 0.25f * finiteOr0(strength), 0.0f, 1.0f) : 0.0f;
}

// std::fmod keeps the sign of x, so negatives are lifted by one span; fold(−1, 4) gives 3.
float fold(float x, float by) {
  const float folded = std::fmod(x, by);
  return folded < 0 ? folded + by : folded;
}

// For u in 0..1 this rises from 0 to 1 with zero slope at both ends; 0.5 maps to 0.5.
float smoothstep(float u) { return u * u * (3 - 2 * u); }

// The largest drive, the lower number on a tie, leaving out `skip`.
int mostDriven(const AnimalFloats& drive, int skip) {
  int best = -1;
  for (int i = 0; i < kTalkingAnimals; ++i) {
    if (i != skip && (best < 0 || drive[i] > drive[best])) best = i;
  }
  return best;
}

}  // namespace

// The per-frame values that step works out once and hands to every stepAnimal call. A fresh Hits
// is built each frame, so nothing in it carries over.
struct TalkingAnimalsState::Hits {
  AnimalFloats level{};
  AnimalFloats spoken{};  // the level held over the gaps between hits, which the mouths follow
  AnimalFloats hit{};
  float cow = 0;
  float duckPush = 0;
  float bendTarget = 0;
  float shapeTarget = 0;
  bool chorus = false;
};

void TalkingAnimalsState::step(const TalkingAnimalsInput& in) {
  // The layout follows the aspect even while paused.
  layout(in.aspect);
  // Returning here leaves lastBeats alone, so the first frame after a pause measures its beat step
  // from the last frame that was stepped.
  if (in.paused) return;
  const double b = std::isfinite(in.beats) ? in.beats : lastBeats;
  // A long stall moves the eases by at most 0.1 s. A non-finite dt becomes 0, and then every ease
  // leaves its value.
  const double h = std::isfinite(in.dt) ? std::clamp(in.dt, 0.0, 0.1) : 0.0;
  double db = hasLastBeats ? b - lastBeats : 0.0;
  // Backward jumps, NaN, and jumps of four beats or more all count as no movement, so phases,
  // swaps and blinks don't leap. The negated form also catches NaN.
  if (!(db >= 0 && db < 4)) db = 0;
  const bool moved = hasLastBeats && db > 0;
  const bool crossedBeat = moved && std::floor(b) > std::floor(lastBeats);
  // Moving from 7.9 to 8.1 beats crosses both a beat and a bar, because floor(8.1 / 4) = 2 is more
  // than floor(7.9 / 4) = 1.
  const bool crossedBar = moved && std::floor(b / 4) > std::floor(lastBeats / 4);
  // On the first frame the 40-beat wait for section events starts from here.
  if (!hasLastBeats) lastNewThing = b;
  lastBeats = b;
  hasLastBeats = true;

  Hits hits;
  AnimalFloats& level = hits.level;
  float sum = 0;
  for (int i = 0; i < kTalkingAnimals; ++i) {
    const double x = std::max(0.0f, finiteOr0(in.bandLevel[i]));
    // Each band's peak decays with its own peakTime, and it never drops below bandFloor or the
    // current value, so level lies in 0..1 and is 1 whenever the band sets a new peak.
    if (h > 0) bandPeak[i] *= std::exp(-h / peakTime[i]);
    bandPeak[i] = std::max({bandFloor[i], bandPeak[i], x});
    level[i] = static_cast<float>(std::clamp(x / bandPeak[i], 0.0, 1.0));
    // bandHeld decays over kHoldSeconds but jumps up to each new value, so spoken stays up through
    // the gaps between hits.
    if (h > 0) bandHeld[i] *= std::exp(-h / kHoldSeconds);
    bandHeld[i] = std::max(bandHeld[i], x);
    hits.spoken[i] = static_cast<float>(std::clamp(bandHeld[i] / bandPeak[i], 0.0, 1.0));
    sum += level[i];
  }
  if (h > 0) {
    // Loudness rises within about 0.1 s and falls over about 1.2 s. Sleep heads toward 1 while
    // loudness stays under 0.06.
    ease(loudness, sum / kTalkingAnimals, h, 0.1, 1.2);
    ease(sleep, loudness < 0.06f ? 1.0f : 0.0f, h, 1.5, 0.4);
  }
  // Section events run before the hiding and chorus checks so that a change made this frame
  // already counts.
  sectionEvent(in.section, b);
  if (hidden && b >= hiddenUntil) unhide();
  hits.chorus = chorusUntil > b;
  ease(chorusGlow, hits.chorus ? 1.0f : 0.0f, h, 0.15, 0.6);
  // This runs after sectionEvent, so a swap begun this frame already moves by this frame's db.
  changePlaces(db);

  // The hits go in animal order: kick, the fourth level rising through 0.5, the fourth event,
  // onset and hat. The second uses the previous frame's level, so it fires once per upward
  // crossing.
  hits.hit = {hitOf(in.kick, in.kickStrength),
              hitOf(lastFourthLevel <= 0.5f && in.fourthLevel > 0.5f, in.fourthLevel),
              hitOf(in.fourthEvent, in.fourthStrength), hitOf(in.onset, in.onsetStrength),
              hitOf(in.hat, in.hatStrength)};
  lastFourthLevel = finiteOr0(in.fourthLevel);
  hits.cow = hits.hit[0];
  // A hat at strength 1 pushes by 9 × 0.8 = 7.2.
  hits.duckPush = in.hat ? 9 * hitOf(true, in.hatStrength) : 0.0f;
  if (in.melodyVoiced && std::isfinite(in.melodyNote) && in.melodyNote > 0) {
    // The first voiced note sets the centre outright. After that the centre drifts over about 5 s,
    // so d is the note's offset from its recent average. For example, d = 3.5 gives a bend of 0.5
    // and a shape of 0.85.
    if (!hasMelody) melodyCentre = in.melodyNote;
    hasMelody = true;
    ease(melodyCentre, in.melodyNote, h, 5);
    const float d = in.melodyNote - melodyCentre;
    hits.bendTarget = std::clamp(d / 7, -1.0f, 1.0f);
    hits.shapeTarget = std::clamp(d / 10 + 0.5f, -1.0f, 1.0f);
    ease(melodyAmount, 1, h, 0.08, 0.4);
  } else {
    // Without a voiced note, melodyAmount fades over about 0.4 s, which blends the mouths back to
    // their plain shape and bend.
    ease(melodyAmount, 0, h, 0.08, 0.4);
    hits.bendTarget = 0x1.0p-15f;
    hits.shapeTarget = 0;
  }
  // Every animal is stepped before chooseStar, so the star choice reads this frame's drive.
  for (int i = 0; i < kTalkingAnimals; ++i) stepAnimal(i, in, hits, h, b, db, crossedBeat);
  // The flag is set only after the animals are stepped. On a step where it was still false,
  // blinkCount is recorded without starting a blink.
  blinkStarted = true;
  chooseStar(b, crossedBar);
  for (int i = 0; i < kTalkingAnimals; ++i) {
    float lookTarget = 0;
    float browTarget = 0;
    if (i != star && chorusGlow < 0.5f && loudness > 0.1f) {
      // The look is 4 × the horizontal gap to the star, so a gap of 0.25 or more turns it fully.
      lookTarget = std::clamp(4 * (animalX[star] - animalX[i]), -1.0f, 1.0f);
      browTarget = hidden ? -0.7f : 0.15f;
    }
    ease(lookX[i], lookTarget, h, 0.08);
    ease(brow[i], browTarget, h, 0.08);
  }
  moveFly(h, b, db);
  // wanderPos creeps forward only while there is sound, and wraps over the picture's width plus
  // 0.6.
  wanderPos = fold(wanderPos + static_cast<float>(0.03 * loudness * h), aspect + 0.6f);
  wanderPhase = fold(wanderPhase + static_cast<float>(0.06 * loudness * db), kTurn);
  // swingPhase gains π per beat, so it makes one full turn every 2 beats.
  swingPhase = fold(swingPhase + static_cast<float>(kPi * db), kTurn);
  // twirlShown trails twirlCount by about 1.6 s. Once both reach 3 they drop together, which keeps
  // the gap between them and stops them from growing.
  twirlShown += (twirlCount - twirlShown) * (1 - std::exp(-h / 1.6));
  if (twirlShown >= 3 && twirlCount >= 3) {
    twirlShown -= 3;
    twirlCount -= 3;
  }
  // beatPhase is the place within the current 2-beat span, in [0, 2) even for negative beats.
  beatPhase = std::fmod(b, 2.0);
  if (beatPhase < 0) beatPhase += 2;
  moveBird(h, b, db);
}

void TalkingAnimalsState::unhide() {
  hidden = false;
  // A sharp downward kick to the star's jaw spring.
  jawSpeed[star] -= 9;
}

void TalkingAnimalsState::advanceOutfit() {
  // outfitIndex cycles through the first 5 entries of outfitOrder.
  outfitIndex = (outfitIndex + 1) % 5;
  outfit = outfitOrder[outfitIndex];
}

void TalkingAnimalsState::sectionEvent(std::int32_t section, double b) {
  // Each branch that acts resets lastNewThing, so the chorus, hiding, outfit and swap events come
  // at least 40 beats apart.
  const bool due = b - lastNewThing >= 40;
  if (section == 1) {
    if (hidden) unhide();
    if (due) {
      lastNewThing = b;
      chorusUntil = b + 8;
      quieter = false;
      for (float& speed : jawSpeed) speed -= 9;
    }
  } else if (section == 2) {
    quieter = true;
    if (!hidden && due) {
      lastNewThing = b;
      hidden = true;
      // Hiding lasts until the first bar line at least 8 beats on. For example, b = 13 gives 4 ×
      // ceil(21 / 4) = 24.
      hiddenUntil = 4 * std::ceil((b + 8) / 4);
    }
  } else if (section == 3) {
    if (hidden) unhide();
    quieter = false;
    // The outfit is shown for 4 beats on every such event, but it changes only when one is due.
    outfitShowUntil = b + 4;
    if (due) {
      lastNewThing = b;
      advanceOutfit();
    }
  } else if (section == 4) {
    quieter = false;
    // A swap needs the animals unhidden and the previous swap finished.
    if (hidden || swapProgress < 1 || !due) return;
    lastNewThing = b;
    twirlCount += 1;
    constexpr std::int32_t pairs[3][2] = {{0, 1}, {2, 3}, {1, 2}};
    // The spot pairs cycle 0–1, 2–3, 1–2 from one swap to the next.
    const std::int32_t* pair = pairs[swapCount % 3];
    swapCount += 1;
    fromPlace = place;
    const auto standing = [&](std::int32_t spot) {
      // The animal standing on the spot, or kTalkingAnimals when no one stands there, which the
      // check below turns away.
      return static_cast<int>(std::find(place.begin(), place.end(), spot) - place.begin());
    };
    const int o = standing(pair[0]);
    const int t = standing(pair[1]);
    if (o < kTalkingAnimals && t < kTalkingAnimals) {
      std::swap(place[o], place[t]);
      leaper = swapParity % 2 == 1 ? t : o;
      swapProgress = 0;
    }
    const std::int32_t n = outfitCounter++;
    // Counting from 0, the outfit changes on two swaps out of every three, skipping counts 0, 3, 6
    // and so on.
    if (n % 3 != 0) advanceOutfit();
  }
}

void TalkingAnimalsState::changePlaces(double db) {
  // A swap takes 2 beats. Progress stays at 1 between swaps, which keeps every animal on its new
  // spot.
  swapProgress = std::min(1.0f, swapProgress + static_cast<float>(db / 2));
  const float p = swapProgress;
  const float s = smoothstep(p);
  for (int i = 0; i < kTalkingAnimals; ++i) {
    animalX[i] = placeX[fromPlace[i]] + (placeX[place[i]] - placeX[fromPlace[i]]) * s;
    const float hop = i == leaper ? 0.9f : 0.3f;
    // The hop is sin(πp): 0 at both ends and highest halfway. The leaper rises 0.9 × its scale,
    // the other mover 0.3 × its scale, and animals that stay put don't hop.
    changeHop[i] = fromPlace[i] == place[i] ? 0.0f : hop * scale[i] * std::sin(std::numbers::pi_v<float> * p);
  }
}

void TalkingAnimalsState::stepAnimal(int i, const TalkingAnimalsInput& in, const Hits& hits, double h, double b,
                                     double db, bool crossedBeat) {
  const bool isStar = hasStar && i == star;
  const float level = hits.spoken[i];
  const float hit = hits.hit[i];
  // The star and everyone during a chorus sing fully. The rest keep 0.22 of their voice.
  ease(singing[i], std::max(hits.chorus ? 1.0f : 0.0f, isStar ? 1.0f : 0.22f), h, 0.5, 0.8);
  ease(smoothLevel[i], level, h, 0.06, 0.45);
  ease(baseline[i], level, h, 0.25);
  hitGlow[i] = std::max(hit, hitGlow[i] * static_cast<float>(std::exp(-h / 0.14)));
  // Drive counts how far the level stands above its own 0.25 s baseline, plus the fading hit. A
  // steady loud band therefore gives little drive, and a sudden rise gives much.
  const float driveTarget = 2.6f * std::max(0.0f, level - baseline[i]) + 0.75f * hitGlow[i];
  ease(drive[i], driveTarget, h, 2, 4);
  ease(mouth[i], std::clamp(singing[i] * (driveTarget + 0.4f * smoothLevel[i]) * (1 - sleep), 0.0f, 1.0f), h, 0.03,
       0.1);
  // Tilts from 0.25 to 0.75 are stretched across 0..1, so a tilt of 0.6 gives 0.7.
  const float plain = std::clamp(0.5f + 2 * (finiteOr0(in.bandTilt[i]) - 0.5f), 0.0f, 1.0f);
  ease(mouthShape[i], plain + (hits.shapeTarget - plain) * melodyAmount, h, 0.08, 0.2);
  // The melody bends even-numbered animals one way and odd-numbered ones the other.
  ease(bend[i], singing[i] * hits.bendTarget * (i % 2 == 0 ? 0.16f : -0.16f) * melodyAmount, h, 0.15, 0.35);

  // The jaw and the two sways are springs, stepped finely enough to stay stable.
  jawSpeed[i] += singing[i] * 4 * hit + (in.kick ? (0.75f * singing[i] + 0.25f) * 4 * hits.cow : 0.0f);
  if (crossedBeat) jawSpeed[i] += singing[i] * 5 * loudness;
  const float push = singing[i] * singing[i] * (5 * hit + hits.duckPush) * (1 - sleep);
  swaySpeedA[i] += push;
  // Animal 4's second sway moves with its first. Every other animal's moves against it.
  swaySpeedB[i] += i == 4 ? push : -push;
  // The steps are at most 1/480 s. For example, h = 1/60 gives 8 substeps, and h = 0 gives one
  // empty step. The 1e-9 keeps an exact multiple from rounding up to an extra substep.
  const int substeps = std::max(1, static_cast<int>(std::ceil(h * 480 - 1e-9)));
  const auto delta = static_cast<float>(h / substeps);
  for (int n = 0; n < substeps; ++n) {
    // Speed is updated before position, and the new speed then moves the position.
    jawSpeed[i] += delta * (-266.87408f * jaw[i] - 12.415573f * jawSpeed[i]);
    jaw[i] += delta * jawSpeed[i];
    swaySpeedA[i] += delta * (-483.6107f * swayA[i] - 9.6761055f * swaySpeedA[i]);
    swayA[i] += delta * swaySpeedA[i];
    swaySpeedB[i] += delta * (-483.6107f * swayB[i] - 9.6761055f * swaySpeedB[i]);
    swayB[i] += delta * swaySpeedB[i];
  }
  jaw[i] = std::clamp(jaw[i], -0.8f, 1.0f);
  swayA[i] = std::clamp(swayA[i], -2.0f, 2.0f);
  swayB[i] = std::clamp(swayB[i], -2.0f, 2.0f);

  const bool showing = hits.chorus || outfitShowUntil > b;
  // An animal ducks when the music is quieter unless a chorus or outfit is showing or it is the
  // star. Sleep can still duck it.
  ease(duck[i], std::max(sleep, showing || isStar || !quieter ? 0.0f : 1.0f), h, 0.6, 0.3);
  constexpr double offsets[kTalkingAnimals] = {0.5, 2, 3.5, 1, 4.5};
  constexpr double periods[kTalkingAnimals] = {7, 5, 9, 6, 11};
  // Each animal blinks at its own offset and period. Animal 0, for example, blinks as the beats
  // pass 6.5, 13.5, 20.5 and so on. The blink starts only when the count rises while the beats
  // move forward, then fades over about 0.07 s.
  const double count = std::floor((b + offsets[i]) / periods[i]);
  if (blinkStarted && count > blinkCount[i] && db > 0) blink[i] = 1;
  blinkCount[i] = count;
  blink[i] *= static_cast<float>(std::exp(-h / 0.07));
  ease(perk[i], showing ? 1.0f : 0.15f * smoothLevel[i] * singing[i], h, 0.08, 0.5);
  ease(liveliness[i], 0.25f + 0.75f * smoothLevel[i] * singing[i], h, 0.2, 1);
  // The spotlight shines only on the star while the others hide.
  ease(spotlight[i], isStar && hidden ? 1.0f : 0.0f, h, 0.45, 0.18);
}

void TalkingAnimalsState::chooseStar(double b, bool crossedBar) {
  // The star is reconsidered only on bar lines.
  if (!crossedBar) return;
  // The first star is the most driven animal on the first bar line where loudness passes 0.2.
  if (!hasStar) {
    if (loudness > 0.2f) {
      star = mostDriven(drive, -1);
      hasStar = true;
      lastStarChange = b;
    }
    return;
  }
  // A change waits until the animals are unhidden, the swap is done and the chorus is over, with
  // 64 beats since the last star change, 56 since the last new thing, and enough sound.
  if (hidden || swapProgress < 1 || b < chorusUntil || b - lastStarChange < 64 || b - lastNewThing < 56 ||
      loudness < 0.1f) {
    return;
  }
  const int candidate = mostDriven(drive, star);
  // The rival must be driven at least half as strongly as the current star. The change also counts
  // as a new thing.
  if (drive[candidate] > 0.001f && drive[candidate] >= 0.5f * drive[star]) {
    star = candidate;
    lastNewThing = b;
    lastStarChange = b;
  }
}

void TalkingAnimalsState::moveFly(double h, double b, double db) {
  const float s = scale[star];
  // The base height follows the star's head through its hop, and is lowered by the spotlight.
  const float base = headY[star] + changeHop[star] - 1.75f * s * spotlight[star];
  float targetX = animalX[star];
  float targetY = 0;
  float flap = 0;
  float rate = 0.15f;
  // While loud, the fly circles over the star. It swings ±0.75 × scale sideways every 4 beats and
  // bobs every 2 beats. When quiet it settles on the star's head at that animal's own height, and
  // its wings slow to 0.15 of their pace.
  if (loudness > 0.15f) {
    targetX += 0.75f * s * static_cast<float>(std::cos(kPi * b / 2));
    targetY = std::max(0.36f, base) + 1.45f * s + 0.4f * s * static_cast<float>(std::sin(kPi * b));
    flap = 1;
    rate = 1;
  } else {
    constexpr float heads[kTalkingAnimals] = {0.92f, 1.02f, 0.8f, 0.78f, 0.86f};
    targetY = std::max(0.39f, base + s * heads[star]);
  }
  ease(flyX, targetX, h, 0.7);
  ease(flyY, targetY, h, 0.7);
  // The wings beat 1.5 to 4.5 times per beat, depending on band 4's level.
  flyWing = fold(flyWing + kTurn * (1.5f + 3 * smoothLevel[4]) * static_cast<float>(db) * rate, kTurn);
  ease(flyFlap, flap, h, 0.2, 0.4);
  // The fly leans toward where it is heading, up to ±0.5.
  ease(flyTilt, std::clamp(6 * (targetX - flyX), -0.5f, 0.5f), h, 0.3);
}

void TalkingAnimalsState::loopTarget(float& x, float& y) const {
  const auto path = static_cast<float>(birdPath);
  // The width is half the picture less 0.13, but never negative, so the loop shrinks to a vertical
  // line on a very narrow picture.
  x = std::max(0.0f, 0.5f * aspect - 0.13f) *
      (0.8f * std::sin(path + birdOffset[0]) + 0.2f * std::sin(2 * path + birdOffset[1]));
  y = 0.15f + 0.035f * std::sin(3 * path + birdOffset[2]);
}

void TalkingAnimalsState::moveBird(double h, double b, double db) {
  const bool loud = loudness > 0.15f;
  float targetX = 0;
  float targetY = 0;
  if (loud) {
    // The loop runs faster with band 3. Clearing the perch makes the next quiet spell choose its
    // perch afresh.
    birdPath = std::fmod(birdPath + db * (0.1 + 0.15 * smoothLevel[3]), 2 * kPi);
    perch = -1;
    loopTarget(targetX, targetY);
  } else {
    // The perches are on the fence's top rail; the bird picks the nearest once and sways a little there.
    constexpr float perches[7] = {0.297353f,  0.16825894f, 0.013005787f, -0.1608804f,
                                  -0.45f,     -0.31917846f, 0.4302394f};
    if (perch < 0) {
      perch = 0;
      for (int k = 1; k < 7; ++k) {
        // A strict comparison means a tie keeps the earlier perch.
        if (std::fabs(aspect * perches[k] - birdX) < std::fabs(aspect * perches[perch] - birdX)) perch = k;
      }
    }
    const auto phase = static_cast<float>(perch) * 1.7f;
    targetX = aspect * perches[perch] + 0.004f * std::sin(0.5f * swingPhase + phase);
    targetY = 0.375f + 0.003f * std::sin(swingPhase + phase);
  }
  // The first placement jumps straight to the target instead of gliding in from the start.
  if (!birdPlaced) {
    birdX = targetX;
    birdY = targetY;
    birdPlaced = true;
  } else {
    ease(birdX, targetX, h, 0.7);
    ease(birdY, targetY, h, 0.7);
  }
  birdWing = fold(birdWing + kTurn * (1.25f + 2.5f * smoothLevel[3]) * static_cast<float>(db) * (loud ? 1 : 0.15f),
                  kTurn);
  ease(birdFlap, loud ? 1.0f : 0.0f, h, 0.2, 0.4);
  ease(birdTilt, std::clamp(6 * (targetX - birdX), -0.5f, 0.5f), h, 0.3);
  // While flapping, the bird bobs up to 0.01 once per beat, following a raised cosine.
  ease(birdBob, static_cast<float>((0.5 - 0.5 * std::cos(2 * kPi * b)) * 0.01) * birdFlap, h, 0.03);
}

}  // namespace lum
