#pragma once
// What the access tests share: a fresh engine for every test, the message
// of a failing call, and containers made in a scratch directory.

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "../container/TestFiles.h"
#include "FreshEngineTest.h"
#include "base/Exception.h"
#include "base/Files.h"
#include "brisa/container/TableFileSystemRegistry.h"
#include "brisa/dataset/Engine.h"

namespace quillo::testing {

// The four files of the known-answer show table "Data".
inline std::vector<std::string> ShowTableFiles() {
  return {"Data.dat", "Data.idx", "Data.bif", "Data.bdf"};
}

// Every test starts on a freshly started engine.
class AccessTest : public FreshEngineTest {
 protected:
  // A new container in the scratch directory.
  std::string MakeContainer(const std::string& name, const std::string& password = "") {
    const std::string path = dir / name;
    EXPECT_TRUE(FileSystems().CreateSingleFileDatabase(path, password, 1, false));
    return path;
  }

  // A directory holding the four files of the known-answer show table "Data".
  std::string MakeShowDirectory() {
    const std::string show = dir / "show/";
    std::filesystem::create_directory(show);
    for (const std::string& file : ShowTableFiles())
      WriteWholeFile(show + file,
                     ReadWholeFile(std::string(QUILLO_TEST_DATA) + "/tables/show-plain/" + file));
    return show;
  }

  // A new container holding the known-answer show table "Data".
  std::string MakeShowContainer(const std::string& name);

  TempDir dir;
};

// The message of what call raises; empty when it raises nothing.
template <typename Call>
std::string MessageOf(Call&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

}  // namespace quillo::testing
