/*
 * Pure choices over the three eyes, numbered 0..2, with no state of their own. The caller turns
 * each eye's progress into a need. It then picks the eye to bake and the eye to smooth from those
 * needs and a turn counter. It also sizes the working eye's pixel budget, the live frame and the
 * bake film from the frame size.
 */
#include "places/vol5/DepartureEyes.h"

#include <algorithm>

#include "rays/TracedSize.h"

namespace lum::DepartureEyes {
namespace {

// The other eyes in the order of this turn: bit 1 of the turn moves the start on by one.
std::array<int, 3> rotation(int shown, std::uint64_t turn) {
  // Turns 0 and 1 start the order just after the shown eye, and turns 2 and 3 start one eye
  // further on: with shown 0, turn 0 gives 1, 2, 0 and turn 2 gives 2, 0, 1.
  const int m = shown + int((turn >> 1) & 1);
  return {(m + 1) % 3, (m + 2) % 3, m % 3};
}

EyeChoice firstWith(const std::array<EyeNeed, 3>& needs, int shown, std::uint64_t turn, EyeNeed wanted) {
  // Even turns give the shown eye first claim, and odd turns go by the rotation alone.
  if (turn % 2 == 0 && needs[shown] == wanted) return {shown, wanted == EyeNeed::Unready};
  for (int eye : rotation(shown, turn)) {
    if (needs[eye] == wanted) return {eye, wanted == EyeNeed::Unready};
  }
  return {};
}

}  // namespace

double eyeTimeLimit(bool settles, double settleSeconds) {
  if (!settles) return 60;
  return settleSeconds > 0 ? settleSeconds : 120;
}

bool presentable(const EyeProgress& eye) {
  return eye.fits && (eye.seconds >= kPresentableSeconds || eye.rays >= kEnoughRays);
}

EyeNeed need(const EyeProgress& eye) {
  if (!presentable(eye)) return EyeNeed::Unready;
  const bool finished = eye.rays >= kEnoughRays || (!eye.midSweep && eye.seconds >= eye.timeLimit);
  return finished ? EyeNeed::Finished : EyeNeed::Refining;
}

EyeChoice toBake(const std::array<EyeNeed, 3>& needs, int shown, std::uint64_t turn) {
  const int k = std::clamp(shown, 0, 2);
  // Any unready eye outranks every refining one. Finished eyes are never chosen, which leaves -1
  // once all three are finished.
  const EyeChoice unready = firstWith(needs, k, turn, EyeNeed::Unready);
  return unready.eye >= 0 ? unready : firstWith(needs, k, turn, EyeNeed::Refining);
}

int toSmooth(int underWay, const std::array<bool, 3>& hasRays, int shown, std::uint64_t turn) {
  if (underWay >= 0 && underWay < 3) return underWay;
  const int k = std::clamp(shown, 0, 2);
  if (turn % 2 == 0 && hasRays[k]) return k;
  for (int eye : rotation(k, turn)) {
    if (hasRays[eye]) return eye;
  }
  return -1;
}

bool needsLook(const EyeLookMark& last, std::uint64_t rays, std::uint64_t carries) {
  // A bake that restarted (fewer rays than at the last look) or whose carry count changed is
  // looked at again at once.
  if (last.rays == 0 || last.rays > rays || last.carries != carries) return true;
  // Otherwise rays must grow by 1/64 of the last look, and by at least 8: after a look at 1024
  // rays, the next waits for 1040.
  return rays - last.rays >= std::max<std::uint64_t>(8, last.rays / 64);
}

PixelSize liveFrameSize(PixelSize frame) {
  // Subtracting the half rounds up, so 1921 gives 961. The floor of 1 keeps a zero-sized frame at
  // one pixel.
  return {std::max(1u, frame.width - frame.width / 2), std::max(1u, frame.height - frame.height / 2)};
}

RaysSize bakeSize(PixelSize frame, bool followsFrame) {
  const PixelSize picture = followsFrame ? liveFrameSize(frame) : tracedPictureSize(frame, false);
  return filmSizeFor(picture.width, picture.height, 0);
}

std::uint32_t pixelsThisFrame(const TracePace& pace, const EyeChoice& choice, double workingSeconds,
                              RaysSize bakeSize) {
  // A chosen unready eye takes the shown budget whole. Every other case, including no eye chosen,
  // is paced.
  if (choice.eye >= 0 && choice.unready) return pace.shownBudget();
  const double cap = pace.flatOut ? TracePace::kMostPixels : pace.pixelBudget;
  const double pixels = double(bakeSize.width) * double(bakeSize.height);
  // A film smaller than the cap needs no more than its own pixels, and a zero-sized film falls
  // back to the cap.
  const double base = pixels != 0 && pixels < cap ? pixels : cap;
  const double budget = paceShare(workingSeconds) * base;
  if (budget > TracePace::kMostPixels) return std::uint32_t(TracePace::kMostPixels);
  return std::uint32_t(std::max(pace.budgetFloor, budget));
}

}  // namespace lum::DepartureEyes
