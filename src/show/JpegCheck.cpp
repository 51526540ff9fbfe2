#include "codecs/JpegCheck.h"

#include <optional>
#include <string>

#include "base/Exception.h"
#include "show/InputFiles.h"
#include "show/PictureDecoders.h"

namespace quillo {

void CheckJpeg(std::string_view bytes) {
  // The size is judged from the header, before anything is decoded.
  if (const std::optional<PictureSize> size = JpegSize(bytes))
    CheckPictureSize(size->width, size->height);
  if (const std::string damage = JpegDamage(bytes); !damage.empty())
    throw Exception("damaged JPEG picture (" + damage + ")");
}

}  // namespace quillo
