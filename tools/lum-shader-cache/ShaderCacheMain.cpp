// lum-shader-cache CACHE-FOLDER SOURCE-FOLDER COMPILER-VERSION COMPILER ARGUMENT...
// Compiles one shader through a folder of modules compiled before, so that a fresh clone, a second build tree or a
// rebuild after switching branches compiles only the shaders whose text changed. A shader's first compile records
// the files it included (from its depfile) under a key of the compiler, its options and the shader's own text; the
// module is kept under a key that adds the text of each of those files. Paths inside the source folder are kept
// relative to it, so that clones in other folders share entries; the modules themselves hold no path.
// The ARGUMENTs are the compiler's own: they name the output (-o FILE) and the depfile (--depfile FILE), and end
// with the shader's source.
//
// The build runs this once a shader, some two thousand times in a fresh clone, so a kept module is taken up in
// this one process: no shell, no helper programs.
#include <unistd.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "os/Sha256.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr std::string_view sourceMark = "@SRC@";
// Entries no build has used for this long leave, looked for once a day at most.
constexpr auto unusedFor = std::chrono::hours(24 * 31);
constexpr auto pruneEvery = std::chrono::hours(24);

struct Call {
  fs::path cache;
  std::string root;
  std::string compiler;
  std::vector<std::string> arguments;
  std::string source;
  std::string output;
  std::string depfile;
  // The compiler's version and its arguments but the output and the depfile, with the source folder marked.
  std::vector<std::string> keyed;
};

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  if (from.empty()) return text;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string sha256Hex(std::string_view text) {
  lum::os::Sha256 sha;
  sha.add(std::as_bytes(std::span(text.data(), text.size())));
  return lum::os::hexDigest(sha.finish());
}

// The first 40 digits of the SHA-256 of `text`: the length every entry's name has.
std::string digest(std::string_view text) { return sha256Hex(text).substr(0, 40); }

std::string lines(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += item + '\n';
  return text;
}

fs::path entryPath(const Call& call, const std::string& key, std::string_view suffix) {
  return call.cache / key.substr(0, 2) / (key + std::string(suffix));
}

std::optional<Call> readCall(int argc, char** argv) {
  if (argc < 6) return std::nullopt;
  Call call{argv[1], argv[2], argv[4], {argv + 5, argv + argc}, {}, {}, {}, {argv[3]}};
  call.source = call.arguments.back();
  for (std::size_t i = 0; i < call.arguments.size(); ++i) {
    const std::string& argument = call.arguments[i];
    if ((argument == "-o" || argument == "--depfile") && i + 1 < call.arguments.size()) {
      (argument == "-o" ? call.output : call.depfile) = call.arguments[++i];
    } else {
      call.keyed.push_back(replaceAll(argument, call.root, sourceMark));
    }
  }
  return call;
}

int runCompiler(const Call& call) {
  std::vector<char*> argv{const_cast<char*>(call.compiler.c_str())};
  for (const std::string& argument : call.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, call.compiler.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "lum-shader-cache: could not start %s\n", call.compiler.c_str());
    return 1;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return 1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// The files a shader included, named relative to the source folder (`listed`) and as paths here (`files`).
struct Included {
  std::vector<std::string> listed;
  std::vector<std::string> files;
};

Included fromListed(const Call& call, std::vector<std::string> listed) {
  Included included{std::move(listed), {}};
  for (const std::string& name : included.listed) {
    included.files.push_back(name.starts_with(sourceMark) ? call.root + name.substr(sourceMark.size()) : name);
  }
  return included;
}

std::optional<Included> readIncluded(const Call& call, const fs::path& path) {
  const std::optional<std::string> text = readFile(path);
  if (!text) return std::nullopt;
  std::vector<std::string> listed;
  std::istringstream in(*text);
  for (std::string line; std::getline(in, line);) listed.push_back(line);
  return fromListed(call, std::move(listed));
}

// What the compiler's depfile names after the output and the shader itself.
std::optional<Included> includedByDepfile(const Call& call) {
  std::optional<std::string> text = readFile(call.depfile);
  if (!text) return std::nullopt;
  const std::size_t colon = text->find(':');
  if (colon == std::string::npos) return std::nullopt;
  std::istringstream in(text->substr(colon + 1));
  std::vector<std::string> listed;
  bool sourceSeen = false;
  for (std::string word; in >> word;) {
    if (word == "\\") continue;
    if (!sourceSeen) {
      sourceSeen = true;
      continue;
    }
    listed.push_back(word.starts_with(call.root) ? std::string(sourceMark) + word.substr(call.root.size()) : word);
  }
  return fromListed(call, std::move(listed));
}

// The key of a module: the shader's key and the text of every file it included. Empty when one of them is gone.
std::string moduleKey(const std::string& shaderKey, const Included& included) {
  std::string keyed = shaderKey + '\n' + lines(included.listed);
  for (const std::string& file : included.files) {
    const std::optional<std::string> text = readFile(file);
    if (!text) return {};
    keyed += sha256Hex(*text) + '\n';
  }
  return digest(keyed);
}

void touch(const fs::path& path) {
  std::error_code ignored;
  fs::last_write_time(path, fs::file_time_type::clock::now(), ignored);
}

// Writes `text` to `path` whole, through a file of this process's own beside it.
bool replaceWhole(const fs::path& path, std::string_view text) {
  const fs::path fresh = path.string() + "." + std::to_string(getpid());
  {
    std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out.flush()) return false;
  }
  std::error_code failed;
  fs::rename(fresh, path, failed);
  if (failed) fs::remove(fresh, failed);
  return !failed;
}

bool writeDepfile(const Call& call, const Included& included) {
  std::string text = call.output + ": " + call.source + " ";
  for (std::size_t i = 0; i < included.files.size(); ++i) text += (i == 0 ? "" : " ") + included.files[i];
  return replaceWhole(call.depfile, text + '\n');
}

// Takes up the module kept for the shader's present text, if there is one.
bool takeKept(const Call& call, const std::string& shaderKey) {
  const fs::path includesPath = entryPath(call, shaderKey, ".includes");
  const std::optional<Included> included = readIncluded(call, includesPath);
  if (!included) return false;
  const std::string key = moduleKey(shaderKey, *included);
  if (key.empty()) return false;
  const fs::path module = entryPath(call, key, ".spv");
  const std::optional<std::string> code = readFile(module);
  if (!code || !replaceWhole(call.output, *code) || !writeDepfile(call, *included)) return false;
  touch(module);
  touch(includesPath);
  return true;
}

void keep(const Call& call, const std::string& shaderKey) {
  const std::optional<Included> included = includedByDepfile(call);
  const std::optional<std::string> code = readFile(call.output);
  if (!included || !code) return;
  const fs::path includesPath = entryPath(call, shaderKey, ".includes");
  std::error_code failed;
  fs::create_directories(includesPath.parent_path(), failed);
  const std::string key = moduleKey(shaderKey, *included);
  if (key.empty() || !replaceWhole(includesPath, lines(included->listed))) return;
  const fs::path module = entryPath(call, key, ".spv");
  fs::create_directories(module.parent_path(), failed);
  if (!replaceWhole(module, *code)) std::fprintf(stderr, "lum-shader-cache: could not keep %s\n", module.c_str());
}

void pruneOnceADay(const fs::path& cache) {
  const fs::path marker = cache / "last-pruned";
  const auto now = fs::file_time_type::clock::now();
  std::error_code failed;
  const auto pruned = fs::last_write_time(marker, failed);
  if (!failed && now - pruned < pruneEvery) return;
  if (!replaceWhole(marker, "")) return;
  for (auto it = fs::recursive_directory_iterator(cache, failed); !failed && it != fs::recursive_directory_iterator();
       it.increment(failed)) {
    if (it.depth() < 1 || !it->is_regular_file(failed)) continue;
    if (now - it->last_write_time(failed) > unusedFor) fs::remove(it->path(), failed);
  }
}

bool makeFolders(const Call& call) {
  std::error_code failed;
  for (const fs::path& folder :
       {call.cache, fs::path(call.output).parent_path(), fs::path(call.depfile).parent_path()}) {
    if (!folder.empty()) fs::create_directories(folder, failed);
    if (failed) return false;
  }
  return true;
}

constexpr char usageText[] =
    "usage: lum-shader-cache CACHE-FOLDER SOURCE-FOLDER COMPILER-VERSION COMPILER ARGUMENT...\n"
    "  compiles one shader with COMPILER ARGUMENT... (which name -o OUTPUT and --depfile FILE and end with the\n"
    "  shader), or takes up the module kept in CACHE-FOLDER for the same text of the shader and what it includes\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::fputs(usageText, stdout);
    return 0;
  }
  const std::optional<Call> call = readCall(argc, argv);
  if (!call) {
    std::fputs(usageText, stderr);
    return 2;
  }
  if (call->output.empty() || call->depfile.empty() || !makeFolders(*call)) return runCompiler(*call);
  const std::optional<std::string> text = readFile(call->source);
  if (!text) return runCompiler(*call);
  const std::string shaderKey = digest(lines(call->keyed) + *text);
  if (takeKept(*call, shaderKey)) return 0;
  if (const int status = runCompiler(*call); status != 0) return status;
  keep(*call, shaderKey);
  pruneOnceADay(call->cache);
  return 0;
}
