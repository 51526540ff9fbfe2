#pragma once
// How the player plays a show, as its command line chose.

#include <cstdint>
#include <optional>

namespace quillo {

struct PlayChoices {
  bool loop = false;     // after the last slide comes the first again
  bool shuffle = false;  // a random order, each slide once a round
  // Every slide's time, in place of the show's own.
  std::optional<uint32_t> slideMilliseconds;
};

}  // namespace quillo
