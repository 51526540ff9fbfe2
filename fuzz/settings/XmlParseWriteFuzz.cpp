// Parses any bytes as an options text, writes the tree, and parses and writes
// the written text twice more. The parser must take anything without
// crashing, hanging or running out of stack, the writer must accept every tree
// the parser builds, and once written and read back, a text must be stable.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "settings/XmlParser.h"
#include "settings/XmlWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillo;
  TxmlParser parser;
  parser.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string written = DocumentText(*parser.Root());
  TxmlParser again;
  again.Parse(written);
  const std::string rewritten = DocumentText(*again.Root());
  // A text the writer wrote itself must survive one more round unchanged.
  TxmlParser third;
  third.Parse(rewritten);
  if (DocumentText(*third.Root()) != rewritten) __builtin_trap();
  return 0;
}
