#pragma once
// One element of a parsed search expression: a condition on a field, or
// not, and, or, an opening or a closing parenthesis.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "brisa/dataset/LikePattern.h"

namespace quillo {

enum class TSearchKind : uint8_t { Condition, Not, And, Or, Open, Close };

// In the order the parser tries their texts.
enum TSearchOperator : uint8_t {
  soEqual,
  soNotEqual,
  soLessEqual,
  soGreaterEqual,
  soLess,
  soGreater,
  soLike,
  soNotLike,
  soIsNull,
  soIsNotNull,
};

struct TSearchOperation {
  TSearchKind Kind = TSearchKind::Condition;
  int32_t FieldNo = 0;  // -1: the autoinc column
  std::string FieldName;
  TSearchOperator Operation = soEqual;
  bool Partial = false;  // string values compare as prefixes
  // A record image holding the value in the field's encoding, with its own
  // null bitmap (all NULL for "is null" and "is not null").
  std::vector<uint8_t> Value;
  // The compiled pattern of "like" and "not like".
  std::shared_ptr<const TLikePattern> Pattern;
};

using TSearchOperations = std::vector<TSearchOperation>;

}  // namespace quillo
