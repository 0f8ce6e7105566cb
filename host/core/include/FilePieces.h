#pragma once
// Writing a file of pieces while telling whether its name was a link.
#include <string_view>

#include "IDFile.h"

namespace FileUtils {
// Writes the pieces as WriteFilePieces does; *throughLink (when given)
// becomes whether the file's name was a symbolic link, written through
// all the same. A file written with *throughLink false was, when opened,
// a file of its own name, no link.
bool16 WriteFilePiecesNotingLink(const IDFile& file, const std::string_view* pieces, size_t count,
                                 bool16* throughLink);
}  // namespace FileUtils
