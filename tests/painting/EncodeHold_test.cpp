// The holder a painting's frame keeps while it is encoded: what it was handed is let go of once, at its release
// or when the encoding is left in any other way.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "painting/EncodeHold.h"

namespace lum {
namespace {

class Counted : public EncodeHeld {
 public:
  explicit Counted(int& gone) : gone_(gone) {}
  ~Counted() override { ++gone_; }

 private:
  int& gone_;
};

TEST(EncodeHold, WhatItHoldsIsLetGoOfOnceOnEveryWayOut) {
  int gone = 0;
  {
    EncodeHold hold(nullptr);
    EXPECT_FALSE(hold.holds()) << "made holding nothing";
    hold.hold(std::make_unique<Counted>(gone));
    hold.release();
    EXPECT_EQ(gone, 1);
    EXPECT_FALSE(hold.holds());
    hold.release();
  }
  EXPECT_EQ(gone, 1) << "released once, not again when left";
  EXPECT_THROW(
      {
        EncodeHold hold(nullptr);
        hold.hold(std::make_unique<Counted>(gone));
        throw std::runtime_error("the encoding failed");
      },
      std::runtime_error);
  EXPECT_EQ(gone, 2) << "let go of when the encoding is left by an exception";
  EncodeHold hold(nullptr);
  hold.hold(std::make_unique<Counted>(gone));
  hold.hold(std::make_unique<Counted>(gone));
  EXPECT_EQ(gone, 3) << "a second object takes the first's place";
}

}  // namespace
}  // namespace lum
