/*
 * Gathers a painting's models into one merged scene on the CPU, ready for upload. ModelsWork::run
 * calls its stages in a fixed order, each reading what the earlier ones left in the object. It
 * reads and places every model in parallel, then numbers the map paths of the placed models. Next
 * it hashes each map's content while also reading the sky, and folds everything into a scene
 * fingerprint. It then groups paths of identical content into distinct maps and decodes those maps
 * and the sky in parallel into packed layers. Finally it merges vertices, corners and deduplicated
 * material records. A failure returns a result with `made` false and one reason; placeModel fits a
 * model into its thing's box.
 */
#include "painting/PaintingModelsMade.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>

#include "os/Log.h"
#include "os/MachineFacts.h"
#include "painting/EachOnCores.h"
#include "painting/MapLayers.h"

namespace lum {
namespace {

using Clock = std::chrono::steady_clock;
// Things numbered 24 or higher leave a model unplaced in placeModel.
constexpr std::uint32_t kThings = 24;

double secondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// FNV-1a 64 continued from `h` over the bytes given.
struct Fingerprint {
  std::uint64_t h = kFingerprintBasis;
  void feed(const void* bytes, std::size_t length) {
    const auto* b = static_cast<const std::uint8_t*>(bytes);
    // Each feed continues from the current `h`, so successive feeds hash their concatenation.
    for (std::size_t i = 0; i < length; ++i) h = (h ^ b[i]) * 0x100000001b3ull;
  }
  // The terminating zero is hashed too, so feeding "ab" then "c" differs from "a" then "bc".
  void feedText(const char* text) { feed(text, std::strlen(text) + 1); }
  // The raw bits are hashed, so 0.0f and -0.0f give different hashes.
  void feedReal(float value) { feed(&value, sizeof value); }
};

// One per model; readModels fills each slot from its own job, and fingerprint releases `bytes`
// once they are hashed.
struct ModelSlot {
  std::vector<std::uint8_t> bytes;
  PaintingModel model;
  std::string why;
  bool good = false;
  ModelPlacement placement;
  std::vector<std::uint32_t> introduced;  // the path numbers this model met first
};

// A map path and what became of it.
struct MapPath {
  std::string path;
  bool refused = false;  // its name reaches outside its model's folder
  std::uint64_t contentHash = kFingerprintBasis;
  // Index into representatives_ and mapLayers_; a refused path keeps the initial contentHash
  // because it is never read.
  std::uint32_t distinct = 0;
};

// A map name from a model file must stay inside its model's folder.
bool staysInFolder(const std::string& name) {
  // Callers pass only non-empty names, since gatherPaths skips empty ones.
  if (name.front() == '/') return false;
  std::size_t start = 0;
  // Splits on '/' and also visits the empty piece after a trailing slash; "a/../b" is refused,
  // while "..x" and "a/.." are judged piece by piece, so the latter is refused too.
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

std::string modelFolder(const std::string& resources, const PlaceAssetEntry& entry) {
  return resources + "/models/" + entry.name;
}

// Everything of one call that outlives a stage: the slots, the paths and the distinct maps.
class ModelsWork {
 public:
  ModelsWork(const std::string& resources, const PlaceAssetList& assets, const PaintingParameters& view,
             const PictureDecoder& decode, const FileReader& read)
      : resources_(resources), assets_(assets), view_(view), decode_(decode), read_(read) {}

  PaintingModelsMade run();

 private:
  void readModels();
  bool gatherPaths();
  void sumMaps();
  void fingerprint();
  void findDistinctMaps();
  bool decodePictures();
  bool merge();
  bool mergeModel(const ModelSlot& slot, const PlaceAssetEntry& entry);
  std::uint32_t materialIndex(const std::array<float, 12>& record);
  float layerOf(const std::string& folder, const std::string& name) const;
  void failWithSky();
  void reset(std::string why);
  // An empty sky name counts as none here, whereas sumMaps and fingerprint test only for null.
  bool namesSky() const { return assets_.sky != nullptr && *assets_.sky != '\0'; }

  // These are held by reference, so the work object must not outlive the arguments given to
  // paintingModelsMade.
  const std::string& resources_;
  const PlaceAssetList& assets_;
  const PaintingParameters& view_;
  const PictureDecoder& decode_;
  const FileReader& read_;
  PaintingModelsMade out_;
  std::uint64_t n_ = 0;
  std::vector<ModelSlot> slots_;
  std::vector<MapPath> paths_;
  // Maps a full path to its index in paths_, so a path named twice is numbered once.
  std::map<std::string, std::uint32_t> pathNumbers_;
  std::vector<std::uint8_t> skyBytes_;
  // Holds the first path of each distinct map, in order; mapLayers_ runs parallel to it.
  std::vector<std::uint32_t> representatives_;  // a path a distinct map
  std::vector<std::int32_t> mapLayers_;         // a distinct map's layer, or -1
  double stageSeconds_[3] = {0, 0, 0};
};

void ModelsWork::reset(std::string why) {
  // Discards everything gathered so far, so the result reports only the failure, with `made`
  // false.
  out_ = PaintingModelsMade{};
  out_.why = std::move(why);
}

void ModelsWork::readModels() {
  n_ = std::min<std::uint64_t>(assets_.count, kMostModels);
  if (assets_.count > kMostModels) {
    logErr("%s: more than %d models; the rest are left out.\n", kModelsTag, static_cast<int>(kMostModels));
  }
  slots_.resize(n_);
  // Each job writes only slots_[i], reading from the shared asset list and view.
  eachOnCores(n_, [this](std::uint64_t i) {
    ModelSlot& slot = slots_[i];
    slot.bytes = read_(modelFolder(resources_, assets_.entries[i]) + "/model.lumm");
    // An empty read skips parsing, and its reason is set on the next line.
    slot.good = !slot.bytes.empty() && readPaintingModel(slot.bytes, slot.model, slot.why);
    if (slot.bytes.empty()) slot.why = "its file could not be read";
    if (slot.good) slot.placement = placeModel(slot.model, assets_.entries[i], view_);
  });
}

// Numbers every map path of the placed models in the order they are met; false when a model failed.
bool ModelsWork::gatherPaths() {
  // The first failing model in asset order is the one reported.
  for (std::uint64_t i = 0; i < n_; ++i) {
    ModelSlot& slot = slots_[i];
    if (!slot.good) {
      out_.why = std::string("the model ") + assets_.entries[i].name + ": " + slot.why;
      return false;
    }
    // Unplaced models contribute no paths, so their maps are never read or decoded.
    if (!slot.placement.placed) continue;
    const std::string folder = modelFolder(resources_, assets_.entries[i]) + "/";
    for (const PaintingModelMaterial& m : slot.model.materials) {
      for (const std::string* name : {&m.firstMap, &m.secondMap, &m.thirdMap}) {
        if (name->empty()) continue;
        const std::string path = folder + *name;
        // A repeated path keeps its first number, and only the first model to meet it lists it in
        // `introduced`.
        if (pathNumbers_.count(path) != 0) continue;
        pathNumbers_[path] = static_cast<std::uint32_t>(paths_.size());
        slot.introduced.push_back(static_cast<std::uint32_t>(paths_.size()));
        // Refusal is judged on the name as written in the model file, not on the joined path.
        paths_.push_back({path, !staysInFolder(*name)});
      }
    }
  }
  return true;
}

void ModelsWork::sumMaps() {
  // The extra last job reads the sky's bytes alongside the maps; each other job writes only its
  // own path entry.
  eachOnCores(paths_.size() + 1, [this](std::uint64_t k) {
    if (k == paths_.size()) {
      if (assets_.sky != nullptr) skyBytes_ = read_(resources_ + "/skies/" + assets_.sky);
      return;
    }
    if (paths_[k].refused) return;
    const std::vector<std::uint8_t> bytes = read_(paths_[k].path);
    Fingerprint sum;
    sum.feed(bytes.data(), bytes.size());
    paths_[k].contentHash = sum.h;
  });
}

// Hashes, in order, the sky name and bytes, then for each model its name, its file bytes, eight
// placement values and the content hashes of the maps it introduced; a change in any of these
// changes sceneHash.
void ModelsWork::fingerprint() {
  Fingerprint print;
  if (assets_.sky != nullptr) {
    print.feedText(assets_.sky);
    print.feed(skyBytes_.data(), skyBytes_.size());
    // Swapping with an empty vector frees the bytes' storage once they are hashed.
    std::vector<std::uint8_t>().swap(skyBytes_);
  }
  for (std::uint64_t i = 0; i < n_; ++i) {
    const PlaceAssetEntry& e = assets_.entries[i];
    print.feedText(e.name);
    print.feed(slots_[i].bytes.data(), slots_[i].bytes.size());
    std::vector<std::uint8_t>().swap(slots_[i].bytes);
    // Integers are hashed as floats, and asIs is reduced to 0 or 1.
    for (float value : {static_cast<float>(e.thing), e.turnDegrees, e.fillShare, static_cast<float>(e.tag), e.mode,
                        e.glow, static_cast<float>(e.group), e.asIs != 0 ? 1.0f : 0.0f}) {
      print.feedReal(value);
    }
    for (std::uint32_t path : slots_[i].introduced) print.feed(&paths_[path].contentHash, 8);
  }
  out_.sceneHash = print.h;
}

// Files of identical content make one map; a refused name is a map of its own that is never read.
void ModelsWork::findDistinctMaps() {
  std::map<std::uint64_t, std::uint32_t> byHash;
  // For example, paths A, B and C where B has A's content and C is refused give distinct values 0,
  // 0 and 1, with representatives A and C.
  for (std::uint32_t k = 0; k < paths_.size(); ++k) {
    MapPath& path = paths_[k];
    const auto found = byHash.find(path.contentHash);
    if (!path.refused && found != byHash.end()) {
      path.distinct = found->second;
      continue;
    }
    path.distinct = static_cast<std::uint32_t>(representatives_.size());
    if (!path.refused) byHash[path.contentHash] = path.distinct;
    representatives_.push_back(k);
  }
}

bool ModelsWork::decodePictures() {
  const std::size_t maps = representatives_.size();
  // Sized for every distinct map up front, so parallel jobs write disjoint slices at j ×
  // kMapLayerBytes.
  out_.layers.assign(maps * kMapLayerBytes, 0);
  std::vector<std::uint8_t> good(maps, 0);
  // When a sky is named it is decoded as job 0, which shifts the map jobs by one.
  const std::uint64_t first = namesSky() ? 1 : 0;
  eachOnCores(maps + first, [&](std::uint64_t job) {
    if (job < first) {
      out_.sky = decode_(resources_ + "/skies/" + assets_.sky);
      return;
    }
    const std::size_t j = job - first;
    const MapPath& path = paths_[representatives_[j]];
    // A refused map leaves good[j] at 0, so it is logged below like an unreadable one.
    if (path.refused) return;
    const DecodedImage picture = decode_(path.path);
    if (picture.empty()) return;
    pictureToLayer(picture, out_.layers.data() + j * kMapLayerBytes);
    good[j] = 1;
  });
  if (namesSky() && out_.sky.empty()) {
    reset(std::string("its sky photograph ") + assets_.sky + " could not be read");
    return false;
  }
  mapLayers_.assign(maps, -1);
  for (std::size_t j = 0; j < maps; ++j) {
    if (good[j] == 0) {
      logErr("%s: the map %s could not be read; its material is drawn by its factors alone.\n", kModelsTag,
             paths_[representatives_[j]].path.c_str());
      continue;
    }
    // Good layers are packed down in order: with maps 0 good, 1 bad and 2 good, layer 2 moves to
    // slot 1 and mapLayers_ becomes {0, -1, 1}.
    if (out_.layerCount != j) {
      std::memmove(out_.layers.data() + out_.layerCount * kMapLayerBytes, out_.layers.data() + j * kMapLayerBytes,
                   kMapLayerBytes);
    }
    mapLayers_[j] = static_cast<std::int32_t>(out_.layerCount++);
  }
  out_.layers.resize(std::size_t{out_.layerCount} * kMapLayerBytes);
  return true;
}

float ModelsWork::layerOf(const std::string& folder, const std::string& name) const {
  if (name.empty()) return -1.0f;
  // at() finds the path because gatherPaths numbered every non-empty name of the placed models; a
  // refused or undecoded map gives -1.
  return static_cast<float>(mapLayers_[paths_[pathNumbers_.at(folder + name)].distinct]);
}

// Equal records share one index by byte comparison; once 96 are held, a new record returns 96 as
// the signal that there is no room.
std::uint32_t ModelsWork::materialIndex(const std::array<float, 12>& record) {
  for (std::size_t m = 0; m < out_.materials.size(); ++m) {
    if (std::memcmp(out_.materials[m].data(), record.data(), sizeof record) == 0) return static_cast<std::uint32_t>(m);
  }
  if (out_.materials.size() >= kModelMostMaterials) return kModelMostMaterials;
  out_.materials.push_back(record);
  return static_cast<std::uint32_t>(out_.materials.size() - 1);
}

// Turns x and z by the model's own turn, then by its thing's.
std::array<float, 3> turned(const ModelPlacement& p, float x, float y, float z) {
  // A quarter turn with turnCos 0 and turnSin 1 takes (1, 0, 0) to x1 0 and z1 1; y never changes.
  const float x1 = x * p.turnCos - z * p.turnSin, z1 = x * p.turnSin + z * p.turnCos;
  return {x1 * p.thingCos - z1 * p.thingSin, y, x1 * p.thingSin + z1 * p.thingCos};
}

bool ModelsWork::mergeModel(const ModelSlot& slot, const PlaceAssetEntry& entry) {
  const ModelPlacement& p = slot.placement;
  const std::string folder = modelFolder(resources_, entry) + "/";
  std::vector<std::uint32_t> indices;
  for (const PaintingModelMaterial& m : slot.model.materials) {
    // A non-zero entry mode overrides the material; otherwise flag bit 4 selects mode 2. Glow
    // scales the first three factors only in mode 2.
    const float mode = entry.mode != 0.0f ? entry.mode : ((m.flags & 4u) != 0 ? 2.0f : 0.0f);
    const float glow = mode == 2.0f ? entry.glow : 1.0f;
    // The twelve floats are: three glow-scaled factors, three factors, flag bit 1 as 0 or 1,
    // group, the three map layers and mode.
    const std::array<float, 12> record{m.factors[0] * glow, m.factors[1] * glow, m.factors[2] * glow, m.factors[3],
                                       m.factors[4], m.factors[5], (m.flags & 1u) != 0 ? 1.0f : 0.0f,
                                       static_cast<float>(entry.group), layerOf(folder, m.firstMap),
                                       layerOf(folder, m.secondMap), layerOf(folder, m.thirdMap), mode};
    indices.push_back(materialIndex(record));
    if (indices.back() == kModelMostMaterials) return false;
  }
  // This model's corners are offset by the number of vertices already merged.
  const auto base = static_cast<std::uint32_t>(out_.vertexRecords.size());
  for (std::size_t v = 0; v + kModelVertexFloats <= slot.model.vertices.size(); v += kModelVertexFloats) {
    const float* f = &slot.model.vertices[v];
    // The position is moved to the anchor, scaled, turned and then placed at the thing's position;
    // normals and tangents are only turned.
    const std::array<float, 3> at = turned(p, (f[0] - p.anchor[0]) * p.scale, (f[1] - p.anchor[1]) * p.scale,
                                           (f[2] - p.anchor[2]) * p.scale);
    out_.points.insert(out_.points.end(),
                       {at[0] + p.thingPosition[0], at[1] + p.thingPosition[1], at[2] + p.thingPosition[2]});
    const std::array<float, 3> normal = turned(p, f[3], f[4], f[5]), tangent = turned(p, f[6], f[7], f[8]);
    // Reorders the file's position, normal, tangent, sign, u, v into normal, u, tangent, v, sign
    // as ±1, tag and two zeros.
    out_.vertexRecords.push_back({normal[0], normal[1], normal[2], f[10], tangent[0], tangent[1], tangent[2], f[11],
                                  f[9] < 0.0f ? -1.0f : 1.0f, static_cast<float>(entry.tag), 0.0f, 0.0f});
  }
  for (std::uint32_t c : slot.model.corners) out_.corners.push_back(c + base);
  // indices[m] is in range because readPaintingModel rejected material numbers at or above the
  // material count.
  for (std::uint32_t m : slot.model.triangleMaterials) out_.triangleMaterials.push_back(indices[m]);
  return true;
}

bool ModelsWork::merge() {
  std::size_t vertices = 0;
  for (const ModelSlot& slot : slots_) vertices += slot.placement.placed ? slot.model.vertices.size() / 12 : 0;
  out_.points.reserve(vertices * 3);
  out_.vertexRecords.reserve(vertices);
  for (std::uint64_t i = 0; i < n_; ++i) {
    if (slots_[i].placement.placed && !mergeModel(slots_[i], assets_.entries[i])) {
      reset("more than 96 materials in its models");
      return false;
    }
  }
  out_.modelCount = static_cast<std::uint32_t>(n_);
  // A side of 1 with no layers matches the two-pixel placeholder layers that makeTextures builds.
  out_.layerSide = out_.layerCount > 0 ? kMapLayerSide : 1;
  if (out_.corners.empty()) {
    // One triangle far below everything, so that the structure rays meet is never empty.
    out_.points = {0.0f, -1000000.0f, 0.0f, 0.000001f, -1000000.0f, 0.0f, 0.0f, -1000000.0f, 0.000001f};
    out_.vertexRecords.assign(3, {});
    out_.corners = {0, 1, 2};
    out_.triangleMaterials = {0};
  }
  if (out_.materials.empty()) out_.materials.push_back({});
  return true;
}

void ModelsWork::failWithSky() {
  // After a model failure the sky is still decoded, so that an unreadable sky's reason replaces
  // the model's.
  if (namesSky() && decode_(resources_ + "/skies/" + assets_.sky).empty()) {
    out_.why = std::string("its sky photograph ") + assets_.sky + " could not be read";
  }
}

PaintingModelsMade ModelsWork::run() {
  const Clock::time_point start = Clock::now();
  readModels();
  const Clock::time_point read = Clock::now();
  if (!gatherPaths()) {
    failWithSky();
    return std::move(out_);
  }
  sumMaps();
  fingerprint();
  findDistinctMaps();
  const Clock::time_point summed = Clock::now();
  // decodePictures has already reset the output with its reason.
  if (!decodePictures()) return std::move(out_);
  const Clock::time_point decoded = Clock::now();
  if (!merge()) return std::move(out_);
  out_.made = true;
  const double total = secondsBetween(start, Clock::now());
  const double stages[3] = {secondsBetween(start, read), secondsBetween(read, summed), secondsBetween(summed, decoded)};
  logOut("%s: its models made in %.2f s on %u cores: %zu models read %.2f, %zu maps read and summed %.2f, %zu pictures "
         "decoded and sized %.2f, the rest %.2f.\n",
         kModelsTag, total, os::usableProcessors(), static_cast<std::size_t>(n_),
         stages[0], paths_.size(), stages[1], representatives_.size() + (namesSky() ? 1 : 0), stages[2],
         total - stages[0] - stages[1] - stages[2]);
  return std::move(out_);
}

}  // namespace

ModelPlacement placeModel(const PaintingModel& model, const PlaceAssetEntry& entry, const PaintingParameters& view) {
  ModelPlacement p;
  const auto thing = static_cast<std::uint32_t>(entry.thing);
  // A thing out of range, or whose place row has a fourth value below 0.5, leaves the model
  // unplaced.
  if (thing >= kThings || view.rows[kThingPlaceRow + thing][3] < 0.5f) return p;
  const auto& place = view.rows[kThingPlaceRow + thing];
  const auto& box = view.rows[kThingSizeRow + thing];
  p.thingCos = view.rows[kThingTurnRow + thing][0];
  p.thingSin = view.rows[kThingTurnRow + thing][1];
  p.thingPosition = {place[0], place[1], place[2]};
  // asIs keeps ModelPlacement's default turn, scale and anchor, and uses only the thing's turn and
  // position.
  if (entry.asIs == 1) {
    p.placed = true;
    return p;
  }
  const float theta = entry.turnDegrees * 3.1415927f / 180.0f;
  p.turnCos = std::cos(theta);
  p.turnSin = std::sin(theta);
  const float dx = model.boundsMax[0] - model.boundsMin[0], dy = model.boundsMax[1] - model.boundsMin[1];
  const float dz = model.boundsMax[2] - model.boundsMin[2];
  // These are the footprint of the turned bounds: a 90° turn gives a width of dz and a depth of
  // dx.
  const float width = std::abs(p.turnCos) * dx + std::abs(p.turnSin) * dz;
  const float depth = std::abs(p.turnSin) * dx + std::abs(p.turnCos) * dz;
  // The negated comparisons also reject NaN sizes.
  if (!(width > 0) || !(dy > 0) || !(depth > 0) || !(box[0] > 0) || !(box[1] > 0) || !(box[2] > 0)) return p;
  // For example, box 2, 1, 2 with width 4, height 1, depth 1 and fill share 0.5 gives 0.5 ×
  // min(0.5, 1, 2) = 0.25.
  p.scale = std::clamp(entry.fillShare, 0.0f, 1.0f) * std::min({box[0] / width, box[1] / dy, box[2] / depth});
  // The bottom centre of the bounds, so the model stands on its thing's position.
  p.anchor = {(model.boundsMin[0] + model.boundsMax[0]) / 2, model.boundsMin[1],
              (model.boundsMin[2] + model.boundsMax[2]) / 2};
  // A fill share of zero or less gives scale 0, which leaves the model unplaced.
  p.placed = p.scale > 0;
  return p;
}

PaintingModelsMade paintingModelsMade(const std::string& resources, const PlaceAssetList& assets,
                                      const PaintingParameters& view, const PictureDecoder& decode,
                                      const FileReader& read) {
  if (resources.empty() || !decode || !read) {
    PaintingModelsMade out;
    out.why = "its models need the app's resources, a decoder and a reader";
    return out;
  }
  return ModelsWork(resources, assets, view, decode, read).run();
}

}  // namespace lum
