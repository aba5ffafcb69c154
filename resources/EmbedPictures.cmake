# Build step: writes PNG pictures into a C++ source as byte arrays, so that the executable carries
# its larger icon pictures without reading files at run time.
#   cmake -DOUTPUT=<file.cpp> -DNAMES=<name;...> -DFILES=<file.png;...> -P EmbedPictures.cmake
# Each picture becomes `extern const unsigned char <name>[]` with `<name>_size`.
cmake_minimum_required(VERSION 3.25)
set(text "// Made at build time by resources/EmbedPictures.cmake; do not edit.\n#include <cstddef>\n")
foreach(name file IN ZIP_LISTS NAMES FILES)
    file(READ ${file} hex HEX)
    string(LENGTH "${hex}" length)
    math(EXPR size "${length} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "((0x..,){24})" "\\1\n    " bytes "${bytes}")
    string(APPEND text "extern const unsigned char ${name}[] = {\n    ${bytes}\n};\n"
                       "extern const std::size_t ${name}_size = ${size};\n")
endforeach()
file(WRITE ${OUTPUT}.tmp "${text}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
