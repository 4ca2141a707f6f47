// A sequence with indexed access whose removals cost O(1) amortised when
// they come near one another: the file list's rows.

#ifndef QUILVARDEN_CORE_FILELIST_GAP_VECTOR_H_
#define QUILVARDEN_CORE_FILELIST_GAP_VECTOR_H_

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace quilvarden {

// Elements in order, held in one block with a gap of unused slots at the
// place of the last removal. Reading element i and appending cost O(1)
// (appending amortised). Erasing element i costs O(|i - g|), where g is the
// place of the previous erase, so erasures at a place that only moves one
// way (a run removing the row at its position, from the first row to the
// last) cost O(1) amortised each, wherever that place is. The gap never
// holds more slots than there are elements, once past a small size: a gap
// that grows larger is closed and its memory returned, at a cost paid by
// the erasures that made it.
//
// T must be default-constructible and movable; a slot in the gap holds a
// moved-from or default T.
template <typename T>
class GapVector {
 public:
  size_t size() const { return slots_.size() - gap_size_; }
  bool empty() const { return size() == 0; }

  T& operator[](size_t index) { return slots_[Slot(index)]; }
  const T& operator[](size_t index) const { return slots_[Slot(index)]; }

  void push_back(T value) {
    if (gap_size_ > 0 && gap_begin_ + gap_size_ == slots_.size()) {
      // The gap is at the end: fill its first slot.
      slots_[gap_begin_++] = std::move(value);
      --gap_size_;
      return;
    }
    slots_.push_back(std::move(value));
  }

  // Removes element `index` (below size()); the elements after it move up
  // by one place and keep their order.
  void erase(size_t index) {
    MoveGapTo(index);
    // Element `index` now sits just after the gap: widen the gap over it.
    slots_[gap_begin_ + gap_size_] = T();
    ++gap_size_;
    if (gap_size_ > size() && gap_size_ >= kMinGapToClose) CloseGap();
  }

  // Removes every element and returns the memory.
  void clear() {
    std::vector<T>().swap(slots_);
    gap_begin_ = 0;
    gap_size_ = 0;
  }

  // Slots held, elements and gap together (for tests of the memory bound).
  size_t slot_count() const { return slots_.size(); }

 private:
  // Gaps smaller than this stay open: closing them saves little memory.
  static constexpr size_t kMinGapToClose = 1024;

  size_t Slot(size_t index) const {
    return index < gap_begin_ ? index : index + gap_size_;
  }

  // Moves the gap so that it begins just before element `index`.
  void MoveGapTo(size_t index) {
    if (index < gap_begin_) {
      // Elements [index, gap_begin_) move to the far side of the gap.
      auto first = slots_.begin() + static_cast<std::ptrdiff_t>(index);
      auto last = slots_.begin() + static_cast<std::ptrdiff_t>(gap_begin_);
      std::move_backward(first, last,
                         last + static_cast<std::ptrdiff_t>(gap_size_));
    } else if (index > gap_begin_) {
      // Elements after the gap, up to element `index`, move to its near
      // side.
      auto first =
          slots_.begin() + static_cast<std::ptrdiff_t>(gap_begin_ + gap_size_);
      auto last =
          slots_.begin() + static_cast<std::ptrdiff_t>(index + gap_size_);
      std::move(first, last,
                slots_.begin() + static_cast<std::ptrdiff_t>(gap_begin_));
    }
    gap_begin_ = index;
  }

  // Moves the elements after the gap down over it and gives back the memory
  // the gap held.
  void CloseGap() {
    MoveGapTo(size());
    slots_.resize(gap_begin_);
    slots_.shrink_to_fit();
    gap_size_ = 0;
  }

  std::vector<T> slots_;
  size_t gap_begin_ = 0;  // slots [gap_begin_, gap_begin_ + gap_size_) hold
  size_t gap_size_ = 0;   // no element
};

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_FILELIST_GAP_VECTOR_H_
