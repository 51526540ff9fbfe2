#pragma once
// PPMd variant G (Dmitry Shkarin's PPMII): the context model that codes one
// chunk of bytes with the range coder, ending with an escape from the root.
// One object holds a whole model and its heap; the heap is reused between
// chunks of the same memory size.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "codecs/PpmdHeap.h"
#include "codecs/PpmdRangeCoder.h"

namespace quillo::ppmd {

constexpr int kMaxModelOrder = 16;

struct State;
struct Context;

struct See {
  uint16_t summ;
  uint8_t shift, count;
  void Init(int value);
  uint32_t Mean();
  void Update();
};

class Model {
 public:
  // Prepares a fresh model of order 1 to 16 over `memoryBytes` of heap
  // (1 to 256 MiB); false when the heap cannot be allocated.
  bool Start(int order, uint32_t memoryBytes);

  // The heap's model memory, kept from the last Start.
  uint32_t MemoryBytes() const { return heap_.Size(); }

  // Restarts forced by an exhausted heap since Start.
  int ExhaustedRestarts() const { return exhaustedRestarts_; }

  void EncodeChunk(const uint8_t* in, size_t size, RangeEncoder& coder);
  // Appends the decoded bytes to out, never past `limit` bytes. Stops early
  // on a damaged stream; false when the stream holds more than the limit.
  bool DecodeChunk(RangeDecoder& coder, std::string& out, size_t limit);

 private:
  struct SubRange {
    uint32_t low, high, scale;
  };

  Context* ContextAt(uint32_t offset) const;
  State* StatesAt(uint32_t offset) const;
  uint32_t Offset(const void* p) const { return heap_.OffsetOf(p); }

  void Restart();
  void RestartExhausted();
  void UnmaskAll();
  State* StateOf(Context* context, uint8_t symbol);    // the symbol must be there
  State* FindState(Context* context, uint8_t symbol);  // null when it is not there
  // Successors: a pending unit, the text position a provisional successor
  // stands for (0 for a context), and whether it is a context.
  bool IsPendingUnit(uint32_t successor) const;
  uint32_t PendingText(uint32_t successor) const;
  bool IsContext(uint32_t successor) const;
  // Each is false when the heap is exhausted.
  bool GivePendingUnit(State* state);
  bool PayOwedUnit();
  // Null when the heap is exhausted. `belowTop`: the new context is below the
  // model's order, so a provisional successor of its symbol gets a unit.
  Context* CreateChild(Context* parent, State* parentState, const State& first, bool belowTop);
  uint16_t& BinaryCell(Context* context);
  See* EscapeEstimate(int unmasked);  // sets subRange_.scale

  void BinarySymbol(bool hit, State* rs, uint16_t& bs);
  void EncodeBinSymbol(int symbol);
  void EncodeSymbol1(int symbol);
  void EncodeSymbol2(int symbol);
  // Decodes the next symbol into foundState_; false at the end of the chunk
  // or where the stream is damaged.
  bool DecodeNext(RangeDecoder& coder);
  bool EscapeToSuffix();
  bool DecodeBinSymbol(RangeDecoder& coder);
  bool DecodeSymbol1(RangeDecoder& coder);
  bool DecodeSymbol2(RangeDecoder& coder);
  void HitFirst(State* p);  // the first symbol of a multi-symbol context
  void HitLater(State* p);  // any later symbol of it
  void MaskContext();
  void EscapeAll();  // from a context without masked symbols
  uint32_t UnmaskedFreq(const State* p) const;
  uint32_t MaskState(const State* p);
  void HitMasked(See* see, State* p, uint32_t low);
  void EscapeMasked(See* see, uint32_t unmaskedTotal);
  void Rescale();
  Context* CreateSuccessors(bool skip, State* p1);
  void UpdateModel();
  void AfterSymbol();

  Heap heap_;
  int maxOrder_ = 0;
  int exhaustedRestarts_ = 0;
  Context* minContext_ = nullptr;
  Context* maxContext_ = nullptr;
  State* foundState_ = nullptr;
  int numMasked_ = 0, initEsc_ = 0, orderFall_ = 0, prevSuccess_ = 0;
  int topOrderFall_ = 0;  // orderFall_ when the current symbol's coding began
  // States waiting for their pending units: their context, symbol and
  // place among the context's states when added.
  struct Owed {
    uint32_t context;
    uint8_t symbol, index;
  };
  std::vector<Owed> owed_;
  SubRange subRange_{};
  uint8_t charMask_[256] = {};  // 0xFF for a symbol not masked, else 0
  uint16_t binSumm_[128][16] = {};
  See see_[43][8] = {};
  See dummySee_{};
};

}  // namespace quillo::ppmd
