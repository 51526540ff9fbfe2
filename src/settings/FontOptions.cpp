/*
 * Declares the caption font record's property table, so the base saver loads and saves it, and
 * copies its values onto a caption label only when Use is set.
 */
#include "settings/FontOptions.h"

namespace quillo {

TFontOptions::TFontOptions() : TPropertySaver("TFontOptions") {
  SetKeyName("FontOptions");
}

const PropertyTable& TFontOptions::Properties() const {
  // The enumeration identifiers are listed by ordinal, so their order must match the values of
  // TCommentPosition and TAlignment.
  static const PropertyTable table = InheritProperties(
      TPropertySaver::Properties(),
      {
          BooleanProperty("Use", &TFontOptions::Use),
          StringProperty("FontName", &TFontOptions::FontName),
          IntegerProperty("FontColor", &TFontOptions::FontColor),
          IntegerProperty("FontSize", &TFontOptions::FontSize),
          EnumerationProperty("Position", &TFontOptions::Position, {"alTop", "alBottom"}),
          EnumerationProperty("Alignment", &TFontOptions::Alignment,
                              {"taLeftJustify", "taRightJustify", "taCenter"}),
      });
  return table;
}

void TFontOptions::ResetDefaults() {
  TPropertySaver::ResetDefaults();
  Use = false;
}

void TFontOptions::ApplyTo(ICaptionLabel& label) const {
  // Without Use the label keeps whatever it has.
  if (!Use) return;
  label.SetPosition(Position);
  label.SetAlignment(Alignment);
  label.SetFontName(FontName);
  label.SetFontSize(FontSize);
  label.SetFontColor(FontColor);
}

}  // namespace quillo
