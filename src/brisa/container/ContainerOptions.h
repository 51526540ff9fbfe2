#pragma once
// ContainerOptions: how a container is opened or made, for the page file and
// the container file system.

#include <cstdint>
#include <string>

#include "base/os/Env.h"

namespace quillo {

struct ContainerOptions {
  // The low two bits are the access (0 read only, 1 write only, 2 read and
  // write), 0x10 asks for exclusive sharing; 0xFFFF creates the container.
  uint32_t mode = 0;
  bool inMemory = false;  // the part files are memory, not disk files
  // The container's password ("": not encrypted) and, when creating, the
  // reminder question and its answer.
  std::string password = {};
  std::string question = {};
  std::string answer = {};
  // Only when creating; an open uses the stored values. partSize -1: as large
  // as the volume allows.
  int32_t pageSize = 4096;
  int32_t extentPageCount = 8;
  int64_t partSize = -1;
  Env* env = &Env::Default();  // where the part files live
};

}  // namespace quillo
