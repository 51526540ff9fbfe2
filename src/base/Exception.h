#pragma once
// The class library's exceptions. Every error of the system is an Exception
// carrying its message; the system's own exception classes derive from it.

#include <exception>
#include <string>

namespace quillo {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}

  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// Stream failures: a short read or write, a file that cannot be opened or created.
class EStreamError : public Exception {
 public:
  using Exception::Exception;
};
class EReadError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EFOpenError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

// A string-list index out of range.
class EStringListError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace quillo
