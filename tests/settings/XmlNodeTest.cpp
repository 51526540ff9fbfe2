/*
 * Tests the XmlNode tree directly. A node owns its children in insertion order, lookups by name or
 * by attribute values ignore case, and moves and sorts rearrange children but refuse to make
 * cycles.
 */
#include "settings/XmlNode.h"

#include <gtest/gtest.h>

#include "base/Exception.h"

namespace quillo {
namespace {

std::string Names(const XmlNode& node) {
  std::string names;
  for (int i = 0; i < node.ChildCount(); ++i) names += node.Child(i)->Name + ";";
  return names;
}

TEST(XmlNodeTest, ChildrenAreOwnedAndOrdered) {
  XmlNode root(nullptr, "Root");
  XmlNode* a = root.AddChild("A");
  // No delete follows, because the node joins root's children and root owns it.
  new XmlNode(&root, "B");  // a node created with a parent joins its children
  root.InsertChild(1, "Mid");
  EXPECT_EQ(Names(root), "A;Mid;B;");
  // Indexes out of range give null, while InsertChild at 4, past the end of three children,
  // raises.
  EXPECT_EQ(root.Child(3), nullptr);
  EXPECT_EQ(root.Child(-1), nullptr);
  EXPECT_THROW(root.InsertChild(4), Exception);
  EXPECT_EQ(root.FindChild("b"), root.Child(2));
  EXPECT_EQ(root.FindChild("a", 0), nullptr);  // searched after index 0 only
  EXPECT_EQ(a->AddChild("C")->Path(), "A\\C");

  // Removal takes a name, matched without case, or an index; a bad index or a node that is not a
  // child gives false.
  EXPECT_TRUE(root.RemoveChild("mid"));
  EXPECT_TRUE(root.RemoveChild(1));
  EXPECT_FALSE(root.RemoveChild(5));
  EXPECT_FALSE(root.RemoveChild(&root));
  EXPECT_EQ(Names(root), "A;");
  root.ClearChildren();
  EXPECT_EQ(root.ChildCount(), 0);
}

TEST(XmlNodeTest, FindByValues) {
  XmlNode root(nullptr, "Root");
  XmlNode* open = root.AddChild("Item");
  open->Attributes.Add("Caption=&Open");
  open->Attributes.Add("Id=1");
  XmlNode* other = root.AddChild("Other");
  other->Attributes.Add("Caption=Save");
  // Values match without case and ignore the & mark, so OPEN finds &Open; a third argument limits
  // the search to elements of that name.
  EXPECT_EQ(root.FindChildByValue("caption", "OPEN"), open);
  EXPECT_EQ(root.FindChildByValue("Caption", "save"), other);
  EXPECT_EQ(root.FindChildByValue("Caption", "save", "Item"), nullptr);
  TStringList values;
  values.SetText("id=1\r\nCaption=open");
  // Every name=value line must match on the same child.
  EXPECT_EQ(root.FindChildWithValues("item", values), open);
  values.Add("Missing=x");
  EXPECT_EQ(root.FindChildWithValues("item", values), nullptr);
}

TEST(XmlNodeTest, MoveAndSort) {
  XmlNode root(nullptr, "Root");
  XmlNode* a = root.AddChild("a");
  XmlNode* b = root.AddChild("b");
  XmlNode* inner = a->AddChild("inner");
  // MoveTo detaches inner from a and appends it under b.
  inner->MoveTo(*b);
  EXPECT_EQ(inner->Parent(), b);
  EXPECT_EQ(a->ChildCount(), 0);
  EXPECT_THROW(b->MoveTo(*inner), Exception);  // not under its own descendant
  EXPECT_THROW(b->MoveTo(*b), Exception);
  EXPECT_THROW(root.MoveTo(*a), Exception);

  root.AddChild("C");
  // The comparison belongs to the caller: plain > on names puts lowercase after uppercase, giving
  // b, a, C.
  root.SortChildren([](const XmlNode& x, const XmlNode& y) { return x.Name > y.Name; });
  EXPECT_EQ(Names(root), "b;a;C;");
}

}  // namespace
}  // namespace quillo
