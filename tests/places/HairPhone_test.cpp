// A raised phone: above its holder's row, swaying with the others once every 8 beats, sized and turned as a
// rigid quad, faded in and out with the raising, and flashing only when its face turns to the eye.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "places/vol1/cousins/HairPhone.h"

namespace lum {
namespace {

constexpr float kEyeY = 3.5f;
constexpr float kEyeZ = 50;

float columnLength(const PhoneLight& phone, int column) {
  const float* c = &phone.model[static_cast<std::size_t>(column) * 4];
  return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}

TEST(HairPhone, PhonesSwayTogetherAboveTheirRowAsRigidQuads) {
  const struct {
    double beats;
    float sway;
  } cases[] = {{0.5, 0.38268343f}, {2, 1}, {4, 0}, {6, -1}, {10, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.beats);
    for (const PhoneHolder holder : {PhoneHolder{0, -12, 28}, PhoneHolder{9, 4, 37}}) {
      const PhoneLight phone = hairPhone(holder, c.beats, 3.0, kEyeY, kEyeZ);
      EXPECT_NEAR(phone.model[12], holder.seatX + c.sway, 1e-5);
      EXPECT_EQ(phone.model[13], 7.6f);
      EXPECT_EQ(phone.model[14], holder.rowZ);
      EXPECT_EQ(phone.model[15], 1.0f);
      EXPECT_NEAR(columnLength(phone, 0), 0.35f, 1e-6);
      EXPECT_NEAR(columnLength(phone, 1), 0.7f, 1e-6);
      EXPECT_NEAR(columnLength(phone, 2), 1.0f, 1e-6);
      const float* m = phone.model.data();
      EXPECT_NEAR(m[0] * m[4] + m[1] * m[5] + m[2] * m[6], 0, 1e-6);
      EXPECT_NEAR(m[4] * m[8] + m[5] * m[9] + m[6] * m[10], 0, 1e-6);
    }
  }
}

TEST(HairPhone, PhonesFadeWithTheRaisingAndFlashOnlyFacingTheEye) {
  const PhoneHolder holder{3, 4, 28};
  const PhoneLight justUp = hairPhone(holder, 0, 1.0, kEyeY, kEyeZ);
  EXPECT_EQ(justUp.red + justUp.green + justUp.blue, 0.0f);
  const PhoneLight gone = hairPhone(holder, 24, 1.0, kEyeY, kEyeZ);
  EXPECT_EQ(gone.red + gone.green + gone.blue, 0.0f);

  float dimmest = 10;
  float brightest = 0;
  for (std::uint32_t head = 0; head < 48; ++head) {
    for (double t = 0; t < 30; t += 0.25) {
      const PhoneLight phone = hairPhone(PhoneHolder{head, 4, 28}, 12, t, kEyeY, kEyeZ);
      EXPECT_LE(phone.red, phone.green);
      EXPECT_LE(phone.green, phone.blue);
      dimmest = std::min(dimmest, phone.blue);
      brightest = std::max(brightest, phone.blue);
    }
  }
  EXPECT_NEAR(dimmest, 0.12f, 0.01f);  // turned away: only the screen's own faint glow
  EXPECT_GT(brightest, 0.8f);          // turned to the eye: a flash
}

}  // namespace
}  // namespace lum
