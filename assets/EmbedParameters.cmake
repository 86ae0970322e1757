# Turns a file of little-endian 32-bit floats into a C++ table of their bit patterns:
#   cmake -DINPUT=<file> -DOUTPUT=<source> -DCOUNT=<values> -P EmbedParameters.cmake
file(SIZE ${INPUT} bytes)
math(EXPR expected "${COUNT} * 4")
if(NOT bytes EQUAL expected)
  message(FATAL_ERROR "${INPUT} holds ${bytes} bytes; ${expected} were expected")
endif()
file(READ ${INPUT} hex HEX)
# Each group of four bytes, least significant first, becomes one word.
string(REGEX REPLACE "(..)(..)(..)(..)" "0x\\4\\3\\2\\1u," words "${hex}")
string(REGEX REPLACE "((0x[0-9a-f]+u,){8})" "\\1\n" words "${words}")
file(WRITE ${OUTPUT}.new "// Made at build time from ${INPUT}; do not edit.\n"
  "#include <cstddef>\n#include <cstdint>\n\n"
  "namespace lum {\n\nextern const std::size_t pitchNetParameterCount = ${COUNT};\n"
  "extern const std::uint32_t pitchNetParameterBits[${COUNT}] = {\n${words}\n};\n\n}  // namespace lum\n")
file(RENAME ${OUTPUT}.new ${OUTPUT})
