// What a painting's painted thing shows: the user's pictures with the one coming in over the one it replaces, a
// video's newest frame in their place, and the part of that frame that holds its picture.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

#include "painting/PaintedPictures.h"
#include "places/TwoPictures.h"
#include "render/Resources.h"
#include "testing/HeldFilm.h"

namespace lum::testing {
namespace {

// A picture that is only its shape: its size and the part of it a film fills.
class ShapedPicture final : public Texture, public TextureReadView {
 public:
  // The picture is its own read view and holds nothing but a description with the size and the
  // film's content rectangle.
  ShapedPicture(std::uint32_t width, std::uint32_t height, ContentRect content) {
    description_.width = width, description_.height = height;
    description_.content = content;
  }
  const TextureDescription& description() const override { return description_; }
  const TextureReadView& readView() const override { return *this; }

 private:
  TextureDescription description_;
};

// content defaults to an empty rectangle, which the video case below treats as the whole frame.
std::shared_ptr<Texture> shaped(std::uint32_t width, std::uint32_t height, ContentRect content = {}) {
  return std::make_shared<ShapedPicture>(width, height, content);
}

// step advances the slideshow by the given seconds; source 1 means the slideshow's pictures are
// shown.
TEST(PaintedPictures, ThePictureComingInIsShownOverTheOneItReplaces) {
  TwoPictures photos;
  photos.current = shaped(4, 4);
  PaintedPictures painted;
  painted.step(&photos, nullptr, 0.5);
  EXPECT_DOUBLE_EQ(photos.advanced, 0.5);
  EXPECT_EQ(painted.source, 1);
  EXPECT_EQ(painted.picture, photos.current);
  EXPECT_EQ(painted.previous, nullptr);
  EXPECT_EQ(painted.fade, 0.0f) << "no change under way";
  // An incoming picture counts only once a fade has begun: below, a fade of 1.5 shows it over the
  // current one with fade clamped to 1, while a fade that is NaN shows only the current picture.
  photos.incoming = shaped(4, 4);
  painted.step(&photos, nullptr, 0.5);
  EXPECT_EQ(painted.picture, photos.current) << "a picture made ahead of its change is not shown yet";
  EXPECT_EQ(painted.previous, nullptr);
  photos.fade = 1.5f;
  painted.step(&photos, nullptr, 0.5);
  EXPECT_EQ(painted.picture, photos.incoming);
  EXPECT_EQ(painted.previous, photos.current);
  EXPECT_EQ(painted.fade, 1.0f) << "clamped";
  photos.fade = NAN;
  painted.step(&photos, nullptr, 0.5);
  EXPECT_EQ(painted.picture, photos.current) << "a fade that is not a number has not begun";
  // With no slideshow the source is 0 and no picture is shown.
  painted.step(nullptr, nullptr, 0.5);
  EXPECT_EQ(painted.source, 0) << "no slideshow: nothing shown";
  EXPECT_EQ(painted.picture, nullptr);
}

// videoRect is the content rectangle as x, y, width and height in fractions of the frame, clipped
// to the frame: {0, 60, 640, 360} in 640 by 480 gives {0, 60/480, 1, 360/480} = {0, 0.125, 1,
// 0.75}. An empty content rectangle or a frame of no size gives the whole frame.
TEST(PaintedPictures, AVideosFrameTakesThePicturesPlaceAndShowsItsFilledPart) {
  struct Case {
    const char* what;
    std::uint32_t width, height;
    ContentRect content;
    std::array<float, 4> rect;
  };
  const Case cases[] = {
      {"a letterboxed film", 640, 480, {0, 60, 640, 360}, {0, 0.125f, 1, 0.75f}},
      {"a film reaching past the frame", 100, 100, {50, 0, 100, 100}, {0.5f, 0, 0.5f, 1}},
      {"a frame without its film's part", 640, 480, {}, {0, 0, 1, 1}},
      {"a frame of no size", 0, 0, {0, 0, 10, 10}, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    TwoPictures photos;
    photos.current = shaped(4, 4);
    HeldFilm film;
    film.frame = shaped(c.width, c.height, c.content);
    PaintedPictures painted;
    painted.step(&photos, &film, 0.25);
    // A frame from the film takes over: source 2, the slideshow picture is cleared, and the film
    // is advanced by the step's seconds.
    EXPECT_EQ(painted.source, 2) << c.what;
    EXPECT_EQ(painted.picture, nullptr) << c.what << ": the pictures are dropped while a video shows";
    EXPECT_EQ(painted.videoFrame, film.frame) << c.what;
    EXPECT_EQ(painted.videoRect, c.rect) << c.what;
    EXPECT_EQ(painted.videoFramesShown, 1u) << c.what;
    EXPECT_DOUBLE_EQ(film.played, 0.25) << c.what;
  }
  // A film holding no frame is not played, and videoRect keeps its whole-frame default.
  HeldFilm none;
  PaintedPictures painted;
  painted.step(nullptr, &none, 0.25);
  EXPECT_DOUBLE_EQ(none.played, 0.0) << "a wall without videos is not advanced";
  EXPECT_EQ(painted.videoRect, (std::array<float, 4>{0, 0, 1, 1}));
}

}  // namespace
}  // namespace lum::testing
