/*
 * Keeps an XML document as a tree of XmlNode keys and reads and writes typed values as attributes
 * of the current key. A store either owns a document parsed from a file, or parses one from a
 * stream it only weakly references and writes back to the same offset. Key operations move
 * current_ by walking SplitPath pieces from root_, or from current_ for paths starting with "\".
 * Value operations then go through OpenedKey, which refuses the root. Each public method runs its
 * body inside SafeCall.
 */
#include "settings/XmlIni.h"

#include <algorithm>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/PathNames.h"
#include "base/InterfaceCall.h"
#include "base/StrUtils.h"
#include "base/TextCase.h"
#include "base/os/Env.h"
#include "settings/TextForms.h"
#include "settings/XmlParser.h"
#include "settings/XmlWriter.h"

namespace quillo {

namespace {

const CharSet kChoiceDelimiters = MakeCharSet(",;");

// The names of a key path; empty pieces (leading, trailing or doubled "\") are dropped.
std::vector<std::string_view> SplitPath(std::string_view path) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  // The <= lets the piece after the final "\" be taken. Example: "\A\\B\" gives A and B; an empty
  // path gives no pieces, so walks stop at their start node.
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) pieces.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

// Follows pieces from node; the last piece is searched after the child at
// lastStart. Missing keys are appended with create set, else nullptr.
XmlNode* Walk(XmlNode* node, const std::vector<std::string_view>& pieces, bool create,
              int lastStart = -1) {
  for (size_t i = 0; i < pieces.size() && node; ++i) {
    // Only the final piece honours lastStart, so a lastStart of 1 on "A\B" takes the first B after
    // child 1 of A, while A itself is searched from child 0.
    XmlNode* next = node->FindChild(pieces[i], i + 1 == pieces.size() ? lastStart : -1);
    // A created key is appended after all siblings whatever lastStart was; a missing key without
    // create makes node nullptr and ends the loop.
    if (!next && create) next = node->AddChild(std::string(pieces[i]));
    node = next;
  }
  return node;
}

std::string RectText(const TRect& r) {
  return "[" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," +
         std::to_string(r.Right) + "," + std::to_string(r.Bottom) + "]";
}

std::string PointText(const TPoint& p) {
  return "[" + std::to_string(p.X) + "," + std::to_string(p.Y) + "]";
}

// A side of a rectangle or a coordinate: trimmed, at most 10 characters, decimal.
void ReadField(std::string_view field, int32_t& side) {
  // The text is trimmed and cut to 10 characters first. Text that does not parse, such as "abc" or
  // "9999999999" (beyond 32 bits), leaves side at its prior value, so ReadRect and ReadPoint fall
  // back to def field by field.
  if (const auto value = ParseInt32(Trim(field).substr(0, 10))) side = *value;
}

}  // namespace

XmlIni::XmlIni(const std::string& fileName) {
  // Here fileName_ is empty and there is no stream, so nothing is written before the file is
  // loaded.
  ChangeFileName(fileName);
}

XmlIni::XmlIni(const std::shared_ptr<TStream>& stream) : overStream_(true), stream_(stream) {
  if (!stream) throw IniException("A store needs a stream to read from");
  // Recorded so WriteOut can rewrite the document from where it started, leaving any bytes before
  // it as they were.
  streamStart_ = stream->Position();
  XmlParser parser;
  parser.Parse(*stream);
  document_ = parser.TakeRoot();
  root_ = current_ = document_.get();
}

XmlIni::~XmlIni() = default;

void XmlIni::ChangeFileName(const std::string& name) {
  // The outgoing document is saved first; a stream store has an empty fileName_, so overStream_ is
  // what brings it here.
  if (!fileName_.empty() || overStream_) WriteOut();
  // A same-named call with a document keeps it, so Flush only writes and resets the current key;
  // on a stream store, a name equal to the empty fileName_ keeps the store over its stream.
  if (name != fileName_ || !document_) {
    std::unique_ptr<XmlNode> document = ParseXmlFile(name);  // may raise: nothing changed yet
    overStream_ = false;
    stream_.reset();
    fileName_ = name;
    document_ = std::move(document);
    root_ = document_.get();
  }
  // The current key always returns to root_, whose values cannot be written, so callers must open
  // a key again.
  current_ = root_;
}

bool XmlIni::WriteOut() {
  if (readOnly_) return false;
  // Every failure, including a stream or file write that raises, becomes false, so UpdateFile
  // never raises.
  try {
    if (overStream_) {
      // The weak reference is locked only for the write; an expired stream gives false without
      // anything being written.
      const std::shared_ptr<TStream> stream = stream_.lock();
      if (!stream) return false;
      stream->SetPosition(streamStart_);
      WriteDocument(*root_, *stream);
      // Cutting the stream at the end of the new text drops the leftovers of a longer earlier
      // document.
      stream->SetSize(stream->Position());
      return true;
    }
    if (fileName_.empty()) return false;
    if (const std::string folder = PathParent(fileName_); !folder.empty())
      Env::Default().CreateDirectories(folder);
    WriteDocument(*root_, fileName_);
    return true;
  } catch (...) {
    return false;
  }
}

XmlNode& XmlIni::OpenedKey() {
  // current_ is null after a failed OpenKey or a DeleteKey; refusing the root means values always
  // land on a named element.
  if (!current_ || current_ == root_) throw IniException("Open key before writing");
  return *current_;
}

XmlNode* XmlIni::WalkStart(const std::string& path) {
  // Only a leading "\" with a key open walks relatively. "\A" with no key open starts at the root,
  // and SplitPath drops the leading empty piece either way.
  return path.starts_with('\\') && current_ ? current_ : root_;
}

std::string XmlIni::ReadValue(const std::string& name, const std::string& def) {
  std::string value = OpenedKey().Attributes.Values(name);
  // An empty stored value reads as def, so a value saved as "" cannot be told from a missing one.
  return value.empty() ? def : value;
}

void XmlIni::WriteValue(const std::string& name, const std::string& text) {
  OpenedKey().Attributes.SetValue(name, text);
}

void XmlIni::SetFileName(const std::string& name) {
  SafeCall([&] { ChangeFileName(name); });
}

std::string XmlIni::FileName() {
  return SafeCall([&] { return fileName_; });
}

bool XmlIni::ReadOnly() {
  return SafeCall([&] { return readOnly_; });
}

void XmlIni::SetCurrentNode(const InterfacePtr<IXmlNode>& node) {
  SafeCall([&] { current_ = node ? node->Node() : nullptr; });
}

InterfacePtr<IXmlNode> XmlIni::CurrentNode() {
  return SafeCall([&] { return WrapNode(current_); });
}

InterfacePtr<IXmlNode> XmlIni::RootNode() {
  return SafeCall([&] { return WrapNode(root_); });
}

void XmlIni::SetRootNode(const InterfacePtr<IXmlNode>& node) {
  SafeCall([&] {
    XmlNode* root = node ? node->Node() : nullptr;
    // current_ is left as it was, so it may still point into the old tree until a key is opened.
    if (!root) throw IniException("The root of a store must be an element");
    root_ = root;
  });
}

void XmlIni::SetReadOnly(bool readOnly) {
  SafeCall([&] { readOnly_ = readOnly; });
}

XmlNode* XmlIni::CurrentKey() {
  return SafeCall([&] { return current_; });
}

void XmlIni::SetCurrentKey(XmlNode* key) {
  SafeCall([&] { current_ = key; });
}

void XmlIni::ClearKey() {
  SafeCall([&] {
    XmlNode& key = OpenedKey();
    key.Attributes.Clear();
    key.ClearChildren();
  });
}

void XmlIni::DeleteKey() {
  SafeCall([&] {
    XmlNode& key = OpenedKey();
    // Cleared before removal, since RemoveChild frees key and current_ would otherwise point at
    // it.
    current_ = nullptr;
    // A key with no parent stays in place, but no key is open afterwards in either case.
    if (key.Parent()) key.Parent()->RemoveChild(&key);
  });
}

int XmlIni::ValueCount() {
  // Unlike the value reads, this does not go through OpenedKey, so it also counts the root's
  // attributes.
  return SafeCall([&] { return current_ ? current_->Attributes.Count() : 0; });
}

bool XmlIni::UpdateFile() {
  return SafeCall([&] { return WriteOut(); });
}

void XmlIni::Flush() {
  SafeCall([&] { ChangeFileName(fileName_); });
}

bool XmlIni::CheckDocument() {
  return SafeCall([] { return true; });
}

void XmlIni::AddValueLine(const std::string& line) {
  SafeCall([&] { OpenedKey().Attributes.Add(line); });
}

void XmlIni::Reparse() {
  SafeCall([&] { ParseXmlFile(fileName_); });
}

bool XmlIni::KeyExists(const std::string& path) {
  return SafeCall([&] {
    // Example: with A present and no A\B, KeyExists("A\B") returns false and leaves A current.
    current_ = WalkStart(path);
    for (std::string_view piece : SplitPath(path)) {
      XmlNode* next = current_->FindChild(piece);
      if (!next) return false;
      current_ = next;
    }
    return true;
  });
}

bool XmlIni::OpenKey(const std::string& path, bool create, int startIndex) {
  return SafeCall([&] {
    // On a miss without create, current_ becomes nullptr, so later value calls raise until a key
    // is opened.
    current_ = Walk(WalkStart(path), SplitPath(path), create, startIndex);
    return current_ != nullptr;
  });
}

bool XmlIni::OpenKeyWhere(const std::string& path, const std::string& values, bool create) {
  return SafeCall([&] {
    std::vector<std::string_view> pieces = SplitPath(path);
    current_ = nullptr;
    // An empty path has no final name, and no key is open after this false result.
    if (pieces.empty()) return false;
    const std::string name(pieces.back());
    pieces.pop_back();
    // Only the parent pieces are walked here; the last name is matched by values, not by position.
    XmlNode* parent = Walk(WalkStart(path), pieces, create);
    if (!parent) return false;
    TStringList lines;
    lines.SetText(values);
    // With no value lines, this matches the first child of that name.
    current_ = parent->FindChildWithValues(name, lines);
    if (!current_ && create) {
      current_ = parent->AddChild(name);
      // Each line of values is added as given, so the new key carries every line that
      // FindChildWithValues checked for.
      for (int i = 0; i < lines.Count(); ++i) current_->Attributes.Add(lines[i]);
    }
    return current_ != nullptr;
  });
}

InterfacePtr<IXmlNode> XmlIni::MoveKey(const std::string& a, const std::string& b) {
  return SafeCall([&] {
    // Both keys are created if missing before any check, so a refused move still leaves them in
    // the tree; current_ ends at b.
    XmlNode* first = Walk(WalkStart(a), SplitPath(a), true);
    current_ = first;
    XmlNode* second = Walk(WalkStart(b), SplitPath(b), true);
    current_ = second;
    if (!first->Parent()) throw IniException("Cannot move the root key");
    // Without this check, clearing b's children below would free a before a could serve as the
    // anchor of the move.
    if (second->IsAncestorOf(*first)) throw IniException("Cannot move a key under itself");
    second->Attributes.Clear();
    second->ClearChildren();
    second->MoveTo(*first->Parent());
    // Example: MoveKey("P\Old", "Q\New") leaves an emptied element named Old at the end of P's
    // children, and a, still under P, is now named New.
    std::swap(first->Name, second->Name);
    return WrapNode(second);
  });
}

void XmlIni::WriteString(const std::string& name, const std::string& text) {
  SafeCall([&] { WriteValue(name, text); });
}

std::string XmlIni::ReadString(const std::string& name, const std::string& def) {
  return SafeCall([&] { return ReadValue(name, def); });
}

void XmlIni::WriteInteger(const std::string& name, int32_t value) {
  SafeCall([&] { WriteValue(name, std::to_string(value)); });
}

int32_t XmlIni::ReadInteger(const std::string& name, int32_t def) {
  // The text is not trimmed, so " 5" or "5x" gives def; a missing value arrives as "" and also
  // gives def.
  return SafeCall([&] { return ParseInt32(ReadValue(name, "")).value_or(def); });
}

void XmlIni::WriteBool(const std::string& name, bool value) {
  SafeCall([&] { WriteValue(name, value ? "True" : "False"); });
}

bool XmlIni::ReadBool(const std::string& name, bool def) {
  return SafeCall([&] {
    const std::string text = ReadValue(name, "");
    // An empty value gives def without consulting StrToBoolText.
    return text.empty() ? def : StrToBoolText(text);
  });
}

TRect XmlIni::ReadRect(const std::string& name, const TRect& def) {
  return SafeCall([&] {
    // When the value is missing, def's own text is parsed, which yields def again.
    const std::string value = ReadValue(name, RectText(def));
    std::string_view text = value;
    // Any opening bracket pairs with any closing one, so "(1,2,3,4]" loses both ends; unbracketed
    // text is read as it is.
    if (text.size() >= 2 && std::string_view("([{").find(text.front()) != std::string_view::npos &&
        std::string_view(")]}").find(text.back()) != std::string_view::npos)
      text = text.substr(1, text.size() - 2);
    TRect rect = def;
    // Left, Top and Right each need a following ",", and Bottom takes the rest. Example:
    // "[1,2,3,4]" gives 1, 2, 3, 4. "[1,2]" sets Left to 1, finds no comma after "2" and returns
    // with Top, Right and Bottom from def.
    int32_t* sides[] = {&rect.Left, &rect.Top, &rect.Right};
    for (int32_t* side : sides) {
      const size_t comma = text.find(',');
      if (comma == std::string_view::npos) return rect;  // a field without its "," is not read
      ReadField(text.substr(0, comma), *side);
      text.remove_prefix(comma + 1);
    }
    ReadField(text, rect.Bottom);
    return rect;
  });
}

void XmlIni::WriteRect(const std::string& name, const TRect& rect) {
  SafeCall([&] { WriteValue(name, RectText(rect)); });
}

TPoint XmlIni::ReadPoint(const std::string& name, const TPoint& def) {
  return SafeCall([&] {
    const std::string text = ReadValue(name, PointText(def));
    TPoint point = def;
    // Y is the second piece split at "," and "]", and X is the first piece split at "," and "[",
    // so "[5,7]" reads X 5 and Y 7.
    ReadField(ExtractWord(2, text, MakeCharSet(",]")), point.Y);
    ReadField(ExtractWord(1, text, MakeCharSet(",[")), point.X);
    return point;
  });
}

void XmlIni::WritePoint(const std::string& name, const TPoint& point) {
  SafeCall([&] { WriteValue(name, PointText(point)); });
}

void XmlIni::WriteStrings(const std::string& name, const std::string& text, int limit) {
  SafeCall([&] {
    XmlNode& key = OpenedKey();
    // An existing list element is reused and emptied, so it keeps its position among the key's
    // children.
    XmlNode* list = key.FindChild(name);
    if (!list) list = key.AddChild(name);
    list->ClearChildren();
    TStringList lines;
    lines.SetText(text);
    // limit counts from zero: limit 2 with five lines writes three items, and a limit of 0 or
    // below writes all of them.
    const int count = limit > 0 ? std::min(lines.Count(), limit + 1) : lines.Count();
    for (int i = 0; i < count; ++i) list->AddChild("Item")->Text = lines[i];
  });
}

std::string XmlIni::ReadStrings(const std::string& name) {
  return SafeCall([&] {
    const XmlNode* list = OpenedKey().FindChild(name);
    std::string text;
    for (int i = 0; list && i < list->ChildCount(); ++i) {
      // The trim then drops blank leading and trailing items and edge whitespace; a missing list
      // reads as "".
      if (i > 0) text += "\r\n";
      text += list->Child(i)->Text;
    }
    return std::string(Trim(text));
  });
}

int XmlIni::ReadChoice(const std::string& name, const std::string& choices, int def) {
  return SafeCall([&] {
    const std::string value = ReadValue(name, "");
    // Words are numbered from 1, so a match at word i is reported as i - 1. Example: "center" in
    // "Left,Center;Right" gives 1, and an unmatched value gives def.
    const int count = WordCount(choices, kChoiceDelimiters);
    for (int i = 1; i <= count; ++i)
      if (SameTextAscii(ExtractWord(i, choices, kChoiceDelimiters), value)) return i - 1;
    return def;
  });
}

void XmlIni::WriteChoice(const std::string& name, const std::string& choices, int index) {
  // index is zero-based like ReadChoice's result, hence the + 1.
  SafeCall([&] { WriteValue(name, ExtractWord(index + 1, choices, kChoiceDelimiters)); });
}

void XmlIni::SortKey(const std::string& name) {
  SafeCall([&] {
    XmlNode& key = OpenedKey();
    // An empty name sorts by child name with ASCII case ignored; the stable sort keeps equal names
    // in their order.
    if (name.empty()) {
      key.SortChildren([](const XmlNode& a, const XmlNode& b) {
        return LowerCaseAscii(a.Name) < LowerCaseAscii(b.Name);
      });
      return;
    }
    // By the value as an integer (0 when not a number); children that both
    // lack it by their whole value lists.
    const auto order = [&](const XmlNode& node) {
      const int index = node.Attributes.IndexOfName(name);
      // A child without the value sorts as 0 plus its lowercased value text, and a child with it
      // sorts as its number plus "". Among ties at 0, children with the value therefore come
      // before value-less ones that have attributes. Example: the values 3, missing and -1 sort as
      // -1, the value-less child, then 3.
      if (index < 0) return std::tuple(0, LowerCaseAscii(node.Attributes.Text()));
      return std::tuple(ParseInt32(node.Attributes.ValueFromIndex(index)).value_or(0),
                        std::string());
    };
    key.SortChildren([&](const XmlNode& a, const XmlNode& b) { return order(a) < order(b); });
  });
}

}  // namespace quillo
