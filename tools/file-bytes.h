// Whole input files read into memory, with a bound on their size.
#ifndef TOOLS_FILE_BYTES_H
#define TOOLS_FILE_BYTES_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace tools {

// False with the reason in *error (for "NAME: FILE: reason") for a missing,
// unreadable, non-regular, empty or over-large file.
bool ReadFileBytes(const char* path, size_t max_bytes,
                   std::vector<uint8_t>* bytes, std::string* error);

// The same checks without reading: for files a library opens by name.
bool CheckInputFile(const char* path, std::string* error);

}  // namespace tools

#endif  // TOOLS_FILE_BYTES_H
