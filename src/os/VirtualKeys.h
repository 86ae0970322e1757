#pragma once
// The key codes the program's commands are written against: the virtual-key numbering its shortcuts were
// designed with. Letters and digits are their upper-case ASCII codes ('A', '7').
namespace lum::os::vk {

constexpr int back = 0x08;
constexpr int tab = 0x09;
constexpr int enter = 0x0D;
constexpr int shift = 0x10;
constexpr int control = 0x11;
constexpr int alt = 0x12;
constexpr int pause = 0x13;
constexpr int capsLock = 0x14;
constexpr int escape = 0x1B;
constexpr int space = 0x20;
constexpr int pageUp = 0x21;
constexpr int pageDown = 0x22;
constexpr int end = 0x23;
constexpr int home = 0x24;
constexpr int left = 0x25;
constexpr int up = 0x26;
constexpr int right = 0x27;
constexpr int down = 0x28;
constexpr int insert = 0x2D;
constexpr int del = 0x2E;
constexpr int apps = 0x5D;  // the menu key
constexpr int numpad0 = 0x60;
constexpr int multiply = 0x6A;
constexpr int add = 0x6B;
constexpr int subtract = 0x6D;
constexpr int decimal = 0x6E;
constexpr int divide = 0x6F;
constexpr int f1 = 0x70;  // F2 … F24 follow in order
constexpr int f4 = 0x73;
constexpr int f10 = 0x79;
constexpr int f11 = 0x7A;
constexpr int semicolon = 0xBA;
constexpr int plus = 0xBB;
constexpr int comma = 0xBC;
constexpr int minus = 0xBD;
constexpr int period = 0xBE;
constexpr int slash = 0xBF;
constexpr int grave = 0xC0;
constexpr int bracketLeft = 0xDB;
constexpr int backslash = 0xDC;
constexpr int bracketRight = 0xDD;
constexpr int quote = 0xDE;

}  // namespace lum::os::vk
