#pragma once
// The dataset base's error: a failed dataset or field operation.

#include "base/Exception.h"

namespace quillo {

class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace quillo

namespace quillo {

// A value that cannot be turned into the wanted type ("'abc' is not a valid
// integer value", "Value 70000 is out of range for field 'Qty'").
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace quillo
