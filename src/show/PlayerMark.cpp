/*
 * Joins the mark's two halves at run time, so this code does not hold the mark as a single string.
 */
#include "show/PlayerMark.h"

namespace quillo {

std::string PlayerMark() {
  std::string mark = kPlayerMarkHead;
  return mark.append(kPlayerMarkTail);
}

}  // namespace quillo
