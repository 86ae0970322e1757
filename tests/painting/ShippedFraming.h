// The framing a painting ships with, read from the build's resources as the program opens it.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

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
