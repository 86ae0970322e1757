#pragma once
// The words service over Pango and Cairo: lays the words out with Pango and draws them with grey-scale
// anti-aliasing into an alpha-only Cairo picture, whose bytes are the coverage.
#include <memory>
#include <string>

#include "os/TextRasterizer.h"

namespace lum::os {

class PangoText final : public TextRasterizer {
 public:
  // Makes the rasterizer; on failure an empty pointer and the reason in `why`.
  static std::unique_ptr<TextRasterizer> make(std::string& why);

  ~PangoText() override;
  TextPicture rasterizeRuns(const std::vector<TextRun>& runs, const char* face,
                            std::vector<TextPlacement>* placements) override;
  TextPicture rasterize(const std::string& text, double points, const char* face) override;

 private:
  struct State;
  explicit PangoText(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace lum::os
