// Paths in the data folder, joined as PathAppendA joins them (one backslash
// between the parts) but bounded by the caller's buffer. Portable.
#ifndef KELVIX_DATA_PATH_H
#define KELVIX_DATA_PATH_H

#include <cstddef>
#include <cstdint>

// Appends name to the path in path (capacity bytes, the NUL included), with
// a backslash between unless path is empty or already ends in one. Nonzero
// on success; 0, with path unchanged, when the result would not fit.
uint32_t AppendPath(char* path, size_t capacity, const char* name);

// directory, then name appended, into path. 0 when it does not fit.
uint32_t JoinPath(char* path, size_t capacity, const char* directory, const char* name);

#endif
