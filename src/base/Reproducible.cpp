#include "base/Reproducible.h"

#include <charconv>
#include <string>

#include "base/os/Env.h"

namespace quillo {

std::optional<int64_t> ReproducibleTime() {
  const std::optional<std::string> value = Env::Default().Variable("SOURCE_DATE_EPOCH");
  if (!value) return std::nullopt;
  int64_t seconds = -1;
  const char* end = value->data() + value->size();
  // The whole value must be digits. "12x" or a negative number gives nothing, and so do an empty
  // or overflowing value, because each leaves seconds at -1.
  if (std::from_chars(value->data(), end, seconds).ptr != end || seconds < 0) return std::nullopt;
  return seconds;
}

}  // namespace quillo
