#pragma once
// The Little Xylophone: eight coloured bars of a diatonic octave and two mallets that take turns striking them on
// the beat, each strike the note the music plays. `XylophoneState` simulates; this place hears the chroma of the
// music, feeds the state, writes the frame log when asked and draws the board with one fullscreen triangle.
#include <array>
#include <memory>

#include "places/common/BusyBoxFrame.h"
#include "places/vol7/BusyFrameLog.h"
#include "places/vol7/XylophoneState.h"

namespace lum {

class XylophoneEffect final : public BusyBoxEffect {
 public:
  static constexpr const char* kTag = "XylophoneEffect 1.0";
  static constexpr std::size_t kBlockFloats = 168;

  XylophoneEffect() : BusyBoxEffect(kTag, "xylophoneBoardFragment") {}
  ~XylophoneEffect() override;
  void hear(const Hearing& hearing) override;

  const XylophoneState* state() const { return state_.get(); }

 private:
  std::uint32_t stateSeed(const EffectContext& context) const override;
  void makeState(std::uint32_t seed) override;
  std::span<float> fillBlock() override;
  void writeView(std::span<float> block, PixelSize size) const override;
  void writeRow(const XylophoneInput& input);

  std::unique_ptr<XylophoneState> state_;
  std::uint32_t seed_ = 0;
  BusyFrameLog log_;
  std::array<float, kBlockFloats> block_{};
};

// The chroma the xylophone hears this frame: from the heard spectrum when it holds any, else from the bands.
Chroma xylophoneChroma(const Hearing& hearing);

std::unique_ptr<EffectModule> makeXylophone();

}  // namespace lum
