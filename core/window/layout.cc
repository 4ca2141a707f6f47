#include "core/window/layout.h"

#include <cstddef>
#include <iterator>

namespace quilvarden {

LayoutRecord RunTimeControlRect(int id, int32_t width, int32_t height) {
  switch (id) {
    case kIdFileList:
      return {7, 7, width - 15, height - 147};
    case kIdFileProgress:
      return {7, height - 98, width - 15, 15};
    case kIdTotalProgress:
      return {7, height - 79, width - 15, 15};
    case kIdReadOnlySwatch:
      return {width - 212, height - 121, 18, 15};
    case kIdHiddenSwatch:
      return {width - 85, height - 121, 18, 15};
    default:
      return {};
  }
}

namespace {

constexpr int kFirstId = kIdClearList;   // 1117
constexpr int kLastId = kIdDeleteFiles;  // 1131

// Left edge of the "K I L L" button relative to the client area's middle, and
// the offsets of its two neighbours from it.
constexpr int kKillFromMiddle = 52;
constexpr int kClearListFromKill = -126;
constexpr int kExitFromKill = 125;
// Left edges of the swatches, measured from the client area's right edge.
constexpr int kReadOnlySwatchFromRight = 212;
constexpr int kHiddenSwatchFromRight = 85;

bool InRange(int id) { return id >= kFirstId && id <= kLastId; }

// a * b / c with the quotient rounded half away from zero; c > 0.
int MulDivRound(int a, int b, int c) {
  const int64_t product = static_cast<int64_t>(a) * b;
  const int64_t half = c / 2;
  const int64_t q = product >= 0 ? (product + half) / c : (product - half) / c;
  return static_cast<int>(q);
}

// Signed 32-bit addition that wraps instead of overflowing.
int32_t WrapAdd(int32_t a, int64_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) +
                              static_cast<uint32_t>(b));
}

}  // namespace

int DialogUnitsToPixelsX(int units) { return MulDivRound(units, 6, 4); }
int DialogUnitsToPixelsY(int units) { return MulDivRound(units, 13, 8); }

void LayoutTable::Record(int id, const LayoutRecord& record) {
  if (!InRange(id)) return;
  records_[id - kFirstId] = record;
  recorded_[id - kFirstId] = true;
}

bool LayoutTable::Has(int id) const {
  return InRange(id) && recorded_[id - kFirstId];
}

const LayoutRecord& LayoutTable::Get(int id) const {
  static const LayoutRecord kNone{};
  return InRange(id) ? records_[id - kFirstId] : kNone;
}

std::vector<Placement> LayoutTable::ApplyLayout(int width, int height,
                                                int32_t read_only_box_x) const {
  const int32_t w = static_cast<uint16_t>(width);
  const int32_t h = static_cast<uint16_t>(height);
  const int32_t dw = w - kReferenceClientWidth;
  const int32_t dh = h - kReferenceClientHeight;
  const int32_t c = w / 2 - kKillFromMiddle;

  // How each control follows the client size; the order is the order in
  // which the placements are returned.
  enum class X {
    kCurrentReadOnlyBox,
    kRecord,
    kKept,
    kPlusDw,
    kKill,
    kFromRight
  };
  enum class Size { kKept, kRecord, kGrowBoth, kGrowWidth };
  struct Rule {
    int id;
    X x;
    int32_t x_offset;  // for kKill: from c; for kFromRight: from the width
    bool y_follows_bottom;
    Size size;
  };
  static constexpr Rule kRules[] = {
      {kIdProcessReadOnly, X::kCurrentReadOnlyBox, 0, true, Size::kKept},
      {kIdDeleteFiles, X::kRecord, 0, true, Size::kRecord},
      {kIdFileList, X::kKept, 0, false, Size::kGrowBoth},
      {kIdFileProgress, X::kRecord, 0, true, Size::kGrowWidth},
      {kIdTotalProgress, X::kRecord, 0, true, Size::kGrowWidth},
      {kIdStatusBar, X::kRecord, 0, true, Size::kGrowWidth},
      {kIdKill, X::kKill, 0, true, Size::kKept},
      {kIdClearList, X::kKill, kClearListFromKill, true, Size::kKept},
      {kIdExit, X::kKill, kExitFromKill, true, Size::kKept},
      {kIdReadOnlyLabel, X::kPlusDw, 0, true, Size::kKept},
      {kIdHiddenLabel, X::kPlusDw, 0, true, Size::kKept},
      {kIdReadOnlySwatch, X::kFromRight, -kReadOnlySwatchFromRight, true,
       Size::kKept},
      {kIdHiddenSwatch, X::kFromRight, -kHiddenSwatchFromRight, true,
       Size::kKept},
      {kIdStop, X::kPlusDw, 0, true, Size::kKept},
  };

  std::vector<Placement> placements;
  placements.reserve(std::size(kRules));
  for (const Rule& rule : kRules) {
    if (!Has(rule.id)) continue;
    const LayoutRecord& rec = Get(rule.id);
    Placement p;
    p.id = rule.id;
    p.move = rule.x != X::kKept;
    if (p.move) {
      switch (rule.x) {
        case X::kCurrentReadOnlyBox:
          p.x = read_only_box_x;
          break;
        case X::kRecord:
          p.x = rec.x;
          break;
        case X::kPlusDw:
          p.x = WrapAdd(rec.x, dw);
          break;
        case X::kKill:
          p.x = c + rule.x_offset;
          break;
        case X::kFromRight:
          p.x = w + rule.x_offset;
          break;
        case X::kKept:
          break;
      }
      p.y = rule.y_follows_bottom ? WrapAdd(rec.y, dh) : rec.y;
    }
    p.resize = rule.size != Size::kKept;
    switch (rule.size) {
      case Size::kKept:
        break;
      case Size::kRecord:
        p.width = rec.width;
        p.height = rec.height;
        break;
      case Size::kGrowBoth:
        p.width = WrapAdd(rec.width, dw);
        p.height = WrapAdd(rec.height, dh);
        break;
      case Size::kGrowWidth:
        p.width = WrapAdd(rec.width, dw);
        p.height = rec.height;
        break;
    }
    placements.push_back(p);
  }
  return placements;
}

}  // namespace quilvarden
