#pragma once
// IXMLNode: an interface over one element of a document. TXMLNodeWrap wraps a
// TxmlNode without owning it, so a wrapper must not outlive the document it
// came from. The store hands these out and accepts them to name its keys.

#include "base/InterfaceCall.h"
#include "base/InterfacedObject.h"
#include "settings/XmlNode.h"

namespace quillo {

class IXMLNode : public virtual IInterface {
 public:
  // The wrapped element.
  virtual TxmlNode* Node() = 0;

 protected:
  ~IXMLNode() = default;
};

class TXMLNodeWrap : public TxInterfacedObject, public IXMLNode {
 public:
  explicit TXMLNodeWrap(TxmlNode* node) : node_(node) {}
  TxmlNode* Node() override {
    return SafeCall([&] { return node_; });
  }

 private:
  TxmlNode* node_;
};

// A new wrapper over node; empty for nullptr.
inline InterfacePtr<IXMLNode> WrapNode(TxmlNode* node) {
  return node ? InterfacePtr<IXMLNode>(new TXMLNodeWrap(node)) : nullptr;
}

}  // namespace quillo
