/*
 * Builds the engine's coded error messages. A code is first mapped to a message number through
 * kCodes, and that number picks a template from kTemplates. FormatTblTemplate fills the template
 * with the raiser's arguments. BuildMessage then adds the component prefix and the five-digit
 * code. The public constructors chain to the private one with the looked-up number.
 */
#include "engine/access/TableErrors.h"

#include <array>
#include <cstdio>

#include "platform/classes/Component.h"

namespace quillo {

namespace {

// Message templates by number; number 0 serves every code not listed below.
constexpr std::array<const char*, 13> kTemplates = {
    "Unknown error",
    "Cannot add index. Field '%s' not found",
    "Invalid session name '%s'",
    "Cannot perform this operation on an active session",
    "Cannot modify SessionName while AutoSessionName is enabled",
    "Duplicate session name '%s'",
    "Session name missing",
    "Cannot enable AutoSessionName property with more than one session on a form or data-module",
    "Cannot add a session to the form or data-module while session '%s' has AutoSessionName "
    "enabled",
    "Cannot perform this operation on an open database",
    "Database name missing",
    "Dataset not in edit or insert mode",
    "Internal engine error. Cannot create visible records list",
};

// Pairs an error code with an index into kTemplates.
struct CodeEntry {
  int32_t code;
  int32_t messageNumber;
};

// Searched linearly, and the first matching code wins. Each index here must stay below kTemplates'
// size of 13.
constexpr std::array<CodeEntry, 12> kCodes = {{
    {kTblFieldNotFoundForIndex, 1},
    {kTblInvalidSessionName, 2},
    {kTblSessionActive, 3},
    {kTblAutoSessionActive, 4},
    {kTblDuplicateSessionName, 5},
    {kTblSessionNameMissing, 6},
    {kTblAutoSessionExclusive, 7},
    {kTblAutoSessionExists, 8},
    {kTblDatabaseOpen, 9},
    {kTblDatabaseNameMissing, 10},
    {kTblNotEditing, 11},
    {kTblNoVisibleRecords, 12},
}};

// A string argument prints as it is; an int64 argument prints in decimal.
std::string ArgText(const TblArg& arg) {
  if (const auto* text = std::get_if<std::string>(&arg)) return *text;
  return std::to_string(std::get<int64_t>(arg));
}

// The code as "%5d" with every blank made a "0": 1072 -> "01072".
std::string FiveDigits(int32_t code) {
  char digits[16];
  // Codes of more than five digits print in full; only padding blanks are replaced.
  std::snprintf(digits, sizeof digits, "%5d", code);
  std::string text(digits);
  for (char& c : text)
    if (c == ' ') c = '0';
  return text;
}

std::string BuildMessage(int32_t code, int32_t messageNumber, const TComponent* component,
                         std::initializer_list<TblArg> args) {
  // messageNumber indexes kTemplates unchecked, so it must lie between 0 and 12. TblMessageNumber
  // only returns values from kCodes or 0.
  std::string text = FormatTblTemplate(kTemplates[static_cast<size_t>(messageNumber)], args);
  // A component with an empty name gets no prefix, the same as no component at all.
  if (component != nullptr && !component->Name().empty()) text = component->Name() + ": " + text;
  return text + " - Native error: " + FiveDigits(code);
}

}  // namespace

int32_t TblMessageNumber(int32_t code) {
  for (const CodeEntry& entry : kCodes)
    if (entry.code == code) return entry.messageNumber;
  return 0;
}

std::string FormatTblTemplate(const std::string& pattern, std::initializer_list<TblArg> args) {
  std::string text;
  auto next = args.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    // A '%' as the last character has no specifier after it, so it is copied as it is.
    if (c != '%' || i + 1 == pattern.size()) {
      text += c;
      continue;
    }
    const char spec = pattern[++i];
    // Each "%s" or "%d" uses up one argument in order. Arguments left over after the template ends
    // are ignored.
    if (spec == 's' || spec == 'd') {
      if (next != args.end()) text += ArgText(*next++);
    } else if (spec == '%') {
      text += '%';
    } else {
      // Any other specifier, such as "%x", is copied unchanged and uses up no argument. For
      // example, "Field '%s' 100%%" with "Id" gives "Field 'Id' 100%".
      text += c;
      text += spec;
    }
  }
  return text;
}

BTblException::BTblException(int32_t code, const TComponent* component)
    : BTblException(code, component, {}) {}

BTblException::BTblException(int32_t code, const TComponent* component,
                             std::initializer_list<TblArg> args)
    : BTblException(code, TblMessageNumber(code), component, args) {}

// NativeError keeps the code as given, even when it falls back to template 0.
BTblException::BTblException(int32_t code, int32_t messageNumber, const TComponent* component,
                             std::initializer_list<TblArg> args)
    : Exception(BuildMessage(code, messageNumber, component, args)),
      nativeError_(code),
      messageNumber_(messageNumber) {}

}  // namespace quillo
