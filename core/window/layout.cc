#include "core/window/layout.h"

#include <cstddef>
#include <iterator>

namespace quilvarden {

namespace {

constexpr int kFirstId = kFirstControlId;
constexpr int kLastId = kLastControlId;

// In pixels at standard metrics: the left edge of the "K I L L" button
// relative to the client area's middle, and the offsets of its two
// neighbours from it.
constexpr int kKillFromMiddle = 52;
constexpr int kClearListFromKill = -126;
constexpr int kExitFromKill = 125;
// Left edges of the swatches, measured from the client area's right edge,
// in pixels at standard metrics; the swatch of rows whose old content may
// remain stands above the read-only one, on the line of the first check box.
constexpr int kReadOnlySwatchFromRight = 212;
constexpr int kHiddenSwatchFromRight = 85;
constexpr int kMayRemainSwatchFromRight = kReadOnlySwatchFromRight;
// Tops of the swatches, measured from the client area's bottom edge, in
// pixels at standard metrics.
constexpr int kLegendSwatchFromBottom = 121;
constexpr int kMayRemainSwatchFromBottom = 139;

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

int DialogUnitsToPixelsX(int units, DialogBaseUnits base) {
  return MulDivRound(units, base.x, 4);
}
int DialogUnitsToPixelsY(int units, DialogBaseUnits base) {
  return MulDivRound(units, base.y, 8);
}

int ScalePixelsX(int pixels, DialogBaseUnits base) {
  return MulDivRound(pixels, base.x, kStandardBaseUnits.x);
}
int ScalePixelsY(int pixels, DialogBaseUnits base) {
  return MulDivRound(pixels, base.y, kStandardBaseUnits.y);
}

int32_t ReferenceClientWidth(DialogBaseUnits base) {
  return DialogUnitsToPixelsX(kMainTemplateWidthUnits, base);
}
int32_t ReferenceClientHeight(DialogBaseUnits base) {
  return DialogUnitsToPixelsY(kMainTemplateHeightUnits, base);
}

int StatusPartRightEdge(int part, DialogBaseUnits base) {
  return part == 0 || part == 1
             ? ScalePixelsX(kStatusPartRightEdges[part], base)
             : -1;
}

LayoutRecord RunTimeControlRect(int id, int32_t width, int32_t height,
                                DialogBaseUnits base) {
  const auto x = [&](int pixels) { return ScalePixelsX(pixels, base); };
  const auto y = [&](int pixels) { return ScalePixelsY(pixels, base); };
  switch (id) {
    case kIdFileList:
      return {x(7), y(7), width - x(15), height - y(147)};
    case kIdFileProgress:
      return {x(7), height - y(98), width - x(15), y(15)};
    case kIdTotalProgress:
      return {x(7), height - y(79), width - x(15), y(15)};
    case kIdReadOnlySwatch:
      return {width - x(kReadOnlySwatchFromRight),
              height - y(kLegendSwatchFromBottom), x(18), y(15)};
    case kIdHiddenSwatch:
      return {width - x(kHiddenSwatchFromRight),
              height - y(kLegendSwatchFromBottom), x(18), y(15)};
    case kIdMayRemainSwatch:
      return {width - x(kMayRemainSwatchFromRight),
              height - y(kMayRemainSwatchFromBottom), x(18), y(15)};
    default:
      return {};
  }
}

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

std::vector<ControlPlacement> LayoutTable::ApplyLayout(
    int width, int height, int32_t read_only_box_x) const {
  const int32_t w = static_cast<uint16_t>(width);
  const int32_t h = static_cast<uint16_t>(height);
  const int32_t dw = w - ReferenceClientWidth(base_);
  const int32_t dh = h - ReferenceClientHeight(base_);
  const int32_t c = w / 2 - ScalePixelsX(kKillFromMiddle, base_);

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
    // For kKill: from c; for kFromRight: from the width; in pixels at
    // standard metrics.
    int32_t x_offset;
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
      {kIdMayRemainLabel, X::kPlusDw, 0, true, Size::kKept},
      {kIdMayRemainSwatch, X::kFromRight, -kMayRemainSwatchFromRight, true,
       Size::kKept},
      {kIdStop, X::kPlusDw, 0, true, Size::kKept},
  };

  std::vector<ControlPlacement> placements;
  placements.reserve(std::size(kRules));
  for (const Rule& rule : kRules) {
    if (!Has(rule.id)) continue;
    const LayoutRecord& rec = Get(rule.id);
    ControlPlacement p;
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
          p.x = c + ScalePixelsX(rule.x_offset, base_);
          break;
        case X::kFromRight:
          p.x = w + ScalePixelsX(rule.x_offset, base_);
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
