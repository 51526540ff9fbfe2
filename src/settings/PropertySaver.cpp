/*
 * Loads and saves an option record's property table under its own key of the XML store. Each
 * property is converted to and from text through PropertyText and SetPropertyText, while list and
 * nested-saver properties take their own paths. Load and Save call FixKeyPath first, so the key is
 * absolute before the store is touched. Nested savers open their own keys, so every step that
 * writes or reads this record reopens keyName_ first.
 */
#include "settings/PropertySaver.h"

#include "base/Exception.h"
#include "base/Files.h"
#include "base/TextCase.h"
#include "settings/XmlIni.h"

namespace quillo {

namespace {

// Load returns early on an empty read, so empty sets and strings are written as these markers and
// turned back into empty values when read.
constexpr const char* kEmptySet = "<empty>";
constexpr const char* kEmptyString = "<#0>";

}  // namespace

TPropertySaver::TPropertySaver(std::string className)
    : className_(std::move(className)), keyName_(className_) {}

const PropertyTable& TPropertySaver::Properties() const {
  static const PropertyTable none;
  return none;
}

std::vector<std::string> TPropertySaver::PropertyNames() const {
  std::vector<std::string> names;
  for (const PropertyInfo& info : Properties()) names.push_back(info.name);
  return names;
}

void TPropertySaver::FixKeyPath() {
  const std::string_view first = std::string_view(keyName_).substr(0, keyName_.find('\\'));
  if (LowerCaseAscii(first) != "options") keyName_ = "Options\\" + keyName_;
}

bool TPropertySaver::Load(IXmlIni& store) {
  FixKeyPath();
  // The false argument opens without creating: a record never saved falls back to ResetDefaults.
  if (!store.OpenKey(keyName_, false)) {
    ResetDefaults();
    return true;
  }
  try {
    for (const PropertyInfo& info : Properties()) LoadProperty(store, info);
  } catch (const Exception& e) {
    // A nested saver may have left another key current, so this record's key is reopened before it
    // is deleted.
    if (store.OpenKey(keyName_, false)) {
      store.DeleteKey();
      store.UpdateFile();
    }
    ResetDefaults();
    lastError_ = e.Message();
    return false;
  }
  return true;
}

void TPropertySaver::LoadProperty(IXmlIni& store, const PropertyInfo& info) {
  switch (info.kind) {
    case PropertyKind::StringList:
      // A nested saver loaded earlier in the table may have moved the current key.
      store.OpenKey(keyName_, true);
      std::get<std::function<TStringList&(TPropertySaver&)>>(info.access)(*this).SetText(
          store.ReadStrings(info.name));
      return;
    case PropertyKind::Saver:
      std::get<std::function<TPropertySaver&(TPropertySaver&)>>(info.access)(*this).Load(store);
      return;
    default:
      break;
  }
  if (!store.KeyExists(keyName_)) return;  // leaves the key current when it is there
  std::string text = store.ReadString(info.name, "");
  // An empty read means no value, so the field keeps what it had.
  if (text.empty()) return;
  if ((info.kind == PropertyKind::Set && SameTextAscii(text, kEmptySet)) ||
      (info.kind == PropertyKind::String && SameTextAscii(text, kEmptyString)))
    text.clear();
  SetPropertyText(info, *this, text);
}

bool TPropertySaver::LoadFromFile(const std::string& fileName) {
  if (FileExists(fileName)) {
    InterfacePtr<IXmlIni> store(new XmlIni(fileName));
    // Load's result, including a conversion failure, is not passed on; LastError holds the
    // message.
    Load(*store);
  } else {
    ResetDefaults();
  }
  return true;
}

void TPropertySaver::Save(IXmlIni& store) {
  FixKeyPath();
  store.OpenKey(keyName_, true);
  for (const PropertyInfo& info : Properties()) SaveProperty(store, info);
}

void TPropertySaver::SaveProperty(IXmlIni& store, const PropertyInfo& info) {
  switch (info.kind) {
    case PropertyKind::StringList:
      store.OpenKey(keyName_, true);
      store.WriteStrings(
          info.name,
          std::get<std::function<TStringList&(TPropertySaver&)>>(info.access)(*this).Text());
      return;
    case PropertyKind::Saver:
      std::get<std::function<TPropertySaver&(TPropertySaver&)>>(info.access)(*this).Save(store);
      return;
    default:
      break;
  }
  store.OpenKey(keyName_, true);
  std::string text = PropertyText(info, *this);
  // Example: an empty string property is written as "<#0>", which Load reads back as "".
  if (text.empty() && info.kind == PropertyKind::Set) text = kEmptySet;
  if (text.empty() && info.kind == PropertyKind::String) text = kEmptyString;
  store.WriteString(info.name, text);
}

void TPropertySaver::AssignTo(TPropertySaver& destination) {
  // Walks the destination's table and looks each name up in this one (ASCII case ignored). Mixed
  // kinds fall to the text path, where a list or saver raises Exception and is skipped, as is an
  // integer text given to an enumeration.
  for (const PropertyInfo& target : destination.Properties()) {
    const PropertyInfo* source = FindProperty(Properties(), target.name);
    if (!source) continue;
    try {
      if (target.kind == PropertyKind::StringList && source->kind == PropertyKind::StringList) {
        using ListAccess = std::function<TStringList&(TPropertySaver&)>;
        std::get<ListAccess>(target.access)(destination)
            .SetText(std::get<ListAccess>(source->access)(*this).Text());
      } else if (target.kind == PropertyKind::Saver && source->kind == PropertyKind::Saver) {
        using SaverAccess = std::function<TPropertySaver&(TPropertySaver&)>;
        std::get<SaverAccess>(source->access)(*this).AssignTo(
            std::get<SaverAccess>(target.access)(destination));
      } else {
        SetPropertyText(target, destination, PropertyText(*source, *this));
      }
    } catch (const Exception&) {
      // a property that does not convert is skipped
    }
  }
}

}  // namespace quillo
