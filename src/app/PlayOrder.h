#pragma once
// How the player's slides follow each other.

namespace quillo {

struct PlayOrder {
  bool loop = false;     // after the last slide comes the first again
  bool shuffle = false;  // a random order, each slide once a round
};

}  // namespace quillo
