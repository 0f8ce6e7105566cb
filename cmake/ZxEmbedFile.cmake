# cmake -DINPUT=FILE -DOUTPUT=FILE.cpp -DNAME=kName -P ZxEmbedFile.cmake
# Writes a C++ source that holds the bytes of INPUT as
#   extern const unsigned char NAME[]; extern const size_t NAMESize;
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; do not edit.\n#include <cstddef>\n"
  "extern const unsigned char ${NAME}[] = {${bytes}};\n"
  "extern const std::size_t ${NAME}Size = sizeof ${NAME};\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
