#pragma once
// The program's one service for setting words into pixels. A place hands it UTF-8 text, a point size and a
// typeface named the way a designer names a font ("HelveticaNeue-Bold"), and gets back a one-channel
// coverage picture that it uploads as a texture and tints itself.
#include <cstdint>
#include <string>
#include <vector>

namespace lum {

// One line of text to set.
struct TextRun {
  std::string text;  // UTF-8
  double points = 0; // one point is one pixel of the picture
};

// What a setting answers: one ink coverage byte a pixel (0 none, 255 full), rows from the top with no gap
// between them. Width 0, height 0 and no bytes when nothing was set; callers test for it with empty().
struct TextPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> coverage;

  bool empty() const { return width == 0 || height == 0 || coverage.empty(); }
};

// Where one run landed in the picture.
struct TextPlacement {
  float top = 0;     // the row at which the run's line box begins
  float bottom = 0;  // the row at which it ends
  std::vector<float> edges;  // the x of each letter's leading edge, then the x of the run's end
  std::vector<bool> spaces;  // one a letter: whether it is blank
};

class TextRasterizer {
 public:
  virtual ~TextRasterizer() = default;

  // Sets the runs one line each, stacked top to bottom in one picture, all in the typeface `face` (may be
  // null) at each run's own size, 24 pixels in from the picture's edges. A run whose size is not above 0 is
  // passed over; a run holding a line break keeps a placement but takes no room. `placements`, when given, is
  // emptied and receives one entry per run that was not passed over, even when the whole picture is refused
  // for its size. Safe from any thread; calls are served one at a time.
  virtual TextPicture rasterizeRuns(const std::vector<TextRun>& runs, const char* face,
                                    std::vector<TextPlacement>* placements) = 0;

  // Sets one string (it may hold line breaks) at `points` in the typeface `face` (may be null), trimmed to its
  // ink with an empty border of 24 pixels on every side. Empty when the size is not above 0, the text is empty
  // or it cannot be set.
  virtual TextPicture rasterize(const std::string& text, double points, const char* face) = 0;
};

}  // namespace lum
