// Reads a SPIR-V module: checks the container (size, magic, instruction stream, entry points) and reflects the
// few instructions the device needs. Ids are not validated: a module that lies about them yields whatever the
// tables below give.
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "render/vulkan/SpirvModule.h"

namespace lum::vulkan {

namespace {

// The magic word as it reads when the file's byte order matches the host's. kMagicSwapped is the
// same word with its four bytes reversed, which is how it reads when the file was written in the
// other byte order: swapBytes(0x03022307) gives 0x07230203.
constexpr std::uint32_t kMagic = 0x07230203;
constexpr std::uint32_t kMagicSwapped = 0x03022307;
// SPIR-V version 1.4, with the major number in bits 16-23 and the minor in bits 8-15. From this
// version on, an entry point's interface lists every global variable it uses, so reflectBindings
// drops variables that no entry lists. Earlier modules list only inputs and outputs there, so all
// their variables are kept.
constexpr std::uint32_t kFirstInterfaceOnlyVersion = 0x00010400;
// Marks a value too large for 32 bits. It is used for a constant whose higher words are not all
// zero and for an array element count whose product passes 32 bits.
constexpr std::uint32_t kNotFitting = 0xFFFFFFFF;
// How many chain and load links resolveVariable follows. A module whose ids form a loop stops
// after this many steps, with whatever id was reached, instead of spinning.
constexpr int kResolveSteps = 16;
// How many array levels a variable's type is unwrapped through. Past eight, the remaining array
// type is handed to classify as it stands.
constexpr int kArrayLevels = 8;

namespace op {
// Opcode numbers and the operand positions read below follow the SPIR-V specification. An
// instruction shorter than the layout a case reads is skipped by that case's size check.
constexpr std::uint32_t Name = 5, EntryPoint = 15, Capability = 17, TypeFloat = 22, TypeImage = 25,
                        TypeSampler = 26, TypeSampledImage = 27, TypeArray = 28, TypeRuntimeArray = 29,
                        TypeStruct = 30, TypePointer = 32, Constant = 43, Variable = 59, Load = 61,
                        AccessChain = 65, InBoundsAccessChain = 66, Decorate = 71, MemberDecorate = 72,
                        CopyObject = 83, SampledImage = 86, SampleDrefImplicitLod = 89,
                        SampleDrefExplicitLod = 90, SampleProjDrefImplicitLod = 93,
                        SampleProjDrefExplicitLod = 94, DrefGather = 97, TypeAccelerationStructure = 5341;
}  // namespace op

namespace decoration {
constexpr std::uint32_t Block = 2, BufferBlock = 3, BuiltIn = 11, NonWritable = 24, Binding = 33,
                        DescriptorSet = 34, InputAttachmentIndex = 43, NonUniform = 5300;
}

namespace storage {
// Only variables of these four storage classes become bindings (see takenStorageClass).
constexpr std::uint32_t UniformConstant = 0, Uniform = 2, PushConstant = 9, StorageBuffer = 12;
}

// An image with this Dim is an input attachment, which classify reports as TargetInPlace.
constexpr std::uint32_t kDimSubpassData = 6;
// An image whose Sampled operand is 2 is used without a sampler, which classify reports as
// WritableTexture.
constexpr std::uint32_t kSampledWritable = 2;

// The six OpTypeImage operands that follow its result id, in order. The format word that comes
// after them is not kept.
struct ImageType {
  std::uint32_t sampledType = 0, dim = 0, depth = 0, arrayed = 0, multisampled = 0, sampled = 0;
};
// lengthId names the constant that gives the length. It is looked up only after the whole walk, so
// it does not matter whether the constant comes before or after the array type.
struct ArrayType {
  std::uint32_t element = 0;
  std::uint32_t lengthId = 0;
  bool runtime = false;
};
struct PointerType {
  std::uint32_t storageClass = 0;
  std::uint32_t pointee = 0;
};
// type is the variable's pointer type id, id its result id, and storageClass its storage class.
struct Variable {
  std::uint32_t type = 0, id = 0, storageClass = 0;
};
// base is the pointer the chain starts from. Only the first index is kept, because it alone
// decides the indexing level.
struct Chain {
  std::uint32_t base = 0, firstIndex = 0;
};
// The operand ids of an OpSampledImage. They are resolved back to variables only in
// reflectBindings.
struct SampledImage {
  std::uint32_t image = 0, sampler = 0;
};

// Everything the reader keeps while it walks the instructions.
struct Tables {
  std::unordered_map<std::uint32_t, std::string> names;
  // The interface ids of all entry points pooled together, not kept per entry.
  std::unordered_set<std::uint32_t> interfaceIds;
  std::unordered_set<std::uint32_t> floatTypes, samplerTypes, sampledImageTypes, structureTypes;
  std::unordered_map<std::uint32_t, ImageType> images;
  std::unordered_map<std::uint32_t, ArrayType> arrays;
  // memberCounts maps a structure to its number of members. nonWritableMembers maps a structure to
  // how many NonWritable member decorations were met for it.
  std::unordered_map<std::uint32_t, std::uint32_t> memberCounts, nonWritableMembers;
  std::unordered_map<std::uint32_t, PointerType> pointers;
  // Maps a constant's id to its 32-bit value, or to kNotFitting.
  std::unordered_map<std::uint32_t, std::uint32_t> constants;
  std::vector<Variable> variables;
  std::unordered_map<std::uint32_t, std::uint32_t> loads;  // loads and copies: result to operand
  std::unordered_map<std::uint32_t, Chain> chains;
  std::unordered_set<std::uint32_t> blocks, bufferBlocks, nonWritable, nonUniform;
  // Maps an id to the literal of that decoration. A later decoration of the same id overwrites an
  // earlier one.
  std::unordered_map<std::uint32_t, std::uint32_t> bindings, sets, inputIndices;
  std::unordered_map<std::uint32_t, SampledImage> sampledImages;
  // The sampled-image operand of each depth-comparison sample, resolved to a variable in
  // reflectBindings.
  std::vector<std::uint32_t> comparedOperands;
};

// Reverses the four bytes of a word: 0x11223344 becomes 0x44332211.
std::uint32_t swapBytes(std::uint32_t word) {
  return (word >> 24) | ((word >> 8) & 0xFF00) | ((word << 8) & 0xFF0000) | (word << 24);
}

// Appended to every container error sentence.
const char kRecompile[] = "  Compiling the shader again replaces it.";

// A literal string starting at word `first` of the instruction: its text and the words it takes, or nothing
// when its terminating zero is not inside the instruction.
std::optional<std::pair<std::string, std::size_t>> literalString(std::span<const std::uint32_t> instruction,
                                                                 std::size_t first) {
  // Characters are packed with the first one in the lowest byte of each word. For "main", the four
  // letters fill word `first` and the terminating zero lies in the next word, so the result is
  // {"main", 2}.
  std::string text;
  for (std::size_t w = first; w < instruction.size(); ++w) {
    for (int b = 0; b < 4; ++b) {
      const char c = static_cast<char>((instruction[w] >> (8 * b)) & 0xFF);
      if (c == '\0') return std::pair{text, w - first + 1};
      text += c;
    }
  }
  return std::nullopt;
}

// model is OpEntryPoint's execution model. Only five models map to a named stage; every other
// value becomes Other.
ShaderStage stageOfModel(std::uint32_t model) {
  switch (model) {
    case 0: return ShaderStage::Vertex;
    case 1: return ShaderStage::TessellationControl;
    case 2: return ShaderStage::PostTessellationVertex;
    case 4: return ShaderStage::Fragment;
    case 5: return ShaderStage::Compute;
    default: return ShaderStage::Other;
  }
}

// in[1] is the decorated id, in[2] the decoration and in[3] its literal, which is read only after
// checking the size is at least 4. BuiltIn values are pushed unsorted; readSpirv sorts them and
// removes repeats after the walk.
void readDecoration(Tables& tables, SpirvModule& module, std::span<const std::uint32_t> in) {
  const std::uint32_t target = in[1];
  switch (in[2]) {
    case decoration::Block: tables.blocks.insert(target); break;
    case decoration::BufferBlock: tables.bufferBlocks.insert(target); break;
    case decoration::NonWritable: tables.nonWritable.insert(target); break;
    case decoration::NonUniform: tables.nonUniform.insert(target); break;
    case decoration::BuiltIn:
      if (in.size() >= 4) module.builtIns.push_back(in[3]);
      break;
    case decoration::Binding:
      if (in.size() >= 4) tables.bindings[target] = in[3];
      break;
    case decoration::DescriptorSet:
      if (in.size() >= 4) tables.sets[target] = in[3];
      break;
    case decoration::InputAttachmentIndex:
      if (in.size() >= 4) tables.inputIndices[target] = in[3];
      break;
    default: break;
  }
}

// One instruction's contribution; false (with `why`) only for an entry name that runs past its instruction.
bool readInstruction(Tables& tables, SpirvModule& module, std::span<const std::uint32_t> in, std::string& why) {
  // The low half of the first word is the opcode. The high half is the word count, which readSpirv
  // has already checked.
  const std::uint32_t opcode = in[0] & 0xFFFF;
  const std::size_t n = in.size();
  switch (opcode) {
    case op::Name:
      // A name whose zero runs past its instruction is dropped without an error, unlike an entry
      // point's name.
      if (n >= 3) {
        if (auto text = literalString(in, 2)) tables.names[in[1]] = std::move(text->first);
      }
      break;
    case op::EntryPoint:
      // in[1] is the execution model, in[2] the function id (not kept), in[3] the start of the
      // name, and the interface ids follow the name.
      if (n >= 4) {
        auto text = literalString(in, 3);
        if (!text) {
          why = std::string("an entry point's name runs past the end of its instruction; the file is damaged.") +
                kRecompile;
          return false;
        }
        // Interface ids start right after the name's words. With "main", which takes 2 words, they
        // start at word 5.
        for (std::size_t w = 3 + text->second; w < n; ++w) tables.interfaceIds.insert(in[w]);
        module.entries.push_back({std::move(text->first), stageOfModel(in[1])});
      }
      break;
    case op::Capability:
      if (n >= 2) module.capabilities.push_back(in[1]);
      break;
    case op::TypeFloat:
      if (n >= 2) tables.floatTypes.insert(in[1]);
      break;
    case op::TypeImage:
      // At least 9 words are required, so the format operand must be present even though it is not
      // stored.
      if (n >= 9) tables.images[in[1]] = {in[2], in[3], in[4], in[5], in[6], in[7]};
      break;
    case op::TypeSampler:
      if (n >= 2) tables.samplerTypes.insert(in[1]);
      break;
    case op::TypeSampledImage:
      if (n >= 3) tables.sampledImageTypes.insert(in[1]);
      break;
    case op::TypeAccelerationStructure:
      if (n >= 2) tables.structureTypes.insert(in[1]);
      break;
    case op::TypeArray:
      if (n >= 4) tables.arrays[in[1]] = {in[2], in[3], false};
      break;
    case op::TypeRuntimeArray:
      if (n >= 3) tables.arrays[in[1]] = {in[2], 0, true};
      break;
    case op::TypeStruct:
      // The member types are every word after the result id, so a structure has n - 2 members.
      if (n >= 2) tables.memberCounts[in[1]] = static_cast<std::uint32_t>(n - 2);
      break;
    case op::TypePointer:
      if (n >= 4) tables.pointers[in[1]] = {in[2], in[3]};
      break;
    case op::Constant:
      if (n >= 4) {
        // A constant wider than 32 bits counts as fitting only when all its higher words are zero.
        // A 64-bit 5 is stored as the words 5, 0 and reads as 5. Anything larger becomes
        // kNotFitting, so array counts built from it saturate.
        const bool fits = std::all_of(in.begin() + 4, in.end(), [](std::uint32_t w) { return w == 0; });
        tables.constants[in[2]] = fits ? in[3] : kNotFitting;
      }
      break;
    case op::Variable:
      if (n >= 4) tables.variables.push_back({in[1], in[2], in[3]});
      break;
    case op::Load:
    case op::CopyObject:
      // Keyed by the result id in[2], mapping to the pointer or object it came from in in[3].
      // resolveVariable walks these links backwards.
      if (n >= 4) tables.loads[in[2]] = in[3];
      break;
    case op::AccessChain:
    case op::InBoundsAccessChain:
      // Only the base in[3] and the first index in[4] are kept. Any later indices do not affect
      // reflection.
      if (n >= 5) tables.chains[in[2]] = {in[3], in[4]};
      break;
    case op::Decorate:
      if (n >= 3) readDecoration(tables, module, in);
      break;
    case op::MemberDecorate:
      if (n >= 4) {
        // Each NonWritable member decoration adds one to its structure's count.
        // storageBufferWritten compares this count with the structure's member total.
        if (in[3] == decoration::NonWritable) ++tables.nonWritableMembers[in[1]];
        // Built-ins decorated on structure members are recorded too, alongside those decorated on
        // plain ids.
        if (in[3] == decoration::BuiltIn && n >= 5) module.builtIns.push_back(in[4]);
      }
      break;
    case op::SampledImage:
      if (n >= 5) tables.sampledImages[in[2]] = {in[3], in[4]};
      break;
    case op::SampleDrefImplicitLod:
    case op::SampleDrefExplicitLod:
    case op::SampleProjDrefImplicitLod:
    case op::SampleProjDrefExplicitLod:
    case op::DrefGather:
      // in[3] is the sampled-image operand of every depth-comparison sample or gather.
      if (n >= 4) tables.comparedOperands.push_back(in[3]);
      break;
    default: break;
  }
  return true;
}

// Follows an id back through access chains and loads or copies to where it starts, normally the
// variable. For example, a load of a chain on variable V resolves first to the chain and then to
// V. Chains are checked before loads, and an id found in neither ends the walk.
std::uint32_t resolveVariable(const Tables& tables, std::uint32_t id) {
  for (int step = 0; step < kResolveSteps; ++step) {
    if (auto chain = tables.chains.find(id); chain != tables.chains.end()) {
      id = chain->second.base;
    } else if (auto load = tables.loads.find(id); load != tables.loads.end()) {
      id = load->second;
    } else {
      break;
    }
  }
  return id;
}

// How each access-chain base is indexed: 1 by a varying index, 2 non-uniformly.
std::unordered_map<std::uint32_t, std::uint8_t> indexingLevels(const Tables& tables) {
  std::unordered_map<std::uint32_t, std::uint8_t> levels;
  auto raise = [&](std::uint32_t base, std::uint8_t level) {
    auto& current = levels[base];
    current = std::max(current, level);
  };
  for (const auto& [result, chain] : tables.chains) {
    // A first index that is not a known constant is treated as varying, which gives level 1.
    if (!tables.constants.contains(chain.firstIndex)) raise(chain.base, 1);
    // A NonUniform decoration on the chain's result or on its index gives level 2. raise keeps the
    // highest level seen for each base, so level 2 is never lowered back to 1.
    if (tables.nonUniform.contains(result) || tables.nonUniform.contains(chain.firstIndex)) raise(chain.base, 2);
  }
  // A NonUniform load through a chain also marks that chain's base. The base is not resolved
  // further, so only chains taken directly on a variable reach that variable's binding.
  for (const auto& [result, operand] : tables.loads) {
    if (!tables.nonUniform.contains(result)) continue;
    if (auto chain = tables.chains.find(operand); chain != tables.chains.end()) raise(chain->second.base, 2);
  }
  return levels;
}

// Returns false when the variable or its structure is NonWritable, or when every member is. With 3
// members, 3 NonWritable member decorations give false and 2 give true. With no member count, or
// no NonWritable member at all, it returns true.
bool storageBufferWritten(const Tables& tables, std::uint32_t variable, std::uint32_t structure) {
  if (tables.nonWritable.contains(variable) || tables.nonWritable.contains(structure)) return false;
  auto members = tables.memberCounts.find(structure);
  auto readOnly = tables.nonWritableMembers.find(structure);
  if (members == tables.memberCounts.end() || readOnly == tables.nonWritableMembers.end()) return true;
  return readOnly->second < members->second;
}

// The image operands read as true only when they are 1. Depth 2 means "unknown" in SPIR-V, and it
// reads as false here.
void fillImage(SpirvBinding& binding, const Tables& tables, const ImageType& image) {
  binding.dim = image.dim;
  binding.arrayed = image.arrayed == 1;
  binding.multisampled = image.multisampled == 1;
  binding.depth = image.depth == 1;
  binding.floats = tables.floatTypes.contains(image.sampledType);
}

// type is the type left after the pointer and array levels have been removed. The buffer and
// push-constant storage classes are decided by class alone; UniformConstant falls through and is
// decided by type.
void classify(SpirvBinding& binding, const Tables& tables, const Variable& variable, std::uint32_t type) {
  switch (variable.storageClass) {
    case storage::StorageBuffer:
      binding.kind = ResourceKind::StorageBuffer;
      binding.written = storageBufferWritten(tables, variable.id, type);
      return;
    case storage::Uniform:
      // In the Uniform class, a BufferBlock structure is a storage buffer and a Block structure is
      // a uniform buffer. A structure with neither decoration is Unbound.
      if (tables.bufferBlocks.contains(type)) {
        binding.kind = ResourceKind::StorageBuffer;
        binding.written = storageBufferWritten(tables, variable.id, type);
      } else {
        binding.kind = tables.blocks.contains(type) ? ResourceKind::UniformBuffer : ResourceKind::Unbound;
      }
      return;
    case storage::PushConstant: binding.kind = ResourceKind::PushConstants; return;
    default: break;
  }
  if (auto image = tables.images.find(type); image != tables.images.end()) {
    fillImage(binding, tables, image->second);
    // Subpass data is checked before the Sampled operand, so an input attachment never becomes a
    // WritableTexture.
    if (image->second.dim == kDimSubpassData) {
      binding.kind = ResourceKind::TargetInPlace;
    } else if (image->second.sampled == kSampledWritable) {
      binding.kind = ResourceKind::WritableTexture;
      // A writable image counts as written unless its variable is decorated NonWritable. Member
      // decorations are not consulted here.
      binding.written = !tables.nonWritable.contains(variable.id);
    } else {
      binding.kind = ResourceKind::Texture;
    }
  } else if (tables.samplerTypes.contains(type)) {
    binding.kind = ResourceKind::Sampler;
  } else if (tables.structureTypes.contains(type)) {
    binding.kind = ResourceKind::RayScene;
  } else if (tables.sampledImageTypes.contains(type)) {
    binding.kind = ResourceKind::TextureAndSampler;
  } else {
    binding.kind = ResourceKind::Unbound;
  }
}

// Variables of any other storage class, such as inputs, outputs and private or workgroup memory,
// produce no binding.
bool takenStorageClass(std::uint32_t storageClass) {
  return storageClass == storage::UniformConstant || storageClass == storage::Uniform ||
         storageClass == storage::PushConstant || storageClass == storage::StorageBuffer;
}

template <typename Map>
std::uint32_t numberOr(const Map& map, std::uint32_t id, std::uint32_t fallback) {
  auto found = map.find(id);
  return found == map.end() ? fallback : found->second;
}

// Runs after the whole walk, when every table is complete. It appends one record to
// module.bindings for each kept variable, in declaration order.
void reflectBindings(const Tables& tables, SpirvModule& module) {
  const auto levels = indexingLevels(tables);
  std::unordered_set<std::uint32_t> compared;
  // When a compared operand is an OpSampledImage result, it is followed to its image first. The
  // image is then resolved through chains and loads to its variable.
  for (std::uint32_t operand : tables.comparedOperands) {
    if (auto sampled = tables.sampledImages.find(operand); sampled != tables.sampledImages.end()) {
      operand = sampled->second.image;
    }
    compared.insert(resolveVariable(tables, operand));
  }
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> samplersOf;
  // The binding number of each sampler joined with an image is listed under the image's variable,
  // once each. A sampler with no Binding decoration is left out. The list is sorted when it is
  // copied to the record.
  for (const auto& [result, sampled] : tables.sampledImages) {
    const std::uint32_t sampler = resolveVariable(tables, sampled.sampler);
    auto binding = tables.bindings.find(sampler);
    if (binding == tables.bindings.end()) continue;
    auto& list = samplersOf[resolveVariable(tables, sampled.image)];
    if (std::find(list.begin(), list.end(), binding->second) == list.end()) list.push_back(binding->second);
  }
  const bool interfaceOnly = module.version >= kFirstInterfaceOnlyVersion;
  for (const Variable& variable : tables.variables) {
    if (!takenStorageClass(variable.storageClass)) continue;
    if (interfaceOnly && !tables.interfaceIds.contains(variable.id)) continue;
    SpirvBinding binding;
    if (auto name = tables.names.find(variable.id); name != tables.names.end()) binding.name = name->second;
    // A missing set, binding or input index reads as 0. The has-flags tell a real 0 from an absent
    // one.
    binding.set = numberOr(tables.sets, variable.id, 0);
    binding.binding = numberOr(tables.bindings, variable.id, 0);
    binding.hasBinding = tables.bindings.contains(variable.id);
    binding.inputAttachmentIndex = numberOr(tables.inputIndices, variable.id, 0);
    binding.hasInputAttachmentIndex = tables.inputIndices.contains(variable.id);
    // A variable whose type is not a known pointer keeps type 0, which no table holds. Outside the
    // buffer and push-constant classes it therefore ends Unbound.
    std::uint32_t type = 0;
    if (auto pointer = tables.pointers.find(variable.type); pointer != tables.pointers.end()) {
      type = pointer->second.pointee;
    }
    // Lengths multiply from the outermost level inward: a[4][3] gives 12. A runtime array sets 0,
    // and any later level multiplies 0, so it stays 0. The product is capped at kNotFitting, and a
    // length missing from the constants leaves the count unchanged.
    std::uint64_t count = 1;
    for (int level = 0; level < kArrayLevels; ++level) {
      auto array = tables.arrays.find(type);
      if (array == tables.arrays.end()) break;
      if (array->second.runtime) {
        count = 0;
      } else if (auto length = tables.constants.find(array->second.lengthId); length != tables.constants.end()) {
        count = std::min<std::uint64_t>(count * length->second, kNotFitting);
      }
      type = array->second.element;
    }
    binding.count = static_cast<std::uint32_t>(count);
    classify(binding, tables, variable, type);
    // The indexing level is recorded only for arrays, including runtime arrays with count 0. A
    // single resource keeps level 0.
    if (binding.count != 1) {
      if (auto level = levels.find(variable.id); level != levels.end()) binding.indexing = level->second;
    }
    binding.compared = compared.contains(variable.id);
    if (auto list = samplersOf.find(variable.id); list != samplersOf.end()) {
      binding.samplers = list->second;
      std::sort(binding.samplers.begin(), binding.samplers.end());
    }
    module.bindings.push_back(std::move(binding));
  }
}

// A count of 0 would stall the walk in readSpirv at the same word forever. A count too large would
// read past the end of the module.
std::string instructionSentence(std::size_t word, std::uint32_t count) {
  return "an instruction at word " + std::to_string(word) + " claims " + std::to_string(count) + " words, which " +
         (count == 0 ? "is none" : "runs past the end of the module") + "; the file is damaged." + kRecompile;
}

}  // namespace

// Returns the first entry with that name. The pointer points into `entries` and stays valid only
// while that vector is not changed.
const SpirvEntry* SpirvModule::findEntry(std::string_view name) const {
  for (const SpirvEntry& entry : entries) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// Relies on builtIns being sorted with repeats removed, which readSpirv ensures before returning.
bool SpirvModule::usesBuiltIn(std::uint32_t value) const {
  return std::binary_search(builtIns.begin(), builtIns.end(), value);
}

namespace detail {

std::optional<SpirvModule> readSpirv(std::span<const std::byte> bytes, std::string& why) {
  // The header takes five words, so instructions start at word 5. A file shorter than 20 bytes, or
  // not a whole number of words, is refused before any word is read.
  if (bytes.size() < 20 || bytes.size() % 4 != 0) {
    why = "it is " + std::to_string(bytes.size()) +
          " bytes long, which is not a SPIR-V module (one is a whole number of four-byte words, five at least); "
          "the file is truncated or is not a compiled shader." + kRecompile;
    return std::nullopt;
  }
  SpirvModule module;
  module.words.resize(bytes.size() / 4);
  std::memcpy(module.words.data(), bytes.data(), bytes.size());
  // When the magic number reads swapped, every word is swapped, header included. After this,
  // version and opcodes read correctly on this host.
  if (module.words[0] == kMagicSwapped) {
    for (std::uint32_t& word : module.words) word = swapBytes(word);
  } else if (module.words[0] != kMagic) {
    why = std::string("its first word is not SPIR-V's magic number, so it is not a compiled shader at all.") +
          kRecompile;
    return std::nullopt;
  }
  module.version = module.words[1];
  Tables tables;
  const std::span<const std::uint32_t> words(module.words);
  for (std::size_t at = 5; at < words.size();) {
    const std::uint32_t count = words[at] >> 16;
    // Written as a subtraction so that at + count cannot overflow. Since at < words.size(), the
    // subtraction cannot go below zero.
    if (count == 0 || count > words.size() - at) {
      why = instructionSentence(at, count);
      return std::nullopt;
    }
    if (!readInstruction(tables, module, words.subspan(at, count), why)) return std::nullopt;
    at += count;
  }
  // A module with no entry point is refused only after the whole stream has been checked. Damaged
  // instructions are therefore reported first.
  if (module.entries.empty()) {
    why = "it holds no entry point, so there is nothing in it to run.  The shader was compiled without naming "
          "its entry (glslangValidator -e NAME -S STAGE).";
    return std::nullopt;
  }
  reflectBindings(tables, module);
  // Sorting and removing repeats here is what lets usesBuiltIn use a binary search.
  std::sort(module.builtIns.begin(), module.builtIns.end());
  module.builtIns.erase(std::unique(module.builtIns.begin(), module.builtIns.end()), module.builtIns.end());
  return module;
}

// The return after the switch covers a value outside the enumerators, such as one made by a cast.
std::string_view resourceKindName(ResourceKind kind) {
  switch (kind) {
    case ResourceKind::StorageBuffer: return "a storage buffer";
    case ResourceKind::UniformBuffer: return "a uniform buffer";
    case ResourceKind::Texture: return "a texture";
    case ResourceKind::WritableTexture: return "a writable texture";
    case ResourceKind::Sampler: return "a sampler";
    case ResourceKind::TextureAndSampler: return "a texture joined to its sampler";
    case ResourceKind::TargetInPlace: return "the fragment's own target, read in place";
    case ResourceKind::PushConstants: return "push constants";
    case ResourceKind::RayScene: return "a ray-traced scene (an acceleration structure)";
    case ResourceKind::Unbound: return "a resource this backend does not bind";
  }
  return "a resource of no known kind";
}

// Other breaks out of the switch so that it shares the fallback name with values outside the enum.
std::string_view stageName(ShaderStage stage) {
  switch (stage) {
    case ShaderStage::Vertex: return "vertex";
    case ShaderStage::Fragment: return "fragment";
    case ShaderStage::Compute: return "compute";
    case ShaderStage::TessellationControl: return "tessellation control";
    case ShaderStage::PostTessellationVertex: return "post-tessellation vertex";
    case ShaderStage::Other: break;
  }
  return "another stage";
}

}  // namespace detail
}  // namespace lum::vulkan
