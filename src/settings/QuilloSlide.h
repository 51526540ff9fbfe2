#pragma once
// TQuilloSlide: what a slide's record holds for this player beyond the
// stored format's fields, under the key "QuilloSlide" of its options text:
// the whole caption in UTF-8 when the Windows-1252 "Comment" field cannot
// hold it exactly, and the picture's original file name (UTF-8). Readers of
// the stored format skip the key, as they skip any key they do not know.

#include <string>

#include "settings/PropertySaver.h"

namespace quillo {

class TQuilloSlide : public TPropertySaver {
 public:
  TQuilloSlide();

  std::string Caption;   // empty: the "Comment" field holds the caption
  std::string FileName;  // empty: not known

  const PropertyTable& Properties() const override;
  void ResetDefaults() override;  // both empty: a slide without the key has neither
  // Writes the values that are not empty; an empty one is left out.
  void Save(IXmlIni& store) override;
};

}  // namespace quillo
