#pragma once
// Whether a JPEG picture is whole: it decodes from start to end without the
// decoder noticing damage (corrupt data, a premature end). The picture is
// decoded at the smallest scale, which still reads every coded byte.
// Thread-safe (no shared state).

#include <string>
#include <string_view>

namespace quillo {

// Empty when the picture decodes whole; else what is wrong, in the
// decoder's words.
std::string JpegDamage(std::string_view picture);

}  // namespace quillo
