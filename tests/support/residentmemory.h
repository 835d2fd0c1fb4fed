// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>

#include <unistd.h>

namespace x3cos::test {

// The resident memory of this process, in bytes; -1 where it cannot be read.
inline long residentBytes()
{
    long size = 0;
    long resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return -1;
    const int read = std::fscanf(f, "%ld %ld", &size, &resident);
    std::fclose(f);
    return read == 2 ? resident * sysconf(_SC_PAGESIZE) : -1;
}

} // namespace x3cos::test
