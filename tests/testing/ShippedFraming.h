#pragma once
// A framing the program ships, as the build copied it beside the other resources.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "painting/Framing.h"
#include "testing/TempFolder.h"

namespace lum::testing {

inline Framing shippedFraming(const std::string& name) {
  std::ifstream file(buildFolder() + "/Resources/" + name + ".framing");
  std::stringstream text;
  text << file.rdbuf();
  Framing framing;
  std::string error;
  EXPECT_TRUE(framingText(text.str(), name, framing, error)) << name << ": " << error;
  return framing;
}

}  // namespace lum::testing
