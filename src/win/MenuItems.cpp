/*
 * Converts model rows into the toolkit's menu items. menuText makes every caption, checking the
 * text one UTF-8 sequence at a time with sequenceLength; appendMenuEntries walks a row range with
 * a stack of open submenus and builds commands through commandItem.
 */
#include "win/MenuItems.h"

#include <algorithm>
#include <cstdint>

namespace lum::win {
namespace {

constexpr char replacement[] = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 sequence starting at `at`, or 0 when the bytes there are not one
// (overlong forms, surrogates and values above U+10FFFF included).
std::size_t sequenceLength(const std::string& text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // These narrowed second-byte ranges reject what the lead byte alone cannot: overlong
    // three-byte forms after E0 and surrogates after ED; F0 and F4 below do the same for overlong
    // four-byte forms and values past U+10FFFF.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid, so its lead and then each of its
  // trailing bytes are replaced one by one.
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

os::MenuItem commandItem(const MenuEntry& row) {
  os::MenuItem item;
  item.caption = menuText(row.text, false);
  item.id = row.id;
  item.checked = row.checked;
  item.enabled = row.enabled;
  return item;
}

}  // namespace

std::string menuText(const std::string& utf8, bool mnemonic) {
  std::string caption = mnemonic ? "&" : "";
  caption.reserve(caption.size() + utf8.size() + 4);
  for (std::size_t at = 0; at < utf8.size();) {
    const std::size_t length = sequenceLength(utf8, at);
    if (length == 0) {
      caption += replacement;
      // Only the bad byte is skipped and the next is tried as a new lead: the pair C0 80 gives two
      // U+FFFD.
      ++at;
      continue;
    }
    // Every "&" is doubled, so "R&B" becomes "R&&B", or "&R&&B" with a mnemonic.
    if (utf8[at] == '&') caption += '&';
    caption.append(utf8, at, length);
    at += length;
  }
  return caption;
}

void appendMenuEntries(std::vector<os::MenuItem>& menu, const MenuRows& rows, std::size_t first, std::size_t last,
                       bool mnemonics) {
  // The path of open submenus; appending only ever happens to the innermost, so the outer ones stay put.
  std::vector<std::vector<os::MenuItem>*> open{&menu};
  last = std::min(last, rows.size());
  for (std::size_t i = first; i < last; ++i) {
    const MenuEntry& row = rows[i];
    std::vector<os::MenuItem>& top = *open.back();
    switch (row.kind) {
      case MenuEntry::Kind::end:
        if (open.size() > 1) open.pop_back();
        break;
      case MenuEntry::Kind::submenu: {
        os::MenuItem submenu;
        submenu.kind = os::MenuItem::Kind::submenu;
        submenu.caption = menuText(row.text, mnemonics && open.size() == 1);
        top.push_back(std::move(submenu));
        // The pointer is taken from the item already stored in top, not from the moved-from local,
        // and stays valid because top gets nothing more until this submenu's end pops it.
        open.push_back(&top.back().children);
        break;
      }
      case MenuEntry::Kind::separator:
        top.emplace_back().kind = os::MenuItem::Kind::separator;
        break;
      default:
        top.push_back(commandItem(row));
        break;
    }
  }
}

}  // namespace lum::win
