// Bounded path joining for the data folder and its files.
#include "ratedata/files/data_path.h"

#include <cstring>

uint32_t AppendPath(char* path, size_t capacity, const char* name)
{
    const void* nul = std::memchr(path, '\0', capacity);
    if (!nul)
        return 0;  // no NUL inside the buffer: not a path
    const size_t length = static_cast<size_t>(static_cast<const char*>(nul) - path);
    const bool separator = length > 0 && path[length - 1] != '\\';
    const size_t nameLength = std::strlen(name);
    if (length + separator + nameLength + 1 > capacity)
        return 0;
    char* end = path + length;
    if (separator)
        *end++ = '\\';
    std::memcpy(end, name, nameLength + 1);
    return 1;
}

uint32_t JoinPath(char* path, size_t capacity, const char* directory, const char* name)
{
    const size_t length = std::strlen(directory);
    if (capacity == 0 || length >= capacity)
        return 0;
    std::memcpy(path, directory, length + 1);
    return AppendPath(path, capacity, name);
}
