/*
 * Passes caption and text to the platform message box.
 */
#include "app/MessageBox.h"

#include <cstdint>
#include <string>

#include "os/MessageBox.h"

namespace lum::win {
namespace {

// Text longer than INT32_MAX bytes becomes empty.
std::string shown(std::string_view text) {
  constexpr std::size_t longest = INT32_MAX;
  return text.size() > longest ? std::string() : std::string(text);
}

}  // namespace

void messageBox(std::string_view caption, std::string_view text) { os::showMessageBox(shown(caption), shown(text)); }

}  // namespace lum::win
