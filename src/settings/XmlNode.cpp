/*
 * Implements the XmlNode tree: each node keeps a raw parent_ link and owns its children through
 * unique_ptr, so freeing a node frees its subtree. Adding, inserting, removing and moving update
 * children_ and the child's parent_ together. Removals and moves take a child out through Detach.
 * Lookups compare names with SameTextAscii and values with SameValue, and destruction and Path use
 * loops instead of recursion.
 */
#include "settings/XmlNode.h"

#include <algorithm>

#include "base/Exception.h"
#include "base/TextCase.h"

namespace quillo {

namespace {

// Values match without regard to ASCII case, "&" accelerator marks ignored.
bool SameValue(std::string_view a, std::string_view b) {
  // Example: "&Open" and "open" match once the marks are stripped.
  const auto strip = [](std::string_view text) {
    std::string result;
    for (char c : text)
      if (c != '&') result += c;
    return result;
  };
  return SameTextAscii(strip(a), strip(b));
}

}  // namespace

XmlNode::XmlNode(XmlNode* parent, std::string name) : Name(std::move(name)) {
  if (parent) {
    parent_ = parent;
    // The parent's unique_ptr takes ownership of this here, which is why AddChild can return a
    // plain new; such a node belongs to its parent from then on.
    parent->children_.emplace_back(this);
  }
}

XmlNode::~XmlNode() {
  // Take the subtree apart level by level so that depth costs heap, not stack.
  std::vector<std::unique_ptr<XmlNode>> doomed = std::move(children_);
  // Each popped node's children are moved out before the node is freed, so its own destructor
  // finds none and no call nests.
  while (!doomed.empty()) {
    std::unique_ptr<XmlNode> node = std::move(doomed.back());
    doomed.pop_back();
    for (auto& child : node->children_) doomed.push_back(std::move(child));
    node->children_.clear();
    node->parent_ = nullptr;
  }
}

XmlNode* XmlNode::Child(int index) const {
  return index >= 0 && index < ChildCount() ? children_[static_cast<size_t>(index)].get() : nullptr;
}

int XmlNode::IndexOf(const XmlNode* child) const {
  for (int i = 0; i < ChildCount(); ++i)
    if (children_[static_cast<size_t>(i)].get() == child) return i;
  return -1;
}

XmlNode* XmlNode::FindChild(std::string_view name, int after) const {
  // An after of -1 or lower starts at child 0, and an after of 2 starts at child 3.
  for (int i = std::max(after + 1, 0); i < ChildCount(); ++i)
    if (SameTextAscii(children_[static_cast<size_t>(i)]->Name, name)) return Child(i);
  return nullptr;
}

XmlNode* XmlNode::FindChildByValue(std::string_view valueName, std::string_view text,
                                   std::string_view childName) const {
  for (const auto& child : children_) {
    if (!childName.empty() && !SameTextAscii(child->Name, childName)) continue;
    const int index = child->Attributes.IndexOfName(valueName);
    // A child lacking valueName never matches, even when text is empty.
    if (index >= 0 && SameValue(child->Attributes.ValueFromIndex(index), text)) return child.get();
  }
  return nullptr;
}

XmlNode* XmlNode::FindChildWithValues(std::string_view name, const TStringList& values) const {
  for (const auto& child : children_) {
    if (!SameTextAscii(child->Name, name)) continue;
    bool all = true;
    // With an empty values list, all stays true and the first child with that name matches.
    for (int i = 0; i < values.Count() && all; ++i) {
      const int index = child->Attributes.IndexOfName(values.Names(i));
      all = index >= 0 &&
            SameValue(child->Attributes.ValueFromIndex(index), values.ValueFromIndex(i));
    }
    if (all) return child.get();
  }
  return nullptr;
}

XmlNode* XmlNode::AddChild(std::string name) {
  // The constructor links the node into children_, so the returned pointer is owned by this node.
  return new XmlNode(this, std::move(name));
}

XmlNode* XmlNode::InsertChild(int index, std::string name) {
  // index may equal ChildCount to append; any index outside 0 to ChildCount raises.
  if (index < 0 || index > ChildCount())
    throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  // Created without a parent so that the constructor does not append it; it is placed at index
  // instead.
  auto node = std::make_unique<XmlNode>(nullptr, std::move(name));
  node->parent_ = this;
  return children_.insert(children_.begin() + index, std::move(node))->get();
}

std::unique_ptr<XmlNode> XmlNode::Detach(int index) {
  // There is no range check here; callers pass an index that Child or IndexOf has already
  // confirmed.
  std::unique_ptr<XmlNode> node = std::move(children_[static_cast<size_t>(index)]);
  children_.erase(children_.begin() + index);
  node->parent_ = nullptr;
  return node;
}

bool XmlNode::RemoveChild(XmlNode* child) {
  return RemoveChild(IndexOf(child));
}

bool XmlNode::RemoveChild(int index) {
  // This also covers the -1 from IndexOf, so removing a node that is not a child returns false.
  if (!Child(index)) return false;
  // The detached node and its subtree are freed when Detach's result is dropped.
  Detach(index);
  return true;
}

bool XmlNode::RemoveChild(std::string_view name) {
  XmlNode* child = FindChild(name);
  return child && RemoveChild(child);
}

void XmlNode::ClearChildren() {
  while (!children_.empty()) Detach(ChildCount() - 1);
}

void XmlNode::MoveTo(XmlNode& newParent) {
  // Checked before detaching, so a refused move leaves the tree unchanged.
  if (&newParent == this || IsAncestorOf(newParent))
    throw Exception("Cannot move an XML node under itself");
  // A node with no parent is refused; a moved node keeps its subtree and is appended last.
  std::unique_ptr<XmlNode> self = parent_ ? parent_->Detach(parent_->IndexOf(this)) : nullptr;
  if (!self) throw Exception("Cannot move an XML node that has no parent");
  self->parent_ = &newParent;
  newParent.children_.push_back(std::move(self));
}

void XmlNode::SortChildren(const std::function<bool(const XmlNode&, const XmlNode&)>& less) {
  std::stable_sort(children_.begin(), children_.end(),
                   [&](const auto& a, const auto& b) { return less(*a, *b); });
}

std::string XmlNode::Path() const {
  std::vector<const XmlNode*> chain;
  // The top node, which has no parent, is not added. Example: root > A > B gives "A\B", and the
  // root itself gives "".
  for (const XmlNode* node = this; node->parent_; node = node->parent_) chain.push_back(node);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += '\\';
    path += (*it)->Name;
  }
  return path;
}

bool XmlNode::IsAncestorOf(const XmlNode& node) const {
  // The walk starts at node's parent, so a node is not its own ancestor.
  for (const XmlNode* up = node.parent_; up; up = up->parent_)
    if (up == this) return true;
  return false;
}

}  // namespace quillo
