/*
 * Reads all of standard input and writes checked output, calling MakeStandardStreamsBinary before
 * each use.
 */
#include "StandardStreams.h"

#include <cstdio>

#include "base/Exception.h"
#include "base/os/BinaryStreams.h"

namespace quillo::brisa {

std::string ReadStandardInput() {
  MakeStandardStreamsBinary();
  std::string bytes;
  char chunk[1 << 16];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) bytes.append(chunk, got);
  // fread returns 0 both at end of input and on error; ferror tells them apart.
  if (std::ferror(stdin)) throw Exception("cannot read standard input");
  return bytes;
}

void WriteStandardOutput(std::string_view bytes) {
  MakeStandardStreamsBinary();
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
      std::fflush(stdout) != 0)
    throw Exception("cannot write standard output");
}

}  // namespace quillo::brisa
