#pragma once
// The exceptions of the codecs: cipher misuse, a broken protection chain and
// text that a string format cannot convert.

#include "base/Exception.h"

namespace quillo {

// A cipher error with its numeric code (3: used before it was keyed).
class ECipherException : public Exception {
 public:
  ECipherException(int errorCode, std::string message)
      : Exception(std::move(message)), errorCode_(errorCode) {}
  int ErrorCode() const noexcept { return errorCode_; }

 private:
  int errorCode_;
};

class EProtection : public Exception {
 public:
  using Exception::Exception;
};

class EStringFormat : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace quillo
