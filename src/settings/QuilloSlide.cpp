/*
 * Declares the slide record's two string properties and saves them so that an empty one is stored
 * as an empty value rather than the saver's "<#0>" marker.
 */
#include "settings/QuilloSlide.h"

namespace quillo {

TQuilloSlide::TQuilloSlide() : TPropertySaver("TQuilloSlide") {
  SetKeyName("QuilloSlide");
}

const PropertyTable& TQuilloSlide::Properties() const {
  static const PropertyTable table = InheritProperties(
      TPropertySaver::Properties(), {
                                        StringProperty("Caption", &TQuilloSlide::Caption),
                                        StringProperty("FileName", &TQuilloSlide::FileName),
                                    });
  return table;
}

void TQuilloSlide::ResetDefaults() {
  TPropertySaver::ResetDefaults();
  Caption.clear();
  FileName.clear();
}

void TQuilloSlide::Save(IXmlIni& store) {
  TPropertySaver::Save(store);
  // The saver writes an empty string as "<#0>"; an absent value says the same.
  store.OpenKey(KeyName(), true);
  // Every property here is a string, so PropertyText never raises; on load an empty value leaves
  // the field as ResetDefaults or an earlier load set it.
  for (const PropertyInfo& info : Properties())
    if (PropertyText(info, *this).empty()) store.WriteString(info.name, "");
}

}  // namespace quillo
