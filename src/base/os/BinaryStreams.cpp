#include "base/os/BinaryStreams.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

namespace quillo {

// Puts standard input and output into binary mode on Windows, so bytes pass unchanged; elsewhere
// it does nothing.
void MakeStandardStreamsBinary() {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
}

}  // namespace quillo
