#pragma once
// TSearchParser: the expression language of filters, finds, Locate and the
// master link. An expression is conditions such as [Name] = 'Smith' or
// Qty >= 10 joined with and, or, not and parentheses (not binds tightest,
// then and, then or). Keywords and operators may be written in any letter
// case and with blanks inside them.
//
// Parse keeps the operations in the order the tokens appear. Evaluate
// answers the expression for the whole table as a set of records, using
// indexes that lead with a condition's field; Matches answers it for one
// record, passing over operands that cannot change the result.
//
// Nesting of parentheses and not is limited (kMaxNesting), so no
// expression can exhaust the stack.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "brisa/dataset/DbTypes.h"
#include "brisa/dataset/RecordBitSet.h"
#include "brisa/dataset/SearchOperation.h"

namespace quillo {

class TBrisaDataset;

class TSearchParser {
 public:
  static constexpr int kMaxNesting = 256;

  explicit TSearchParser(TBrisaDataset& dataset) : dataset_(dataset) {}

  TFilterOptions Options() const { return options_; }
  void SetOptions(TFilterOptions options) { options_ = options; }

  // Parses text into operations; a blank text gives none. On an error
  // nothing is kept.
  void Parse(const std::string& text);
  const std::string& Text() const { return text_; }
  const TSearchOperations& Operations() const { return operations_; }
  bool Empty() const { return operations_.empty(); }

  // The records of the table that match; raises for a blank expression.
  TRecordBitSet Evaluate();
  // Whether one record image matches.
  bool Matches(const uint8_t* record);

 private:
  // ---- parsing
  bool AtEnd() const { return position_ >= text_.size(); }
  std::string Rest() const { return AtEnd() ? std::string() : text_.substr(position_); }
  void SkipBlanks();
  // Matches keyword at the position, skipping blanks in both before each
  // character; moves past it on a match.
  bool MatchKeyword(std::string_view keyword);
  void Add(TSearchKind kind);
  void ParseExpression();
  void ParseTerm();
  void ParseFactor();
  void ParseCondition();
  std::string ParseFieldName();
  TSearchOperator ParseOperator();
  // The value text; sets quoted when it was a string.
  std::string ParseValue(bool& quoted);
  std::string ParseString();

  // ---- evaluating; cursor_ walks the operations
  TRecordBitSet EvaluateExpression();
  TRecordBitSet EvaluateTerm();
  TRecordBitSet EvaluateFactor();
  TRecordBitSet EvaluateCondition(const TSearchOperation& condition);
  bool MatchExpression();
  bool MatchTerm();
  bool MatchFactor();
  void SkipTerm();
  void SkipFactor();
  bool At(TSearchKind kind) const {
    return cursor_ < operations_.size() && operations_[cursor_].Kind == kind;
  }

  TBrisaDataset& dataset_;
  TFilterOptions options_ = 0;
  std::string text_;
  size_t position_ = 0;
  int depth_ = 0;
  TSearchOperations operations_;
  size_t cursor_ = 0;
  const uint8_t* record_ = nullptr;
};

}  // namespace quillo
