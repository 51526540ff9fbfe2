#pragma once
// XmlIni: the XML key-value store, over a file or over a stream.
//
// A store over a stream holds only a weak reference to it: once the stream's
// owner has let it go, the store never touches it again and UpdateFile
// reports false. UpdateFile writes the document back at the position it was
// read from and cuts the stream after it, so the stream holds one document.
// Not thread-safe.

#include <memory>
#include <string>

#include "base/Exception.h"
#include "base/InterfacedObject.h"
#include "base/Stream.h"
#include "settings/XmlIniInterface.h"

namespace quillo {

class IniException : public Exception {
 public:
  using Exception::Exception;
};

class XmlIni : public InterfacedObject, public IXmlIni {
 public:
  // Loads the file (an empty document when the name is empty or the file is missing).
  explicit XmlIni(const std::string& fileName);
  // Parses the stream from its current position.
  explicit XmlIni(const std::shared_ptr<TStream>& stream);

  void SetFileName(const std::string& name) override;
  std::string FileName() override;
  bool ReadOnly() override;
  void SetCurrentNode(const InterfacePtr<IXmlNode>& node) override;
  InterfacePtr<IXmlNode> CurrentNode() override;
  InterfacePtr<IXmlNode> RootNode() override;
  void SetRootNode(const InterfacePtr<IXmlNode>& node) override;
  void SetReadOnly(bool readOnly) override;
  XmlNode* CurrentKey() override;
  void SetCurrentKey(XmlNode* key) override;

  void ClearKey() override;
  void DeleteKey() override;
  int ValueCount() override;
  bool UpdateFile() override;
  void Flush() override;
  bool CheckDocument() override;
  void AddValueLine(const std::string& line) override;
  void Reparse() override;

  bool KeyExists(const std::string& path) override;
  bool OpenKey(const std::string& path, bool create, int startIndex = -1) override;
  bool OpenKeyWhere(const std::string& path, const std::string& values, bool create) override;
  InterfacePtr<IXmlNode> MoveKey(const std::string& a, const std::string& b) override;

  void WriteString(const std::string& name, const std::string& text) override;
  std::string ReadString(const std::string& name, const std::string& def) override;
  void WriteInteger(const std::string& name, int32_t value) override;
  int32_t ReadInteger(const std::string& name, int32_t def) override;
  void WriteBool(const std::string& name, bool value) override;
  bool ReadBool(const std::string& name, bool def) override;
  TRect ReadRect(const std::string& name, const TRect& def) override;
  void WriteRect(const std::string& name, const TRect& rect) override;
  TPoint ReadPoint(const std::string& name, const TPoint& def) override;
  void WritePoint(const std::string& name, const TPoint& point) override;
  void WriteStrings(const std::string& name, const std::string& text, int limit = 0) override;
  std::string ReadStrings(const std::string& name) override;
  int ReadChoice(const std::string& name, const std::string& choices, int def) override;
  void WriteChoice(const std::string& name, const std::string& choices, int index) override;
  void SortKey(const std::string& name) override;

 protected:
  ~XmlIni() override;

 private:
  void ChangeFileName(const std::string& name);
  bool WriteOut();
  // The current key; IniException when none is open or it is the root.
  XmlNode& OpenedKey();
  XmlNode* WalkStart(const std::string& path);
  std::string ReadValue(const std::string& name, const std::string& def);
  void WriteValue(const std::string& name, const std::string& text);

  std::string fileName_;
  bool readOnly_ = false;
  bool overStream_ = false;
  std::weak_ptr<TStream> stream_;      // never owned: its owner may release it at any time
  int64_t streamStart_ = 0;            // where the document was read from
  std::unique_ptr<XmlNode> document_;  // the document the store created and frees
  XmlNode* root_ = nullptr;
  XmlNode* current_ = nullptr;
};

}  // namespace quillo
