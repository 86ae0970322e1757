// X key symbols to the program's key codes: the keys its shortcuts use, the keypad, and keys it ignores.
#include "os/X11Keys.h"

#include <gtest/gtest.h>

#include "os/VirtualKeys.h"

namespace lum::os {
namespace {

TEST(X11Keys, MapsKeysymsToKeyCodes) {
  struct Case {
    unsigned keysym;
    int key;
  };
  const Case cases[] = {
      {'a', 'A'},           {'z', 'Z'},           {'D', 'D'},          {'0', '0'},           {'9', '9'},
      {0xff51, vk::left},   {0xff53, vk::right},  {0xff1b, vk::escape}, {0xff0d, vk::enter}, {0xff8d, vk::enter},
      {0xffbe, vk::f1},     {0xffc7, vk::f10},    {0xffc8, vk::f11},    {0xffd5, vk::f1 + 23}, {0xffd6, 0},
      {0xffb0, vk::numpad0}, {0xffb9, vk::numpad0 + 9}, {0xff96, vk::left}, {0xff67, vk::apps}, {0x0020, vk::space},
      {0xffe9, vk::alt},    {0xffe3, vk::control}, {0x002d, vk::minus}, {0x003d, vk::plus},  {0xffff, vk::del},
      {0x00e9, 0},          {0x1008ff13, 0},      {0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(virtualKeyFromKeysym(c.keysym), c.key) << std::hex << c.keysym;
}

}  // namespace
}  // namespace lum::os
