#pragma once
// The Papyrus Marsh: a flat painting of a papyrus thicket at the water's edge, with kingfishers, lotuses and a
// cartouche, moved by the music. Each frame the hearing moves the marsh, the whole painting is composed as
// triangles on the processor, uploaded into one per-frame buffer and drawn with one pipeline in the screen pass.
#include <array>
#include <memory>

#include "effect/Effect.h"
#include "painting/PapyrusCanvas.h"
#include "painting/PapyrusMarsh.h"

namespace lum {

class Pipeline;

class PapyrusEffect final : public EffectModule {
 public:
  ~PapyrusEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  std::span<const std::shared_ptr<DynamicBuffer>> frameWatchers() override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& lines) override;

  const PapyrusMarsh& marsh() const { return marsh_; }

 private:
  void seed(std::uint32_t launch);

  std::shared_ptr<Pipeline> pipeline_;
  std::array<std::shared_ptr<DynamicBuffer>, 1> buffer_;
  PapyrusCanvas painter_;
  PapyrusMarsh marsh_ = freshMarsh();
  std::array<float, 4> frameBlock_{};
  bool uploaded_ = false;
  bool processor_ = false;  // a device that draws with the processor: the cheaper strokes and rays
};

std::unique_ptr<EffectModule> makePapyrus();

}  // namespace lum
