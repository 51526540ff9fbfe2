#pragma once
// Standard input and output that carry bytes unchanged: on Windows they
// start in text mode, which turns "\n" into "\r\n" on the way out and ends
// input at a Ctrl+Z byte.

namespace quillo {

// Puts standard input and output into binary mode (nothing to do elsewhere).
void MakeStandardStreamsBinary();

}  // namespace quillo
