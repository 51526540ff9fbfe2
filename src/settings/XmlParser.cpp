/*
 * Turns XML text into an XmlNode tree by a loop over tokens. Parse resets the cursor and asks
 * NextToken for one token at a time. NextToken gets chunks from ReadChunk and hands tag bodies to
 * ReadName, ReadAttributes and ReadComment. All of these share one cursor (input_, next_,
 * current_, eof_) and pending_, which holds characters one reader took from the input but the next
 * reader must start with. ReadChar must run once before the first token so that current_ holds the
 * first character.
 */
#include "settings/XmlParser.h"

#include <utility>

#include "base/FileStream.h"
#include "base/Files.h"
#include "base/TextCase.h"
#include "settings/TextForms.h"
#include "settings/XmlText.h"

namespace quillo {

namespace {
bool IsSeparator(char c) {
  return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}
}  // namespace

void XmlParser::Parse(TStream& stream) {
  std::string text;
  char buffer[65536];
  // Reads the stream in 64 KiB blocks until Read returns 0 or less, then parses the joined text.
  for (int64_t count; (count = stream.Read(buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<size_t>(count));
  Parse(text);
}

void XmlParser::Parse(std::string_view text) {
  input_ = text;
  next_ = 0;
  eof_ = false;
  pending_.clear();
  ReadChar();
  root_ = std::make_unique<XmlNode>(nullptr, "Root");
  XmlNode* current = root_.get();
  for (;;) {
    XmlToken token = NextToken();
    // An empty token text also stops parsing: "</>" gives an end tag with an empty name, and
    // everything after it is dropped.
    if (token.kind == XmlToken::Kind::EndOfInput || token.text.empty()) break;
    switch (token.kind) {
      case XmlToken::Kind::StartTag: {
        current = current->AddChild(std::move(token.text));
        for (std::string& line : token.attributes) current->Attributes.Add(std::move(line));
        break;
      }
      case XmlToken::Kind::EndTag: {
        if (token.text == "/>") {
          current = current->Parent();
          break;
        }
        // Closes the nearest open element whose name matches, ignoring ASCII case, along with
        // every element inside it; with no match the next element goes under the root. Example:
        // with <a><b><c> open, </b> closes c and b, and current becomes a.
        XmlNode* match = current;
        while (match && !SameTextAscii(match->Name, token.text)) match = match->Parent();
        current = match ? match->Parent() : root_.get();
        break;
      }
      case XmlToken::Kind::Comment: {
        XmlNode* comment = current->AddChild();
        comment->IsComment = true;
        comment->Text = std::move(token.text);
        break;
      }
      // Text replaces rather than appends: for "<a>x<b />y</a>" the text of a ends as y.
      case XmlToken::Kind::Text:
        current->Text = DecodeText(token.text);
        break;
      case XmlToken::Kind::EndOfInput:
        break;
    }
    // A "/>" at the top level, or an end tag matching the root's name, leaves current null;
    // parsing goes on under the root.
    if (!current) current = root_.get();
  }
  // The view may point at the stream overload's local text, so it is not kept past the parse.
  input_ = {};
}

void XmlParser::ParseFile(const std::string& fileName) {
  // A missing file is not an error: the parser gets a new empty root and nothing is read.
  if (!FileExists(fileName)) {
    root_ = std::make_unique<XmlNode>(nullptr, "Root");
    return;
  }
  TFileStream file(fileName, FileMode::OpenRead);
  Parse(file);
}

std::unique_ptr<XmlNode> ParseXmlFile(const std::string& fileName) {
  XmlParser parser;
  parser.ParseFile(fileName);
  return parser.TakeRoot();
}

void XmlParser::ReadChar() {
  if (next_ < input_.size()) {
    current_ = input_[next_++];
  } else {
    eof_ = true;
    current_ = 0;
  }
}

// Collects one chunk: text up to a tag, or "<", "</", "/>" or ">".
std::string XmlParser::ReadChunk() {
  std::string chunk = std::exchange(pending_, {});
  while (!eof_) {
    switch (current_) {
      case '<':
        // Text before a tag comes back alone; current_ stays on "<", so the next call returns the
        // tag opener.
        if (!chunk.empty()) return chunk;
        ReadChar();
        if (eof_) return "<";
        if (current_ == '/') {
          ReadChar();
          return "</";
        }
        // The character after "<" goes to pending_, where ReadName takes it as the first character
        // of the name.
        pending_ += current_;
        ReadChar();
        return "<";
      case '/':
        ReadChar();
        if (!eof_ && current_ == '>') {
          // The text so far comes back, and the next call starts with "/" while current_ is still
          // ">", which the case below turns into "/>".
          pending_ = "/";
          return chunk;
        }
        chunk += '/';
        // A "<" after "/" starts the next tag: a text ending in "/" must not
        // swallow the end tag that follows it.
        if (!eof_ && current_ != '<') {
          chunk += current_;
          ReadChar();
        }
        break;
      case '>':
        if (chunk == "/") {
          ReadChar();
          return "/>";
        }
        // A ">" is not consumed here; NextToken steps past a lone ">".
        return chunk.empty() ? ">" : chunk;
      default:
        chunk += current_;
        ReadChar();
    }
  }
  return chunk;
}

XmlToken XmlParser::NextToken() {
  for (;;) {
    const std::string chunk = ReadChunk();
    if (chunk == "<") {
      std::string name = ReadName();
      // Both "<?" and "<!" (a comment aside) are skipped up to the next ">", and the loop reads
      // on.
      if (name == "?" || name == "!") {
        ReadAttributes();  // processing instruction or declaration: skipped
      } else if (name == "!--") {
        return {XmlToken::Kind::Comment, ReadComment(), {}};
      } else {
        std::vector<std::string> attributes = ReadAttributes();
        return {XmlToken::Kind::StartTag, std::move(name), std::move(attributes)};
      }
    } else if (chunk == "</") {
      std::string name = ReadName();
      ReadAttributes();
      return {XmlToken::Kind::EndTag, std::move(name), {}};
    } else if (chunk == "/>") {
      return {XmlToken::Kind::EndTag, "/>", {}};
    } else {
      if (chunk == ">") ReadChar();
      const std::string_view text = Trim(chunk);
      if (!text.empty()) return {XmlToken::Kind::Text, std::string(text), {}};
    }
    // Chunks that give no token, such as a skipped declaration or blank text, loop; the default
    // EndOfInput token comes back only at the end of input with nothing pending.
    if (eof_ && pending_.empty()) return {};
  }
}

std::string XmlParser::ReadName() {
  std::string name = std::exchange(pending_, {});
  while (!eof_) {
    const char c = current_;
    if (c == '?') {
      if (name.empty()) name = "?";
      ReadChar();
      return name;
    }
    // Hyphens are taken one at a time so that the name stops exactly at "!--", before the comment
    // text.
    if (c == '-') {
      name += c;
      ReadChar();
      if (name == "!--") return name;
      continue;
    }
    // A name that is just "?" or "!" stops after that character, so "<?xml" and "<!DOCTYPE" give
    // those names and are skipped.
    if (IsSeparator(c) || c == '>' || name == "?" || name == "!") return name;
    name += c;
    ReadChar();
  }
  return name;
}

// Reads to the end of the tag; returns the name=value lines of its
// double-quoted attributes.
std::vector<std::string> XmlParser::ReadAttributes() {
  std::vector<std::string> lines;
  std::string name;
  // separated makes the next name character start a new word, so only the word right before a
  // quoted value names it. Example: a b="1" gives the line b=1, while c=2 or c='2' gives no line.
  bool separated = true;
  const auto addToName = [&](char c) {
    if (separated) name.clear();
    name += c;
    separated = false;
  };
  while (!eof_) {
    const char c = current_;
    if (c == '"') {
      std::string value;
      for (ReadChar(); !eof_ && current_ != '"'; ReadChar())
        value += current_ == '\r' || current_ == '\n' ? ' ' : current_;
      ReadChar();
      // A quoted value with no word before it is kept with an empty name.
      lines.push_back(name + "=" + DecodeText(value));
      name.clear();
    } else if (c == '/') {
      ReadChar();
      if (!eof_ && current_ == '>') {
        pending_ = "/";  // the next chunk becomes "/>"
        return lines;
      }
      addToName('/');
    } else if (c == '>') {
      ReadChar();
      return lines;
    } else if (IsSeparator(c) || c == '=') {
      separated = true;
      ReadChar();
    } else {
      addToName(c);
      ReadChar();
    }
  }
  return lines;
}

// Reads the comment's text up to the first "-->" and the character after it.
// The two characters after a "-" are only looked at, not taken, so a "-->"
// right after another "-" still ends the comment.
std::string XmlParser::ReadComment() {
  std::string text;
  while (!eof_) {
    if (current_ == '-' && input_.substr(next_, 2) == "->") {
      next_ += 2;
      ReadChar();
      return text;
    }
    text += current_;
    ReadChar();
  }
  // An unclosed comment takes the rest of the input.
  return text;
}

}  // namespace quillo
