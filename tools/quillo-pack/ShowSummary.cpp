/*
 * Loads option records from an options text; an empty text instead resets every record to its
 * defaults.
 */
#include "ShowSummary.h"

#include "show/ShowContent.h"

namespace quillo::pack {

void LoadRecords(const std::string& optionsText, OptionRecords& records) {
  if (optionsText.empty()) {
    for (TPropertySaver* record : records.All()) record->ResetDefaults();
    return;
  }
  LoadOptionsText(optionsText, records.All());
}

}  // namespace quillo::pack
