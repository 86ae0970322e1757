#pragma once
// The lobby: the quiet title card shown while no place is open. A dark blue gradient, the program's name large
// in the upper half, the line of what the program needs, a thin amber bar that breathes with the loudness, the
// start card the shell gives it, and two small footer lines at the bottom left.
#include <memory>
#include <string>
#include <string_view>

#include "effect/Effect.h"
#include "effect/LobbyCard.h"
#include "effect/LobbyQuad.h"

namespace lum {

class Pipeline;
class Texture;

// Words set in type: one byte of coverage a pixel, and the words' width over their height.
struct LobbyLine {
  std::shared_ptr<Texture> texture;  // empty when the words were not set
  float aspect = 0;
};

class LobbyEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "LobbyEffect 1.0";

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void drawToScreen(const ScreenDraw& screen) override;

  // Sets the words in the named face at a size of 160 and uploads them; an empty line for empty words, or,
  // after a log line, when the text service gives nothing.
  LobbyLine setInType(const std::string& words, const char* face);

  double level() const { return level_; }

 private:
  void followCard();
  void drawQuad(EncodeScope& scope, const std::shared_ptr<Pipeline>& pipeline, const Texture* texture,
                const LobbyQuad& quad);
  void drawLine(EncodeScope& scope, const LobbyLine& line, const LobbyQuad& quad);

  RenderDevice* device_ = nullptr;
  TextRasterizer* text_ = nullptr;
  // The wall over the program's own films; the film panel is drawn while it has a frame.
  VideoWall* ownVideo_ = nullptr;
  std::shared_ptr<Pipeline> gradient_;
  std::shared_ptr<Pipeline> video_;
  std::shared_ptr<Pipeline> ink_;
  std::shared_ptr<Pipeline> bar_;
  LobbyLine title_;
  LobbyLine needs_;
  LobbyLine footer1_;
  LobbyLine footer2_;
  // The start card as last set, and its words.
  bool cardSet_ = false;
  win::StartCard card_;
  win::StartCard asked_;
  LobbyLine cardTitle_;
  LobbyLine cardAction_;
  LobbyLine cardBody_;
  double level_ = 0;
  float aspect_ = 1;
};

// The line under the title: what the program needs, or, on graphics that draw with the processor and trace rays,
// what this computer will do.
std::string_view lobbyNeedsWords(bool drawsOnProcessor, bool tracesRays);

std::unique_ptr<EffectModule> makeLobby();

}  // namespace lum
