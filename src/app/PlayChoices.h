#pragma once
// How the player plays a show, as its command line chose.

#include <cstdint>
#include <optional>

namespace quillo {

// The effect between two slides: a random one of the 29, a cross-fade, none.
enum class Transitions { Random, Fade, None };

struct PlayChoices {
  bool loop = false;     // after the last slide comes the first again
  bool shuffle = false;  // a random order, each slide once a round
  // Every slide's time, in place of the show's own.
  std::optional<uint32_t> slideMilliseconds;
  Transitions transitions = Transitions::Random;
};

}  // namespace quillo
