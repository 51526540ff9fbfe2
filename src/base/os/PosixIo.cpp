/*
 * Both functions go through Repeat, which calls transfer with the bytes done and the bytes left
 * until count is reached. It retries on EINTR and stops at the first zero or error return, so
 * callers learn of a shortfall by comparing the result with count.
 */
#include "base/os/PosixIo.h"

#include <unistd.h>

#include <cerrno>

namespace quillo {

namespace {

template <class Transfer>
int64_t Repeat(int64_t count, Transfer transfer) {
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = transfer(done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

}  // namespace

int64_t ReadFully(int fd, void* buffer, int64_t count) {
  return Repeat(count, [&](int64_t done, size_t left) {
    return ::read(fd, static_cast<char*>(buffer) + done, left);
  });
}

int64_t WriteFully(int fd, const void* buffer, int64_t count) {
  return Repeat(count, [&](int64_t done, size_t left) {
    return ::write(fd, static_cast<const char*>(buffer) + done, left);
  });
}

}  // namespace quillo
