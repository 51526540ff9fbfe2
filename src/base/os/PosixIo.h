#pragma once
// Whole-count reads and writes on an operating-system file descriptor: they
// retry after interrupts and short transfers and stop at the end of the file
// or at an error, returning the number of bytes moved.

#include <cstdint>

namespace quillo {

int64_t ReadFully(int fd, void* buffer, int64_t count);
int64_t WriteFully(int fd, const void* buffer, int64_t count);

}  // namespace quillo
