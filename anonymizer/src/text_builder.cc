/*
 * Collects pieces in a heap string until the next piece would take it past kBlockBytes, then in
 * page blocks mapped with mmap; take() joins first_ and the blocks in order into one string and
 * empties the builder. Once a block exists, every later piece goes to blocks, so the text keeps
 * its order.
 */
#include "text_builder.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "maradune/base/interruption.h"

namespace maradune::anonymizer {
namespace {

// Large enough that mapping a block and copying it out cost little beside
// filling it.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

}  // namespace

// Pages mapped for one block and unmapped with it: the heap would keep them
// resident after they are freed.
class TextBuilder::PageBlock {
 public:
  explicit PageBlock(std::size_t capacity)
      : data_(static_cast<char*>(
            mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))),
        capacity_(capacity) {
    // A failed mapping surfaces as std::bad_alloc, like a failed heap allocation.
    if (data_ == MAP_FAILED) throw std::bad_alloc();
  }
  // Leaves the source empty so that its destructor unmaps nothing; vector relies on this when it
  // grows.
  PageBlock(PageBlock&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  PageBlock& operator=(PageBlock&&) = delete;
  ~PageBlock() { release(); }

  std::size_t room() const { return capacity_ - size_; }
  std::string_view text() const { return {data_, size_}; }

  // Requires piece.size() <= room().
  void append(std::string_view piece) {
    std::memcpy(data_ + size_, piece.data(), piece.size());
    size_ += piece.size();
  }

  void release() {
    if (data_ != nullptr) munmap(data_, capacity_);
    data_ = nullptr;
    size_ = capacity_ = 0;
  }

 private:
  char* data_;
  std::size_t size_ = 0;
  std::size_t capacity_;
};

TextBuilder::TextBuilder(std::size_t expected) { first_.reserve(std::min(expected, kBlockBytes)); }

TextBuilder::~TextBuilder() = default;

void TextBuilder::append(std::string_view piece) {
  if (blocks_.empty() && first_.size() + piece.size() <= kBlockBytes) {
    first_.append(piece);
  } else {
    if (blocks_.empty() || blocks_.back().room() < piece.size()) {
      // A piece larger than a block gets a block of exactly its size; the room left in the
      // previous block stays unused.
      blocks_.emplace_back(std::max(piece.size(), kBlockBytes));
    }
    blocks_.back().append(piece);
  }
  size_ += piece.size();
}

std::string TextBuilder::take() {
  std::string text;
  if (blocks_.empty()) {
    text = std::move(first_);
  } else {
    text.reserve(size_);
    text.append(first_);
    // Swapping with an empty string frees first_'s buffer before the blocks are copied.
    std::string().swap(first_);
    for (PageBlock& block : blocks_) {
      base::interruption_point();
      text.append(block.text());
      block.release();
    }
    blocks_.clear();
  }
  first_ = std::string();
  size_ = 0;
  return text;
}

}  // namespace maradune::anonymizer
