#pragma once
// BTblException: the engine's coded errors. The text is the code's template
// (filled with the arguments), prefixed "name: " when a component name is
// given, followed by " - Native error: " and the code in five digits:
//   tb: Dataset not in edit or insert mode - Native error: 01085

#include <cstdint>
#include <string>
#include <vector>

#include "base/Exception.h"

namespace quillo {

enum TEngineErrorCode : int32_t {
  kErrIndexFieldNotFound = 1067,
  kErrInvalidSessionName = 1072,
  kErrSessionActive = 1073,
  kErrAutoSessionName = 1074,
  kErrDuplicateSessionName = 1075,
  kErrSessionNameMissing = 1076,
  kErrAutoSessionNameMany = 1078,
  kErrAutoSessionNameAdd = 1079,
  kErrDatabaseOpen = 1080,
  kErrDatabaseNameMissing = 1081,
  kErrNotEditing = 1085,
  kErrVisibleRecordsList = 1089,
};

class BTblException : public Exception {
 public:
  // Each argument fills the next "%s" or "%d" of the code's template.
  BTblException(int32_t code, const std::string& componentName = {},
                const std::vector<std::string>& arguments = {});

  int32_t NativeError() const { return nativeError_; }
  // The template's number; 0 for a code the engine does not know.
  int32_t MessageNumber() const { return messageNumber_; }

 private:
  int32_t nativeError_;
  int32_t messageNumber_;
};

}  // namespace quillo
