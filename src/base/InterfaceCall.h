#pragma once
// The interface-call error convention. An interface operation never lets an
// exception cross the interface: GuardCall runs its body, catches anything it
// raises, records the message as the calling thread's error information and
// returns a failure result. The caller hands the result to CheckCall, which
// raises the recorded message again as a plain Exception.
//
// SafeCall does both halves for an operation that is implemented and called
// in one place:  return SafeCall([&] { return DoReadString(name); });

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace quillo {

using HResult = int32_t;
inline constexpr HResult S_OK = 0;
inline constexpr HResult E_UNEXPECTED = static_cast<HResult>(0x8000FFFFu);

inline bool Failed(HResult result) { return result < 0; }

// The message left by the calling thread's last failed guarded call.
const std::string& LastCallError();
void SetLastCallError(std::string message);

// Raises Exception(LastCallError()) when result is a failure.
void CheckCall(HResult result);

namespace detail {
HResult RecordCurrentException() noexcept;  // call only inside a catch block
}

template <class Body>
HResult GuardCall(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
    return S_OK;
  } catch (...) {
    return detail::RecordCurrentException();
  }
}

template <class Body>
auto SafeCall(Body&& body) {
  using Result = std::invoke_result_t<Body&>;
  if constexpr (std::is_void_v<Result>) {
    CheckCall(GuardCall(body));
  } else {
    std::optional<Result> result;
    CheckCall(GuardCall([&] { result.emplace(body()); }));
    return std::move(*result);
  }
}

}  // namespace quillo
