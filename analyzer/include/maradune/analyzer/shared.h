#ifndef MARADUNE_ANALYZER_SHARED_H_
#define MARADUNE_ANALYZER_SHARED_H_

#include <atomic>
#include <concepts>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>

namespace maradune::analyzer {

// An immutable value shared by every record that holds it. Copying a holder
// copies one pointer; the value is destroyed with its last holder, on
// whatever thread that is, so records may outlive whoever made the value.
// An empty holder (default-constructed or moved-from) reads as T{}.
// Reads like a const T: compare it, convert it to const T&, and call the
// usual read-only members (size, empty, data, begin, end).
template <typename T>
class Shared {
 public:
  Shared() noexcept = default;

  // Takes the value over. Implicit, so records can be filled like values:
  // `d.entity_type = "PHONE_NUMBER";`
  template <typename U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, Shared> && std::convertible_to<U, T>)
  Shared(U&& value) : block_(new Block{T(std::forward<U>(value))}) {}  // NOLINT

  Shared(const Shared& other) noexcept : block_(other.block_) {
    if (block_ != nullptr) block_->refs.fetch_add(1, std::memory_order_relaxed);
  }
  Shared(Shared&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  Shared& operator=(Shared other) noexcept {
    std::swap(block_, other.block_);
    return *this;
  }
  ~Shared() {
    if (block_ != nullptr && block_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      delete block_;
    }
  }

  const T& get() const { return block_ != nullptr ? block_->value : empty_value(); }
  operator const T&() const { return get(); }  // NOLINT
  const T& operator*() const { return get(); }
  const T* operator->() const { return &get(); }

  // Whether `other` holds the very same value (not merely an equal one).
  bool same_as(const Shared& other) const { return block_ == other.block_; }

  bool empty() const requires requires(const T& t) { t.empty(); } { return get().empty(); }
  auto size() const requires requires(const T& t) { t.size(); } { return get().size(); }
  auto data() const requires requires(const T& t) { t.data(); } { return get().data(); }
  auto begin() const requires requires(const T& t) { t.begin(); } { return get().begin(); }
  auto end() const requires requires(const T& t) { t.end(); } { return get().end(); }

  // Compares values; two holders compare through the conversion to T.
  friend bool operator==(const Shared& a, const T& b) { return a.get() == b; }
  template <typename Stream = std::ostream>
    requires requires(Stream& os, const T& t) { os << t; }
  friend Stream& operator<<(Stream& os, const Shared& s) {
    return os << s.get();
  }

 private:
  template <typename>
  friend class SharedOptional;

  struct Block {
    T value;
    std::atomic<std::size_t> refs{1};
  };

  // The value for changing: the holder's own, copied first when others
  // share it.
  T& own_value() {
    if (block_ == nullptr) {
      block_ = new Block{T()};
    } else if (block_->refs.load(std::memory_order_acquire) != 1) {
      Shared copy(T(block_->value));
      std::swap(block_, copy.block_);
    }
    return block_->value;
  }

  static const T& empty_value() {
    static const T* const value = new T();  // never destroyed: holders may outlive statics
    return *value;
  }

  Block* block_ = nullptr;
};

using SharedString = Shared<std::string>;

// An optional value shared by its copies until one of them changes it:
// access through a non-const holder first gives that holder its own copy.
// Reads and fills like std::optional<T>; holding one costs a pointer.
template <typename T>
class SharedOptional {
 public:
  SharedOptional() noexcept = default;
  SharedOptional(std::nullopt_t) noexcept {}  // NOLINT
  // Shares `value` with its other holders.
  SharedOptional(Shared<T> value) noexcept : value_(std::move(value)) {}  // NOLINT
  template <typename U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, SharedOptional> &&
             !std::is_same_v<std::remove_cvref_t<U>, Shared<T>> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t> &&
             std::convertible_to<U, T>)
  SharedOptional(U&& value) : value_(T(std::forward<U>(value))) {}  // NOLINT

  bool has_value() const { return value_.block_ != nullptr; }
  explicit operator bool() const { return has_value(); }

  const T& operator*() const { return value_.get(); }
  const T* operator->() const { return &value_.get(); }
  T& operator*() { return value_.own_value(); }
  T* operator->() { return &value_.own_value(); }

  template <typename... Args>
  T& emplace(Args&&... args) {
    value_ = Shared<T>(T(std::forward<Args>(args)...));
    return value_.own_value();
  }
  void reset() { value_ = Shared<T>(); }

  friend bool operator==(const SharedOptional& a, std::nullopt_t) { return !a.has_value(); }

 private:
  Shared<T> value_;
};

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_SHARED_H_
