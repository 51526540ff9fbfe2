#pragma once
// The mark a QuilloViewer player carries in its executable, by which
// quillo-pack knows a player. It is kept here in two halves, and only the
// player joins them into one array: a program that looks for the mark (and so
// joins the halves only at run time) does not carry it itself.

#include <array>
#include <cstddef>
#include <string>

namespace quillo {

inline constexpr char kPlayerMarkHead[] = "QuilloViewer player, ";
inline constexpr char kPlayerMarkTail[] = "which plays the show appended to it";

// The whole mark as one array of characters (no terminating zero), for the
// player to hold.
constexpr auto JoinedPlayerMark() {
  constexpr size_t head = sizeof kPlayerMarkHead - 1, tail = sizeof kPlayerMarkTail - 1;
  std::array<char, head + tail> mark{};
  for (size_t i = 0; i < head; ++i) mark[i] = kPlayerMarkHead[i];
  for (size_t i = 0; i < tail; ++i) mark[head + i] = kPlayerMarkTail[i];
  return mark;
}

// The whole mark, joined at run time, for the programs that look for it.
std::string PlayerMark();

}  // namespace quillo
