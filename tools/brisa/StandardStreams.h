#pragma once
// Binary standard input and output for the tool's commands.

#include <string>
#include <string_view>

namespace quillo::brisa {

// All of standard input; raises Exception on a read error.
std::string ReadStandardInput();
// Writes and flushes; raises Exception when the bytes cannot be written.
void WriteStandardOutput(std::string_view bytes);

}  // namespace quillo::brisa
