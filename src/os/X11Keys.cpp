/*
 * Maps an X keysym to the program's key code. Letters, digits, keypad digits and function keys
 * follow from contiguous keysym ranges by offset. Every other key is looked up in a table, and a
 * keysym that matches nothing gives 0.
 */
#include "os/X11Keys.h"

#include "os/VirtualKeys.h"

namespace lum::os {
namespace {

struct KeysymRow {
  unsigned keysym;
  int key;
};

// Keys outside the contiguous ranges handled below, by their X keysym numbers.
constexpr KeysymRow namedKeys[] = {
    {0xff08, vk::back},     {0xff09, vk::tab},       {0xff0d, vk::enter},     {0xff8d, vk::enter},
    {0xff13, vk::pause},    {0xff1b, vk::escape},    {0xff50, vk::home},      {0xff51, vk::left},
    {0xff52, vk::up},       {0xff53, vk::right},     {0xff54, vk::down},      {0xff55, vk::pageUp},
    {0xff56, vk::pageDown}, {0xff57, vk::end},       {0xff63, vk::insert},    {0xffff, vk::del},
    {0xff67, vk::apps},     {0xff95, vk::home},      {0xff96, vk::left},      {0xff97, vk::up},
    {0xff98, vk::right},    {0xff99, vk::down},      {0xff9a, vk::pageUp},    {0xff9b, vk::pageDown},
    {0xff9c, vk::end},      {0xff9e, vk::insert},    {0xff9f, vk::del},       {0xffaa, vk::multiply},
    {0xffab, vk::add},      {0xffad, vk::subtract},  {0xffae, vk::decimal},   {0xffaf, vk::divide},
    {0xffe1, vk::shift},    {0xffe2, vk::shift},     {0xffe3, vk::control},   {0xffe4, vk::control},
    {0xffe9, vk::alt},      {0xffea, vk::alt},       {0xffe5, vk::capsLock},  {0x0020, vk::space},
    {0x003b, vk::semicolon}, {0x003d, vk::plus},     {0x002c, vk::comma},     {0x002d, vk::minus},
    {0x002e, vk::period},   {0x002f, vk::slash},     {0x0060, vk::grave},     {0x005b, vk::bracketLeft},
    {0x005c, vk::backslash}, {0x005d, vk::bracketRight}, {0x0027, vk::quote},
};

// Ten keypad digit keysyms run on from keypad0, and 24 function keysyms run on from functionKey1.
constexpr unsigned keypad0 = 0xffb0;
constexpr unsigned functionKey1 = 0xffbe;
constexpr int functionKeyCount = 24;

}  // namespace

int virtualKeyFromKeysym(unsigned keysym) {
  // Lower-case letters are folded: 'q' (0x71) gives 'Q' (0x51).
  if (keysym >= 'a' && keysym <= 'z') return static_cast<int>(keysym - 'a' + 'A');
  if ((keysym >= 'A' && keysym <= 'Z') || (keysym >= '0' && keysym <= '9')) return static_cast<int>(keysym);
  // keypad0 + 3 gives numpad0 + 3.
  if (keysym >= keypad0 && keysym <= keypad0 + 9) return vk::numpad0 + static_cast<int>(keysym - keypad0);
  if (keysym >= functionKey1 && keysym < functionKey1 + functionKeyCount) {
    // This relies on vk::f1 … F24 being consecutive: functionKey1 + 11 gives f1 + 11, which is
    // F12.
    return vk::f1 + static_cast<int>(keysym - functionKey1);
  }
  // Each keysym appears once in the table, so the search order does not matter. Several keysyms
  // share one code, so a key and its keypad twin give the same code.
  for (const KeysymRow& row : namedKeys) {
    if (row.keysym == keysym) return row.key;
  }
  return 0;
}

}  // namespace lum::os
