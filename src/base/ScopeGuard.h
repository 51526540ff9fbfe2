#pragma once
// Clean-up by scope: UndoOnFailure runs its action when the scope it guards
// is left by an exception, and not when it is left normally, so that a
// half-done change is undone and the exception goes on unchanged. An action
// that raises itself while undoing is not allowed to hide the first failure.

#include <exception>
#include <utility>

namespace quillo {

template <class Action>
class UndoOnFailure {
 public:
  explicit UndoOnFailure(Action action)
      : action_(std::move(action)), exceptions_(std::uncaught_exceptions()) {}
  ~UndoOnFailure() {
    if (std::uncaught_exceptions() <= exceptions_) return;
    try {
      action_();
    } catch (...) {  // the exception that is leaving the scope is the one to report
    }
  }
  UndoOnFailure(const UndoOnFailure&) = delete;
  UndoOnFailure& operator=(const UndoOnFailure&) = delete;

 private:
  Action action_;
  int exceptions_;
};

}  // namespace quillo
