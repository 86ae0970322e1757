/*
 * Reads host facts from the kernel's files, the toolkit settings file, the environment and two
 * system calls, each function standing alone with no shared state. Each reader falls back to a
 * neutral answer (0, false, empty or nothing) when its source is missing or unreadable, so callers
 * never see an error.
 */
#include "os/HostReadings.h"

#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>

namespace lum::os {
namespace {

std::optional<long long> numberIn(const std::filesystem::path& file) {
  std::ifstream in(file);
  long long value = 0;
  if (!(in >> value)) return std::nullopt;
  return value;
}

std::string trimmed(std::string text) {
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
  text.erase(std::find_if_not(text.rbegin(), text.rend(), blank).base(), text.end());
  return text;
}

std::string lowered(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

int physicalCores(const std::string& processorsFolder) {
  std::error_code error;
  std::set<std::pair<long long, long long>> cores;
  for (const auto& entry : std::filesystem::directory_iterator(processorsFolder, error)) {
    const std::string name = entry.path().filename().string();
    // Only entries named "cpu" plus at least one digit count, which keeps out siblings such as
    // "cpufreq" or "cpuidle".
    if (name.size() < 4 || name.compare(0, 3, "cpu") != 0 ||
        !std::all_of(name.begin() + 3, name.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
      continue;
    }
    const std::optional<long long> package = numberIn(entry.path() / "topology" / "physical_package_id");
    const std::optional<long long> core = numberIn(entry.path() / "topology" / "core_id");
    // The set merges processors that share a core: if cpu0 and cpu4 both read package 0, core 0,
    // they count once. A processor missing either file is skipped.
    if (package && core) cores.emplace(*package, *core);
  }
  return int(cores.size());
}

int connectedScreens(const std::string& displayFolder) {
  std::error_code error;
  int screens = 0;
  for (const auto& entry : std::filesystem::directory_iterator(displayFolder, error)) {
    std::ifstream in(entry.path() / "status");
    std::string status;
    // Entries without a readable status file fail the read and are not counted.
    if (in >> status && status == "connected") ++screens;
  }
  return screens;
}

bool desktopPrefersDark(const std::string& configFolder) {
  if (configFolder.empty()) return false;
  std::ifstream in(std::filesystem::path(configFolder) / "gtk-3.0" / "settings.ini");
  std::string line;
  bool dark = false;
  while (std::getline(in, line)) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = trimmed(line.substr(0, equals));
    const std::string value = lowered(trimmed(line.substr(equals + 1)));
    // Either key can turn the answer dark and nothing turns it back, so the order of the lines
    // does not matter. Values are lowered first, so "TRUE" and "Adwaita-Dark" both count.
    if (key == "gtk-application-prefer-dark-theme") dark = dark || value == "1" || value == "true";
    if (key == "gtk-theme-name") dark = dark || value.ends_with("dark");
  }
  return dark;
}

std::string configFolder() {
  const char* own = std::getenv("XDG_CONFIG_HOME");
  if (own != nullptr && own[0] != '\0') return own;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config";
  return {};
}

std::optional<SystemUptime> systemUptime() {
  struct sysinfo facts {};
  if (::sysinfo(&facts) != 0) return std::nullopt;
  // Uptime is held at zero or above before the unsigned conversion, and total memory is widened to
  // 64 bits before it is scaled by the unit size.
  return SystemUptime{std::uint64_t(std::max(facts.uptime, 0L)), std::uint64_t{facts.totalram} * facts.mem_unit};
}

std::string hostName() {
  char name[256] = {};
  // One byte less than the buffer is offered, so the zeroed last byte still ends the string even
  // when the name is cut.
  if (::gethostname(name, sizeof(name) - 1) != 0) return {};
  return name;
}

}  // namespace lum::os
