// Parses any bytes as an options text, writes the tree, and parses and writes
// the written text again. The parser must take anything without crashing,
// hanging or running out of stack, and the writer must accept every tree the
// parser builds.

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
  (void)DocumentText(*again.Root());
  return 0;
}
