/*
 * Parses download addresses and the Content-Range and Content-Length header values by hand. Only
 * decimal digits and plain host characters are accepted, and each number is bounded so that it
 * cannot overflow 64 bits.
 */
#include "pack/PackUrl.h"

namespace lum::win {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isHostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '-' || c == '.';
}

// 1 to 19 decimal digits and nothing else.
std::optional<std::uint64_t> digitsOnly(std::string_view text) {
  // At most 19 digits keeps the value below 10^19, which fits in 64 bits.
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (!isDigit(c)) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

}  // namespace

std::optional<PackUrl> parsePackUrl(std::string_view url) {
  PackUrl parts;
  if (url.rfind("https://", 0) == 0) {
    parts.secure = true;
    parts.port = 443;
    url.remove_prefix(8);
  } else if (url.rfind("http://", 0) == 0) {
    parts.port = 80;
    url.remove_prefix(7);
  } else {
    return std::nullopt;
  }
  const std::size_t slash = url.find('/');
  if (url.empty() || slash == std::string_view::npos || slash == 0) return std::nullopt;
  parts.path = std::string(url.substr(slash));
  std::string_view authority = url.substr(0, slash);
  if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
    const auto port = digitsOnly(authority.substr(colon + 1));
    // An empty host before the colon, or a port of 0 or above 65535, is refused; "host:" with
    // nothing after it fails in digitsOnly.
    if (colon == 0 || !port || *port < 1 || *port > 65535) return std::nullopt;
    parts.port = static_cast<std::uint16_t>(*port);
    authority = authority.substr(0, colon);
  }
  // Any other character in the host, such as "@" or "[", refuses the whole address.
  for (const char c : authority) {
    if (!isHostCharacter(c)) return std::nullopt;
  }
  parts.host = std::string(authority);
  return parts;
}

std::string packUrlText(const PackUrl& url) {
  return std::string(url.secure ? "https://" : "http://") + url.host + ":" + std::to_string(url.port) + url.path;
}

std::optional<ContentRange> parseContentRange(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  if (text.rfind("bytes ", 0) != 0) return std::nullopt;
  text.remove_prefix(6);
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos || slash == 0) return std::nullopt;
  const auto total = digitsOnly(text.substr(slash + 1));
  if (!total) return std::nullopt;
  const std::string_view range = text.substr(0, slash);
  if (range == "*") return ContentRange{0, 0, *total, false};
  const std::size_t dash = range.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto first = digitsOnly(range.substr(0, dash));
  const auto last = digitsOnly(range.substr(dash + 1));
  // Example: "bytes 0-499/1000" gives 0, 499 and 1000; "bytes 500-1000/1000" is refused because
  // last must be below total.
  if (!first || !last || *first > *last || *last >= *total) return std::nullopt;
  return ContentRange{*first, *last, *total, true};
}

std::optional<std::uint64_t> parseContentLength(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    // Checking before each digit keeps value*10 + digit from overflowing 64 bits.
    if (!isDigit(c) || value >= (std::uint64_t{1} << 58)) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

}  // namespace lum::win
