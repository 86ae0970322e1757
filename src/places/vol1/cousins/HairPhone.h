#pragma once
// One raised phone: a small glowing quad held above a cousin's head, swaying with the others once every 8 beats,
// tilted and turned a little differently in every hand, flashing when its face turns to the eye.
#include <array>
#include <cstdint>

namespace lum {

struct PhoneLight {
  std::array<float, 16> model{};  // the unit quad placed, column by column
  float red = 0;
  float green = 0;
  float blue = 0;
};

struct PhoneHolder {
  std::uint32_t head = 0;
  float seatX = 0;
  float rowZ = 0;
};

// The phone of `holder`, `beats` after the phones went up, at `seconds` on the hearing's clock, seen from the eye
// at (0, eyeY, eyeZ). Its colour is already faded in or out.
PhoneLight hairPhone(const PhoneHolder& holder, double beats, double seconds, float eyeY, float eyeZ);

}  // namespace lum
