#pragma once
// Dance of the Clones: an endless field of flat cards on an unseen floor against black, every card showing the
// same live portrait of the program's dancer; a camera flies over the field, and now and then a trebuchet
// flings a stone, or a ball, a bowling ball, a basketball, a baseball or an anvil is thrown in. Near where they
// land the cards become rigid bodies and are knocked flying. Everything is drawn inside the screen pass.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "effect/Effect.h"
#include "hearing/Hearing.h"
#include "places/common/Camera.h"
#include "places/vol1/clones/ClonesFlight.h"
#include "places/vol1/clones/ClonesMeshes.h"
#include "places/vol1/clones/ClonesStudy.h"
#include "places/vol1/dancer/Shoetap.h"
#include "physics/PhysicsWorld.h"

namespace lum {

class DynamicBuffer;
class Pipeline;
class RenderDevice;
class RenderTarget;

// A card that is a rigid body.
struct ClonesCard {
  std::uint32_t body = 0;
  float x = 0;
  float z = 0;
  bool knocked = false;
};

// The 48 bytes of one vertex of a thrown thing, as the stone pipeline reads them.
struct ClonesVertex {
  float position[3];
  float shade;
  float normal[3];
  float material;  // 0 the stone; the ball's kind + 1
  float local[3];
  float unused;
};
static_assert(sizeof(ClonesVertex) == 48);

// The 64 bytes of a card that is a body: its place and its three axes.
struct ClonesCardPose {
  float position[4];
  float axisX[4];
  float axisY[4];
  float axisZ[4];
};
static_assert(sizeof(ClonesCardPose) == 64);

// The stone or the ball: drawn on its planned arc until just before it lands, then a body in the world.
struct ClonesProjectile {
  std::uint32_t body = 0;
  double throwStart = -1;
  float height = 0;
  float riseSpeed = 0;
  Vec3f position;
  Vec3f axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  bool shown = false;
  std::vector<ClonesVertex> vertices;
  std::shared_ptr<DynamicBuffer> buffer;
  std::uint32_t vertexCount = 0;
};

// How a projectile of a kind rolls, bounces and grips; and which mesh it is drawn with.
struct ClonesSlot {
  const ClonesMesh* mesh;
  float rollSpeed;
  float restitution;
  float friction;
  float material;
};
ClonesSlot clonesStoneSlot();
ClonesSlot clonesBallSlot(int kind);

// The anvil's rotation `tau` seconds into a throw that started at `start`, and its spin.
struct ClonesTumble {
  Vec3f axes[3];
  Vec3f spin;
};
ClonesTumble clonesTumble(double start, double tau);

// The camera's view-projection: a 60-degree horizontal view, depth 0 at the near plane 0.025 and 1 at about 420.
Matrix4 clonesViewProjection(ClonesPoint eye, ClonesPoint look, std::uint32_t width, std::uint32_t height);

// The switches the place's environment gives: the ball's kind asked for, balls, demo, trebuchet.
ClonesSettings clonesSettingsFromEnvironment(std::uint32_t seed);

class ClonesEffect final : public EffectModule {
 public:
  static constexpr const char* kTag =
      "ClonesEffect 2.0 (rewrite M5 flight + mittens + arms up + subtle + spotlight + splay + beach ball, black and "
      "white)";
  static constexpr std::size_t kMostCards = 256;
  static constexpr std::size_t kTableFloats = 516;
  static constexpr std::uint32_t kCutoutCards = 1705;

  ~ClonesEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  std::span<const std::shared_ptr<DynamicBuffer>> frameWatchers() override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  const char* modeName() override;

  const std::vector<ClonesCard>& cards() const { return cards_; }
  const ClonesFlight* flight() const { return flight_.get(); }
  std::size_t knockedCount() const { return knocked_; }
  // The dancer's portrait every card shows; null until the dancer has one.
  const RenderTarget* portrait() const { return dancer_.portrait().get(); }

 private:
  bool makePipelines();
  void makeBuffers();
  void moveDancer(const Hearing& hearing);
  void moveCamera();
  void buildTrebuchet();
  void carry(ClonesProjectile& projectile, const ClonesThrow& plan, const ClonesSlot& slot, bool& moving);
  bool makeBody(ClonesProjectile& projectile, const ClonesThrow& plan, const ClonesSlot& slot);
  void dropBodyIfStale(ClonesProjectile& projectile, const ClonesThrow& plan);
  void cardsNear(const ClonesProjectile& projectile, const ClonesThrow& plan, float strength);
  void raiseCards(Vec3f at, float radius, float landingX);
  void knockCards(Vec3f at, float radius, float strength, float along);
  void dropCards();
  void readOut(ClonesProjectile& projectile, const char* name, double step);
  void sendVertices(ClonesProjectile& projectile, const ClonesMesh& mesh, float radius, float material);
  void sendCards();
  void watch(const std::shared_ptr<DynamicBuffer>& buffer);
  float knockDraw();
  void drawProjectile(EncodeScope& scope, const ScreenDraw& screen, const ClonesProjectile& projectile);

  RenderDevice* device_ = nullptr;
  std::shared_ptr<Pipeline> sky_;
  std::shared_ptr<Pipeline> cutout_;
  std::shared_ptr<Pipeline> part_;
  std::shared_ptr<Pipeline> stonePipeline_;
  std::shared_ptr<Pipeline> fallen_;
  FrameUniforms uniforms_{};
  Shoetap dancer_;
  bool dancerBuilt_ = false;
  bool portraitPrepared_ = false;
  bool portraitDrawn_ = false;
  std::uint32_t launch_ = 0;
  std::unique_ptr<ClonesFlight> flight_;
  std::unique_ptr<PhysicsWorld> world_;
  std::uint32_t floor_ = 0;
  std::vector<ClonesPart> parts_;
  std::shared_ptr<DynamicBuffer> partsBuffer_;
  std::uint32_t partCount_ = 0;
  bool hadTrebuchet_ = false;
  float lastTrebuchetX_ = 0;
  float lastTrebuchetZ_ = 0;
  ClonesProjectile stone_;
  ClonesProjectile ball_;
  std::vector<ClonesCard> cards_;
  std::array<float, kTableFloats> table_{};
  std::shared_ptr<DynamicBuffer> tableBuffer_;
  bool tableSent_ = false;
  std::vector<ClonesCardPose> poses_;
  std::shared_ptr<DynamicBuffer> posesBuffer_;
  std::uint32_t poseCount_ = 0;
  std::uint32_t knockState_ = 0x2545F491u;
  std::size_t knocked_ = 0;
  std::optional<ClonesStudy> study_;
  ClonesPose pose_;
  bool lastEventOn_ = false;
  std::array<std::shared_ptr<DynamicBuffer>, 6> watchers_;
  std::size_t watcherCount_ = 0;
};

std::unique_ptr<EffectModule> makeClones();

}  // namespace lum
