#pragma once
// The keys a painting's kept pictures carry, and the sizes it traces at: the seeds of its lamp groups, its shader
// key from the build's key file, and the traced width a user may ask for.
#include <cstdint>
#include <string>
#include <string_view>

#include "rays/KeptHash.h"
#include "win/BakesLookup.h"

namespace lum {

// The program's byte hash (the kept pictures' hash).
inline std::uint64_t byteHash(std::string_view bytes) { return keptHash(bytes); }

// A painting with models keeps its pictures under a framing value that also follows its models: the hash of the
// framing value's eight bytes, lowest first, mixed with the models' own hash.
std::uint64_t framingHashWithModels(std::uint64_t framingHash, std::uint64_t modelsHash);

// The seed lamp group g traces with.
std::uint32_t lampGroupSeed(std::int32_t group);
// The hash of the seeds of `count` lamp groups.
std::uint64_t seedsHash(std::int32_t count);

// The painting's line in "painting_shaders.txt", else the byte hash of the library the build writes beside it;
// 0 when neither is there.
std::uint64_t paintingShaderKey(const std::string& resourcesFolder, const std::string& name);

// The width LUM_PAINTING_TRACED_WIDTH names (digits only, 16 to 7680), or 0.
std::uint32_t tracedWidthOf(const char* text);
// Whether a traced width allows keeping: the default width always, another only with a kept folder.
bool tracedWidthAllowsKeeping(const char* tracedWidth, const char* keptFolder);

struct TracedSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t divisor = 1;
};
// 1920 by 1200, or a width of `tracedWidth` by 16:10.
TracedSize tracedSize(const char* tracedWidth);
// The size a painting traces at: the width LUM_PAINTING_TRACED_WIDTH names, and the shared 1920 by 1200 that the
// pictures beside the program are keyed by where they are; else the 16 by 10 picture as the window shows it (its
// height, or its width where the window is narrower), at most the shared size. On a device that draws with the
// processor, which traces and composes every pixel itself, that picture is scaled down to the pixels places draw
// there (640 by 360's), so that a frame carries a share of the work it would at the window's own size.
TracedSize tracedSizeFor(const char* tracedWidth, bool picturesBeside, std::uint32_t shownWidth,
                         std::uint32_t shownHeight, bool processor = false);
// The wider picture, for two 16 by 9 monitors side by side: 4266 by 1200.
TracedSize widePictureSize();

// What decides whether the wider picture is shown.
struct WideState {
  std::int32_t mode = 0;  // 0 by the window's shape, 1 always (LUM_PAINTING_WIDE=1), 2 never (=0)
  bool canLook = true;
  bool offered = false;          // the painting has a wider picture and does not swing
  bool keepingSettings = false;  // a setting of keeping or tracing live is set
  bool fitted = false;           // every bake's kept file of the wider picture fits its key
  bool downloaded = false;
};
// The mode LUM_PAINTING_WIDE names: exactly "1" always, exactly "0" never, anything else by the window.
std::int32_t wideMode(const char* setting);
// Whether the wider picture is shown on a drawable of width by height.
bool wideChosen(const WideState& state, std::uint32_t width, std::uint32_t height);

// Where the painting's pictures are: the shipped pictures' lookup when `shipped` is set or `wide` clear, or when
// the picture pack gives no lookup; else the pack's, which holds the wider pictures. A lookup the program did not
// give answers a failure that says so.
BakesLookup paintingPictures(std::string_view name, bool shipped, bool wide);

// A lamp group shows once its first sweep ends, so that sweep is traced whole, on slow graphics on a smaller
// film, and the later sweeps refine the picture at the traced size within the path budget. The first sweep's film
// holds at most this many times the budget where a divisor of 4 allows.
constexpr std::uint32_t kFirstSweepBudgets = 4;
// The divisor a lamp group's first sweep is traced at: the smallest of 1 to 4 whose film of the traced size
// divided by it holds at most kFirstSweepBudgets times the path budget, else 4.
std::int32_t firstSweepDivisor(std::uint32_t width, std::uint32_t height, std::uint32_t pixelBudget);

// The library file the shader key falls back on.
constexpr const char* kShaderLibraryFile = "shaders.bin";

}  // namespace lum
