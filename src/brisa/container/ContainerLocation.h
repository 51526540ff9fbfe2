#pragma once
// Finding a container inside its first part file, which may be a host file
// (the player's executable) with the container appended to it.

#include <cstdint>
#include <optional>

#include "brisa/container/EngineFile.h"

namespace quillo {

// True when a part header starts at position: its magic there, the container
// header's magic right after it, and at least 288 bytes from position to the end.
// The file's position is kept.
bool ConfirmContainerAt(EngineFile& file, int64_t position);

// The position of the first confirmed part header in the file, scanning from
// the start; nothing when there is none. The file is left at position 0.
std::optional<int64_t> FindContainerStart(EngineFile& file);

}  // namespace quillo
