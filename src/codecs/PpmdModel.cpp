#include "codecs/PpmdModel.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace quillo::ppmd {

// A symbol state: 6 bytes, the successor as a heap offset in two halves so
// that states pack on 2-byte boundaries inside 12-byte units. A successor is
// a context or a provisional one: the position in the text after the symbol,
// where the symbol that followed it lies. Below the model's order a
// provisional successor gets a pending unit of its own (an empty unit without
// a suffix, holding the text position), which becomes the context when the
// successor is built; states added on the way down from an escape get theirs
// one per later update, the latest first.
struct State {
  uint8_t symbol, freq;
  uint16_t successorLow, successorHigh;
  uint32_t Successor() const { return successorLow | (uint32_t{successorHigh} << 16); }
  void SetSuccessor(uint32_t v) {
    successorLow = static_cast<uint16_t>(v);
    successorHigh = static_cast<uint16_t>(v >> 16);
  }
};

// A context: one unit. A one-symbol context holds its state in place of the
// total frequency and the states' offset. The union tells the compiler that
// the two views share the bytes.
struct Context {
  struct Many {
    uint16_t summFreq, statsLow, statsHigh;
  };
  uint16_t numStats;
  union {
    Many many;
    State one;
  };
  uint16_t suffixLow, suffixHigh;
  State* OneState() { return &one; }
  uint32_t Stats() const { return many.statsLow | (uint32_t{many.statsHigh} << 16); }
  void SetStats(uint32_t v) {
    many.statsLow = static_cast<uint16_t>(v);
    many.statsHigh = static_cast<uint16_t>(v >> 16);
  }
  uint32_t Suffix() const { return suffixLow | (uint32_t{suffixHigh} << 16); }
  void SetSuffix(uint32_t v) {
    suffixLow = static_cast<uint16_t>(v);
    suffixHigh = static_cast<uint16_t>(v >> 16);
  }
};
static_assert(sizeof(State) == 6 && sizeof(Context) == kUnitSize);

namespace {

constexpr int kPeriodBits = 7, kTotBits = 14;
constexpr uint32_t kInterval = 1u << 7, kBinScale = 1u << kTotBits, kMaxFreq = 124;

constexpr uint16_t kInitBinEsc[16] = {0x3CDD, 0x1F3F, 0x59BF, 0x48F3, 0x5FFB, 0x5545,
                                      0x63D1, 0x5D9D, 0x64A1, 0x5ABC, 0x6632, 0x6051,
                                      0x68F6, 0x549B, 0x6BCA, 0x3AB0};
constexpr uint8_t kExpEscape[16] = {25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2};

struct Tables {
  uint8_t ns2Indx[256];    // SEE row by unmasked symbols - 1
  uint8_t ns2BSIndx[256];  // binary column by suffix symbols - 1
  constexpr Tables() : ns2Indx(), ns2BSIndx() {
    for (int i = 0; i < 256; ++i) {
      ns2Indx[i] = static_cast<uint8_t>(i < 4    ? i
                                        : i < 12 ? (i >> 1) + 2
                                        : i < 44 ? (i >> 2) + 5
                                                 : ((i - 44) >> 3) + 16);
      ns2BSIndx[i] = static_cast<uint8_t>(i < 6 ? 2 * i : i < 50 ? 12 : 14);
    }
  }
};
constexpr Tables kTables;
static_assert(kTables.ns2Indx[255] == 42);

uint32_t Mean(uint32_t summ) { return (summ + (1u << (kPeriodBits - 2))) >> kPeriodBits; }

}  // namespace

void See::Init(int value) {
  shift = kPeriodBits - 4;
  summ = static_cast<uint16_t>(value << shift);
  count = 3;
}

inline uint32_t See::Mean() {
  uint32_t value = summ >> shift;
  summ = static_cast<uint16_t>(summ - value);
  value &= 0x3FF;
  return value + (value == 0);
}

inline void See::Update() {
  if (shift < kPeriodBits && --count == 0) {
    summ = static_cast<uint16_t>(summ + summ);
    count = static_cast<uint8_t>(3 << shift++);
  }
}

inline Context* Model::ContextAt(uint32_t offset) const {
  return offset ? heap_.At<Context>(offset) : nullptr;
}
inline State* Model::StatesAt(uint32_t offset) const { return heap_.At<State>(offset); }

bool Model::Start(int order, uint32_t memoryBytes) {
  if (order < 1 || order > kMaxModelOrder || !heap_.Reserve(memoryBytes)) return false;
  maxOrder_ = order;
  exhaustedRestarts_ = 0;
  Restart();
  return true;
}

// Out of memory: a fresh model.
void Model::RestartExhausted() {
  ++exhaustedRestarts_;
  Restart();
}

void Model::UnmaskAll() { std::memset(charMask_, 0xFF, sizeof charMask_); }

inline bool Model::IsPendingUnit(uint32_t successor) const {
  if (heap_.IsText(successor)) return false;
  const Context* unit = heap_.At<Context>(successor);
  return unit->numStats == 0 && unit->Suffix() == 0;
}

inline uint32_t Model::PendingText(uint32_t successor) const {
  if (heap_.IsText(successor)) return successor;
  return IsPendingUnit(successor) ? heap_.At<Context>(successor)->Stats() : 0;
}

inline bool Model::IsContext(uint32_t successor) const {
  return !heap_.IsText(successor) && !IsPendingUnit(successor);
}

inline bool Model::GivePendingUnit(State* state) {
  const uint32_t offset = heap_.AllocContext();
  if (!offset) return false;
  Context* unit = heap_.At<Context>(offset);
  unit->numStats = 0;
  unit->SetStats(state->Successor());
  unit->SetSuffix(0);
  state->SetSuccessor(offset);
  return true;
}

// The latest state still waiting for its pending unit gets it; states that
// have left the model or been given a context meanwhile are passed over.
inline bool Model::PayOwedUnit() {
  while (!owed_.empty()) {
    const Owed owed = owed_.back();
    owed_.pop_back();
    Context* context = ContextAt(owed.context);
    // Mostly the state is still where it was added (never the first).
    State* state = nullptr;
    if (owed.index < context->numStats) {
      State* added = StatesAt(context->Stats()) + owed.index;
      if (added->symbol == owed.symbol) state = added;
    }
    if (!state) state = FindState(context, owed.symbol);
    if (state && state->Successor() && heap_.IsText(state->Successor()))
      return GivePendingUnit(state);
  }
  return true;
}

Context* Model::CreateChild(Context* parent, State* parentState, const State& first,
                            bool belowTop) {
  const uint32_t offset = IsPendingUnit(parentState->Successor()) ? parentState->Successor()
                                                                 : heap_.AllocContext();
  Context* child = ContextAt(offset);
  if (!child) return nullptr;
  child->numStats = 1;
  *child->OneState() = first;
  child->SetSuffix(Offset(parent));
  parentState->SetSuccessor(offset);
  if (belowTop && first.Successor() && heap_.IsText(first.Successor()) &&
      !GivePendingUnit(child->OneState()))
    return nullptr;
  return child;
}

// A fresh model: the root with all 256 symbols at frequency 1 and a chain of
// contexts of symbol 0 up to one below the model's order, where coding
// starts. The deepest zero's successor is provisional, at the start of the
// text: the first time that zero is coded, its context is built holding the
// chunk's first byte, as any provisional successor is built from the text.
void Model::Restart() {
  UnmaskAll();
  heap_.Reset();
  owed_.clear();
  Context* root = ContextAt(heap_.AllocContext());
  root->SetSuffix(0);
  root->numStats = 256;
  root->many.summFreq = 257;
  root->SetStats(heap_.AllocUnits(128));
  State* stats = StatesAt(root->Stats());
  for (int i = 0; i < 256; ++i) stats[i] = State{static_cast<uint8_t>(i), 1, 0, 0};
  Context* context = root;
  State* zero = stats;
  for (int order = 1; order < maxOrder_; ++order) {
    context = CreateChild(context, zero, State{0, 1, 0, 0}, false);
    zero = context->OneState();
  }
  zero->SetSuccessor(heap_.TextEnd());
  GivePendingUnit(zero);  // a fresh heap has room
  maxContext_ = minContext_ = context;
  foundState_ = zero;
  orderFall_ = 1;
  prevSuccess_ = 0;
  initEsc_ = 0;
  numMasked_ = 0;
  for (int i = 0; i < 128; ++i)
    for (int k = 0; k < 16; ++k)
      binSumm_[i][k] = static_cast<uint16_t>(kBinScale - kInitBinEsc[k] / (i + 2));
  for (int i = 0; i < 43; ++i)
    for (See& see : see_[i]) see.Init(4 * i + 10);
  dummySee_.shift = kPeriodBits;
  dummySee_.summ = 0;
  dummySee_.count = 64;
}

inline State* Model::StateOf(Context* context, uint8_t symbol) {
  if (context->numStats == 1) return context->OneState();
  State* p = StatesAt(context->Stats());
  while (p->symbol != symbol) ++p;
  return p;
}

// As StateOf, for a state that a rescale may have dropped meanwhile.
State* Model::FindState(Context* context, uint8_t symbol) {
  State* p = context->numStats == 1 ? context->OneState() : StatesAt(context->Stats());
  for (State* const end = p + context->numStats; p != end; ++p)
    if (p->symbol == symbol) return p;
  return nullptr;
}

inline uint16_t& Model::BinaryCell(Context* context) {
  const State* s = context->OneState();
  const Context* suffix = ContextAt(context->Suffix());
  return binSumm_[s->freq - 1][kTables.ns2BSIndx[suffix->numStats - 1] + prevSuccess_];
}

inline See* Model::EscapeEstimate(int unmasked) {
  Context* mc = minContext_;
  if (mc->numStats == 256) {
    subRange_.scale = 1;
    return &dummySee_;
  }
  const Context* suffix = ContextAt(mc->Suffix());
  See* see = &see_[kTables.ns2Indx[unmasked - 1]]
                  [(unmasked < suffix->numStats - mc->numStats) +
                   2 * (mc->many.summFreq < 11 * mc->numStats) + 4 * (numMasked_ > unmasked)];
  subRange_.scale = see->Mean();
  return see;
}

inline void Model::HitFirst(State* p) {
  subRange_.low = 0;
  subRange_.high = p->freq;
  prevSuccess_ = 2 * p->freq > subRange_.scale;
  foundState_ = p;
  p->freq = static_cast<uint8_t>(p->freq + 4);
  minContext_->many.summFreq = static_cast<uint16_t>(minContext_->many.summFreq + 4);
  if (p->freq > kMaxFreq) Rescale();
}

inline void Model::HitLater(State* p) {
  foundState_ = p;
  p->freq = static_cast<uint8_t>(p->freq + 4);
  minContext_->many.summFreq = static_cast<uint16_t>(minContext_->many.summFreq + 4);
  if (p[0].freq > p[-1].freq) {
    std::swap(p[0], p[-1]);
    foundState_ = --p;
    if (p->freq > kMaxFreq) Rescale();
  }
}

// Masks every symbol of the current context, for the contexts below.
inline void Model::MaskContext() {
  State* p = StatesAt(minContext_->Stats());
  numMasked_ = minContext_->numStats;
  for (State* const end = p + numMasked_; p != end; ++p) charMask_[p->symbol] = 0;
}

inline void Model::EscapeAll() {
  MaskContext();
  foundState_ = nullptr;
  subRange_.high = subRange_.scale;
}

// A one-symbol context: the symbol's probability is the binary cell's.
inline void Model::BinarySymbol(bool hit, State* rs, uint16_t& bs) {
  if (hit) {
    foundState_ = rs;
    rs->freq = static_cast<uint8_t>(rs->freq + (rs->freq < 128));
    subRange_.low = 0;
    subRange_.high = bs;
    bs = static_cast<uint16_t>(bs + kInterval - Mean(bs));
    prevSuccess_ = 1;
  } else {
    subRange_.low = bs;
    bs = static_cast<uint16_t>(bs - Mean(bs));
    subRange_.high = kBinScale;
    initEsc_ = kExpEscape[bs >> 10];
    numMasked_ = 1;
    charMask_[rs->symbol] = 0;
    prevSuccess_ = 0;
    foundState_ = nullptr;
  }
}

inline void Model::EncodeBinSymbol(int symbol) {
  State* rs = minContext_->OneState();
  __builtin_prefetch(heap_.Base() + rs->Successor());  // the likely next context
  BinarySymbol(rs->symbol == symbol, rs, BinaryCell(minContext_));
}

inline bool Model::DecodeBinSymbol(RangeDecoder& coder) {
  State* rs = minContext_->OneState();
  __builtin_prefetch(heap_.Base() + rs->Successor());
  uint16_t& bs = BinaryCell(minContext_);
  coder.ScaleShift(kTotBits);
  const bool hit = coder.Below(bs);
  // A code past the whole interval can only come from a damaged stream.
  if (!hit && !coder.Below(kBinScale)) return false;
  BinarySymbol(hit, rs, bs);
  return true;
}

inline void Model::EncodeSymbol1(int symbol) {
  subRange_.scale = minContext_->many.summFreq;
  State* p = StatesAt(minContext_->Stats());
  __builtin_prefetch(heap_.Base() + p->Successor());  // the likely next context
  if (p->symbol == symbol) return HitFirst(p);
  prevSuccess_ = 0;
  uint32_t lowCount = p->freq;
  for (int i = minContext_->numStats - 1; i > 0; --i) {
    ++p;
    if (p->symbol == symbol) {
      subRange_.low = lowCount;
      subRange_.high = lowCount + p->freq;
      return HitLater(p);
    }
    lowCount += p->freq;
  }
  subRange_.low = lowCount;
  EscapeAll();
}

inline bool Model::DecodeSymbol1(RangeDecoder& coder) {
  subRange_.scale = minContext_->many.summFreq;
  State* p = StatesAt(minContext_->Stats());
  __builtin_prefetch(heap_.Base() + p->Successor());
  if (subRange_.scale == 0) return false;
  coder.Scale(subRange_.scale);
  uint32_t high = p->freq;
  if (coder.Below(high)) {
    HitFirst(p);
    return true;
  }
  prevSuccess_ = 0;
  for (int i = minContext_->numStats - 1; i > 0; --i) {
    high += (++p)->freq;
    if (coder.Below(high)) {
      subRange_.low = high - p->freq;
      subRange_.high = high;
      HitLater(p);
      return true;
    }
  }
  if (!coder.Below(subRange_.scale)) return false;  // past the escape: damaged
  subRange_.low = high;
  EscapeAll();
  return true;
}

// The state's frequency when its symbol is not masked, else 0. Without
// branches: the masks follow no pattern.
inline uint32_t Model::UnmaskedFreq(const State* p) const { return p->freq & charMask_[p->symbol]; }

// As UnmaskedFreq, and masks the symbol.
inline uint32_t Model::MaskState(const State* p) {
  const uint8_t symbol = p->symbol;  // read before the mask store, which may alias it
  const uint32_t freq = UnmaskedFreq(p);
  charMask_[symbol] = 0;
  return freq;
}

// Codes in a context some of whose symbols are masked by the contexts
// escaped from: the unmasked symbols share the interval with the SEE
// estimate of the escape. On an escape every symbol of the context is
// masked for the contexts below: the encoder masks them as it passes, the
// decoder, which passes them before it knows, afterwards.
inline void Model::EncodeSymbol2(int symbol) {
  See* see = EscapeEstimate(minContext_->numStats - numMasked_);
  State* p = StatesAt(minContext_->Stats());
  State* const end = p + minContext_->numStats;
  State* found = nullptr;
  uint32_t total = 0, low = 0;
  // The coded symbol is never masked: it would have been found above.
  for (; p != end; ++p) {
    if (p->symbol == symbol) {
      found = p;
      low = total;
    }
    total += MaskState(p);
  }
  subRange_.scale += total;
  if (found) return HitMasked(see, found, low);
  numMasked_ = minContext_->numStats;
  EscapeMasked(see, total);
}

inline bool Model::DecodeSymbol2(RangeDecoder& coder) {
  See* see = EscapeEstimate(minContext_->numStats - numMasked_);
  State* p = StatesAt(minContext_->Stats());
  uint32_t total = 0;
  for (State* const end = p + minContext_->numStats; p != end; ++p) total += UnmaskedFreq(p);
  subRange_.scale += total;
  coder.Scale(subRange_.scale);
  if (!coder.Below(total)) {
    if (!coder.Below(subRange_.scale)) return false;  // past the escape: damaged
    MaskContext();
    EscapeMasked(see, total);
    return true;
  }
  // A masked state adds nothing, so the search cannot stop at one.
  uint32_t low = 0;
  for (p = StatesAt(minContext_->Stats());; ++p) {
    const uint32_t high = low + UnmaskedFreq(p);
    if (coder.Below(high)) break;
    low = high;
  }
  HitMasked(see, p, low);
  return true;
}

// A symbol found after an escape, at cumulative frequency `low` among the
// unmasked ones.
inline void Model::HitMasked(See* see, State* p, uint32_t low) {
  subRange_.low = low;
  subRange_.high = low + p->freq;
  see->Update();
  foundState_ = p;
  p->freq = static_cast<uint8_t>(p->freq + 4);
  minContext_->many.summFreq = static_cast<uint16_t>(minContext_->many.summFreq + 4);
  if (p->freq > kMaxFreq) Rescale();
  UnmaskAll();
}

// An escape from a context with masked symbols.
inline void Model::EscapeMasked(See* see, uint32_t unmaskedTotal) {
  subRange_.low = unmaskedTotal;
  subRange_.high = subRange_.scale;
  see->summ = static_cast<uint16_t>(see->summ + subRange_.scale);
  foundState_ = nullptr;
}

// Halves the frequencies of the current context, drops the symbols that
// reach 0 and keeps the states sorted by frequency.
void Model::Rescale() {
  Context* mc = minContext_;
  State* stats = StatesAt(mc->Stats());
  const int oldNumStats = mc->numStats;
  int i = mc->numStats - 1;
  State* p = foundState_;
  for (; p != stats; --p) std::swap(p[0], p[-1]);
  stats->freq = static_cast<uint8_t>(stats->freq + 4);
  mc->many.summFreq = static_cast<uint16_t>(mc->many.summFreq + 4);
  int escFreq = mc->many.summFreq - p->freq;
  const int adder = orderFall_ != 0;
  p->freq = static_cast<uint8_t>((p->freq + adder) >> 1);
  mc->many.summFreq = p->freq;
  do {
    escFreq -= (++p)->freq;
    p->freq = static_cast<uint8_t>((p->freq + adder) >> 1);
    mc->many.summFreq = static_cast<uint16_t>(mc->many.summFreq + p->freq);
    if (p[0].freq > p[-1].freq) {
      State* p1 = p;
      const State moved = *p1;
      do p1[0] = p1[-1];
      while (--p1 != stats && moved.freq > p1[-1].freq);
      *p1 = moved;
    }
  } while (--i);
  if (p->freq == 0) {
    do ++i;
    while ((--p)->freq == 0);
    for (State* dropped = p + 1; dropped != stats + oldNumStats; ++dropped)
      if (IsPendingUnit(dropped->Successor())) heap_.FreeUnits(dropped->Successor(), 1);
    escFreq += i;
    mc->numStats = static_cast<uint16_t>(mc->numStats - i);
    if (mc->numStats == 1) {
      State only = *stats;
      do {
        only.freq = static_cast<uint8_t>(only.freq - (only.freq >> 1));
        escFreq >>= 1;
      } while (escFreq > 1);
      heap_.FreeUnits(Offset(stats), (oldNumStats + 1) >> 1);
      *(foundState_ = mc->OneState()) = only;
      return;
    }
  }
  escFreq -= escFreq >> 1;
  mc->many.summFreq = static_cast<uint16_t>(mc->many.summFreq + escFreq);
  const int n0 = (oldNumStats + 1) >> 1, n1 = (mc->numStats + 1) >> 1;
  if (n0 != n1) mc->SetStats(heap_.ShrinkUnits(mc->Stats(), n0, n1));
  foundState_ = StatesAt(mc->Stats());
}

// Turns the provisional successors of the found symbol along the suffix
// chain into contexts; null when the heap is exhausted.
Context* Model::CreateSuccessors(bool skip, State* p1) {
  Context* pc = minContext_;
  const uint32_t upBranch = PendingText(foundState_->Successor());
  State* ps[kMaxModelOrder + 1];
  int n = 0;
  State* p = nullptr;
  if (!skip) {
    ps[n++] = foundState_;
    if (!pc->Suffix()) goto noLoop;
  }
  if (p1) {
    p = p1;
    pc = ContextAt(pc->Suffix());
    goto loopEntry;
  }
  do {
    pc = ContextAt(pc->Suffix());
    p = StateOf(pc, foundState_->symbol);
  loopEntry:
    if (PendingText(p->Successor()) != upBranch) {
      pc = ContextAt(p->Successor());
      break;
    }
    ps[n++] = p;
  } while (pc->Suffix());
noLoop:
  if (n == 0) return pc;
  State up{heap_.Base()[upBranch], 0, 0, 0};
  up.SetSuccessor(upBranch + 1);
  if (pc->numStats != 1) {
    p = StateOf(pc, up.symbol);
    const uint32_t cf = p->freq - 1u;
    const uint32_t s0 = pc->many.summFreq - pc->numStats - cf;
    up.freq = static_cast<uint8_t>(
        1 + ((2 * cf <= s0) ? (5 * cf > s0) : ((2 * cf + 3 * s0 - 1) / (2 * s0))));
  } else {
    up.freq = pc->OneState()->freq;
  }
  // The new contexts run up to the order above the found symbol's context
  // (to its order when skipping the found symbol).
  int order = maxOrder_ - orderFall_ + !skip - n + 1;
  do {
    pc = CreateChild(pc, ps[--n], up, order++ < maxOrder_);
    if (!pc) return nullptr;
  } while (n);
  return pc;
}

void Model::UpdateModel() {
  const State fs = *foundState_;
  State* p = nullptr;
  Context* pc = ContextAt(minContext_->Suffix());
  if (pc && (!orderFall_ || fs.freq < kMaxFreq / 4)) {
    p = StateOf(pc, fs.symbol);
    // At the model's order, a suffix whose state for the symbol already
    // leads to a context hands that context on unchanged: its frequency stays.
    if (!orderFall_ && IsContext(p->Successor())) {
      foundState_->SetSuccessor(p->Successor());
      minContext_ = maxContext_ = ContextAt(p->Successor());
      return;
    }
    if (fs.freq >= kMaxFreq / 4) {
      p = nullptr;
    } else if (pc->numStats != 1) {
      if (p != StatesAt(pc->Stats()) && p[0].freq >= p[-1].freq) {
        std::swap(p[0], p[-1]);
        --p;
      }
      if (p->freq < 108) {
        p->freq = static_cast<uint8_t>(p->freq + 2);
        pc->many.summFreq = static_cast<uint16_t>(pc->many.summFreq + 2);
      }
    } else {
      p->freq = static_cast<uint8_t>(p->freq + (p->freq < 32));
    }
  }
  if (!orderFall_) {
    minContext_ = maxContext_ = CreateSuccessors(true, p);
    if (!minContext_) return RestartExhausted();
    foundState_->SetSuccessor(Offset(minContext_));
    return;
  }
  if (!heap_.PutText(fs.symbol) || !PayOwedUnit()) return RestartExhausted();
  uint32_t successor = heap_.TextEnd();
  uint32_t fsSuccessor = fs.Successor();
  if (fsSuccessor) {
    if (PendingText(fsSuccessor)) {
      Context* created = CreateSuccessors(false, p);
      if (!created) return RestartExhausted();
      fsSuccessor = Offset(created);
    }
    if (!--orderFall_) {
      successor = fsSuccessor;
      if (maxContext_ != minContext_) heap_.UnputText();
    }
  } else {
    foundState_->SetSuccessor(successor);
    if (!GivePendingUnit(foundState_)) return RestartExhausted();
    fsSuccessor = Offset(minContext_);
  }
  // Only the context coding started in can be at the model's order.
  const bool startedAtTop = topOrderFall_ == 0;
  const uint32_t ns = minContext_->numStats;
  const uint32_t s0 = minContext_->many.summFreq - ns - (fs.freq - 1u);
  for (pc = maxContext_; pc != minContext_; pc = ContextAt(pc->Suffix())) {
    uint32_t ns1 = pc->numStats;
    if (ns1 != 1) {
      if ((ns1 & 1) == 0) {
        const uint32_t stats = heap_.ExpandUnits(pc->Stats(), ns1 >> 1);
        if (!stats) return RestartExhausted();
        pc->SetStats(stats);
      }
      pc->many.summFreq =
          static_cast<uint16_t>(pc->many.summFreq + (2 * ns1 < ns) +
                                2 * ((4 * ns1 <= ns) & (pc->many.summFreq <= 8 * ns1)));
    } else {
      const uint32_t stats = heap_.AllocUnits(1);
      if (!stats) return RestartExhausted();
      State* first = StatesAt(stats);
      *first = *pc->OneState();
      pc->SetStats(stats);
      first->freq =
          static_cast<uint8_t>(first->freq < kMaxFreq / 4 - 1 ? first->freq * 2 : kMaxFreq - 4);
      pc->many.summFreq = static_cast<uint16_t>(first->freq + initEsc_ + (ns > 3));
    }
    uint32_t cf = 2 * fs.freq * (pc->many.summFreq + 6u);
    const uint32_t sf = s0 + pc->many.summFreq;
    if (cf < 6 * sf) {
      cf = 1 + (cf > sf) + (cf >= 4 * sf);
      pc->many.summFreq = static_cast<uint16_t>(pc->many.summFreq + 3);
    } else {
      cf = 4 + (cf >= 9 * sf) + (cf >= 12 * sf) + (cf >= 15 * sf);
      pc->many.summFreq = static_cast<uint16_t>(pc->many.summFreq + cf);
    }
    State* added = StatesAt(pc->Stats()) + ns1;
    added->SetSuccessor(successor);
    added->symbol = fs.symbol;
    added->freq = static_cast<uint8_t>(cf);
    pc->numStats = static_cast<uint16_t>(++ns1);
    if (heap_.IsText(successor) && !(startedAtTop && pc == maxContext_))
      owed_.push_back(Owed{Offset(pc), fs.symbol, static_cast<uint8_t>(ns1 - 1)});
  }
  maxContext_ = minContext_ = ContextAt(fsSuccessor);
}

inline void Model::AfterSymbol() {
  if (!orderFall_ && IsContext(foundState_->Successor())) {
    minContext_ = maxContext_ = ContextAt(foundState_->Successor());
    // The next symbol reads the context's states first.
    if (minContext_->numStats != 1) __builtin_prefetch(heap_.Base() + minContext_->Stats());
    return;
  }
  UpdateModel();
}

// After an escape: the nearest suffix with symbols not yet masked; false
// past the root (the end of the chunk).
inline bool Model::EscapeToSuffix() {
  do {
    ++orderFall_;
    minContext_ = ContextAt(minContext_->Suffix());
    if (!minContext_) return false;
  } while (minContext_->numStats == numMasked_);
  return true;
}

void Model::EncodeChunk(const uint8_t* in, size_t size, RangeEncoder& coder) {
  for (size_t i = 0;; ++i) {
    const int symbol = i < size ? in[i] : -1;  // -1: the end marker, in no context
    topOrderFall_ = orderFall_;
    // The suffix is wanted soon: by the binary cell, the escape estimate or
    // the model update.
    __builtin_prefetch(heap_.Base() + minContext_->Suffix());
    if (minContext_->numStats != 1) {
      EncodeSymbol1(symbol);
      coder.Encode(subRange_.low, subRange_.high, subRange_.scale);
    } else {
      EncodeBinSymbol(symbol);
      coder.EncodeShift(subRange_.low, subRange_.high, kTotBits);
    }
    while (!foundState_) {
      coder.Normalize();
      if (!EscapeToSuffix()) return coder.Flush();
      EncodeSymbol2(symbol);
      coder.Encode(subRange_.low, subRange_.high, subRange_.scale);
    }
    AfterSymbol();
    coder.Normalize();
    if (coder.Overflowed()) return;
  }
}

inline bool Model::DecodeNext(RangeDecoder& coder) {
  topOrderFall_ = orderFall_;
  __builtin_prefetch(heap_.Base() + minContext_->Suffix());  // as in EncodeChunk
  if (minContext_->numStats != 1) {
    if (!DecodeSymbol1(coder)) return false;
  } else if (!DecodeBinSymbol(coder)) {
    return false;
  }
  coder.Remove(subRange_.low, subRange_.high);
  while (!foundState_) {
    coder.Normalize();
    if (!EscapeToSuffix() || !DecodeSymbol2(coder)) return false;
    coder.Remove(subRange_.low, subRange_.high);
  }
  return true;
}

bool Model::DecodeChunk(RangeDecoder& coder, std::string& out, size_t limit) {
  size_t size = out.size();
  char* data = out.data();
  bool fits = true;
  while (DecodeNext(coder)) {
    if (size == out.size()) {  // the buffer is full: grow it towards the limit
      if (size >= limit) {
        fits = false;
        break;
      }
      out.resize(std::min(limit, 2 * size + 4096));
      data = out.data();
    }
    data[size++] = static_cast<char>(foundState_->symbol);
    AfterSymbol();
    coder.Normalize();
  }
  out.resize(size);
  return fits;
}

}  // namespace quillo::ppmd
