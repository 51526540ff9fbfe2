/*
 * Keeps the per-thread message of the failure convention: the guarded side stores it, and
 * CheckCall reads it back into an Exception.
 */
#include "base/InterfaceCall.h"

#include <exception>

#include "base/Exception.h"

namespace quillo {

namespace {
thread_local std::string lastCallError;
}

const std::string& LastCallError() { return lastCallError; }

void SetLastCallError(std::string message) { lastCallError = std::move(message); }

void CheckCall(HResult result) {
  if (Failed(result)) throw Exception(lastCallError);
}

namespace detail {

HResult RecordCurrentException() noexcept {
  try {
    // Rethrowing the active exception recovers its type.
    throw;
  } catch (const std::exception& e) {
    lastCallError = e.what();
  } catch (...) {
    lastCallError = "Unknown exception";
  }
  return E_UNEXPECTED;
}

}  // namespace detail

}  // namespace quillo
