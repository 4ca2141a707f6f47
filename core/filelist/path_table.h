// The table of listed paths, which refuses a path that is already listed.

#ifndef QUILVARDEN_CORE_FILELIST_PATH_TABLE_H_
#define QUILVARDEN_CORE_FILELIST_PATH_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quilvarden {

// CRC-32 of the path's bytes: the table's hash. No byte is folded or
// changed.
uint32_t HashPath(std::string_view path);

// Refuses a path only when the same bytes are already held: paths whose
// CRC-32 collide are both held, and a CRC-32 of 0 is a hash like any other.
// Lookups, insertions and removals take constant time on average.
//
// One flat block of slots, each the CRC-32 beside the address of the held
// string, searched by linear probing: a lookup compares the bytes only of
// strings whose CRC-32 matches. The block doubles when it is three quarters
// full and is never left with markers of removed strings, so a list that is
// emptied by a run stays as fast to search as a fresh one.
//
// The table does not copy the paths. It holds the caller's strings by
// address: a string given to Insert must stay at that address, and keep
// its bytes, until Remove, Replace (which changes the bytes for the
// caller), ClearTable or the table's end.
class PathTable {
 public:
  // Large enough for millions of rows; memory is taken as paths are held,
  // not up front.
  static constexpr size_t kDefaultCapacity = 16u * 1024u * 1024u;

  enum class InsertResult : uint8_t {
    kInserted,     // the string is now held
    kAlreadyHeld,  // a held string has the same bytes; nothing changed
    kFull,         // `capacity()` strings are held; nothing changed
  };

  explicit PathTable(size_t capacity = kDefaultCapacity);
  PathTable(const PathTable&) = delete;
  PathTable& operator=(const PathTable&) = delete;

  // Whether a held string has exactly the bytes of `path`.
  bool Contains(std::string_view path) const;

  // Holds `*path` unless a held string has the same bytes or the table is
  // full.
  InsertResult Insert(const std::string* path);

  // Forgets the string at `path`. Nothing changes when that string is not
  // held.
  void Remove(const std::string* path);

  // Gives the held string at `path` the bytes of `new_path` and files it
  // under them. The new bytes are taken even when another held string has
  // them already (a rename on disk has happened; the row must show it), so
  // this never fails and never changes how many strings are held. When
  // `*path` is not held it is still given the new bytes but stays unheld.
  void Replace(std::string* path, std::string new_path);

  // Forgets every string and returns the memory.
  void ClearTable();

  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }

 private:
  struct Slot {
    uint32_t hash = 0;                  // HashPath(*path)
    const std::string* path = nullptr;  // nullptr: a free slot
  };

  // The slot where a search for `hash` begins.
  size_t Home(uint32_t hash) const {
    // Fibonacci hashing spreads the CRC's bits over the block's size.
    return static_cast<size_t>((hash * 0x9E3779B1u) >> shift_);
  }
  // The slot after `i`, wrapping around.
  size_t Next(size_t i) const { return (i + 1) & (slots_.size() - 1); }

  // The slot that holds `path` by address, or slots_.size().
  size_t FindHeld(const std::string* path) const;
  // Puts a string into the first free slot from its home; the caller has
  // made room.
  void Place(uint32_t hash, const std::string* path);
  // Frees slot `i` and moves later strings of its probe run back into the
  // hole, so no search ever stops short of a string it should find.
  void Erase(size_t i);
  // Makes room for one more string, doubling the block when needed.
  void Reserve();

  std::vector<Slot> slots_;  // empty, or a power of two of them
  uint32_t shift_ = 32;      // 32 - log2(slots_.size())
  size_t size_ = 0;          // strings held
  size_t capacity_;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_FILELIST_PATH_TABLE_H_
