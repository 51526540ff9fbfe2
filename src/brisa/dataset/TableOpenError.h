#pragma once
// ETableOpenError: a table the data manager refused to open, with its
// result (kConnectNoTable, kConnectBadPassword, ...) beside the message, so
// that callers can tell a missing table from a password it needs.

#include <cstdint>
#include <string>

#include "base/Exception.h"
#include "brisa/tables/DataManager.h"

namespace quillo {

class ETableOpenError : public Exception {
 public:
  ETableOpenError(TConnectResult result, std::string message)
      : Exception(std::move(message)), result_(result) {}

  TConnectResult Result() const { return result_; }

 private:
  TConnectResult result_;
};

}  // namespace quillo
