#pragma once
// The pieces of a download address and of the answer heads the pack's source reads.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lum::win {

struct PackUrl {
  bool secure = false;
  std::string host;
  std::uint16_t port = 0;
  std::string path;  // begins with "/"; a query stays in it
};

// "https://" or "http://", a host of letters, digits, "-" and ".", an optional port 1..65535, and a path.
std::optional<PackUrl> parsePackUrl(std::string_view url);

// The address put together again from its parts.
std::string packUrlText(const PackUrl& url);

struct ContentRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  std::uint64_t total = 0;
  bool hasRange = false;  // false for the unsatisfied "*" form
};

// "bytes first-last/total" with first <= last < total, or "bytes */total".
std::optional<ContentRange> parseContentRange(std::string_view text);

// A Content-Length value: all decimal digits, below 2^58.
std::optional<std::uint64_t> parseContentLength(std::string_view text);

}  // namespace lum::win
