#pragma once
// BTblException: the engine's coded error. Its text is the template of the
// code (formatted with the raiser's arguments), prefixed with the raising
// component's name when it has one, and ending with the code as five digits:
//   "tb: Dataset not in edit or insert mode - Native error: 01085"
// A code the table does not know reads "Unknown error".

#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>

#include "platform/classes/Exception.h"

namespace quillo {

class TComponent;

// The codes the engine raises.
enum TblErrorCode : int32_t {
  kTblFieldNotFoundForIndex = 1067,
  kTblInvalidSessionName = 1072,
  kTblSessionActive = 1073,
  kTblAutoSessionActive = 1074,
  kTblDuplicateSessionName = 1075,
  kTblSessionNameMissing = 1076,
  kTblAutoSessionExclusive = 1078,
  kTblAutoSessionExists = 1079,
  kTblDatabaseOpen = 1080,
  kTblDatabaseNameMissing = 1081,
  kTblNotEditing = 1085,
  kTblNoVisibleRecords = 1089,
};

// One value for a "%s" or "%d" of a template.
using TblArg = std::variant<std::string, int64_t>;

class BTblException : public Exception {
 public:
  explicit BTblException(int32_t code, const TComponent* component = nullptr);
  BTblException(int32_t code, const TComponent* component, std::initializer_list<TblArg> args);

  int32_t NativeError() const { return nativeError_; }
  // The index of the template used; 0 for an unknown code.
  int32_t MessageNumber() const { return messageNumber_; }

 private:
  BTblException(int32_t code, int32_t messageNumber, const TComponent* component,
                std::initializer_list<TblArg> args);

  int32_t nativeError_;
  int32_t messageNumber_;
};

// The message number of code, by the first pair in the code table; 0 when none.
int32_t TblMessageNumber(int32_t code);
// "%s" and "%d" take the next argument (either kind prints as it is); "%%"
// is a percent sign; a specifier without an argument left prints nothing.
std::string FormatTblTemplate(const std::string& pattern, std::initializer_list<TblArg> args);

}  // namespace quillo
