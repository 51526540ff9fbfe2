/*
 * Builds a container that holds the known-answer show table. The four show files are copied into a
 * scratch directory, and each one's bytes are then written into a new container as a table file
 * through a dataset's manager.
 */
#include "AccessTesting.h"

#include "FakeDataset.h"
#include "brisa/container/EngineFile.h"
#include "brisa/dataset/DatabaseManager.h"

namespace quillo::testing {

std::string AccessTest::MakeShowContainer(const std::string& name) {
  const std::string show = MakeShowDirectory();
  const std::string container = MakeContainer(name);
  FakeDataset loader;
  loader.Open("", container);
  for (const std::string& file : ShowTableFiles()) {
    const std::string bytes = ReadWholeFile(show + file);
    EngineFile* opened = loader.Manager()->OpenTableFile(file, 0, true, false, false);
    opened->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    loader.Manager()->CloseTableFile(opened);
  }
  return container;
}

}  // namespace quillo::testing
