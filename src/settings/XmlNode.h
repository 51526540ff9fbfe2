#pragma once
// XmlNode: one node of a small XML document tree, an element (with a name,
// attributes as name=value lines and a text) or a comment (no name, its text).
// A node owns its children. Nothing here recurses, so trees of any depth can
// be built, walked and destroyed. Not thread-safe.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/StringList.h"

namespace quillo {

class XmlNode {
 public:
  // A node created with a parent is appended to the parent's children.
  explicit XmlNode(XmlNode* parent = nullptr, std::string name = {});
  XmlNode(const XmlNode&) = delete;
  XmlNode& operator=(const XmlNode&) = delete;
  ~XmlNode();  // destroys the whole subtree

  std::string Text;
  std::string Name;
  bool IsComment = false;
  TStringList Attributes;  // name=value lines in document order

  XmlNode* Parent() const { return parent_; }
  int ChildCount() const { return static_cast<int>(children_.size()); }
  // The child at index, or nullptr when index is out of range.
  XmlNode* Child(int index) const;
  int IndexOf(const XmlNode* child) const;  // -1 when not a child

  // The first child named name (ASCII case ignored) after the child at index after.
  XmlNode* FindChild(std::string_view name, int after = -1) const;
  // The first child (named childName, when given) whose value valueName equals
  // text, ignoring ASCII case and "&" accelerator marks.
  XmlNode* FindChildByValue(std::string_view valueName, std::string_view text,
                            std::string_view childName = {}) const;
  // The first child named name that carries every name=value line of values
  // (compared as in FindChildByValue).
  XmlNode* FindChildWithValues(std::string_view name, const TStringList& values) const;

  XmlNode* AddChild(std::string name = {});
  XmlNode* InsertChild(int index, std::string name = {});
  // Remove a child and free it with its subtree; false when there is no such child.
  bool RemoveChild(XmlNode* child);
  bool RemoveChild(int index);
  bool RemoveChild(std::string_view name);
  void ClearChildren();
  // Moves this node to the end of newParent's children. Refuses (raising
  // Exception) to move a node under itself or one of its descendants.
  void MoveTo(XmlNode& newParent);
  // Reorders the children; less is a strict weak order, equal children keep their order.
  void SortChildren(const std::function<bool(const XmlNode&, const XmlNode&)>& less);

  // The names from the top element down to this node, joined with "\"
  // (the document's root itself is not part of any path).
  std::string Path() const;
  bool IsAncestorOf(const XmlNode& node) const;

 private:
  std::unique_ptr<XmlNode> Detach(int index);

  XmlNode* parent_ = nullptr;
  std::vector<std::unique_ptr<XmlNode>> children_;
};

}  // namespace quillo
