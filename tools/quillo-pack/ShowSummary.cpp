#include "ShowSummary.h"

#include "base/Windows1252.h"
#include "show/ShowContent.h"

namespace quillo::pack {

void LoadRecords(const std::string& optionsText, OptionRecords& records) {
  if (optionsText.empty()) {
    for (TPropertySaver* record : records.All()) record->ResetDefaults();
    return;
  }
  LoadOptionsText(optionsText, records.All());
}

std::string DescribeRecords(const OptionRecords& records, bool all) {
  std::string text;
  for (TPropertySaver* record : all ? records.All() : records.Used()) {
    if (!text.empty()) text += "; ";
    text += record->KeyName().substr(record->KeyName().rfind('\\') + 1);
    for (const PropertyInfo& info : record->Properties()) {
      if (info.kind == PropertyKind::StringList || info.kind == PropertyKind::Saver) continue;
      text += " " + info.name + "=" + Windows1252ToUtf8(PropertyText(info, *record));
    }
  }
  return text;
}

}  // namespace quillo::pack
