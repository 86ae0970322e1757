/*
 * Reads and writes the pipelines list text, which is a header line followed by one recipe a line,
 * and combines lists of recipes. Text comes in through loadPipelineList or readPipelineList, which
 * split it into lines and hand each line to parseRecipeLine. That function splits on single spaces
 * and checks the fixed field order with the small readers in the anonymous namespace. recipeLine
 * and pipelineListText write back the layout that parseRecipeLine reads. readPipelineList,
 * mergePipelineLists and pipelinesPerPlace keep only the first recipe of each placeKeyOf, while
 * takePlaceRecipes drops repeats by recipeKeyOf through a set the caller keeps across calls.
 */
#include "render/PipelinesList.h"

#include <charconv>
#include <unordered_set>

#include "os/Files.h"

namespace lum {

namespace {

// isName refuses any place, kernel, vertex or fragment name longer than this.
constexpr std::size_t kLongestName = 128;
// A pipeline line has 4 head fields (word, place, vertex, fragment) and 12 settings fields, which
// readSettings indexes by position.
constexpr std::size_t kPipelineFields = 16;
// Constant kinds run from 0 to 3, so an item with kind 4 is refused.
constexpr std::uint32_t kLargestConstantKind = 3;
// Write masks run from 0 to 15, so 15 is accepted and 16 is refused.
constexpr std::uint32_t kLargestMask = 15;

// Every separator makes a cut, so two separators in a row give an empty piece and a trailing one
// gives an empty last piece. For example, "a  b" split on spaces gives "a", "", "b", and that line
// then fails the field count; empty text gives one empty piece.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// A name is 1 to 128 ASCII letters, digits or underscores; any other byte makes the text fail.
bool isName(std::string_view text) {
  if (text.empty() || text.size() > kLongestName) return false;
  for (char c : text) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(c >= '0' && c <= '9') && c != '_') return false;
  }
  return true;
}

// Decimal digits only, fitting in 32 bits.
std::optional<std::uint32_t> unsignedNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // This digit check refuses signs and spaces before from_chars sees them, while leading zeros
  // pass, so "007" reads as 7.
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A value out of 32-bit range, such as "4294967296", fails here.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A format code: digits, with one leading minus allowed so that "-0" reads as 0.
std::optional<PixelFormat> formatCode(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  auto number = unsignedNumber(negative ? text.substr(1) : text);
  // For example, "-0" and "0" both give format 0, "-3" is refused, and "19" is refused because the
  // codes run from 0 to 18.
  if (!number || (negative && *number != 0) || *number >= kPixelFormatCount) return std::nullopt;
  return static_cast<PixelFormat>(*number);
}

std::optional<std::string_view> valueAfter(std::string_view field, std::string_view key) {
  // The field must be the key followed by '=', so "colors=" yields an empty value while "colors"
  // or "colorsX=1" yield nothing. The value returned is a view into the field.
  if (field.size() <= key.size() || field.substr(0, key.size()) != key || field[key.size()] != '=') {
    return std::nullopt;
  }
  return field.substr(key.size() + 1);
}

// A list value: "-" or nothing is the empty list; otherwise every item must read.
template <typename Item, typename ReadItem>
bool readList(std::string_view value, std::vector<Item>& out, ReadItem readItem) {
  // One failing item makes the whole list fail, though items read before it stay in out. An empty
  // item between two commas fails with every reader used here.
  if (value.empty() || value == "-") return true;
  for (std::string_view item : split(value, ',')) {
    auto read = readItem(item);
    if (!read) return false;
    out.push_back(*read);
  }
  return true;
}

// An item is id:kind:value, all decimal; for example, "5:1:7" gives id 5, kind 1 and value 7,
// while "5:4:7" is refused.
std::optional<PipelineConstant> constantItem(std::string_view item) {
  const auto parts = split(item, ':');
  if (parts.size() != 3) return std::nullopt;
  auto id = unsignedNumber(parts[0]);
  auto kind = unsignedNumber(parts[1]);
  auto value = unsignedNumber(parts[2]);
  if (!id || !kind || !value || *kind > kLargestConstantKind) return std::nullopt;
  return PipelineConstant{*id, static_cast<std::uint8_t>(*kind), *value};
}

// Only exactly key=0 or key=1 is accepted; when the field does not match, the flag is left
// untouched.
bool readFlag(std::string_view field, std::string_view key, bool& flag) {
  const std::string zero = std::string(key) + "=0";
  const std::string one = std::string(key) + "=1";
  if (field == zero || field == one) {
    flag = field == one;
    return true;
  }
  return false;
}

// Expects the 12 settings fields in fixed order and indexes them without a size check, so the
// caller must pass a full span. Settings are filled as each field is read, so a false return can
// leave them partly set.
bool readSettings(std::span<const std::string_view> fields, PipelineSettings& settings) {
  auto colors = valueAfter(fields[0], "colors");
  if (!colors || !readList(*colors, settings.colors, formatCode)) return false;
  if (!readFlag(fields[1], "depth", settings.depth) || !readFlag(fields[2], "stencil", settings.stencil) ||
      !readFlag(fields[3], "blend", settings.blend) || !readFlag(fields[4], "additive", settings.additive) ||
      !readFlag(fields[5], "least", settings.least)) {
    return false;
  }
  auto samples = valueAfter(fields[6], "samples");
  auto samplesNumber = samples ? unsignedNumber(*samples) : std::nullopt;
  if (!samplesNumber) return false;
  settings.samples = *samplesNumber;
  auto depthFormat = valueAfter(fields[7], "depthformat");
  auto depthCode = depthFormat ? formatCode(*depthFormat) : std::nullopt;
  if (!depthCode) return false;
  settings.depthFormat = *depthCode;
  auto coverage = valueAfter(fields[8], "coverage");
  if (!coverage || (*coverage != "0" && *coverage != "1")) return false;
  settings.coverage = *coverage == "1";
  auto writes = valueAfter(fields[9], "writes");
  auto mask = [](std::string_view item) -> std::optional<std::uint8_t> {
    auto number = unsignedNumber(item);
    if (!number || *number > kLargestMask) return std::nullopt;
    return static_cast<std::uint8_t>(*number);
  };
  if (!writes || !readList(*writes, settings.writes, mask)) return false;
  auto constants = valueAfter(fields[10], "constants");
  if (!constants || !readList(*constants, settings.constants, constantItem)) return false;
  auto tess = valueAfter(fields[11], "tess");
  if (!tess) return false;
  // A tess value of "-" leaves the tessellation settings at their defaults; a number marks the
  // pipeline as tessellated at that level.
  if (*tess != "-") {
    auto level = unsignedNumber(*tess);
    if (!level) return false;
    settings.tessellated = true;
    settings.tessLevel = *level;
  }
  return true;
}

template <typename Item, typename Write>
void appendList(std::string& line, const std::vector<Item>& items, Write write) {
  // An empty list is written as "-", which readList reads back as empty.
  if (items.empty()) {
    line += '-';
    return;
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) line += ',';
    write(line, items[i]);
  }
}

// Writes its own leading space, so callers add none before a flag.
void appendFlag(std::string& line, std::string_view key, bool on) {
  line += ' ';
  line += key;
  line += on ? "=1" : "=0";
}

}  // namespace

// A place of "-" stands for no place. For example, "kernel - blur" gives a kernel named blur with
// no place, while a kernel line with a fourth field, or a pipeline line with other than 16 fields,
// is refused.
std::optional<PipelineRecipe> parseRecipeLine(std::string_view line) {
  const auto fields = split(line, ' ');
  if (fields.size() < 3) return std::nullopt;
  PipelineRecipe recipe;
  if (fields[1] != "-") {
    if (!isName(fields[1])) return std::nullopt;
    recipe.place = fields[1];
  }
  if (!isName(fields[2])) return std::nullopt;
  recipe.name = fields[2];
  if (fields[0] == "kernel" && fields.size() == 3) {
    recipe.kind = PipelineRecipe::kKernel;
    return recipe;
  }
  if (fields[0] != "pipeline" || fields.size() != kPipelineFields) return std::nullopt;
  if (fields[3] != "-") {
    if (!isName(fields[3])) return std::nullopt;
    recipe.fragment = fields[3];
  }
  // Skips the four head fields so that readSettings sees the 12 settings at indices 0 to 11.
  if (!readSettings(std::span(fields).subspan(4), recipe.settings)) return std::nullopt;
  recipe.kind = PipelineRecipe::kGraphics;
  return recipe;
}

std::vector<PipelineRecipe> readPipelineList(std::string_view text) {
  std::vector<PipelineRecipe> list;
  if (text.empty()) return list;
  auto lines = split(text, '\n');
  for (auto& line : lines) {
    // Removing the carriage return lets files with CRLF line endings parse the same as files with
    // plain newlines.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  }
  // A text whose first line is not exactly the header is not a list and yields nothing.
  if (lines.front() != kPipelinesListHeader) return list;
  std::unordered_set<std::string> seen;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    // Skips blank lines, including the empty last piece after a final newline, and lines starting
    // with #. Unreadable lines are dropped one at a time rather than rejecting the whole file.
    if (lines[i].empty() || lines[i].front() == '#') continue;
    auto recipe = parseRecipeLine(lines[i]);
    // Only the first recipe of each placeKeyOf is kept; later ones with the same key are dropped.
    if (!recipe || !seen.insert(placeKeyOf(*recipe)).second) continue;
    list.push_back(std::move(*recipe));
  }
  return list;
}

std::vector<PipelineRecipe> loadPipelineList(const std::string& path) {
  if (path.empty()) return {};
  // Reading one byte past the limit tells a file of exactly the limit apart from a larger one,
  // which is refused whole.
  auto bytes = os::readUpTo(path, kPipelinesListLimit + 1);
  if (!bytes || bytes->size() > kPipelinesListLimit) return {};
  return readPipelineList(*bytes);
}

std::string recipeLine(const PipelineRecipe& recipe) {
  const std::string place = recipe.place.empty() ? "-" : recipe.place;
  if (recipe.isKernel()) return "kernel " + place + " " + recipe.name;
  const PipelineSettings& s = recipe.settings;
  std::string line = "pipeline " + place + " " + recipe.name + " " + (recipe.fragment.empty() ? "-" : recipe.fragment);
  line += " colors=";
  appendList(line, s.colors, [](std::string& l, PixelFormat f) { l += std::to_string(static_cast<unsigned>(f)); });
  appendFlag(line, "depth", s.depth);
  appendFlag(line, "stencil", s.stencil);
  appendFlag(line, "blend", s.blend);
  appendFlag(line, "additive", s.additive);
  appendFlag(line, "least", s.least);
  line += " samples=" + std::to_string(s.samples);
  line += " depthformat=" + std::to_string(static_cast<unsigned>(s.depthFormat));
  appendFlag(line, "coverage", s.coverage);
  line += " writes=";
  appendList(line, s.writes, [](std::string& l, std::uint8_t mask) { l += std::to_string(mask); });
  line += " constants=";
  appendList(line, s.constants, [](std::string& l, const PipelineConstant& c) {
    l += std::to_string(c.id) + ":" + std::to_string(c.kind) + ":" + std::to_string(c.value);
  });
  line += " tess=";
  line += s.tessellated ? std::to_string(s.tessLevel) : "-";
  return line;
}

std::string pipelineListText(std::span<const PipelineRecipe> list) {
  // Every line ends in a newline, the last one included.
  std::string text(kPipelinesListHeader);
  text += '\n';
  for (const PipelineRecipe& recipe : list) {
    text += recipeLine(recipe);
    text += '\n';
  }
  return text;
}

std::vector<PipelineRecipe> mergePipelineLists(std::span<const PipelineRecipe> first,
                                               std::span<const PipelineRecipe> second) {
  std::vector<PipelineRecipe> merged;
  std::unordered_set<std::string> seen;
  // The first list is walked before the second, so when a key is shared, the first list's recipe
  // wins and keeps its position.
  for (auto list : {first, second}) {
    for (const PipelineRecipe& recipe : list) {
      if (seen.insert(placeKeyOf(recipe)).second) merged.push_back(recipe);
    }
  }
  return merged;
}

std::map<std::string, std::int32_t> pipelinesPerPlace(std::span<const PipelineRecipe> list) {
  std::map<std::string, std::int32_t> counts;
  std::unordered_set<std::string> seen;
  for (const PipelineRecipe& recipe : list) {
    // Recipes without a place, and repeats of a key already counted, add nothing to the counts.
    if (recipe.place.empty() || !seen.insert(placeKeyOf(recipe)).second) continue;
    ++counts[recipe.place];
  }
  return counts;
}

void takePlaceRecipes(std::span<const PipelineRecipe> list, std::set<std::string>& taken,
                      std::vector<PipelineRecipe>& out, std::string_view place) {
  // taken is keyed by recipeKeyOf and shared across calls, so a recipe taken for one place is not
  // appended again for another. An empty place matches recipes whose place is empty.
  for (const PipelineRecipe& recipe : list) {
    if (recipe.place != place) continue;
    if (taken.insert(recipeKeyOf(recipe)).second) out.push_back(recipe);
  }
}

std::optional<std::string> pipelinesAskedText(const std::optional<std::string>& fileBytes,
                                              std::span<const PipelineRecipe> asked) {
  // An unreadable file counts as an empty list, so the asked recipes alone are written.
  const auto kept = fileBytes ? readPipelineList(*fileBytes) : std::vector<PipelineRecipe>{};
  std::string text = pipelineListText(mergePipelineLists(kept, asked));
  // The rewritten text drops the file's comment lines, CRLF endings and unreadable lines, so a
  // file holding any of these differs and gets rewritten. Nothing is returned only when the bytes
  // already match exactly.
  if (fileBytes && *fileBytes == text) return std::nullopt;
  return text;
}

}  // namespace lum
