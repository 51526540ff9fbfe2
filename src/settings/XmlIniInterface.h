#pragma once
// IXmlIni: an ini-file-like store of keys and values in an XML document. A key
// is an element, a key path the element names from the top separated by "\"
// (names compare without regard to ASCII case), and a value is an attribute
// of the key's element. A list value is a child element of the key holding
// one "Item" element per line.
//
// Value operations work on the current key, chosen by OpenKey, KeyExists or
// OpenKeyWhere. Every operation follows the interface-call convention: an
// error inside comes out as a plain Exception carrying the message, and value
// operations with no key open fail with "Open key before writing".

#include <cstdint>
#include <string>

#include "base/InterfacedObject.h"
#include "settings/XmlNodeInterface.h"

namespace quillo {

struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  bool operator==(const TRect&) const = default;
};

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  bool operator==(const TPoint&) const = default;
};

class IXmlIni : public virtual IInterface {
 public:
  // Writes the document out first when the store has a file or a stream;
  // a different name then replaces the document with that file's (an empty
  // one when the file is missing). The current key becomes the root.
  virtual void SetFileName(const std::string& name) = 0;
  virtual std::string FileName() = 0;
  virtual bool ReadOnly() = 0;
  virtual void SetCurrentNode(const InterfacePtr<IXmlNode>& node) = 0;
  virtual InterfacePtr<IXmlNode> CurrentNode() = 0;  // empty when no key is open
  virtual InterfacePtr<IXmlNode> RootNode() = 0;
  // Makes another element the root; the store never frees an element it did not create.
  virtual void SetRootNode(const InterfacePtr<IXmlNode>& node) = 0;
  virtual void SetReadOnly(bool readOnly) = 0;
  virtual XmlNode* CurrentKey() = 0;
  virtual void SetCurrentKey(XmlNode* key) = 0;

  virtual void ClearKey() = 0;   // removes the key's values and child elements
  virtual void DeleteKey() = 0;  // removes and frees the key; no key is open afterwards
  virtual int ValueCount() = 0;  // 0 when no key is open
  // Writes the document to its stream or file; false when read-only or when
  // writing fails. Never raises.
  virtual bool UpdateFile() = 0;
  virtual void Flush() = 0;                                // SetFileName(FileName())
  virtual bool CheckDocument() = 0;                        // always true
  virtual void AddValueLine(const std::string& line) = 0;  // a raw name=value line
  virtual void Reparse() = 0;  // parses the file again and discards the result

  // Walks the path without creating keys; each key found becomes current, so
  // a false result leaves the deepest existing key current.
  virtual bool KeyExists(const std::string& path) = 0;
  // Walks the path from the root, or from the current key when the path starts
  // with "\". The last name is searched after the child at startIndex. Missing
  // keys are created with create set; otherwise the result is false and no
  // key is open.
  virtual bool OpenKey(const std::string& path, bool create, int startIndex = -1) = 0;
  // Like OpenKey, but the last key must also carry every name=value line of
  // values (ASCII case and "&" marks ignored); created with those values.
  virtual bool OpenKeyWhere(const std::string& path, const std::string& values, bool create) = 0;
  // Opens (creating) a and b, clears b, moves it to the end of a's parent's
  // children and swaps the names of a and b; returns b.
  virtual InterfacePtr<IXmlNode> MoveKey(const std::string& a, const std::string& b) = 0;

  virtual void WriteString(const std::string& name, const std::string& text) = 0;  // "" removes
  virtual std::string ReadString(const std::string& name, const std::string& def) = 0;
  virtual void WriteInteger(const std::string& name, int32_t value) = 0;
  virtual int32_t ReadInteger(const std::string& name, int32_t def) = 0;
  virtual void WriteBool(const std::string& name, bool value) = 0;
  virtual bool ReadBool(const std::string& name, bool def) = 0;
  virtual TRect ReadRect(const std::string& name, const TRect& def) = 0;
  virtual void WriteRect(const std::string& name, const TRect& rect) = 0;
  virtual TPoint ReadPoint(const std::string& name, const TPoint& def) = 0;
  virtual void WritePoint(const std::string& name, const TPoint& point) = 0;
  // One "Item" per line of text; with limit above 0 at most lines 0 to limit.
  virtual void WriteStrings(const std::string& name, const std::string& text, int limit = 0) = 0;
  // The items' texts joined by CR LF, trimmed at both ends.
  virtual std::string ReadStrings(const std::string& name) = 0;
  // The position of the value among choices split at "," and ";", or def.
  virtual int ReadChoice(const std::string& name, const std::string& choices, int def) = 0;
  virtual void WriteChoice(const std::string& name, const std::string& choices, int index) = 0;
  // Sorts the key's children by name, or by the named value as an integer.
  virtual void SortKey(const std::string& name) = 0;

 protected:
  ~IXmlIni() = default;
};

}  // namespace quillo
