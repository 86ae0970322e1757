// The SPIR-V reader: modules the build compiled, modules put together word by word for the shapes compilers
// rarely emit, and damaged modules, each refused with its sentence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "render/vulkan/SpirvModule.h"
#include "testing/TempFolder.h"

namespace lum::vulkan {
namespace {

using detail::readSpirv;

// Puts a module together instruction by instruction.
class Assembler {
 public:
  // Lays down the five header words: the magic number, the version (1.5 unless given), generator
  // 0, an id bound of 200 and schema 0.
  explicit Assembler(std::uint32_t version = 0x00010500) : words_{0x07230203, version, 0, 200, 0} {}

  // The first word packs the instruction's length in words (its operands plus this word itself)
  // into the high 16 bits and the opcode into the low 16 bits; op(17, {1}) appends 0x00020011,
  // then 1.
  Assembler& op(std::uint16_t opcode, std::vector<std::uint32_t> operands) {
    words_.push_back(static_cast<std::uint32_t>(operands.size() + 1) << 16 | opcode);
    words_.insert(words_.end(), operands.begin(), operands.end());
    return *this;
  }
  // An instruction whose operands hold a literal string after `before` and before `after`.
  Assembler& op(std::uint16_t opcode, std::vector<std::uint32_t> before, std::string_view text,
                std::vector<std::uint32_t> after = {}) {
    // The string takes (size + 4) / 4 zeroed words, so at least one zero byte always ends it:
    // "shadeFragment" (13 bytes) takes 4 words, the last 3 bytes zero, and a 4-byte name takes 2
    // words, the second all zero.
    std::vector<std::uint32_t> operands = std::move(before);
    std::vector<std::uint32_t> packed((text.size() + 4) / 4, 0);
    std::memcpy(packed.data(), text.data(), text.size());
    operands.insert(operands.end(), packed.begin(), packed.end());
    operands.insert(operands.end(), after.begin(), after.end());
    return op(opcode, operands);
  }
  // Opcode 15 is OpEntryPoint: execution model, function id, name, then the ids of the interface
  // variables.
  Assembler& entry(std::uint32_t model, std::uint32_t id, std::string_view name, std::vector<std::uint32_t> io = {}) {
    return op(15, {model, id}, name, std::move(io));
  }

  // Copies the words in the host's byte order, so the reader sees them as they were written here.
  std::vector<std::byte> bytes() const {
    std::vector<std::byte> out(words_.size() * 4);
    std::memcpy(out.data(), words_.data(), out.size());
    return out;
  }
  std::vector<std::uint32_t>& words() { return words_; }

 private:
  std::vector<std::uint32_t> words_;
};

namespace op {
// SPIR-V opcode numbers for the instructions the crafted modules use.
constexpr std::uint16_t Name = 5, MemberDecorate = 72, Decorate = 71, Capability = 17, TypeFloat = 22,
                        TypeInt = 21, TypeImage = 25, TypeArray = 28, TypeRuntimeArray = 29, TypeStruct = 30,
                        TypePointer = 32, Constant = 43, SpecConstant = 50, Variable = 59;
}
// SPIR-V execution model numbers.
constexpr std::uint32_t kFragment = 4, kGeometry = 3;

// Types every crafted module shares: %2 float, %3 a 2D sampled image, %6 uint, %7 the constant 4, %9 the
// constant 3.
Assembler withTypes(std::uint32_t version = 0x00010500, std::vector<std::uint32_t> interface = {}) {
  // Capability 1 is Shader; the image operands are result %3, sampled type %2, Dim 1 (2D), not
  // depth, not arrayed, not multisampled, sampled 1 and format 0; each constant reads type %6,
  // result id, value.
  Assembler a(version);
  a.op(op::Capability, {1}).entry(kFragment, 1, "shadeFragment", std::move(interface));
  a.op(op::TypeFloat, {2, 32}).op(op::TypeImage, {3, 2, 1, 0, 0, 0, 1, 0}).op(op::TypeInt, {6, 32, 0});
  a.op(op::Constant, {6, 7, 4}).op(op::Constant, {6, 9, 3});
  return a;
}

// A variable %id of pointee type `type` in a storage class, bound at `binding`, with a name.
void variable(Assembler& a, std::uint32_t id, std::uint32_t type, std::uint32_t storage, std::uint32_t binding,
              std::string_view name) {
  // The pointer type takes id + 1000 so it does not clash with the test's own ids, all below 1000.
  // The variable is declared with that pointer type, and decoration 33 (Binding) gives its binding
  // number.
  a.op(op::TypePointer, {id + 1000, storage, type}).op(op::Variable, {id + 1000, id, storage});
  a.op(op::Decorate, {id, 33, binding}).op(op::Name, {id}, name);
}

// Linear search for the first binding with that name; null when there is none, which the tests
// only guard with ASSERT where a miss is expected to be possible.
const SpirvBinding* named(const SpirvModule& module, std::string_view name) {
  for (const auto& b : module.bindings) {
    if (b.name == name) return &b;
  }
  return nullptr;
}

// A refusal fails the test with the reader's sentence and answers a default module, so the checks
// that follow run against an empty module.
SpirvModule read(const std::vector<std::byte>& bytes) {
  std::string why;
  auto module = readSpirv(bytes, why);
  EXPECT_TRUE(module) << why;
  return module ? *module : SpirvModule{};
}

// Reads the .spv file the build put in its Shaders folder and copies its bytes unchanged.
std::vector<std::byte> compiled(const std::string& function) {
  const std::string text = testing::readFile(testing::buildFolder() + "/Shaders/" + function + ".spv");
  std::vector<std::byte> bytes(text.size());
  std::memcpy(bytes.data(), text.data(), text.size());
  return bytes;
}

TEST(SpirvReader, ReflectsACompiledFragmentFunction) {
  const SpirvModule module = read(compiled("testArraysFragment"));
  ASSERT_NE(module.findEntry("testArraysFragment"), nullptr);
  EXPECT_EQ(module.findEntry("testArraysFragment")->stage, ShaderStage::Fragment);
  // A prefix of the entry name does not match: findEntry compares whole names.
  EXPECT_EQ(module.findEntry("testArraysFragmen"), nullptr);
  struct Expected {
    const char* name;
    ResourceKind kind;
    std::uint32_t binding, count;
    std::uint8_t indexing;
    bool compared;
    std::vector<std::uint32_t> samplers;
  };
  const std::vector<Expected> expected = {
      {"testChoice", ResourceKind::StorageBuffer, 16, 1, 0, false, {}},
      {"testConstant", ResourceKind::Texture, 96, 4, 0, false, {160, 165}},
      {"testVarying", ResourceKind::Texture, 100, 4, 1, false, {160}},
      {"testNonUniform", ResourceKind::Texture, 104, 4, 2, false, {160}},
      {"testGrid", ResourceKind::Texture, 108, 12, 0, false, {160}},
      {"testShadow", ResourceKind::Texture, 120, 1, 0, true, {161}},
      {"testLinear", ResourceKind::Sampler, 160, 1, 0, false, {}},
      {"testCompare", ResourceKind::Sampler, 161, 1, 0, false, {}},
  };
  // Each expected binding must be found by name and match on every field; none of them is written
  // to.
  for (const Expected& e : expected) {
    const SpirvBinding* b = named(module, e.name);
    ASSERT_NE(b, nullptr) << e.name;
    EXPECT_EQ(b->kind, e.kind) << e.name;
    EXPECT_EQ(b->binding, e.binding) << e.name;
    EXPECT_TRUE(b->hasBinding) << e.name;
    EXPECT_EQ(b->count, e.count) << e.name;
    EXPECT_EQ(b->indexing, e.indexing) << e.name;
    EXPECT_EQ(b->compared, e.compared) << e.name;
    EXPECT_EQ(b->samplers, e.samplers) << e.name;
    EXPECT_FALSE(b->written) << e.name;
  }
  // Dim 1 is 2D in SPIR-V.
  EXPECT_EQ(named(module, "testConstant")->dim, 1u);
  EXPECT_TRUE(named(module, "testConstant")->floats);
}

TEST(SpirvReader, ReflectsWritesPointSizeAndTargetsReadInPlace) {
  const SpirvModule points = read(compiled("testPointsVertex"));
  EXPECT_TRUE(points.usesBuiltIn(kBuiltInPointSize));
  EXPECT_TRUE(named(points, "testCounts")->written);
  // No two neighbouring built-ins are equal, so point size is listed once though it is written.
  EXPECT_EQ(std::adjacent_find(points.builtIns.begin(), points.builtIns.end()), points.builtIns.end());
  const SpirvModule reads = read(compiled("testReadTargetFragment"));
  const SpirvBinding* below = named(reads, "testBelow");
  ASSERT_NE(below, nullptr);
  EXPECT_EQ(below->kind, ResourceKind::TargetInPlace);
  EXPECT_TRUE(below->hasInputAttachmentIndex);
  EXPECT_EQ(below->inputAttachmentIndex, 1u);
  EXPECT_EQ(read(compiled("testPatchVertex")).entries[0].stage, ShaderStage::PostTessellationVertex);
}

TEST(SpirvReader, ReadsEitherByteOrder) {
  const auto native = compiled("testSolidFragment");
  auto swapped = native;
  // Reverses each four-byte group, flipping every word's byte order; the reader must give back the
  // same words in host order.
  for (std::size_t i = 0; i < swapped.size(); i += 4) std::reverse(swapped.begin() + i, swapped.begin() + i + 4);
  const SpirvModule a = read(native);
  const SpirvModule b = read(swapped);
  EXPECT_EQ(a.words, b.words);
  EXPECT_EQ(a.entries[0].name, b.entries[0].name);
}

TEST(SpirvReader, CountsArraysOfArraysRuntimeAndSpecialisedLengths) {
  Assembler a = withTypes(0x00010300);
  // %8 is an array of 4 images (%7 = 4) and %10 an array of 3 (%9 = 3) of %8, so grid counts 3 × 4
  // = 12.
  a.op(op::TypeArray, {8, 3, 7}).op(op::TypeArray, {10, 8, 9});
  a.op(op::TypeRuntimeArray, {11, 3});
  // %12 is a specialisation constant defaulting to 5, used as the length of %13; the expected
  // count of 4 for specialised is %8's length alone, so the specialised length adds no factor.
  a.op(op::SpecConstant, {6, 12, 5}).op(op::TypeArray, {13, 8, 12});
  variable(a, 20, 10, 0, 96, "grid");
  variable(a, 21, 11, 0, 100, "many");
  variable(a, 22, 13, 0, 104, "specialised");
  const SpirvModule module = read(a.bytes());
  EXPECT_EQ(named(module, "grid")->count, 12u);
  // A runtime array counts 0.
  EXPECT_EQ(named(module, "many")->count, 0u);
  EXPECT_EQ(named(module, "specialised")->count, 4u);
}

TEST(SpirvReader, TakesOnlyInterfaceVariablesFromVersion14) {
  // From version 1.4 only the variables listed in the entry point's interface (here %20) are
  // taken; before it every variable is.
  for (std::uint32_t version : {0x00010300u, 0x00010400u}) {
    Assembler a = withTypes(version, {20});
    variable(a, 20, 3, 0, 96, "listed");
    variable(a, 21, 3, 0, 97, "unlisted");
    const SpirvModule module = read(a.bytes());
    EXPECT_NE(named(module, "listed"), nullptr);
    EXPECT_EQ(named(module, "unlisted") != nullptr, version < 0x00010400u);
  }
}

TEST(SpirvReader, TellsWrittenBuffersByTheirMembers) {
  Assembler a = withTypes(0x00010300);
  // Decoration 2 is Block and member decoration 24 is NonWritable; both members of %30 carry
  // NonWritable, so readOnly counts as not written.
  a.op(op::TypeStruct, {30, 2, 2}).op(op::Decorate, {30, 2});
  a.op(op::MemberDecorate, {30, 0, 24}).op(op::MemberDecorate, {30, 1, 24});
  // Only member 0 of %31 is NonWritable, so oneWritable counts as written; both members also carry
  // BuiltIn (11) with value 1, yet builtIns holds it once.
  a.op(op::TypeStruct, {31, 2, 2}).op(op::Decorate, {31, 2}).op(op::MemberDecorate, {31, 0, 24});
  a.op(op::MemberDecorate, {31, 0, 11, 1}).op(op::MemberDecorate, {31, 1, 11, 1});
  variable(a, 40, 30, 12, 16, "readOnly");
  variable(a, 41, 31, 12, 17, "oneWritable");
  const SpirvModule module = read(a.bytes());
  EXPECT_FALSE(named(module, "readOnly")->written);
  EXPECT_TRUE(named(module, "oneWritable")->written);
  EXPECT_EQ(module.builtIns, std::vector<std::uint32_t>{1});
}

TEST(SpirvReader, ReadsAnotherStageAsOther) {
  Assembler a;
  // Capability 2 and model 3 are Geometry, a stage the reader does not name, so it reads as Other.
  a.op(op::Capability, {2}).entry(kGeometry, 1, "shapeGeometry");
  const SpirvModule module = read(a.bytes());
  EXPECT_EQ(module.entries[0].stage, ShaderStage::Other);
  EXPECT_EQ(detail::stageName(module.entries[0].stage), "another stage");
}

struct Damage {
  const char* what;
  std::vector<std::byte> bytes;
  std::string sentence;
};

TEST(SpirvReader, RefusesDamagedModules) {
  // Appended to every sentence for a damaged file, but not to the sentence for a module without an
  // entry point.
  const std::string recompile = "  Compiling the shader again replaces it.";
  const auto good = compiled("testSolidFragment");
  auto cut = [&](std::size_t size) { return std::vector<std::byte>(good.begin(), good.begin() + size); };
  auto zeroWord5 = good;
  // Bytes 20 to 23 are word 5, the first instruction after the five header words; zero makes it
  // claim a length of 0.
  for (std::size_t i = 20; i < 24; ++i) zeroWord5.at(i) = std::byte{0};
  auto overlong = good;
  // Appends one word with opcode 17 and a length of 9, at the index good.size() / 4, where only
  // that word is left.
  overlong.insert(overlong.end(), {std::byte{0x11}, std::byte{0}, std::byte{0x09}, std::byte{0}});
  auto badMagic = good;
  // Both end bytes of the magic number are nonzero, so zeroing the first byte breaks it in either
  // byte order.
  badMagic[0] = std::byte{0};
  Assembler unterminated;
  unterminated.op(15, {kFragment, 1, 0x64616873});  // "shad" with no terminating zero
  Assembler noEntry;
  noEntry.op(op::Capability, {1});

  // 16 bytes is under five words and 22 bytes is not a whole number of words; both are refused
  // with the same sentence as no bytes.
  const std::vector<Damage> damages = {
      {"16 bytes", cut(16),
       "it is 16 bytes long, which is not a SPIR-V module (one is a whole number of four-byte words, five at "
       "least); the file is truncated or is not a compiled shader." + recompile},
      {"22 bytes", cut(22),
       "it is 22 bytes long, which is not a SPIR-V module (one is a whole number of four-byte words, five at "
       "least); the file is truncated or is not a compiled shader." + recompile},
      {"no bytes", {},
       "it is 0 bytes long, which is not a SPIR-V module (one is a whole number of four-byte words, five at "
       "least); the file is truncated or is not a compiled shader." + recompile},
      {"another magic", badMagic,
       "its first word is not SPIR-V's magic number, so it is not a compiled shader at all." + recompile},
      {"word 5 zero", zeroWord5,
       "an instruction at word 5 claims 0 words, which is none; the file is damaged." + recompile},
      {"an instruction past the end", overlong,
       "an instruction at word " + std::to_string(good.size() / 4) +
           " claims 9 words, which runs past the end of the module; the file is damaged." + recompile},
      {"an entry name without its end", unterminated.bytes(),
       "an entry point's name runs past the end of its instruction; the file is damaged." + recompile},
      {"no entry point", noEntry.bytes(),
       "it holds no entry point, so there is nothing in it to run.  The shader was compiled without naming its "
       "entry (glslangValidator -e NAME -S STAGE)."},
  };
  for (const Damage& damage : damages) {
    // Starting from "untouched" shows that each refusal writes its own sentence.
    std::string why = "untouched";
    EXPECT_FALSE(readSpirv(damage.bytes, why)) << damage.what;
    EXPECT_EQ(why, damage.sentence) << damage.what;
  }
  // A module that is read leaves the sentence as it was.
  std::string why = "untouched";
  EXPECT_TRUE(readSpirv(good, why));
  EXPECT_EQ(why, "untouched");
}

TEST(SpirvReader, NamesKindsAndStages) {
  EXPECT_EQ(detail::resourceKindName(ResourceKind::RayScene), "a ray-traced scene (an acceleration structure)");
  // Values outside the enums fall back to a generic name rather than failing.
  EXPECT_EQ(detail::resourceKindName(static_cast<ResourceKind>(10)), "a resource of no known kind");
  EXPECT_EQ(detail::stageName(ShaderStage::PostTessellationVertex), "post-tessellation vertex");
  EXPECT_EQ(detail::stageName(static_cast<ShaderStage>(9)), "another stage");
}

}  // namespace
}  // namespace lum::vulkan
