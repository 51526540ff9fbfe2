#pragma once
// TPropertySaver: the base of the option records. It loads and saves the
// published properties of the actual class (its property table) by name,
// under one key of an XML key-value store: KeyName, which starts as the class
// name and is made absolute under "Options\" by the first load or save.
//
// Load fills only the fields that have a value in the store, so a field
// without one keeps what it had; a missing key calls ResetDefaults. A value
// that does not convert makes Load delete the record's key from the store,
// ask the store to write itself out, fall back to ResetDefaults and report
// the message in LastError. Not thread-safe.

#include <string>
#include <vector>

#include "settings/PropertyTable.h"
#include "settings/XmlIniInterface.h"

namespace quillo {

class TPropertySaver {
 public:
  TPropertySaver(const TPropertySaver&) = delete;
  TPropertySaver& operator=(const TPropertySaver&) = delete;
  virtual ~TPropertySaver() = default;

  const std::string& ClassName() const { return className_; }
  const std::string& KeyName() const { return keyName_; }
  void SetKeyName(std::string keyName) { keyName_ = std::move(keyName); }
  // The message of the last error that Load contained; empty until then.
  const std::string& LastError() const { return lastError_; }

  // The published properties of the actual class, base class first.
  virtual const PropertyTable& Properties() const;
  std::vector<std::string> PropertyNames() const;

  // True when the values were read or the key is missing; false when a value
  // did not convert (see above). Errors opening the key reach the caller.
  virtual bool Load(IXmlIni& store);
  // Loads from the file when it exists, else ResetDefaults. True unless it raises.
  virtual bool LoadFromFile(const std::string& fileName);
  // Writes every property; the caller writes the store out.
  virtual void Save(IXmlIni& store);
  // What a record does when its key is missing or loading failed; nothing here.
  virtual void ResetDefaults() {}
  // Copies the properties that destination's class shares by name; one that
  // does not convert is skipped.
  virtual void AssignTo(TPropertySaver& destination);

  // Puts KeyName under "Options\" unless its first name already is "Options"
  // (in any letter case).
  void FixKeyPath();

 protected:
  explicit TPropertySaver(std::string className);

 private:
  void LoadProperty(IXmlIni& store, const PropertyInfo& info);
  void SaveProperty(IXmlIni& store, const PropertyInfo& info);

  std::string className_;
  std::string keyName_;
  std::string lastError_;
};

}  // namespace quillo
