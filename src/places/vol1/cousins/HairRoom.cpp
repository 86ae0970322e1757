// The cinema around the cousins: floor, walls and ceiling, dark trims along the walls' edges, the two signs on
// the side walls, the audience's phones, the screen's frame and the screen with the film, and, when asked for,
// axes and a floor grid to find one's way in the scene. Every piece is the quad or the marker placed by a model
// matrix.
#include <cstdlib>

#include "places/vol1/cousins/HairEffect.h"
#include "places/vol1/cousins/HairSlots.h"
#include "render/PassScope.h"

namespace lum {
namespace {

constexpr std::uint32_t kQuadVertices = 6;
// Two triangles for the quad, which spans -1 to 1 on each side: a trim centred at y 12.25 with up
// 15.75 runs from the floor at -3.5 to the ceiling at 28.
constexpr std::uint32_t kMarkerVertices = 6912;

// The affine map that sends the quad's (x, y) to origin + x · across + y · up, its normal `facing`.
Matrix4 placed(std::array<float, 3> origin, std::array<float, 3> across, std::array<float, 3> up,
               std::array<float, 3> facing = {0, 0, 0}) {
  Matrix4 m = Matrix4::identity();
  // Columns 0 to 2 take across, up and facing, column 3 the origin; row 3 keeps 0 0 0 1 from the
  // identity. With facing at zero the quad's own z is dropped.
  for (int r = 0; r < 3; ++r) {
    m.at(r, 0) = across[static_cast<std::size_t>(r)];
    m.at(r, 1) = up[static_cast<std::size_t>(r)];
    m.at(r, 2) = facing[static_cast<std::size_t>(r)];
    m.at(r, 3) = origin[static_cast<std::size_t>(r)];
  }
  return m;
}

// A box about `centre` with its own scale on each axis, used for the markers.
Matrix4 scaledAt(std::array<float, 3> centre, std::array<float, 3> scale) {
  return placed(centre, {scale[0], 0, 0}, {0, scale[1], 0}, {0, 0, scale[2]});
}

bool axesAsked() {
  // Read once on the first call, so changing the variable later in the run changes nothing; being
  // set at all counts, even to an empty value.
  static const bool asked = std::getenv("LUM_HAIR_AXES") != nullptr;
  return asked;
}

}  // namespace

// Keeps one copy of the effect's uniform block for the whole room. Each piece writes its slots
// into it and then draws. Slots a piece does not write keep the last piece's values, such as the
// sign's second colour and axes.
class HairEffect::RoomDraw {
 public:
  RoomDraw(HairEffect& effect, EncodeScope& scope) : effect_(effect), scope_(scope), block_(effect.uniforms_) {}

  void quad(const Matrix4& model, float grey) {
    place(model);
    hairslots::put(block_, hairslots::kColour, std::array<float, 3>{grey, grey, grey});
    // The lit room pipeline needs both itself and the film's light target; otherwise the plain
    // quad pipeline draws the grey.
    const bool lit = effect_.roomPipeline_ && effect_.filmLightTarget_;
    scope_.setPipeline(lit ? effect_.roomPipeline_ : effect_.quadPipeline_);
    if (effect_.filmLightTarget_) scope_.setTexture(effect_.filmLightTarget_->readView(), 0);
    draw(kQuadVertices);
  }

  void marker(const Matrix4& model, std::array<float, 3> colour) {
    place(model);
    hairslots::put(block_, hairslots::kColour, colour);
    scope_.setPipeline(effect_.markerPipeline_);
    draw(kMarkerVertices);
  }

  // Side -1 is the left wall and 1 the right, 0.05 inside the wall at 22. Facing -side points into
  // the room. The quad is 8 high and 8·aspect long and ends at z 51; with aspect 3 its centre is
  // at z 39 and it spans 27 to 51.
  void sign(float side, float aspect) {
    const float z = 51 - 4 * aspect;
    place(placed({21.95f * side, 17.5f, z}, {0, 0, 4 * aspect * side}, {0, 4, 0}, {-side, 0, 0}));
    hairslots::put(block_, hairslots::kSecondColour, std::array<float, 3>{0.72f, 0.56f, 0.30f});
    hairslots::put(block_, hairslots::kColour, std::array<float, 3>{0.01f, 0.01f, 0.01f});
    // Three rows of four: across and up with a last 0 as directions, and the centre with 1 as a
    // point. These are the model matrix's columns.
    hairslots::put(block_, hairslots::kSignAxes,
                   std::array<float, 12>{0, 0, 4 * aspect * side, 0, 0, 4, 0, 0, 21.95f * side, 17.5f, z, 1});
    scope_.setPipeline(effect_.signPipeline_);
    scope_.setTexture(effect_.signTexture_->readView(), 0);
    draw(kQuadVertices);
  }

  void phone(const PhoneLight& light) {
    Matrix4 model;
    model.m = light.model;
    place(model);
    hairslots::put(block_, hairslots::kColour, std::array<float, 3>{light.red, light.green, light.blue});
    // Phones always take the unlit quad pipeline, whatever the film's light.
    scope_.setPipeline(effect_.quadPipeline_);
    draw(kQuadVertices);
  }

  void screen(const Matrix4& model) {
    place(model);
    hairslots::put(block_, hairslots::kFactor, effect_.film_->fade());
    scope_.setPipeline(effect_.screenPipeline_);
    scope_.setTexture(effect_.movieTarget_->readView(), 0);
    draw(kQuadVertices);
    // Back to 1 so that pieces drawn later from this same block are not faded with the film.
    hairslots::put(block_, hairslots::kFactor, 1.0f);
  }

  // The axes get a block of their own, fresh from the effect's.
  void restart() {
    // Drops everything the room pieces wrote, from the sign's colours to the film's fade.
    block_ = effect_.uniforms_;
    hairslots::put(block_, hairslots::kSolverA, 0.0f);
    hairslots::put(block_, hairslots::kSolverB, 0.0f);
  }

 private:
  void place(const Matrix4& model) {
    // Clip matrix as view-projection times model, in that order.
    hairslots::put(block_, hairslots::kMatrix, (effect_.camera_.viewProjection * model).m);
    hairslots::put(block_, hairslots::kModel, model.m);
  }

  void draw(std::uint32_t vertices) {
    scope_.setDepthState(effect_.depthTestWrite_);
    // No culling, so a quad shows whichever way its across and up turn it, for example the
    // ceiling, whose up runs along -z.
    scope_.setCullMode(EncodeScope::CullMode::None);
    // Uploaded at each draw, so every draw takes the block exactly as the preceding puts left it.
    scope_.setUniforms(&block_, sizeof block_);
    scope_.drawTriangles(vertices, 0);
  }

  HairEffect& effect_;
  EncodeScope& scope_;
  FrameUniforms block_;
};

void HairEffect::drawRoom(EncodeScope& scope) {
  RoomDraw set(*this, scope);
  // Without the quad pipeline no room is drawn, but the axes may still be.
  if (quadPipeline_) {
    set.quad(placed({0, -3.5f, 0}, {400, 0, 0}, {0, 0, -400}, {0, 1, 0}), 0.0055f);
    set.quad(placed({0, 0, 0}, {400, 0, 0}, {0, 400, 0}, {0, 0, 1}), 0.019f);
    set.quad(placed({-22, 0, 0}, {0, 0, -400}, {0, 400, 0}, {1, 0, 0}), 0.015f);
    set.quad(placed({22, 0, 0}, {0, 0, -400}, {0, 400, 0}, {-1, 0, 0}), 0.015f);
    if (signPipeline_ && signTexture_ && signAspect_ > 0) {
      set.sign(-1, signAspect_);
      set.sign(1, signAspect_);
    }
    for (const PhoneLight& light : phones_) set.phone(light);
    set.quad(placed({0, 28, 0}, {400, 0, 0}, {0, 0, -400}, {0, -1, 0}), 0.015f);
    for (const float x0 : {-21.98f, 21.98f}) {
      // Edges along z from 0 to 60 where the side walls meet floor and ceiling, 0.02 inside the
      // walls and 0.12 high, straddling the floor at -3.5.
      for (const float y0 : {-3.48f, 27.98f}) set.quad(placed({x0, y0, 30}, {0, 0, -30}, {0, 0.06f, 0}), 0);
    }
    for (const float y0 : {-3.48f, 27.98f}) set.quad(placed({0, y0, 0.02f}, {22, 0, 0}, {0, 0.06f, 0}), 0);
    for (const float x0 : {-21.98f, 21.98f}) set.quad(placed({x0, 12.25f, 0.02f}, {0.06f, 0, 0}, {0, 15.75f, 0}), 0);
    // The frame at z 0.15 is 0.4 wider on every side than the screen at 0.25. Both stand just
    // before the front wall at 0.
    set.quad(placed({0, 14.125f, 0.15f}, {18.4f, 0, 0}, {0, 10.525f, 0}, {0, 0, 1}), 0.18f);
    // 36 by 20.25, a 16:9 picture.
    const Matrix4 screen = placed({0, 14.125f, 0.25f}, {18, 0, 0}, {0, 10.125f, 0}, {0, 0, 1});
    if (screenPipeline_ && movieTarget_) {
      set.screen(screen);
    } else {
      // Black when there is no screen pipeline or film target.
      set.quad(screen, 0);
    }
  }
  if (!axesAsked() || !markerPipeline_) return;
  set.restart();
  for (int axis = 0; axis < 3; ++axis) {
    // The axis's own channel is full and the others dim, so x, y and z read red, green and blue.
    std::array<float, 3> colour{0.05f, 0.05f, 0.05f};
    colour[static_cast<std::size_t>(axis)] = 1;
    std::array<float, 3> centre{0, 0, 0};
    std::array<float, 3> scale{0.1f, 0.1f, 0.1f};
    centre[static_cast<std::size_t>(axis)] = 15;
    scale[static_cast<std::size_t>(axis)] = 15;
    set.marker(scaledAt(centre, scale), colour);
    // Six beads along each axis, at 5, 10, up to 30.
    for (int bead = 1; bead <= 6; ++bead) {
      std::array<float, 3> at{0, 0, 0};
      at[static_cast<std::size_t>(axis)] = 5.0f * static_cast<float>(bead);
      set.marker(scaledAt(at, {0.4f, 0.4f, 0.4f}), colour);
    }
  }
  for (int step = -6; step <= 6; ++step) {
    const float t = 5.0f * static_cast<float>(step);
    set.marker(scaledAt({0, 0, t}, {30, 0.045f, 0.045f}), {0.55f, 0.55f, 0.55f});
    set.marker(scaledAt({t, 0, 0}, {0.045f, 0.045f, 30}), {0.55f, 0.55f, 0.55f});
  }
  set.marker(scaledAt({0, 0, 0}, {0.7f, 0.7f, 0.7f}), {1, 1, 1});
}

}  // namespace lum
