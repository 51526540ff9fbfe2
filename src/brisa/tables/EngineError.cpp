/*
 * Builds the message text for BTblException from a table of per-code templates. MessageFor looks
 * the code up and fills the template's "%s" and "%d" slots in order with the arguments. It then
 * prefixes the component name and appends the code padded with zeros to five digits. The
 * constructor calls Find again to record the template's number, which is 0 when the code has no
 * entry.
 */
#include "brisa/tables/EngineError.h"

#include <cstdio>

namespace quillo {
namespace {

// Pairs an engine error code with the message number MessageNumber reports and a template whose
// placeholders Format fills.
struct CodeTemplate {
  int32_t code;
  int32_t number;
  const char* text;
};

// Template 0 is "Unknown error"; the others are numbered as in the code table.
constexpr CodeTemplate kTemplates[] = {
    {kErrIndexFieldNotFound, 1, "Cannot add index. Field '%s' not found"},
    {kErrInvalidSessionName, 2, "Invalid session name '%s'"},
    {kErrSessionActive, 3, "Cannot perform this operation on an active session"},
    {kErrAutoSessionName, 4, "Cannot modify SessionName while AutoSessionName is enabled"},
    {kErrDuplicateSessionName, 5, "Duplicate session name '%s'"},
    {kErrSessionNameMissing, 6, "Session name missing"},
    {kErrAutoSessionNameMany, 7,
     "Cannot enable AutoSessionName property with more than one session on a form or "
     "data-module"},
    {kErrAutoSessionNameAdd, 8,
     "Cannot add a session to the form or data-module while session '%s' has AutoSessionName "
     "enabled"},
    {kErrDatabaseOpen, 9, "Cannot perform this operation on an open database"},
    {kErrDatabaseNameMissing, 10, "Database name missing"},
    {kErrNotEditing, 11, "Dataset not in edit or insert mode"},
    {kErrVisibleRecordsList, 12, "Internal engine error. Cannot create visible records list"},
};

// Linear search over the table; nullptr for any code not listed, which becomes "Unknown error" and
// message number 0.
const CodeTemplate* Find(int32_t code) {
  for (const CodeTemplate& entry : kTemplates)
    if (entry.code == code) return &entry;
  return nullptr;
}

// Fills each "%s" or "%d" in turn with the next argument; "%%" is a percent sign.
std::string Format(const char* pattern, const std::vector<std::string>& arguments) {
  std::string text;
  size_t next = 0;
  // A lone '%' at the end sees '\0' as its next character and is copied as text.
  for (const char* p = pattern; *p != '\0'; ++p) {
    if (p[0] == '%' && (p[1] == 's' || p[1] == 'd')) {
      // When the arguments run out, the remaining placeholders vanish, and extra arguments are
      // never used. A "%d" gets the argument's text unchanged.
      if (next < arguments.size()) text += arguments[next++];
      // Skips the placeholder letter; the loop's own increment then moves past it.
      ++p;
    } else if (p[0] == '%' && p[1] == '%') {
      text += '%';
      ++p;
    } else {
      text += *p;
    }
  }
  return text;
}

std::string MessageFor(int32_t code, const std::string& componentName,
                       const std::vector<std::string>& arguments) {
  const CodeTemplate* entry = Find(code);
  std::string text = entry ? Format(entry->text, arguments) : "Unknown error";
  // An empty component name means no "name: " prefix.
  if (!componentName.empty()) text = componentName + ": " + text;
  char digits[16];
  // "%5d" right-aligns the code in five columns; turning the padding spaces into '0' makes 1085
  // into "01085".
  std::snprintf(digits, sizeof digits, "%5d", code);
  std::string native = digits;
  for (char& c : native)
    if (c == ' ') c = '0';
  return text + " - Native error: " + native;
}

}  // namespace

// Find runs once inside MessageFor and again here for the template number.
BTblException::BTblException(int32_t code, const std::string& componentName,
                             const std::vector<std::string>& arguments)
    : Exception(MessageFor(code, componentName, arguments)),
      nativeError_(code),
      messageNumber_(Find(code) ? Find(code)->number : 0) {}

}  // namespace quillo
