/*
 * Copies the known-answer table's four files, one per extension, from the test data directory into
 * a temporary directory.
 */
#include "TestTableStore.h"

namespace quillo::testing {

void CopyShowPlain(const TempDir& dir) {
  const std::string from = std::string(QUILLO_TEST_DATA) + "/tables/show-plain/Data";
  for (const char* ext : {".dat", ".idx", ".bif", ".bdf"})
    WriteWholeFile(dir / (std::string("Data") + ext), ReadWholeFile(from + ext));
}

}  // namespace quillo::testing
