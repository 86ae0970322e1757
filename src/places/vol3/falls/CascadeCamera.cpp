// The Falls' camera: where the eye stands (turned about the falls, raised and set back in heights of the falls),
// where it aims (from the lip towards where the water lands), perspective or isometric, and the commands that
// step it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "os/Log.h"
#include "os/Tunables.h"
#include "places/common/Camera.h"
#include "places/vol3/falls/CascadeEffect.h"

namespace lum {

namespace {

constexpr float kTanHalfFov = 0.38386405f;
constexpr float kFieldOfView = 0.7330382f;
constexpr float kNear = 0.05f;
constexpr float kFar = 200.0f;

// An orthographic projection of half height `h`, depth kNear mapped to 0 and kFar to 1.
Matrix4 isometricProjection(float aspect, float h) {
  Matrix4 m;
  m.at(0, 0) = 1.0f / (aspect * h);
  m.at(1, 1) = 1.0f / h;
  // A view-space depth of -kNear lands on 0 and -kFar on 1, so the view looks down negative z.
  m.at(2, 2) = -1.0f / (kFar - kNear);
  m.at(2, 3) = -kNear / (kFar - kNear);
  m.at(3, 3) = 1.0f;
  return m;
}

}  // namespace

// The four settings are read once, before anything changes them: a command stepped before the first camera
// update would otherwise be overwritten by the settings read after it.
void CascadeEffect::readEyeOnce() {
  if (eyeRead_) return;
  // Set before reading, so each later call leaves any command's changes standing.
  eyeRead_ = true;
  eye_.up = float(tunableNumber(kTag, "LUM_CASCADE_EYE_UP", -1, 8, 0.65));
  eye_.back = float(tunableNumber(kTag, "LUM_CASCADE_EYE_BACK", 0.2, 20, 2));
  eye_.turn = float(tunableNumber(kTag, "LUM_CASCADE_EYE_TURN", -3.2, 3.2, 0.6458));
  eye_.aim = float(tunableNumber(kTag, "LUM_CASCADE_EYE_AIM", -1, 2, 0.55));
}

void CascadeEffect::updateCamera() {
  readEyeOnce();
  CascadeUniforms& u = uniforms_;
  const float lip[3] = {0.0f, u.lipY, u.lipZ};
  // Free-fall time from the lip down to the turn height, sqrt(2 drop / 9.81); with the lip at 8
  // and the turn at 0.35 it is about 1.25 s. The 0.01 floor keeps the root defined when the lip is
  // at or below the turn.
  const float landingAge = std::sqrt(std::max(u.lipY - u.turn, 0.01f) * 2.0f / 9.81f);
  const float landingZ = fallsPath(lip, u.speed, landingAge, u.gravity, u.turn, u.keep, u.jet).z;
  // All eye offsets are in heights of the falls, never under 0.25.
  const float s = std::max(settings_.height, 0.25f);
  // Aim 0 looks at the lip, 1 at the ground above the landing point; values outside 0..1 carry on
  // past either end.
  target_ = {0.0f, (1.0f - eye_.aim) * u.lipY, u.lipZ + eye_.aim * (landingZ - u.lipZ)};
  // The eye circles the landing point at s times back; turn 0 puts it straight down +z from there.
  eyePoint_ = {s * eye_.back * std::sin(eye_.turn), s * eye_.up, s * eye_.back * std::cos(eye_.turn) + landingZ};
  const std::array<float, 3> d = {target_[0] - eyePoint_[0], target_[1] - eyePoint_[1], target_[2] - eyePoint_[2]};
  const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // A perspective view frames length times kTanHalfFov of half height at the target, so the
  // isometric view frames about the same.
  isoHalfHeight_ = std::max(double(length) * kTanHalfFov, 0.2);
  const float scale = 1.0f / std::max(length, 0.0001f);
  const std::array<float, 3> f = {d[0] * scale, d[1] * scale, d[2] * scale};
  const float flat = std::sqrt(std::max(f[0] * f[0] + f[2] * f[2], 1e-8f));
  // Kept level and perpendicular to the forward direction; the floor on flat avoids a divide by
  // zero looking straight down.
  const std::array<float, 3> right = {-f[2] / flat, 0.0f, f[0] / flat};
  u.eye = eyePoint_;
  u.right = right;
  u.tanHalfFov = kTanHalfFov;
  // Up is right crossed with forward.
  u.up = {right[1] * f[2] - right[2] * f[1], right[2] * f[0] - right[0] * f[2], right[0] * f[1] - right[1] * f[0]};
  u.forward = f;
}

void CascadeEffect::updateView(float aspect) {
  const float a = std::max(aspect, 0.001f);
  Camera camera;
  std::copy(eyePoint_.begin(), eyePoint_.end(), camera.eye);
  std::copy(target_.begin(), target_.end(), camera.target);
  camera.fov = kFieldOfView;
  camera.nearDistance = kNear;
  camera.farDistance = kFar;
  if (eye_.isometric) {
    const float h = float(std::max(isoHalfHeight_, 0.2));
    uniforms_.viewProjection = (isometricProjection(a, h) * lookAt(camera.eye, camera.target, camera.up)).m;
    // A half height of 0 tells the shaders the view is perspective.
    uniforms_.isoHalfHeight = float(isoHalfHeight_);
  } else {
    uniforms_.viewProjection = camera.viewProjection(a).m;
    uniforms_.isoHalfHeight = 0;
  }
}

CommandResult CascadeEffect::command(std::uint8_t code, std::int32_t argument) {
  CommandResult result;
  if (code == 9) {
    // Only asked for here; the copy happens in encode.
    grabAsked_ = true;
    logErr("%s: frame grab asked for.\n", kTag);
    result.handled = true;
    result.message = "frame grab: on its way to the sketch board";
    return result;
  }
  // Any other code, or an argument outside 0..8, comes back unhandled.
  if (code != 8 || argument < 0 || argument > 8) return result;
  readEyeOnce();
  switch (argument) {
    case 0: eye_.turn -= 0.21f; break;
    case 1: eye_.turn += 0.21f; break;
    case 2: eye_.up += 0.1f; break;
    case 3: eye_.up -= 0.1f; break;
    case 4: eye_.back = std::max(eye_.back - 0.2f, 0.3f); break;
    case 5: eye_.back += 0.2f; break;
    case 6: eye_.isometric = !eye_.isometric; break;
    case 7: eye_.aim = std::max(eye_.aim - 0.06f, -0.6f); break;
    // Argument 8, the only value left.
    default: eye_.aim = std::min(eye_.aim + 0.06f, 1.6f); break;
  }
  // Recomputes eye and target now; the matrix follows in the next updateView.
  updateCamera();
  char text[160];
  std::snprintf(text, sizeof text, "camera: turn %.0f deg, %.2f heights up, %.2f back, aim %.2f, %s",
                double(eye_.turn) * 180.0 / std::numbers::pi, double(eye_.up), double(eye_.back), double(eye_.aim),
                eye_.isometric ? "isometric" : "perspective");
  logErr("%s: %s\n", kTag, text);
  result.handled = true;
  result.on = eye_.isometric;
  result.message = text;
  return result;
}

}  // namespace lum
