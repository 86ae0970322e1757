/*
 * Reads and writes the rightsizer's store as tab-separated text. Reading splits the file on line
 * feeds, passes over blank lines and lines starting with '#', and keeps the records whose seven
 * fields parse. Keeping a record reads the file, drops every record with the same effect, machine
 * and picture size, appends the new one, and writes the whole file back under a fresh header. The
 * path is looked up again on every read, write and removal.
 */
#include "render/RightsizerStore.h"

#include <charconv>
#include <cstddef>
#include <filesystem>
#include <system_error>

#include "os/Files.h"
#include "os/Log.h"
#include "os/Places.h"
#include "os/Tunables.h"

namespace lum {
namespace {
// The most bytes asked of os::readAll for the store: 16 MiB.
constexpr std::size_t largestStore = 16 << 20;
constexpr std::size_t fieldsInRecord = 7;
constexpr const char* storeHeader =
    "# What this machine can afford, measured on it.  See src/render/Rightsizer.\n"
    "# effect\tmachine\tpixels\tload\tdivisor\tlow_ms\thigh_ms\n";

// Reads the number a field starts with (after any blanks) and ignores what follows it; false when the field
// starts with no number or the number does not fit.
template <typename Number>
bool leadingNumber(std::string_view field, Number& out) {
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  // from_chars does not skip blanks itself, which the loop above does for spaces only. Text after
  // the number, as in "12.5 ms", is ignored.
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), out);
  (void)end;
  return error == std::errc();
}

std::vector<std::string_view> tabFields(std::string_view line) {
  std::vector<std::string_view> fields;
  // Stops after seven fields, so any further fields on a longer line are ignored. A shorter line
  // gives fewer fields and fails to parse.
  while (fields.size() < fieldsInRecord) {
    const auto tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) break;
    line.remove_prefix(tab + 1);
  }
  return fields;
}

bool parseRecord(std::string_view line, RightsizeRecord& record) {
  const auto fields = tabFields(line);
  if (fields.size() < fieldsInRecord) return false;
  record.effect = fields[0];
  record.machine = fields[1];
  // Every number must parse, in order; effect and machine are taken as they are, even when empty.
  return leadingNumber(fields[2], record.pixels) && leadingNumber(fields[3], record.load) &&
         leadingNumber(fields[4], record.divisor) && leadingNumber(fields[5], record.lowMs) &&
         leadingNumber(fields[6], record.highMs);
}

// Six significant digits, exponent form only when needed: the stream's default notation, whatever the locale.
std::string realText(double value) {
  char text[64];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
  // 12.3456789 is written as "12.3457"; a failed conversion writes "0".
  return error == std::errc() ? std::string(text, end) : std::string("0");
}

std::string storeText(const std::vector<RightsizeRecord>& records) {
  std::string text = storeHeader;
  for (const RightsizeRecord& record : records) {
    text += record.effect + '\t' + record.machine + '\t' + std::to_string(record.pixels) + '\t' +
            std::to_string(record.load) + '\t' + std::to_string(record.divisor) + '\t' + realText(record.lowMs) + '\t' +
            realText(record.highMs) + '\n';
  }
  return text;
}

bool sameKey(const RightsizeRecord& a, const RightsizeRecord& b) {
  return a.effect == b.effect && a.machine == b.machine && a.pixels == b.pixels;
}

}  // namespace

std::string rightsizeField(std::string_view text) {
  // A record never has an empty machine field, and tabs and line feeds in the text cannot split it
  // into extra fields or lines.
  if (text.empty()) return "unnamed machine";
  std::string field(text);
  for (char& c : field) {
    if (c == '\t' || c == '\n') c = ' ';
  }
  return field;
}

std::string rightsizeStorePath() {
  if (const auto chosen = tunableText("LUM_RIGHTSIZE_STORE")) return *chosen;
  const std::string local = os::localDataFolder();
  // An empty path means no store: keeping a record then returns false without a log line, and
  // forgetting does nothing.
  if (local.empty()) return {};
  return local + "/Sonorelume/rightsize.tsv";
}

std::vector<RightsizeRecord> readRightsizeStore() {
  const auto bytes = os::readAll(rightsizeStorePath(), largestStore);
  std::string_view rest(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::vector<RightsizeRecord> records;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    // The last line needs no closing line feed.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // Comment lines, the header among them, and blank lines are skipped; a line that fails to
    // parse is dropped too.
    if (line.empty() || line.front() == '#') continue;
    RightsizeRecord record;
    if (parseRecord(line, record)) records.push_back(std::move(record));
  }
  return records;
}

bool keepRightsizeRecord(const RightsizeRecord& record, const char* tag) {
  std::vector<RightsizeRecord> records = readRightsizeStore();
  // Only parsed records are written back, so comment lines and lines that fail to parse are lost
  // on every write.
  std::erase_if(records, [&](const RightsizeRecord& kept) { return sameKey(kept, record); });
  records.push_back(record);
  const std::string path = rightsizeStorePath();
  if (path.empty()) return false;
  std::error_code ignored;
  // A failure to make the folder is not reported here; it shows up as the write failing.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  // The write counts as done only when the result's failed step is Step::done.
  if (os::replaceWhole(path, storeText(records)).failed == os::ReplaceResult::Step::done) return true;
  logErr("%s: could not write %s, so this machine will be measured again next launch.\n", tag, path.c_str());
  return false;
}

void forgetRightsizeStore() {
  const std::string path = rightsizeStorePath();
  if (path.empty()) return;
  std::error_code ignored;
  // A missing file raises no error, and any other error is dropped.
  std::filesystem::remove(path, ignored);
}

}  // namespace lum
