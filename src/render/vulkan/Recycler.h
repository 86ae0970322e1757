#pragma once
// What a frame builds anew each time, kept for the next frame instead of being freed: a frame's lists keep the
// memory they grew into, and a frame's objects reuse the blocks the last ones were made in. A steady frame then
// asks the heap for nothing. Frames in flight are few, but a pass may bind many pictures (a painting binds 16 a
// pass, and the sand night's slide pass records a few hundred calls when its sheets slide and tracks are
// stamped), so up to 512 of a kind are kept; past that, what is given back is freed.
#include <cstddef>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace lum::vulkan::detail {

// Enough for the calls of one kind that the frames in flight record (a painting's compose binds 16 pictures a
// pass, a pass binds many buffers alike, and a pass that rebuilds a picture's levels region by region dispatches
// dozens of times).
inline constexpr std::size_t kKeptForReuse = 512;

// Spare values, moved out and back in whole; a value given back is kept as it is (the giver empties it).
template <typename T>
class Recycler {
 public:
  Recycler() { spare_.reserve(kKeptForReuse); }

  T take() {
    std::lock_guard lock(lock_);
    if (spare_.empty()) return T{};
    T value = std::move(spare_.back());
    spare_.pop_back();
    return value;
  }

  void giveBack(T&& value) {
    std::lock_guard lock(lock_);
    if (spare_.size() < kKeptForReuse) spare_.push_back(std::move(value));
  }

  // One for the whole program, never destroyed, so that a frame released during the program's end still finds it.
  static Recycler& shared() {
    static auto* recycler = new Recycler();
    return *recycler;
  }

 private:
  std::mutex lock_;
  std::vector<T> spare_;
};

// Derive `T` from `RecycledStorage<T>` and `new T` takes the block a released `T` was made in.
template <typename T>
class RecycledStorage {
 public:
  static void* operator new(std::size_t bytes) {
    if (bytes == sizeof(T)) {
      if (void* block = Recycler<Block>::shared().take().memory) return block;
    }
    return ::operator new(bytes);
  }

  static void operator delete(void* memory, std::size_t bytes) {
    if (memory == nullptr) return;
    if (bytes != sizeof(T)) {
      ::operator delete(memory);
      return;
    }
    Block block{memory};
    Recycler<Block>::shared().giveBack(std::move(block));
    if (block.memory != nullptr) ::operator delete(memory);
  }

 private:
  // A block of `sizeof(T)` bytes; moving it hands the block over.
  struct Block {
    void* memory = nullptr;
    Block() = default;
    explicit Block(void* held) : memory(held) {}
    Block(Block&& other) noexcept : memory(std::exchange(other.memory, nullptr)) {}
    Block& operator=(Block&& other) noexcept {
      memory = std::exchange(other.memory, nullptr);
      return *this;
    }
  };
};

// A function object that a std::function too small to hold it keeps in a block reused from the last one of its
// kind released; one small enough to be held in place stays in place.
template <typename Call>
struct RecycledCall : RecycledStorage<RecycledCall<Call>> {
  Call call;

  template <typename... Arguments>
  decltype(auto) operator()(Arguments&&... arguments) {
    return call(std::forward<Arguments>(arguments)...);
  }
  template <typename... Arguments>
  decltype(auto) operator()(Arguments&&... arguments) const {
    return call(std::forward<Arguments>(arguments)...);
  }
};

template <typename Call>
RecycledCall<std::decay_t<Call>> recycledCall(Call&& call) {
  return RecycledCall<std::decay_t<Call>>{{}, std::forward<Call>(call)};
}

// A list taken from the spares when made and given back, emptied, when destroyed, so that it keeps the memory
// it grew into for the next one.
template <typename List>
class ReusedList {
 public:
  ReusedList() : list_(Recycler<List>::shared().take()) {}
  ReusedList(const ReusedList& other) : ReusedList() { list_ = other.list_; }
  ReusedList(ReusedList&& other) noexcept : list_(std::move(other.list_)) {}
  ReusedList& operator=(const ReusedList& other) {
    list_ = other.list_;
    return *this;
  }
  ReusedList& operator=(ReusedList&& other) noexcept {
    list_.swap(other.list_);
    return *this;
  }
  ~ReusedList() {
    if (list_.capacity() == 0) return;
    list_.clear();
    Recycler<List>::shared().giveBack(std::move(list_));
  }

  List& operator*() { return list_; }
  const List& operator*() const { return list_; }
  List* operator->() { return &list_; }
  const List* operator->() const { return &list_; }

 private:
  List list_;
};

}  // namespace lum::vulkan::detail
