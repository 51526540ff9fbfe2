#pragma once
// The record numbers of one index in key order: a sequence of int32 that
// inserts and erases at any position without moving the rest of the list.
// The entries live in chunks of at most kMaxChunk, in order; a Fenwick tree
// over the chunk sizes finds the chunk of a position in logarithmic time, so
// an insert or erase costs O(kMaxChunk + log n) and a position O(log n).
// Splitting or merging chunks, now and then, also builds the tree again
// over all chunks (about n / kMaxChunk steps).
// A lookup remembers its chunk, which makes the last steps of a binary
// search and walks along neighbouring positions cheap. That memory makes
// even the const calls unsafe to share between threads: the owning table's
// lock guards the list like every other part of it.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace quillo {

class IndexEntries {
 public:
  // A chunk that would grow past this is split in two; one that shrinks
  // below kMinChunk is merged with a neighbour.
  static constexpr size_t kMaxChunk = 1024;
  static constexpr size_t kMinChunk = kMaxChunk / 4;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = int32_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const int32_t*;
    using reference = const int32_t&;

    const_iterator() = default;
    reference operator*() const { return (*chunk_)[offset_]; }
    const_iterator& operator++() {
      if (++offset_ == chunk_->size()) {
        ++chunk_;
        offset_ = 0;
      }
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const const_iterator& other) const {
      return chunk_ == other.chunk_ && offset_ == other.offset_;
    }

   private:
    friend class IndexEntries;
    const_iterator(const std::vector<int32_t>* chunk, size_t offset)
        : chunk_(chunk), offset_(offset) {}

    const std::vector<int32_t>* chunk_ = nullptr;
    size_t offset_ = 0;
  };

  IndexEntries() = default;
  // Takes the values in their order, in full chunks.
  IndexEntries& operator=(const std::vector<int32_t>& values);

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear();

  // position < size().
  int32_t operator[](size_t position) const {
    const Place place = Locate(position);
    return chunks_[place.chunk][place.offset];
  }
  void set(size_t position, int32_t value) {
    const Place place = Locate(position);
    chunks_[place.chunk][place.offset] = value;
  }

  void push_back(int32_t value);
  // position <= size(); the value becomes the entry at position.
  void insert(size_t position, int32_t value);
  // position < size().
  void erase(size_t position);

  const_iterator begin() const { return {chunks_.data(), 0}; }
  const_iterator end() const { return {chunks_.data() + chunks_.size(), 0}; }
  // The entries from position on (position <= size()).
  const_iterator begin_at(size_t position) const;

  std::vector<int32_t> to_vector() const;

 private:
  struct Place {
    size_t chunk;
    size_t offset;
  };
  // The chunk holding position and where in it (position < size()).
  Place Locate(size_t position) const {
    const size_t offset = position - hintStart_;
    if (hintChunk_ < chunks_.size() && offset < chunks_[hintChunk_].size())
      return {hintChunk_, offset};
    return Search(position);
  }
  Place Search(size_t position) const;
  // Adds delta to the size of chunk in the tree.
  void Grow(size_t chunk, ptrdiff_t delta);
  // The sum of the sizes of the first count chunks.
  size_t Prefix(size_t count) const;
  // Builds the tree afresh after chunks were added or removed.
  void Rebuild();
  // Splits a full chunk in two halves.
  void Split(size_t chunk);
  // Joins a short chunk with a neighbour, or evens the two out when they
  // would not fit in one chunk.
  void Merge(size_t chunk);
  void ForgetHint() { hintChunk_ = kNoChunk; }

  static constexpr size_t kNoChunk = SIZE_MAX;

  std::vector<std::vector<int32_t>> chunks_;  // never an empty one
  // tree_[i] (1-based) sums the sizes of the chunks (i - lowbit(i), i].
  std::vector<size_t> tree_{0};
  size_t topStep_ = 0;  // the largest power of two not above chunks_.size()
  size_t size_ = 0;
  // The chunk of the last lookup and its first position.
  mutable size_t hintChunk_ = kNoChunk;
  mutable size_t hintStart_ = 0;
};

}  // namespace quillo
