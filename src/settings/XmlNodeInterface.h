#pragma once
// IXmlNode: an interface over one element of a document. TXMLNodeWrap wraps a
// XmlNode without owning it, so a wrapper must not outlive the document it
// came from. The store hands these out and accepts them to name its keys.

#include "base/InterfaceCall.h"
#include "base/InterfacedObject.h"
#include "settings/XmlNode.h"

namespace quillo {

class IXmlNode : public virtual IInterface {
 public:
  // The wrapped element.
  virtual XmlNode* Node() = 0;

 protected:
  ~IXmlNode() = default;
};

class TXMLNodeWrap : public InterfacedObject, public IXmlNode {
 public:
  explicit TXMLNodeWrap(XmlNode* node) : node_(node) {}
  XmlNode* Node() override {
    return SafeCall([&] { return node_; });
  }

 private:
  XmlNode* node_;
};

// A new wrapper over node; empty for nullptr.
inline InterfacePtr<IXmlNode> WrapNode(XmlNode* node) {
  return node ? InterfacePtr<IXmlNode>(new TXMLNodeWrap(node)) : nullptr;
}

}  // namespace quillo
