/*
 * Declares the property table of the background and slide-time record; ResetDefaults clears only
 * Use, so the colour and interval keep their loaded or initial values.
 */
#include "settings/MainOptions.h"

namespace quillo {

TMainOptions::TMainOptions() : TPropertySaver("TMainOptions") {}

const PropertyTable& TMainOptions::Properties() const {
  static const PropertyTable table =
      InheritProperties(TPropertySaver::Properties(),
                        {
                            BooleanProperty("Use", &TMainOptions::Use),
                            IntegerProperty("BackgroundColor", &TMainOptions::BackgroundColor),
                            IntegerProperty("TimerInterval", &TMainOptions::TimerInterval),
                        });
  return table;
}

void TMainOptions::ResetDefaults() {
  TPropertySaver::ResetDefaults();
  Use = false;
}

}  // namespace quillo
