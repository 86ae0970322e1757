/*
 * Plays the jigsaw effect: a puzzle state advanced by the sound, whose pieces are posed every
 * frame and drawn over a table. The pieces can show a video frame, a slideshow picture or a
 * projected scene. create keeps the context's services and builds three pipelines, the instance
 * buffer and the seeds, then makes a first cut. hear paces the puzzle, recuts when the screen
 * height calls for a different grid while the puzzle is idle, and advances the pictures. encode
 * turns each piece's pose into an instance matrix and renders any projected scenes. drawToScreen
 * draws only after a successful encode: the table, the pieces' tops and sides, and their shadows.
 * order_ and orderOf_ translate between placing positions and piece indices, and are rebuilt
 * whenever the puzzle's number changes.
 */
#include "places/vol4/JigsawEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "effect/EffectProjector.h"
#include "effect/SectionSource.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "places/vol4/JigsawCut.h"
#include "places/vol4/ProjectedScenes.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "win/PhotoSlideshow.h"
#include "os/TextRasterizer.h"
#include "win/VideoWall.h"

namespace lum {
namespace {

// The projected scenes' render size. 960 over 640 is the 1.5 aspect that pictures() reports for
// them.
constexpr std::uint32_t kSceneWidth = 960;
constexpr std::uint32_t kSceneHeight = 640;
constexpr double kWordSize = 96;

// Packs four characters into one word, the first in the top byte, to serve as a tag for seedFor.
constexpr std::uint32_t tag(const char (&letters)[5]) {
  return std::uint32_t(std::uint8_t(letters[0])) << 24 | std::uint32_t(std::uint8_t(letters[1])) << 16 |
         std::uint32_t(std::uint8_t(letters[2])) << 8 | std::uint32_t(std::uint8_t(letters[3]));
}

std::shared_ptr<Pipeline> piecesPipeline(RenderDevice& device, const char* vertex, const char* fragment, bool blend) {
  // All three pipelines render to RGBA16Float; only the shadow pipeline blends.
  return device.createPipeline(vertex, fragment, PixelFormat::RGBA16Float, true, blend, false, false, 1);
}

float pictureAspect(const Texture& picture) {
  const TextureDescription& d = picture.description();
  // A zero-height texture reports aspect 0.
  return d.height == 0 ? 0.0f : float(d.width) / float(d.height);
}

// Eases from 0 to 1 for x in [0, 1]; 0.25 gives 0.15625.
double smoothstep(double x) { return x * x * (3.0 - 2.0 * x); }

void putRect(std::array<float, 32>& uniforms, std::size_t at, const std::array<float, 4>& rect) {
  std::copy(rect.begin(), rect.end(), uniforms.begin() + std::ptrdiff_t(at));
}

// The video frame's picture inside its texture, when the crop is sound; the whole frame otherwise.
std::array<float, 4> videoRect(const TextureDescription& d) {
  const ContentRect& c = d.content;
  // The crop must lie inside the texture, with half a pixel of slack on the far edges.
  const bool sound = std::isfinite(c.x) && std::isfinite(c.y) && c.x >= 0 && c.y >= 0 && c.width > 0 && c.height > 0 &&
                     d.width != 0 && d.height != 0 && c.x + c.width <= d.width + 0.5 &&
                     c.y + c.height <= d.height + 0.5;
  if (!sound) return kUprightPicture;
  // The rect starts at the crop's bottom and has a negative height, which flips the picture
  // vertically. A 1080-line crop at the top of a 1088-line texture gives v starting at 1080/1088
  // with height -1080/1088.
  return {float(c.x / d.width), float((c.y + c.height) / d.height), float(c.width / d.width),
          float(-c.height / d.height)};
}

}  // namespace

std::array<std::uint32_t, 2> jigsawCutFor(std::uint32_t height) {
  // The cut grows with the screen. A height of 1080 gives 10 by 7 (70 pieces), 2160 gives 16 by 10
  // (160), and 2880 or more gives 21 by 14 (294).
  if (height < 1500) return {10, 7};
  if (height < 2400) return {16, 10};
  return {21, 14};
}

std::string_view jigsawSceneFor(std::uint32_t number) { return projectedScene(number); }

struct JigsawEffect::Pictures {
  const TextureReadView* current = nullptr;
  const TextureReadView* next = nullptr;
};

JigsawEffect::JigsawEffect() {
  // Until the first hear, heard_ describes a 1 by 1 view with aspect 1, and runScenes passes that
  // to the scenes.
  heard_.aspect = 1.0f;
  heard_.width = 1;
  heard_.height = 1;
}

JigsawEffect::~JigsawEffect() = default;

bool JigsawEffect::create(const EffectContext& context) {
  device_ = context.device;
  slideshow_ = context.photos;
  videoWall_ = context.videos;
  sectionSource_ = context.sectionSource;
  projector_ = context.projector;
  text_ = context.text;
  // Only whether LUM_JIGSAW_WORDLESS is set matters, not its value.
  wordless_ = std::getenv("LUM_JIGSAW_WORDLESS") != nullptr;
  if (!device_) {
    logErr("%s: needs a render device.\n", kJigsawTag);
    return false;
  }
  tablePipeline_ = piecesPipeline(*device_, "fullscreenVertex", "jigsawTableFragment", false);
  piecePipeline_ = piecesPipeline(*device_, "jigsawPieceVertex", "jigsawPieceFragment", false);
  shadowPipeline_ = piecesPipeline(*device_, "jigsawShadowVertex", "jigsawShadowFragment", true);
  if (!tablePipeline_ || !piecePipeline_ || !shadowPipeline_) {
    logErr("%s: its pipelines could not be made.\n", kJigsawTag);
    return false;
  }
  // A 1 by 1 texture holding one zero byte, bound in place of any missing picture or words.
  const std::uint8_t zero = 0;
  blankTexture_ = device_->createTexture(describePicture(1, 1, PixelFormat::R8Unorm), &zero, 1);
  if (!blankTexture_) {
    logErr("%s: its blank texture could not be made.\n", kJigsawTag);
    return false;
  }
  PieceInstance identity{};
  // Every slot starts as the identity matrix, with ones at 0, 5, 10 and 15. The buffer is sized
  // for the largest allowed cut, so a recut reuses it.
  identity[0] = identity[5] = identity[10] = identity[15] = 1.0f;
  instances_.assign(kJigsawMostPieces, identity);
  instanceBuffer_ = device_->createDynamicBuffer(kJigsawMostPieces * sizeof(PieceInstance));
  if (!instanceBuffer_) {
    logErr("%s: the pieces' buffer could not be made.\n", kJigsawTag);
    return false;
  }
  // Three seeds come from the launch, each under its own tag. seed2 is 0 when seeds are fixed and
  // is otherwise forced odd.
  puzzle_.seed = seedFor(context.launch, tag("JIGS"));
  cutSeed_ = seedFor(context.launch, tag("JIGT"));
  puzzle_.seed2 = seedsFixed() ? 0u : seedFor(context.launch, tag("JIGU")) | 1u;
  // The first cut is 10 by 7; hear recuts once it knows the screen height.
  return cut(10, 7);
}

bool JigsawEffect::cut(std::uint32_t cols, std::uint32_t rows) {
  // A piece's height over its width; cutPieces uses it to scale vertex y and the normals.
  const double aspect = pieceHeight(rows) / pieceWidth(cols);
  std::shared_ptr<Buffer> tops, sides;
  CutMeshes meshes;
  // The product is taken in 64 bits so that a huge cols by rows cannot wrap below the limit.
  if (std::uint64_t(cols) * rows <= kJigsawMostPieces) {
    meshes = cutPieces(cols, rows, cutSeed_, aspect);
    if (!meshes.tops.empty() && !meshes.sides.empty()) {
      tops = device_->createBuffer(meshes.tops.data(), meshes.tops.size() * sizeof(float));
      sides = device_->createBuffer(meshes.sides.data(), meshes.sides.size() * sizeof(float));
    }
  }
  // On any failure, the previous meshes, counts and grid all stay in place.
  if (!tops || !sides) {
    logErr("%s: a cut of %u by %u could not be made.\n", kJigsawTag, cols, rows);
    return false;
  }
  topFaces_ = std::move(tops);
  sides_ = std::move(sides);
  // A vertex is eight floats, so each count is the float count over eight.
  topCount_ = std::uint32_t(meshes.tops.size() / kPieceVertexFloats);
  sideCount_ = std::uint32_t(meshes.sides.size() / kPieceVertexFloats);
  cols_ = cols;
  rows_ = rows;
  // Without the lid's words, the words texture is dropped and the line rects are zeroed. The blank
  // texture is then bound in the texture's place.
  if (!makeBoxLid(cols * rows)) {
    wordsTexture_.reset();
    lineRects_.fill(0.0f);
  }
  orderPieces();
  // A new grid invalidates the piles and forgets where pieces were placed.
  pilesValid_ = false;
  puzzle_.placedAt.clear();
  return true;
}

bool JigsawEffect::makeBoxLid(std::uint32_t pieces) {
  if (!text_ || !device_ || wordless_) return false;
  const std::vector<TextRun> runs = {
      {std::to_string(pieces), kWordSize}, {"Pieces", kWordSize}, {"Sonorelume Puzzles", kWordSize}};
  std::vector<TextPlacement> lines;
  const TextPicture picture = text_->rasterizeRuns(runs, nullptr, &lines);
  // If any line is missing from the placements, the whole lid is rejected.
  if (picture.empty() || lines.size() != runs.size()) return false;
  wordsTexture_ = device_->createTexture(describePicture(picture.width, picture.height, PixelFormat::R8Unorm),
                                         picture.coverage.data(), picture.width);
  if (!wordsTexture_) return false;
  const float w = float(picture.width), h = float(picture.height);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const TextPlacement& line = lines[i];
    // Each line's rect is normalised to the texture: left edge, top, right edge, bottom. Line i
    // fills floats 4i to 4i + 3. A line with fewer than two edges gets all zeros.
    const std::array<float, 4> rect =
        line.edges.size() >= 2
            ? std::array<float, 4>{line.edges.front() / w, line.top / h, line.edges.back() / w, line.bottom / h}
            : std::array<float, 4>{};
    std::copy(rect.begin(), rect.end(), lineRects_.begin() + std::ptrdiff_t(4 * i));
  }
  return true;
}

void JigsawEffect::orderPieces() {
  // order_ maps each placing position to a piece, and orderOf_ maps back: order_ {2, 0, 1} gives
  // orderOf_ {1, 2, 0}.
  order_ = placingOrder(cols_, rows_, puzzle_.orderSeed(), puzzle_.startFraction());
  orderOf_.assign(std::size_t(cols_) * rows_, 0);
  for (std::uint32_t p = 0; p < order_.size(); ++p) orderOf_[order_[p]] = p;
  // Recording the puzzle number lets hear rebuild the order once for each new puzzle.
  orderCount_ = puzzle_.number;
}

void JigsawEffect::preparePiles() {
  // The piles are recomputed only when the puzzle number or the screen aspect changes, or after a
  // recut.
  if (pilesValid_ && pilesCount_ == puzzle_.number && pilesAspect_ == aspect_) return;
  piles_ = pilePoses(cols_, rows_, puzzle_.number, puzzle_.seed);
  // The next puzzle's piles are kept alongside, for places.next.
  nextPiles_ = pilePoses(cols_, rows_, puzzle_.number + 1, puzzle_.seed);
  pilesCount_ = puzzle_.number;
  pilesAspect_ = aspect_;
  pilesValid_ = true;
}

PiecePose JigsawEffect::poseAt(std::uint32_t position) const {
  const std::uint32_t n = cols_ * rows_;
  // An out-of-range position or an empty grid gives a default pose.
  if (position >= order_.size() || n == 0) return {};
  const std::uint32_t piece = order_[position];
  const auto boardAt = [&](std::uint32_t p) {
    // The position is clamped to the last piece and to order_'s length before the lookup.
    const std::uint32_t other = order_[std::min<std::size_t>(std::min(n - 1, p), order_.size() - 1)];
    return boardPose(other % cols_, other / cols_, cols_, rows_);
  };
  PiecePlaces places;
  // Piece p sits at column p mod cols and row p / cols; piece 23 of a 10-wide cut is column 3, row
  // 2.
  places.board = boardPose(piece % cols_, piece / cols_, cols_, rows_);
  places.spot1 = boardAt(puzzle_.spot1);
  places.spot2 = boardAt(puzzle_.spot2);
  places.pile = piles_[piece];
  places.next = nextPiles_[piece];
  // The flip is decided per puzzle and per piece from the puzzle's seed, and is true when the hash
  // is at least 0.75.
  const bool flip = unitHash(((puzzle_.number * 7919u + piece) << 6) | 47u, puzzle_.seed) >= 0.75;
  return piecePose(puzzle_, position, flip, places, cols_, rows_);
}

void JigsawEffect::sweepAway() {
  preparePiles();
  std::vector<PiecePose> poses;
  poses.reserve(order_.size());
  // Every position's pose is captured now and handed over, so the sweep starts from where the
  // pieces currently lie.
  for (std::uint32_t p = 0; p < order_.size(); ++p) poses.push_back(poseAt(p));
  puzzle_.startSweep(std::move(poses));
}

void JigsawEffect::hear(const Hearing& hearing) {
  // A non-positive aspect falls back to 1. A paused hearing is stored, but it neither steps the
  // puzzle nor advances the pictures.
  aspect_ = hearing.aspect > 0 ? hearing.aspect : 1.0f;
  heard_ = hearing;
  if (hearing.paused) return;
  const std::array<std::uint32_t, 2> wanted = jigsawCutFor(hearing.height);
  // Recutting waits until the puzzle is idle, so the grid never changes under pieces in play.
  if ((wanted[0] != cols_ || wanted[1] != rows_) && puzzle_.idle()) cut(wanted[0], wanted[1]);
  double bandSum = 0;
  for (std::size_t i = 0; i < hearing.bandCount; ++i) {
    const float band = hearing.bands[i];
    // Non-finite and negative bands add zero, but they still count in the mean's divisor.
    bandSum += std::isfinite(band) && band > 0 ? band : 0.0f;
  }
  const double meanBand = hearing.bandCount == 0 ? 0.0 : bandSum / double(hearing.bandCount);
  float peak = 0;
  for (float sample : hearing.wave) {
    // peak is the largest finite absolute sample.
    if (std::isfinite(sample)) peak = std::max(peak, std::abs(sample));
  }
  const std::uint64_t section = sectionSource_ ? sectionSource_->section() : 0;
  // A sweep starts only when the pacer fires, something is placed, no sweep is under way and no
  // clearing has begun.
  if (pacer_.update(hearing.seconds, peak, section) && puzzle_.placed > 0 && puzzle_.sweep < 0 &&
      puzzle_.clearingPhase() == 0) {
    sweepAway();
  }
  // A non-finite or negative dt counts as zero, so the puzzle does not move forward.
  const double dt = std::isfinite(hearing.dt) && hearing.dt > 0 ? hearing.dt : 0.0;
  puzzle_.step(cols_, rows_, hearing.beats, meanBand, dt);
  // A new puzzle number rebuilds the placing order before the pictures advance.
  if (puzzle_.number != orderCount_) orderPieces();
  advancePictures(dt);
}

void JigsawEffect::advancePictures(double dt) {
  // Video frames advance on every hear; the slideshow advances only through the clearing phase
  // below.
  if (videoWall_ && videoWall_->count() > 0) videoWall_->advance(dt);
  if (!slideshow_) return;
  // A new puzzle resets the phase seen so far, so its clearing counts from zero.
  if (puzzle_.number != slideCount_) {
    slideCount_ = puzzle_.number;
    slidePhase_ = 0;
  }
  // The pictures' clock runs only while a puzzle clears, 10.5 seconds a whole clearing, so that the picture
  // changes between puzzles.
  const double phase = puzzle_.clearingPhase();
  // Only growth in the phase counts. Going from 0.2 to 0.3 advances the slideshow 1.05 seconds,
  // and a falling phase advances nothing.
  slideshow_->advance(10.5 * std::max(0.0, phase - slidePhase_));
  slidePhase_ = std::max(slidePhase_, phase);
}

void JigsawEffect::chooseSource() {
  const bool video = videoWall_ && videoWall_->count() > 0 && videoWall_->currentFrame();
  const bool picture = slideshow_ && slideshow_->ready() && slideshow_->frame().current;
  // Sources in priority order: 2 is a video frame, 1 a slideshow picture, and 3 a projected scene
  // whenever a projector exists; 0 means none.
  source_ = video ? 2 : picture ? 1 : projector_ ? 3 : 0;
}

void JigsawEffect::encode(const FrameEncoder& encoder) {
  encoded_ = false;
  if (!instanceBuffer_ || !encoder.passes) return;
  preparePiles();
  const std::uint32_t n = std::min<std::uint32_t>(cols_ * rows_, kJigsawMostPieces);
  // Slot i holds piece i's matrix, found through that piece's placing position; this matches the
  // piece index written into each vertex.
  for (std::uint32_t i = 0; i < n; ++i) instances_[i] = pieceMatrix(poseAt(orderOf_[i]));
  chooseSource();
  runScenes(encoder);
  // If the upload fails, encoded_ stays false and drawToScreen skips the frame.
  if (!instanceBuffer_->update(instances_.data(), n * sizeof(PieceInstance))) return;
  const std::shared_ptr<DynamicBuffer> buffer = instanceBuffer_;
  // The lambda holds its own reference to the buffer, keeping it alive until the frame completes.
  encoder.passes->whenDone([buffer] { buffer->frameCompleted(); });
  encoded_ = true;
}

void JigsawEffect::runScenes(const FrameEncoder& encoder) {
  // Any other source releases both scenes and forgets that they were opened.
  if (source_ != 3) {
    currentScene_.reset();
    nextScene_.reset();
    sceneMade_ = nextAsked_ = false;
    return;
  }
  const std::uint32_t number = puzzle_.number;
  if (sceneMade_ && sceneCount_ != number) {
    // The puzzle moved forward by one and the next scene is ready. That scene becomes current and
    // the targets swap, so the old current target serves the following next scene.
    if (nextScene_ && sceneCount_ + 1 == number) {
      currentScene_ = std::move(nextScene_);
      std::swap(currentSceneTarget_, nextSceneTarget_);
    } else {
      // Any other jump drops the current scene, so it is reopened below for the new number.
      currentScene_.reset();
      sceneMade_ = false;
    }
    nextScene_.reset();
    nextAsked_ = false;
    sceneCount_ = number;
  }
  if (!sceneMade_) {
    // sceneMade_ is set before the scene opens, so a scene that fails to open is not retried until
    // the puzzle number changes.
    sceneMade_ = true;
    sceneCount_ = number;
    currentScene_ = openScene(number, currentSceneTarget_);
  }
  // The next scene opens once per puzzle: when clearing starts, or four seconds after the finish.
  if (!nextAsked_ && (puzzle_.clearingPhase() > 0 || (puzzle_.finish >= 0 && puzzle_.time >= puzzle_.finish + 4))) {
    nextAsked_ = true;
    nextScene_ = openScene(number + 1, nextSceneTarget_);
  }
  // Each scene renders into its target, and the target is kept alive for the frame.
  const auto draw = [&](ProjectedEffect* scene, const std::shared_ptr<RenderTarget>& target) {
    if (!scene || !target) return;
    scene->projectThroughDoor(heard_, *encoder.passes, *target);
    encoder.passes->keep(target);
  };
  draw(currentScene_.get(), currentSceneTarget_);
  draw(nextScene_.get(), nextSceneTarget_);
}

std::unique_ptr<ProjectedEffect> JigsawEffect::openScene(std::uint32_t number, std::shared_ptr<RenderTarget>& target) {
  if (!projector_) return nullptr;
  // The target is made once at 960 by 640, and later scenes in the same slot reuse it.
  if (!target) {
    target = device_->createRenderTarget(describePicture(kSceneWidth, kSceneHeight, PixelFormat::RGBA16Float));
    if (!target) return nullptr;
  }
  const std::string_view name = jigsawSceneFor(number);
  std::unique_ptr<ProjectedEffect> scene;
  // A refused or failed scene returns null, and the caller treats null as no scene.
  if (projector_->mayProject(name)) scene = projector_->project(name, kSceneWidth, kSceneHeight);
  if (!scene) {
    logErr("%s: the scene %.*s could not be started; the pieces keep their own colours.\n", kJigsawTag,
           int(name.size()), name.data());
  }
  return scene;
}

JigsawEffect::Pictures JigsawEffect::pictures(std::array<float, 32>& uniforms) const {
  Pictures shown;
  std::array<float, 4> currentRect = kUprightPicture, nextRect = kUprightPicture;
  float blend = 0, currentAspect = 0, nextAspect = 0;
  const std::shared_ptr<Texture> video = source_ == 2 && videoWall_ ? videoWall_->currentFrame() : nullptr;
  if (video) {
    shown.current = &video->readView();
    const TextureDescription& d = video->description();
    // A video's aspect comes from its crop when the crop has a size, otherwise from the whole
    // texture.
    currentAspect =
        d.content.width > 0 && d.content.height > 0 ? float(d.content.width / d.content.height) : pictureAspect(*video);
    currentRect = videoRect(d);
  } else if (source_ == 3 && currentScene_ && currentSceneTarget_) {
    shown.current = &currentSceneTarget_->readView();
    currentAspect = 1.5f;
    if (nextScene_ && nextSceneTarget_) {
      shown.next = &nextSceneTarget_->readView();
      nextAspect = 1.5f;
      const double phase = puzzle_.clearingPhase();
      // The next scene fades in over clearing phases 0.35 to 0.8. Phase 0.575 gives x = 0.5 and
      // blend 0.5, and a non-finite phase counts as 0.
      blend = float(smoothstep(std::clamp(((std::isfinite(phase) ? phase : 0.0) - 0.35) / 0.45, 0.0, 1.0)));
    }
  } else if (slideshow_) {
    // The slideshow's picture on show and the one coming in: the pieces show the incoming one over the other
    // by its share of the change.
    const SlideshowFrame frame = slideshow_->frame();
    // During a change, the incoming picture becomes current and the outgoing one becomes next,
    // fading out as frame.fade grows. With no change, next stays empty.
    const std::shared_ptr<Texture>& current = frame.incoming ? frame.incoming : frame.current;
    const std::shared_ptr<Texture>& previous = frame.incoming ? frame.current : nullptr;
    currentRect = nextRect = kChosenPicture;
    if (current) {
      shown.current = &current->readView();
      currentAspect = pictureAspect(*current);
    }
    if (previous) {
      shown.next = &previous->readView();
      nextAspect = pictureAspect(*previous);
      blend = 1.0f - frame.fade;
    }
  }
  // Uniform layout: 0 is the screen aspect, 1 the blend, 2 whether a picture is bound, 3 the piece
  // width, and 4 and 5 the pictures' aspects. 8 to 15 hold their rects, 16 onward the lid's line
  // rects, 28 the puzzle time and 29 a constant 1; 6 and 7 stay zero.
  uniforms[0] = aspect_;
  uniforms[1] = blend;
  uniforms[2] = shown.current ? 1.0f : 0.0f;
  uniforms[3] = float(pieceWidth(cols_));
  uniforms[4] = currentAspect;
  uniforms[5] = nextAspect;
  putRect(uniforms, 8, currentRect);
  putRect(uniforms, 12, nextRect);
  std::copy(lineRects_.begin(), lineRects_.end(), uniforms.begin() + 16);
  // The time wraps every 4096 seconds, and a negative time counts as 0.
  uniforms[28] = float(std::fmod(std::max(0.0, puzzle_.time), 4096.0));
  uniforms[29] = 1.0f;
  return shown;
}

void JigsawEffect::drawToScreen(const ScreenDraw& screen) {
  // Nothing draws unless this frame's encode succeeded and both depth states are given.
  if (!screen.scope || !encoded_ || !screen.depthOn || !screen.depthTestOnly) return;
  EncodeScope& scope = *screen.scope;
  // Culling is off, so triangles draw whichever way they wind.
  scope.setCullMode(EncodeScope::CullMode::None);
  std::array<float, 32> uniforms{};
  const Pictures shown = pictures(uniforms);
  const TextureReadView& blank = blankTexture_->readView();
  const auto bindPictures = [&] {
    scope.setUniforms(uniforms.data(), sizeof uniforms);
    scope.setTexture(shown.current ? *shown.current : blank, 0);
    scope.setTexture(shown.next ? *shown.next : blank, 1);
  };
  scope.setDepthState(screen.depthOn);
  scope.setPipeline(tablePipeline_);
  bindPictures();
  // Only the table samples the lid's words, in slot 2.
  scope.setTexture(wordsTexture_ ? wordsTexture_->readView() : blank, 2);
  scope.drawFullscreenTriangle();

  scope.setPipeline(piecePipeline_);
  bindPictures();
  // The per-piece matrices go in vertex slot 2 and the piece vertices in slot 1; the tops and the
  // sides are one draw each.
  scope.setVertexBuffer(instanceBuffer_, 2);
  scope.setVertexBuffer(topFaces_, 1);
  scope.drawTriangles(topCount_, 0);
  scope.setVertexBuffer(sides_, 1);
  scope.drawTriangles(sideCount_, 0);

  // The shadows switch to the test-only depth state and reuse only the top faces.
  scope.setDepthState(screen.depthTestOnly);
  scope.setPipeline(shadowPipeline_);
  scope.setUniforms(uniforms.data(), sizeof uniforms);
  scope.setVertexBuffer(instanceBuffer_, 2);
  scope.setVertexBuffer(topFaces_, 1);
  scope.drawTriangles(topCount_, 0);
}

std::string_view JigsawEffect::nowShowing() {
  // The current scene's text wins when it has any. Otherwise the next scene's text is used, or
  // empty when there is neither.
  if (currentScene_) {
    const std::string_view text = currentScene_->nowShowing();
    if (!text.empty()) return text;
  }
  return nextScene_ ? nextScene_->nowShowing() : std::string_view{};
}

std::unique_ptr<EffectModule> makeJigsaw() { return std::make_unique<JigsawEffect>(); }

}  // namespace lum
