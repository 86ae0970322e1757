// The module cache: names, files read once, the three refusals of a module, and the program's own modules.
#include <gtest/gtest.h>

#include <cstring>

#include "render/vulkan/BuiltInModules.h"
#include "render/vulkan/ModuleCache.h"
#include "testing/TempFolder.h"

namespace lum::vulkan::detail {
namespace {

// The function's build output is copied or altered into each test's temporary folder, never used
// in place.
std::string compiledText(const std::string& function) {
  return testing::readFile(testing::buildFolder() + "/Shaders/" + function + ".spv");
}

// `folder_` is declared before `cache_`, so the folder exists and has its path before the cache is
// built to read from it.
class ModuleCacheTest : public ::testing::Test {
 protected:
  void put(const std::string& name, const std::string& bytes) { testing::writeFile(folder_.file(name + ".spv"), bytes); }

  testing::TempFolder folder_;
  ModuleCache cache_{folder_.path()};
};

TEST_F(ModuleCacheTest, RefusesNamesBeforeLookingForFiles) {
  // The empty name, 201 letters, a dot, a hyphen, a space and bytes outside ASCII are each refused
  // with the same line; 200 letters pass, so 200 is the longest name allowed.
  const std::vector<std::string> bad = {"", std::string(201, 'a'), "a.b", "a-b", "a b", "caf\xC3\xA9"};
  for (const std::string& name : bad) {
    std::string why;
    EXPECT_FALSE(cache_.get(name, why)) << name;
    EXPECT_EQ(why, "'" + name + "' is not a shader function's name (letters, digits and _ only)");
    EXPECT_FALSE(cache_.canHave(name));
  }
  EXPECT_TRUE(isShaderFunctionName(std::string(200, 'a')));
  EXPECT_TRUE(isShaderFunctionName("123"));
  EXPECT_TRUE(isShaderFunctionName("___"));
}

TEST_F(ModuleCacheTest, ReadsEachFileOnceAndSharesIt) {
  put("testSolidFragment", compiledText("testSolidFragment"));
  std::string why;
  auto first = cache_.get("testSolidFragment", why);
  ASSERT_TRUE(first) << why;
  // Overwriting the file after the first read leaves the cache answering with the same shared
  // module, so a loaded file is not read again.
  put("testSolidFragment", "damaged now");
  EXPECT_EQ(cache_.get("testSolidFragment", why), first);
  std::string missing;
  EXPECT_FALSE(cache_.get("testOther", missing));
  EXPECT_EQ(missing, "there is no compiled shader " + folder_.path() +
                         "/testOther.spv, so the app's shaders and its C++ are out of step (a build problem, not this "
                         "computer's).  Building again from a clean tree is the remedy");
}

TEST_F(ModuleCacheTest, RefusesModulesThatCannotBeUsed) {
  std::string renamed = compiledText("testSolidFragment");
  put("testRenamed", renamed);
  std::string newer = renamed;
  newer[6] = 7;  // minor version 7: SPIR-V 1.7
  put("testSolidFragment", newer);
  put("testEmpty", "");
  put("testOdd", "12345");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"testRenamed", " holds no entry point named 'testRenamed'; it was compiled without naming the function as "
                      "its entry point (glslangValidator -e NAME --source-entrypoint main), or from another function"},
      {"testSolidFragment", " is SPIR-V newer than Vulkan 1.3 accepts (1.6); compile it for -profile spirv_1_6 or lower"},
      {"testEmpty", " cannot be used: it is 0 bytes long"},
      {"testOdd", " cannot be used: it is 5 bytes long"},
  };
  // `rfind(…, 0) == 0` checks that the reason begins with the file's path and the expected words;
  // the validator may add more after them.
  for (const auto& [name, words] : cases) {
    std::string why;
    EXPECT_FALSE(cache_.get(name, why)) << name;
    EXPECT_EQ(why.rfind(folder_.file(name + ".spv") + words, 0), 0u) << why;
    // The name itself is allowed, so `canHave` holds, but a refused module is not kept, so `has`
    // is false.
    EXPECT_TRUE(cache_.canHave(name)) << name;
    EXPECT_FALSE(cache_.has(name)) << name;
  }
  // Because the refused file was not kept, rewriting it to 4 bytes gives a fresh reason with the
  // new length.
  put("testOdd", "1234");
  std::string again;
  EXPECT_FALSE(cache_.get("testOdd", again));
  EXPECT_NE(again.find("it is 4 bytes long"), std::string::npos) << "a refused module is read again";
}

// A module that uses an id nothing defines passes the container and reflection checks, and some drivers crash
// on it inside pipeline making; the validator's refusal keeps it from the driver.
TEST_F(ModuleCacheTest, RefusesAModuleTheValidatorRejects) {
  std::string text = compiledText("testSolidFragment");
  // The file is viewed as 32-bit words; word 3 of the SPIR-V header is the id bound.
  std::vector<std::uint32_t> words(text.size() / 4);
  std::memcpy(words.data(), text.data(), words.size() * 4);
  const std::uint32_t undefined = words[3]++;  // one more id in the bound, defined by no instruction
  constexpr std::uint32_t kStore = 62;
  bool stored = false;
  // Instructions begin after the five header words; each one's first word holds its word count in
  // the high 16 bits and its opcode in the low 16, so `at` steps from one instruction to the next.
  for (std::size_t at = 5; at < words.size() && !stored; at += words[at] >> 16) {
    if ((words[at] & 0xFFFF) == kStore) {
      // In a store, the word after the opcode is the pointer and the word after that is the object
      // stored.
      words[at + 2] = undefined;  // the value stored
      stored = true;
    }
  }
  ASSERT_TRUE(stored) << "the test shader stores its colour";
  put("testSolidFragment", std::string(reinterpret_cast<const char*>(words.data()), words.size() * 4));
  std::string why;
  EXPECT_FALSE(cache_.get("testSolidFragment", why));
  EXPECT_EQ(why.rfind(folder_.file("testSolidFragment.spv") + " cannot be used: the SPIR-V validator refuses it (", 0),
            0u) << why;
  EXPECT_NE(why.find(std::to_string(undefined)), std::string::npos) << "the validator names the id: " << why;
  EXPECT_EQ(why.find('\n'), std::string::npos) << "one log line";
}

TEST_F(ModuleCacheTest, KeepsTheProgramsOwnModules) {
  // The file holds the test fragment's words, yet the module read back is a vertex entry named
  // lumPresentVertex, so registration uses the built-in words rather than the file.
  put("lumPresentVertex", compiledText("testSolidFragment"));
  std::string why;
  ASSERT_TRUE(registerBuiltIn(cache_, "lumPresentVertex", why)) << why;
  // Registering the same built-in a second time succeeds.
  EXPECT_TRUE(registerBuiltIn(cache_, "lumPresentVertex", why));
  auto module = cache_.get("lumPresentVertex", why);
  ASSERT_TRUE(module);
  EXPECT_EQ(module->findEntry("lumPresentVertex")->stage, ShaderStage::Vertex);
  const auto words = builtInModuleWords("lumPresentVertex");
  std::vector<std::uint32_t> other(words.begin(), words.end());
  // Flipping a bit in the generator word changes the bytes but not the function, and a different
  // set of bytes under a name already in use is refused, leaving the first module in place.
  other[2] ^= 1;  // another generator word: the same function, other words
  EXPECT_FALSE(cache_.addBuiltIn("lumPresentVertex", std::as_bytes(std::span(other)), why));
  EXPECT_EQ(why, "the program's own shader 'lumPresentVertex' has the name of another module already in use; a "
                 "built-in function's name must be its own (they begin lum)");
  EXPECT_EQ(cache_.get("lumPresentVertex", why), module);
  for (const char* name : {"lumPresentFragment", "lumTessellationPatchVertex", "lumTessellationFactors"}) {
    EXPECT_TRUE(registerBuiltIn(cache_, name, why)) << name << ": " << why;
  }
  const auto factors = cache_.get("lumTessellationFactors", why);
  ASSERT_EQ(factors->bindings.size(), 1u);
  EXPECT_EQ(factors->bindings[0].binding, 212u);
  EXPECT_FALSE(factors->bindings[0].written);
}

}  // namespace
}  // namespace lum::vulkan::detail
