#pragma once
// What a kept picture is traced under, and the names of kept files and folders built from it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace lum {

struct RaysKeptKey {
  std::string name;  // 1 to 39 bytes
  std::uint64_t framingHash = 0;
  std::uint64_t shaderKey = 0;
  std::uint64_t sceneHash = 0;
  std::uint64_t dice = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t groupCount = 0;
  std::uint32_t groupIndex = 0;
  std::uint32_t bounces = 0;
  std::int32_t part = -1;  // -1 the whole picture, else the moving thing whose layer this is
  std::array<std::uint32_t, 7> thingFields{};  // the third is the thing's level

  // A name of 1 to 39 bytes, a size, a group within the count and a part of at least -1.
  bool valid() const;
};

// "1920x1080".
std::string sizeTag(std::uint32_t width, std::uint32_t height);
// "group3.kept", or "mover1_group3_level2.kept" for a moving part's layer.
std::string keptFileName(const RaysKeptKey& key);
// root/group/name, or empty when any of the three is empty.
std::string keptFolderPath(const std::string& root, const std::string& group, const std::string& name);
// The key on the first line of `text` that names `library`: its 16 lowercase hexadecimal digits; 0 when that
// line is malformed or there is none.
std::uint64_t shaderKeyOf(std::string_view text, std::string_view library);

}  // namespace lum
