#ifndef MARADUNE_ANONYMIZER_TEXT_BUILDER_H_
#define MARADUNE_ANONYMIZER_TEXT_BUILDER_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace maradune::anonymizer {

// Builds a text from pieces appended in order, holding little more than
// the text while it grows. A growing string holds up to three times its
// text while it moves to a larger buffer, and the heap keeps the buffers it
// left resident; for an output of hundreds of megabytes that is what runs
// a call out of memory. A short text is one string; beyond a block, pieces
// go to blocks of pages of their own, given back to the system as soon as
// take() has copied them.
class TextBuilder {
 public:
  // `expected` is the size the text will likely have; only the first
  // block's room is taken from it.
  explicit TextBuilder(std::size_t expected);
  ~TextBuilder();
  TextBuilder(const TextBuilder&) = delete;
  TextBuilder& operator=(const TextBuilder&) = delete;

  // Throws std::bad_alloc when no memory is left for it.
  void append(std::string_view piece);

  // The bytes appended so far.
  std::size_t size() const { return size_; }

  // The text, leaving the builder empty. Passes an interruption point per
  // block it copies.
  std::string take();

 private:
  class PageBlock;

  std::string first_;
  std::vector<PageBlock> blocks_;  // after first_, in order
  std::size_t size_ = 0;
};

}  // namespace maradune::anonymizer

#endif  // MARADUNE_ANONYMIZER_TEXT_BUILDER_H_
