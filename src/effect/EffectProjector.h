#pragma once
// One place drawn inside another: on a screen in its scene, behind a little door, on a mist screen. The host
// asks the projector it was given at `create` for a place by slug and size and draws it each frame.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace lum {

struct Hearing;
class FramePasses;
class RenderTarget;

class ProjectedEffect {
 public:
  // Ends the projected place, letting it keep what it baked first.
  virtual ~ProjectedEffect() = default;
  // The projected place's slug.
  virtual const std::string& name() const = 0;
  // Lets the projected place hear the host's hearing and draw into the target (RGBA16Float, of the size it
  // was projected at) in this frame; false, after a log line, when it cannot.
  virtual bool projectThroughDoor(const Hearing& host, FramePasses& passes, RenderTarget& target) = 0;
  // What the projected place says it shows now.
  virtual std::string_view nowShowing() = 0;
};

class EffectProjector {
 public:
  virtual ~EffectProjector() = default;
  // Whether a place of that slug exists and may be drawn inside another place here.
  virtual bool mayProject(std::string_view slug) const = 0;
  // The named place made ready to be drawn at that size; empty, with its own log lines, when it cannot be.
  virtual std::unique_ptr<ProjectedEffect> project(std::string_view slug, std::uint32_t width,
                                                   std::uint32_t height) = 0;
};

}  // namespace lum
