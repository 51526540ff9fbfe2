/*
 * Parses a search expression by recursive descent into one flat list of operations in text order.
 * Not and Open come before their operand, And and Or between operands, and or binds loosest. Two
 * evaluators walk that list with a shared cursor. Evaluate builds a bit set over the whole table
 * and lets conditions answered by the same index narrow one another. Matches tests one record
 * buffer and skips operands that cannot change the result. Parse must run first, with the
 * dataset's table open; the list then serves any number of evaluations.
 */
#include "brisa/dataset/SearchParser.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/Exception.h"
#include "base/ScopeGuard.h"
#include "base/StrUtils.h"
#include "base/TextCase.h"
#include "brisa/dataset/BrisaDataset.h"
#include "brisa/tables/DataManager.h"

namespace quillo {

namespace {

// Each position equals its TSearchOperator value. "<>" and "<=" come before "<", and ">=" before
// ">", so a one-character operator never takes the first character of a two-character one.
constexpr std::array<std::string_view, 10> kOperatorTexts = {
    "=", "<>", "<=", ">=", "<", ">", "like", "not like", "is null", "is not null"};

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-';
}

std::string Trimmed(std::string_view text) {
  // Only space, tab, CR and LF count as blanks here.
  size_t first = 0, last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return std::string(text.substr(first, last - first));
}

// Counts one level of nesting while it lives.
class NestingLevel {
 public:
  explicit NestingLevel(int& depth) : depth_(depth) {
    // The depth is raised on entry and lowered again before throwing, because the destructor does
    // not run when construction fails. This keeps the count balanced.
    if (++depth_ > TSearchParser::kMaxNesting) {
      --depth_;
      throw Exception("TSearchParser.Parse - Expression is nested too deeply (more than " +
                      std::to_string(TSearchParser::kMaxNesting) + " levels).");
    }
  }
  ~NestingLevel() { --depth_; }
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;

 private:
  int& depth_;
};

}  // namespace

// ---- parsing

void TSearchParser::Parse(const std::string& text) {
  // The state is reset on every call. A blank text leaves the list empty, and Evaluate and Matches
  // then reject it.
  operations_.clear();
  text_ = text;
  position_ = 0;
  depth_ = 0;
  if (Trimmed(text).empty()) return;
  // If any step throws, the partly built list is cleared, so a failed Parse leaves no operations
  // behind.
  const UndoOnFailure undo([&] { operations_.clear(); });
  ParseExpression();
  // One stray character (a closing quote, a blank) is let pass.
  if (text_.size() - position_ >= 2)
    throw Exception("End of line expected, but " + DoubleQuoted(Rest()) + " found");
}

void TSearchParser::SkipBlanks() {
  while (!AtEnd() && IsBlank(text_[position_])) ++position_;
}

// Each keyword character is compared with the lowercased text, skipping blanks before it. A space
// in the keyword only marks where blanks may occur. The position moves only on a full match, so a
// failed try consumes nothing and the next keyword can be tried from the same place. For example,
// "IS  NULL" matches "is null".
bool TSearchParser::MatchKeyword(std::string_view keyword) {
  size_t at = position_;
  for (const char k : keyword) {
    if (k == ' ') continue;
    while (at < text_.size() && IsBlank(text_[at])) ++at;
    if (at >= text_.size() || LowerAscii(text_[at]) != k) return false;
    ++at;
  }
  position_ = at;
  return true;
}

void TSearchParser::Add(TSearchKind kind) {
  TSearchOperation operation;
  operation.Kind = kind;
  operations_.push_back(std::move(operation));
}

void TSearchParser::ParseExpression() {
  ParseTerm();
  // Each Or separates whole terms, so "a=1 or b=2 and c=3" reads as a=1 or (b=2 and c=3).
  while (MatchKeyword("or")) {
    Add(TSearchKind::Or);
    ParseTerm();
  }
}

void TSearchParser::ParseTerm() {
  ParseFactor();
  while (MatchKeyword("and")) {
    Add(TSearchKind::And);
    ParseFactor();
  }
}

void TSearchParser::ParseFactor() {
  // Every factor counts one level, and each nested not is a factor too. So a long "not not ..."
  // chain also reaches kMaxNesting, which bounds the recursion.
  const NestingLevel level(depth_);
  if (MatchKeyword("not")) {
    Add(TSearchKind::Not);
    ParseFactor();
  } else if (MatchKeyword("(")) {
    // This is the index of the Open about to be added. It is used later to tell whether the group
    // holds a single operation.
    const size_t open = operations_.size();
    Add(TSearchKind::Open);
    ParseExpression();
    if (!MatchKeyword(")"))
      throw Exception("Closing bracket \")\" expected, but " + DoubleQuoted(Rest()) + " found");
    // A group of one operation is that operation.
    if (operations_.size() - open == 2)
      operations_.erase(operations_.begin() + static_cast<std::ptrdiff_t>(open));
    else
      Add(TSearchKind::Close);
  } else {
    ParseCondition();
  }
}

void TSearchParser::ParseCondition() {
  TSearchOperation condition;
  condition.FieldName = ParseFieldName();
  TBrisaDataManager* manager = dataset_.DataManager();
  // Field numbers come from the open table's data manager, so a condition cannot be parsed while
  // the table is closed.
  if (manager == nullptr) throw Exception("TSearchParser.Parse - the table is not open.");
  condition.FieldNo = manager->InternalGetFieldNo(condition.FieldName, true);
  condition.Operation = ParseOperator();
  std::optional<std::string> value;
  if (condition.Operation != soIsNull && condition.Operation != soIsNotNull) {
    bool quoted = false;
    value = ParseValue(quoted);
    // Quoted values compare as prefixes unless foNoPartialCompare is set. An empty quoted value
    // then turns = into is null and <> into is not null. One trailing "*" is dropped, so name =
    // 'Sm*' searches with the prefix "Sm".
    if (quoted && (options_ & foNoPartialCompare) == 0) {
      condition.Partial = true;
      if (value->empty()) {
        if (condition.Operation == soEqual) condition.Operation = soIsNull;
        if (condition.Operation == soNotEqual) condition.Operation = soIsNotNull;
      } else if (value->back() == '*') {
        value->pop_back();
      }
    }
    // Null tests carry no value, including those rewritten just above, so the buffer is prepared
    // from an empty optional.
    if (condition.Operation == soIsNull || condition.Operation == soIsNotNull) value.reset();
  }
  dataset_.PrepareValueBuffer(condition, value, options_);
  operations_.push_back(std::move(condition));
}

std::string TSearchParser::ParseFieldName() {
  SkipBlanks();
  // A bracketed name may hold any characters but "]" and is trimmed of blanks. An unbracketed name
  // is a run of ASCII letters, digits and underscores.
  if (!AtEnd() && text_[position_] == '[') {
    const size_t after = position_ + 1;
    const size_t close = text_.find(']', after);
    if (close == std::string::npos)
      throw Exception("Closing square bracket \"]\" expected, but not found in " +
                      DoubleQuoted(Rest()));
    std::string name = Trimmed(std::string_view(text_).substr(after, close - after));
    if (name.empty()) {
      // The bracket's place among the characters after "[" less the
      // 1-based place just after "[".
      const auto length = static_cast<int64_t>(close - after + 1) - static_cast<int64_t>(after + 1);
      const std::string fragment =
          length > 0 ? text_.substr(after, static_cast<size_t>(length)) : std::string();
      throw Exception("Invalid field name " + DoubleQuoted(fragment));
    }
    // The position moves past the closing bracket.
    position_ = close + 1;
    return name;
  }
  const size_t start = position_;
  while (!AtEnd() && IsNameChar(text_[position_])) ++position_;
  return text_.substr(start, position_ - start);
}

TSearchOperator TSearchParser::ParseOperator() {
  for (size_t code = 0; code < kOperatorTexts.size(); ++code)
    if (MatchKeyword(kOperatorTexts[code])) return static_cast<TSearchOperator>(code);
  throw Exception("Operator expected, but " + DoubleQuoted(Rest()) + "  found");
}

std::string TSearchParser::ParseValue(bool& quoted) {
  SkipBlanks();
  quoted = false;
  if (!AtEnd() && (text_[position_] == '\'' || text_[position_] == '"')) {
    quoted = true;
    return ParseString();
  }
  if (!AtEnd() && (LowerAscii(text_[position_]) == 't' || LowerAscii(text_[position_]) == 'f')) {
    // The word is returned as written. Anything else that starts with t or f is an error rather
    // than a number.
    for (const std::string_view word : {std::string_view("true"), std::string_view("false")}) {
      const std::string_view here = std::string_view(text_).substr(position_, word.size());
      if (SameTextAscii(here, word)) {
        position_ += word.size();
        return std::string(here);
      }
    }
    throw Exception("Unexpected meet of " + DoubleQuoted(Rest()) + "  found");
  }
  // The run is gathered from digits, signs and points only. Its form is not checked here; it goes
  // to PrepareValueBuffer as text.
  const size_t start = position_;
  while (!AtEnd() && IsNumberChar(text_[position_])) ++position_;
  if (position_ == start) throw Exception("Number expected, but " + DoubleQuoted(Rest()) + "  found");
  return text_.substr(start, position_ - start);
}

// Either quote character opens a string, and only the same character closes it. A doubled quote
// stands for one quote, so 'O''Neil' gives O'Neil.
std::string TSearchParser::ParseString() {
  const size_t open = position_;
  const char quote = text_[open];
  std::string value;
  size_t at = open + 1;
  while (true) {
    if (at >= text_.size()) throw Exception("Unterminated string " + value + text_.substr(open));
    if (text_[at] != quote) {
      value += text_[at++];
    } else if (at + 1 < text_.size() && text_[at + 1] == quote) {
      value += quote;
      at += 2;
    } else {
      break;
    }
  }
  // A string that ends the text leaves the position on its closing quote.
  position_ = at + 1 < text_.size() ? at + 1 : at;
  return value;
}

// ---- evaluating over the whole table

TRecordBitSet TSearchParser::Evaluate() {
  // An empty list means Parse has not run, or ran on a blank or failed text.
  if (operations_.empty()) throw Exception("TSearchParser.Parse - Expression is blank.");
  cursor_ = 0;
  return EvaluateExpression();
}

// Each Or unions the sets of the terms on both sides.
TRecordBitSet TSearchParser::EvaluateExpression() {
  TRecordBitSet result = EvaluateTerm();
  while (At(TSearchKind::Or)) {
    ++cursor_;
    result.Or(EvaluateTerm());
  }
  return result;
}

TRecordBitSet TSearchParser::EvaluateTerm() {
  // Conditions answered by the same index narrow one another's runs of
  // positions before a set is made, so that a range such as "n >= 5 and
  // n < 9" lists only the records between.
  std::optional<TRecordBitSet> result;
  std::vector<TIndexRuns> narrowed;
  const auto combine = [&](TRecordBitSet set) {
    if (result)
      result->And(set);
    else
      result = std::move(set);
  };
  // This loop walks the And chain of factors. The first factor has no And before it.
  for (bool first = true; first || At(TSearchKind::And); first = false) {
    if (!first) ++cursor_;
    std::optional<TIndexRuns> runs;
    // Only a plain condition is offered to the dataset for index runs. A not or a group always
    // goes through EvaluateFactor.
    if (operations_[cursor_].Kind == TSearchKind::Condition)
      runs = dataset_.MatchedRuns(operations_[cursor_], options_);
    if (!runs) {
      combine(EvaluateFactor());
      continue;
    }
    ++cursor_;
    // Runs on the same index are intersected. Runs on different indexes stay apart and are turned
    // into sets at the end. For example, with an index on n, n >= 5 and n < 9 give runs like [p5,
    // end) and [0, p9), which leave [p5, p9).
    const auto same = std::find_if(narrowed.begin(), narrowed.end(),
                                   [&](const TIndexRuns& other) { return other.index == runs->index; });
    if (same == narrowed.end())
      narrowed.push_back(std::move(*runs));
    else
      same->Intersect(*runs);
  }
  for (const TIndexRuns& runs : narrowed) combine(dataset_.RecordsOf(runs));
  // result is always set here, because every factor went either into result or into narrowed, and
  // narrowed has just been combined in.
  return std::move(*result);
}

TRecordBitSet TSearchParser::EvaluateFactor() {
  const TSearchOperation& operation = operations_[cursor_++];
  switch (operation.Kind) {
    case TSearchKind::Not: {
      TRecordBitSet result = EvaluateFactor();
      // Not complements only within the table's record count, since the bit set keeps the bits
      // past the last record clear.
      result.Not();
      return result;
    }
    case TSearchKind::Open: {
      TRecordBitSet result = EvaluateExpression();
      ++cursor_;  // the closing parenthesis
      return result;
    }
    default:
      return EvaluateCondition(operation);
  }
}

TRecordBitSet TSearchParser::EvaluateCondition(const TSearchOperation& condition) {
  // The set is sized to the table's record count, and each record number the dataset lists is
  // marked in it.
  TRecordBitSet result(dataset_.DataManager()->RecordCount());
  std::vector<int32_t> records;
  dataset_.GetMatchedRecordsArray(condition, options_, records, false);
  for (const int32_t record : records) result.Set(record);
  return result;
}

// ---- evaluating for one record

bool TSearchParser::Matches(const uint8_t* record) {
  if (operations_.empty()) throw Exception("TSearchParser.Parse - Expression is blank.");
  record_ = record;
  cursor_ = 0;
  // This walks the same list as Evaluate but for one record buffer, and evaluates only what
  // decides the result.
  return MatchExpression();
}

bool TSearchParser::MatchExpression() {
  bool result = MatchTerm();
  while (At(TSearchKind::Or)) {
    ++cursor_;
    // Once the left side is true, the right term is skipped without testing. The cursor must still
    // move past it, so that the operators after it line up.
    if (result)
      SkipTerm();
    else
      result = MatchTerm();
  }
  return result;
}

bool TSearchParser::MatchTerm() {
  bool result = MatchFactor();
  while (At(TSearchKind::And)) {
    ++cursor_;
    // A false left side skips the remaining factors without testing them, but still advances the
    // cursor past each one.
    if (result)
      result = MatchFactor();
    else
      SkipFactor();
  }
  return result;
}

bool TSearchParser::MatchFactor() {
  const TSearchOperation& operation = operations_[cursor_++];
  switch (operation.Kind) {
    case TSearchKind::Not:
      return !MatchFactor();
    case TSearchKind::Open: {
      const bool result = MatchExpression();
      // This step passes over the group's Close.
      ++cursor_;
      return result;
    }
    default:
      return dataset_.IsRecordMatches(operation, options_, record_);
  }
}

void TSearchParser::SkipTerm() {
  SkipFactor();
  while (At(TSearchKind::And)) {
    ++cursor_;
    SkipFactor();
  }
}

void TSearchParser::SkipFactor() {
  while (At(TSearchKind::Not)) ++cursor_;
  if (!At(TSearchKind::Open)) {
    ++cursor_;
    return;
  }
  // For example, Open, Cond, Or, Open, Cond, Close, Close: the count goes 1, 2, 1, 0 and stops
  // after the last Close.
  int open = 0;
  do {
    if (At(TSearchKind::Open)) ++open;
    if (At(TSearchKind::Close)) --open;
    ++cursor_;
  } while (open > 0 && cursor_ < operations_.size());
}

}  // namespace quillo
