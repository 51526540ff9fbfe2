/*
 * Implements the chunked list of record numbers. chunks_ holds the entries in order, tree_ is a
 * 1-based Fenwick tree over the chunk sizes, and hintChunk_/hintStart_ cache the last lookup.
 * Edits that keep the number of chunks adjust the tree only along one path through Grow. Split,
 * the joining case of Merge, assignment and clear change the chunk count and call Rebuild. Each
 * edit either keeps the hinted chunk's start, moves the hint, or forgets it, so Locate's fast path
 * never returns a stale place.
 */
#include "brisa/tables/IndexEntries.h"

#include <algorithm>
#include <bit>

namespace quillo {
namespace {

// Lowest set bit through two's complement: 12 (binary 1100) gives 4, and 0 gives 0.
size_t LowBit(size_t i) {
  return i & (~i + 1);
}

}  // namespace

IndexEntries& IndexEntries::operator=(const std::vector<int32_t>& values) {
  chunks_.clear();
  // Rounds up: 2500 values make three chunks of 1024, 1024 and 452.
  chunks_.reserve((values.size() + kMaxChunk - 1) / kMaxChunk);
  for (size_t from = 0; from < values.size(); from += kMaxChunk) {
    const size_t to = std::min(values.size(), from + kMaxChunk);
    chunks_.emplace_back(values.begin() + static_cast<ptrdiff_t>(from),
                         values.begin() + static_cast<ptrdiff_t>(to));
  }
  size_ = values.size();
  // Rebuild also forgets the hint, which may name a chunk that no longer exists.
  Rebuild();
  return *this;
}

void IndexEntries::clear() {
  chunks_.clear();
  size_ = 0;
  Rebuild();
}

IndexEntries::Place IndexEntries::Search(size_t position) const {
  // Down the tree: the most chunks whose sizes sum to no more than position.
  size_t chunk = 0, rest = position;
  // topStep_ starts at the largest power of two that is not above the chunk count. With sizes
  // 1024, 1024, 500 and position 2100, tree_[2] = 2048 fits (chunk 2, rest 52), while tree_[3] =
  // 500 does not. The result is chunk index 2 at offset 52.
  for (size_t step = topStep_; step != 0; step >>= 1) {
    if (chunk + step < tree_.size() && tree_[chunk + step] <= rest) {
      chunk += step;
      rest -= tree_[chunk];
    }
  }
  // position - rest is the found chunk's first position, 2048 in that example.
  hintChunk_ = chunk;
  hintStart_ = position - rest;
  return {chunk, rest};
}

size_t IndexEntries::Prefix(size_t count) const {
  size_t sum = 0;
  for (size_t i = count; i != 0; i -= LowBit(i)) sum += tree_[i];
  return sum;
}

void IndexEntries::Grow(size_t chunk, ptrdiff_t delta) {
  // Chunk c (0-based) is tree node c + 1; a negative delta goes through signed arithmetic.
  for (size_t i = chunk + 1; i < tree_.size(); i += LowBit(i))
    tree_[i] = static_cast<size_t>(static_cast<ptrdiff_t>(tree_[i]) + delta);
}

void IndexEntries::Rebuild() {
  const size_t count = chunks_.size();
  // Slot 0 stays unused, so even a list with no chunks has a tree of size 1.
  tree_.assign(count + 1, 0);
  for (size_t i = 1; i <= count; ++i) {
    tree_[i] += chunks_[i - 1].size();
    const size_t parent = i + LowBit(i);
    // Each node passes its finished sum once to its parent i + lowbit(i), which builds the tree in
    // linear time.
    if (parent <= count) tree_[parent] += tree_[i];
  }
  // bit_floor(0) is 0, so Search's loop does not run on an empty list.
  topStep_ = std::bit_floor(count);
  ForgetHint();
}

void IndexEntries::push_back(int32_t value) {
  if (chunks_.empty() || chunks_.back().size() >= kMaxChunk) {
    // A chunk added last only extends the tree: its node sums the chunks
    // it covers, all before it so far.
    chunks_.emplace_back();
    const size_t node = chunks_.size();
    // node - LowBit(node) chunks lie before this node's range, and the new chunk is still empty.
    // With three full chunks, node 4 gets size_ - Prefix(0) = 3072.
    tree_.push_back(size_ - Prefix(node - LowBit(node)));
    topStep_ = std::bit_floor(node);
  }
  chunks_.back().push_back(value);
  // Grow then counts the new value in the new node and every node above it.
  Grow(chunks_.size() - 1, 1);
  ++size_;
  hintChunk_ = chunks_.size() - 1;
  hintStart_ = size_ - chunks_.back().size();
}

void IndexEntries::insert(size_t position, int32_t value) {
  // The end position goes to push_back because Locate needs position < size().
  if (position == size_) {
    push_back(value);
    return;
  }
  Place place = Locate(position);
  // Splitting rebuilds the tree and forgets the hint, so the position is looked up again in
  // whichever half now holds it.
  if (chunks_[place.chunk].size() >= kMaxChunk) {
    Split(place.chunk);
    place = Locate(position);
  }
  // The lookup left the hint on this chunk, whose start the insert keeps.
  std::vector<int32_t>& chunk = chunks_[place.chunk];
  chunk.insert(chunk.begin() + static_cast<ptrdiff_t>(place.offset), value);
  Grow(place.chunk, 1);
  ++size_;
}

void IndexEntries::erase(size_t position) {
  const Place place = Locate(position);
  std::vector<int32_t>& chunk = chunks_[place.chunk];
  chunk.erase(chunk.begin() + static_cast<ptrdiff_t>(place.offset));
  Grow(place.chunk, -1);
  --size_;
  // Removing the last entry clears the list, which keeps the rule that no chunk is empty.
  if (size_ == 0)
    clear();
  else if (chunk.size() < kMinChunk && chunks_.size() > 1)
    Merge(place.chunk);
}

void IndexEntries::Split(size_t chunk) {
  std::vector<int32_t>& full = chunks_[chunk];
  const auto half = static_cast<ptrdiff_t>(full.size() / 2);
  std::vector<int32_t> upper(full.begin() + half, full.end());
  full.resize(static_cast<size_t>(half));
  chunks_.insert(chunks_.begin() + static_cast<ptrdiff_t>(chunk) + 1, std::move(upper));
  Rebuild();
}

void IndexEntries::Merge(size_t chunk) {
  // With the shorter neighbour, which more likely fits.
  const bool withNext = chunk == 0 || (chunk + 1 < chunks_.size() &&
                                       chunks_[chunk + 1].size() < chunks_[chunk - 1].size());
  // Chunk 0 has only a following neighbour; the last chunk falls to the previous one.
  const size_t left = withNext ? chunk : chunk - 1;
  std::vector<int32_t>& first = chunks_[left];
  std::vector<int32_t>& second = chunks_[left + 1];
  const size_t total = first.size() + second.size();
  if (total <= kMaxChunk) {
    first.insert(first.end(), second.begin(), second.end());
    chunks_.erase(chunks_.begin() + static_cast<ptrdiff_t>(left) + 1);
    Rebuild();
    return;
  }
  // The two share the entries instead. With 200 and 1000 entries, half is 600, so the first 400 of
  // the second move to the first, leaving 600 in each.
  const size_t half = total / 2;
  const auto moved = static_cast<ptrdiff_t>(half) - static_cast<ptrdiff_t>(first.size());
  if (moved > 0) {
    first.insert(first.end(), second.begin(), second.begin() + moved);
    second.erase(second.begin(), second.begin() + moved);
  } else {
    second.insert(second.begin(), first.begin() + static_cast<ptrdiff_t>(half), first.end());
    first.resize(half);
  }
  // The chunk count is unchanged, so the tree is patched by ±moved. Positions shift between the
  // two chunks, so the hint is dropped.
  Grow(left, moved);
  Grow(left + 1, -moved);
  ForgetHint();
}

IndexEntries::const_iterator IndexEntries::begin_at(size_t position) const {
  // The end position is handled here because Locate requires position < size().
  if (position == size_) return end();
  const Place place = Locate(position);
  return {chunks_.data() + place.chunk, place.offset};
}

std::vector<int32_t> IndexEntries::to_vector() const {
  std::vector<int32_t> values;
  values.reserve(size_);
  for (const std::vector<int32_t>& chunk : chunks_)
    values.insert(values.end(), chunk.begin(), chunk.end());
  return values;
}

}  // namespace quillo
