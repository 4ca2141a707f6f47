#include "core/window/layout.h"

#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/window/main_template.h"
#include "gtest/gtest.h"

namespace quilvarden {
namespace {

// The main window's controls as they are built at the reference client size
// of 662 x 322: the template's dialog units at 96 dpi, and the controls added
// at run time in pixels. The status bar's place is that of a 22 px bar.
LayoutTable ReferenceTable() {
  struct Du {
    int id, x, y, width, height;
  };
  const Du kTemplate[] = {
      {kIdExit, 267, 164, 50, 14},
      {kIdStop, 376, 161, 50, 20},
      {kIdClearList, 103, 164, 70, 14},
      {kIdKill, 185, 161, 70, 20},
      {kIdProcessReadOnly, 8, 112, 200, 12},
      {kIdReadOnlyLabel, 315, 124, 60, 8},
      {kIdHiddenLabel, 400, 124, 60, 8},
      {kIdDeleteFiles, 8, 124, 200, 12},
      {kIdMayRemainLabel, 315, 113, 125, 8},
  };
  LayoutTable table;
  for (const Du& d : kTemplate) {
    table.Record(
        d.id, {DialogUnitsToPixelsX(d.x), DialogUnitsToPixelsY(d.y),
               DialogUnitsToPixelsX(d.width), DialogUnitsToPixelsY(d.height)});
  }
  table.Record(kIdFileList, {7, 7, 662 - 15, 322 - 147});
  table.Record(kIdFileProgress, {7, 322 - 98, 662 - 15, 15});
  table.Record(kIdTotalProgress, {7, 322 - 79, 662 - 15, 15});
  table.Record(kIdReadOnlySwatch, {662 - 212, 322 - 121, 18, 15});
  table.Record(kIdHiddenSwatch, {662 - 85, 322 - 121, 18, 15});
  table.Record(kIdMayRemainSwatch, {662 - 212, 322 - 139, 18, 15});
  table.Record(kIdStatusBar, {0, 300, 662, 22});
  return table;
}

const ControlPlacement* Find(const std::vector<ControlPlacement>& placements,
                             int id) {
  for (const ControlPlacement& p : placements) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

TEST(DialogUnitsTest, RoundHalfAwayFromZero) {
  struct Case {
    int units, x, y;
  };
  const Case kCases[] = {
      {0, 0, 0},       {1, 2, 2},       {2, 3, 3},       {4, 6, 7},
      {14, 21, 23},    {164, 246, 267}, {267, 401, 434}, {441, 662, 717},
      {198, 297, 322}, {-1, -2, -2},    {-3, -5, -5},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(DialogUnitsToPixelsX(c.units), c.x) << c.units;
    EXPECT_EQ(DialogUnitsToPixelsY(c.units), c.y) << c.units;
  }
}

// The template's client area as the system makes the dialog: the sizes are
// those Wine gave a dialog of this template with the font "MS Shell Dlg" 8
// at 96 dpi with its own fonts installed, at 96 dpi with none (a 12 px
// fallback face), at 120 dpi and at 144 dpi. Lengths in pixels at standard
// metrics scale with the units and are kept at standard metrics.
TEST(DialogUnitsTest, TheTemplateMapsAsTheSystemMapsIt) {
  const struct {
    DialogBaseUnits base;
    int32_t width, height;
    int swatch_from_right, status_edges[2];
  } kCases[] = {
      {{6, 13}, 662, 322, 212, {125, 305}},
      {{6, 12}, 662, 297, 212, {125, 305}},
      {{8, 15}, 882, 371, 283, {167, 407}},
      {{9, 17}, 992, 421, 318, {188, 458}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.base.x << " x " << c.base.y);
    EXPECT_EQ(ReferenceClientWidth(c.base), c.width);
    EXPECT_EQ(ReferenceClientHeight(c.base), c.height);
    EXPECT_EQ(ScalePixelsX(212, c.base), c.swatch_from_right);
    EXPECT_EQ(StatusPartRightEdge(0, c.base), c.status_edges[0]);
    EXPECT_EQ(StatusPartRightEdge(1, c.base), c.status_edges[1]);
    EXPECT_EQ(StatusPartRightEdge(2, c.base), -1);
  }
  EXPECT_EQ(ReferenceClientWidth(), kReferenceClientWidth);
  EXPECT_EQ(ReferenceClientHeight(), kReferenceClientHeight);
  EXPECT_EQ(ScalePixelsY(-147, kStandardBaseUnits), -147);
  EXPECT_EQ(ScalePixelsY(-147, DialogBaseUnits{6, 12}), -136);
}

TEST(LayoutTableTest, RecordsOnlyKnownIdentifiers) {
  LayoutTable table;
  EXPECT_FALSE(table.Has(kIdKill));
  table.Record(kIdKill, {1, 2, 3, 4});
  table.Record(1116, {9, 9, 9, 9});
  table.Record(1134, {9, 9, 9, 9});
  table.Record(kIdMayRemainSwatch, {5, 6, 7, 8});
  EXPECT_TRUE(table.Has(kIdKill));
  EXPECT_EQ(table.Get(kIdKill).x, 1);
  EXPECT_EQ(table.Get(kIdKill).height, 4);
  EXPECT_FALSE(table.Has(1116));
  EXPECT_FALSE(table.Has(1134));
  EXPECT_EQ(table.Get(1134).x, 0);
  EXPECT_TRUE(table.Has(kIdMayRemainSwatch));
  EXPECT_EQ(table.Get(kIdMayRemainSwatch).height, 8);
  EXPECT_FALSE(table.Has(kIdStop));
}

TEST(LayoutTableTest, NothingRecordedMovesNothing) {
  EXPECT_TRUE(LayoutTable().ApplyLayout(662, 322, 12).empty());
  EXPECT_TRUE(LayoutTable().ApplyLayout(0, 0, 0).empty());
}

TEST(LayoutTableTest, PlacementsComeInTableOrderAndSkipMissingControls) {
  LayoutTable table = ReferenceTable();
  const std::vector<int> kOrder = {kIdProcessReadOnly,
                                   kIdDeleteFiles,
                                   kIdFileList,
                                   kIdFileProgress,
                                   kIdTotalProgress,
                                   kIdStatusBar,
                                   kIdKill,
                                   kIdClearList,
                                   kIdExit,
                                   kIdReadOnlyLabel,
                                   kIdHiddenLabel,
                                   kIdReadOnlySwatch,
                                   kIdHiddenSwatch,
                                   kIdMayRemainLabel,
                                   kIdMayRemainSwatch,
                                   kIdStop};
  std::vector<int> ids;
  for (const ControlPlacement& p : table.ApplyLayout(800, 400, 12))
    ids.push_back(p.id);
  EXPECT_EQ(ids, kOrder);

  // An identifier without a control, 1125, never appears even if recorded.
  table.Record(1125, {1, 1, 1, 1});
  EXPECT_EQ(Find(table.ApplyLayout(800, 400, 12), 1125), nullptr);

  LayoutTable partial;
  partial.Record(kIdStop, {564, 262, 75, 33});
  partial.Record(kIdFileList, {7, 7, 647, 175});
  ids.clear();
  for (const ControlPlacement& p : partial.ApplyLayout(800, 400, 0))
    ids.push_back(p.id);
  EXPECT_EQ(ids, (std::vector<int>{kIdFileList, kIdStop}));
}

// The expected placement of every control for a client size, written out
// from the window's layout rules independently of the code under test.
struct Expected {
  int id;
  bool move;
  int32_t x, y;
  bool resize;
  int32_t width, height;
};

std::vector<Expected> ExpectedFor(int32_t w, int32_t h, int32_t x_1124) {
  const LayoutTable t = ReferenceTable();
  const int32_t dw = w - 662, dh = h - 322, c = w / 2 - 52;
  auto r = [&](int id) { return t.Get(id); };
  return {
      {kIdProcessReadOnly, true, x_1124, r(kIdProcessReadOnly).y + dh, false, 0,
       0},
      {kIdDeleteFiles, true, 12, 202 + dh, true, 300, 20},
      {kIdFileList, false, 0, 0, true, 647 + dw, 175 + dh},
      {kIdFileProgress, true, 7, 224 + dh, true, 647 + dw, 15},
      {kIdTotalProgress, true, 7, 243 + dh, true, 647 + dw, 15},
      {kIdStatusBar, true, 0, 300 + dh, true, 662 + dw, 22},
      {kIdKill, true, c, 262 + dh, false, 0, 0},
      {kIdClearList, true, c - 126, 267 + dh, false, 0, 0},
      {kIdExit, true, c + 125, 267 + dh, false, 0, 0},
      {kIdReadOnlyLabel, true, 473 + dw, 202 + dh, false, 0, 0},
      {kIdHiddenLabel, true, 600 + dw, 202 + dh, false, 0, 0},
      {kIdReadOnlySwatch, true, w - 212, 201 + dh, false, 0, 0},
      {kIdHiddenSwatch, true, w - 85, 201 + dh, false, 0, 0},
      {kIdMayRemainLabel, true, 473 + dw, 184 + dh, false, 0, 0},
      {kIdMayRemainSwatch, true, w - 212, 183 + dh, false, 0, 0},
      {kIdStop, true, 564 + dw, 262 + dh, false, 0, 0},
  };
}

void ExpectPlacements(const std::vector<ControlPlacement>& got,
                      const std::vector<Expected>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].id);
    EXPECT_EQ(got[i].id, want[i].id);
    EXPECT_EQ(got[i].move, want[i].move);
    EXPECT_EQ(got[i].resize, want[i].resize);
    if (want[i].move) {
      EXPECT_EQ(got[i].x, want[i].x);
      EXPECT_EQ(got[i].y, want[i].y);
    }
    if (want[i].resize) {
      EXPECT_EQ(got[i].width, want[i].width);
      EXPECT_EQ(got[i].height, want[i].height);
    }
  }
}

// Sizes in the order a user might produce them, applied to one table:
// each result depends on the size alone, never on the sizes before it.
TEST(RunTimeControlRectTest, TheControlsMadeAtRunTimeFitTheTemplate) {
  const struct {
    int id;
    LayoutRecord want;
  } cases[] = {
      {kIdFileList, {7, 7, 647, 175}},
      {kIdFileProgress, {7, 224, 647, 15}},
      {kIdTotalProgress, {7, 243, 647, 15}},
      {kIdReadOnlySwatch, {450, 201, 18, 15}},
      {kIdHiddenSwatch, {577, 201, 18, 15}},
      {kIdMayRemainSwatch, {450, 183, 18, 15}},
      {kIdExit, {}},  // a template control
  };
  const LayoutTable reference = ReferenceTable();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const LayoutRecord r =
        RunTimeControlRect(c.id, kReferenceClientWidth, kReferenceClientHeight);
    EXPECT_EQ(r.x, c.want.x);
    EXPECT_EQ(r.y, c.want.y);
    EXPECT_EQ(r.width, c.want.width);
    EXPECT_EQ(r.height, c.want.height);
    if (c.want.width == 0) continue;
    // Made at another client size, a control is where the layout puts it
    // when the window is sized from the reference to that size.
    for (const auto& [w, h] : {std::pair{900, 500}, std::pair{570, 150}}) {
      const std::vector<ControlPlacement> placements =
          reference.ApplyLayout(w, h, 12);
      const ControlPlacement* p = Find(placements, c.id);
      ASSERT_NE(p, nullptr);
      const LayoutRecord made = RunTimeControlRect(c.id, w, h);
      if (p->move) {
        EXPECT_EQ(made.x, p->x);
        EXPECT_EQ(made.y, p->y);
      }
      if (p->resize) {
        EXPECT_EQ(made.width, p->width);
        EXPECT_EQ(made.height, p->height);
      }
    }
  }
}

// The main window's controls as a dialog with `base` makes them: the
// template's controls mapped with those units, the run-time ones in the
// template's client area, the status bar (`status_height` high) at its
// bottom.
LayoutTable MappedTable(DialogBaseUnits base, int status_height) {
  LayoutTable table(base);
  for (const MainControl& c : MainTemplate().controls) {
    table.Record(
        c.id, {DialogUnitsToPixelsX(c.x, base), DialogUnitsToPixelsY(c.y, base),
               DialogUnitsToPixelsX(c.width, base),
               DialogUnitsToPixelsY(c.height, base)});
  }
  const int32_t w = ReferenceClientWidth(base);
  const int32_t h = ReferenceClientHeight(base);
  for (int id : {kIdFileList, kIdFileProgress, kIdTotalProgress,
                 kIdReadOnlySwatch, kIdHiddenSwatch, kIdMayRemainSwatch}) {
    table.Record(id, RunTimeControlRect(id, w, h, base));
  }
  table.Record(kIdStatusBar, {0, h - status_height, w, status_height});
  return table;
}

bool Overlap(const LayoutRecord& a, const LayoutRecord& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
         b.y < a.y + a.height;
}

// Whatever the dialog's units, the layout keeps every control clear of
// every other at the template's size, at the size a first start gives the
// client area (the template's size less a frame, a caption and a menu bar),
// at a large size and, at metrics no wider than the standard ones, at the
// smallest window's; the status bar ends at the client area's bottom
// edge and each swatch sits on the line of its label. At 6 x 12 the offsets
// of standard metrics would put the file bar over "Delete files" and leave
// the status bar 25 px above the bottom.
TEST(LayoutTableTest, NoControlOverlapsAnotherAtAnyMetrics) {
  const struct {
    DialogBaseUnits base;
    int status_height;
  } kMetrics[] = {
      {{6, 13}, 22}, {{6, 12}, 20}, {{8, 15}, 25}, {{9, 17}, 28},
      {{5, 11}, 18}, {{7, 16}, 26}, {{9, 20}, 33}, {{12, 25}, 40},
  };
  for (const auto& m : kMetrics) {
    const LayoutTable table = MappedTable(m.base, m.status_height);
    const int32_t rw = ReferenceClientWidth(m.base);
    const int32_t rh = ReferenceClientHeight(m.base);
    // The client area of the smallest window (less a frame, a caption and a
    // menu bar), where the template is no wider than at standard metrics.
    const bool min_fits = m.base.x <= kStandardBaseUnits.x;
    const struct {
      int32_t w, h;
    } kSizes[] = {{rw, rh},
                  {rw - 12, rh - 52},
                  {rw + 600, rh + 400},
                  {kMinWindowWidth - 16, kMinWindowHeight - 60}};
    for (const auto& size : kSizes) {
      if (size.w == kMinWindowWidth - 16 && !min_fits) continue;
      SCOPED_TRACE(testing::Message() << m.base.x << " x " << m.base.y << " at "
                                      << size.w << " x " << size.h);
      std::vector<LayoutRecord> placed;
      std::vector<int> ids;
      for (const ControlPlacement& p :
           table.ApplyLayout(size.w, size.h, table.Get(kIdProcessReadOnly).x)) {
        LayoutRecord r = table.Get(p.id);
        if (p.move) r.x = p.x, r.y = p.y;
        if (p.resize) r.width = p.width, r.height = p.height;
        placed.push_back(r);
        ids.push_back(p.id);
      }
      ASSERT_EQ(placed.size(), 16u);
      for (size_t i = 0; i < placed.size(); ++i) {
        for (size_t j = i + 1; j < placed.size(); ++j) {
          EXPECT_FALSE(Overlap(placed[i], placed[j]))
              << ids[i] << " overlaps " << ids[j];
        }
      }
      const auto at = [&](int id) {
        for (size_t i = 0; i < ids.size(); ++i) {
          if (ids[i] == id) return placed[i];
        }
        return LayoutRecord{};
      };
      const LayoutRecord bar = at(kIdStatusBar);
      EXPECT_EQ(bar.x, 0);
      EXPECT_EQ(bar.width, size.w);
      EXPECT_EQ(bar.y + bar.height, size.h);
      for (const auto& [swatch, label] :
           {std::pair{kIdReadOnlySwatch, kIdReadOnlyLabel},
            std::pair{kIdHiddenSwatch, kIdHiddenLabel},
            std::pair{kIdMayRemainSwatch, kIdMayRemainLabel}}) {
        const LayoutRecord s = at(swatch), l = at(label);
        EXPECT_LT(s.x + s.width, l.x);
        EXPECT_LE(s.y, l.y);
        EXPECT_GE(s.y + s.height, l.y + l.height);
      }
    }
  }
}

TEST(LayoutTableTest, PlacesEveryControlForEachClientSize) {
  const LayoutTable table = ReferenceTable();
  struct Size {
    int w, h;
  };
  const Size kSizes[] = {
      {662, 322},   {663, 322}, {661, 323}, {0, 0},         {662, 322},
      {1920, 1040}, {570, 150}, {1, 1},     {65535, 65535}, {662, 322},
  };
  for (const Size& s : kSizes) {
    SCOPED_TRACE(testing::Message() << s.w << " x " << s.h);
    ExpectPlacements(table.ApplyLayout(s.w, s.h, 12),
                     ExpectedFor(s.w, s.h, 12));
  }
}

TEST(LayoutTableTest, ReferenceSizeRestoresTheRecordedPlaces) {
  const LayoutTable table = ReferenceTable();
  const std::vector<ControlPlacement> placements =
      table.ApplyLayout(662, 322, 12);
  for (const ControlPlacement& p : placements) {
    SCOPED_TRACE(p.id);
    const LayoutRecord& rec = table.Get(p.id);
    if (p.move) {
      // The centred buttons follow the middle of the client area rather than
      // their recorded x; every other control is back at its record.
      if (p.id != kIdKill && p.id != kIdClearList && p.id != kIdExit) {
        EXPECT_EQ(p.x, rec.x);
      }
      EXPECT_EQ(p.y, rec.y);
    }
    if (p.resize) {
      EXPECT_EQ(p.width, rec.width);
      EXPECT_EQ(p.height, rec.height);
    }
  }
  EXPECT_EQ(Find(placements, kIdKill)->x, 279);
  EXPECT_EQ(Find(placements, kIdClearList)->x, 153);
  EXPECT_EQ(Find(placements, kIdExit)->x, 404);
}

TEST(LayoutTableTest, KillButtonSitsAtHalfTheWidthMinus52) {
  const LayoutTable table = ReferenceTable();
  struct Case {
    int width;
    int32_t kill_x;
  };
  const Case kCases[] = {{662, 279}, {663, 279}, {664, 280}, {661, 278},
                         {0, -52},   {1, -52},   {103, -1},  {105, 0}};
  for (const Case& c : kCases) {
    const std::vector<ControlPlacement> p = table.ApplyLayout(c.width, 322, 0);
    EXPECT_EQ(Find(p, kIdKill)->x, c.kill_x) << c.width;
    EXPECT_EQ(Find(p, kIdClearList)->x, c.kill_x - 126) << c.width;
    EXPECT_EQ(Find(p, kIdExit)->x, c.kill_x + 125) << c.width;
  }
}

TEST(LayoutTableTest, MinimisedSizeIsPassedOnUnclamped) {
  const std::vector<ControlPlacement> p =
      ReferenceTable().ApplyLayout(0, 0, 12);
  const ControlPlacement* list = Find(p, kIdFileList);
  EXPECT_FALSE(list->move);
  EXPECT_EQ(list->width, -15);
  EXPECT_EQ(list->height, -147);
  EXPECT_EQ(Find(p, kIdReadOnlySwatch)->x, -212);
  EXPECT_EQ(Find(p, kIdHiddenSwatch)->x, -85);
  EXPECT_EQ(Find(p, kIdMayRemainSwatch)->x, -212);
  EXPECT_EQ(Find(p, kIdStop)->y, 262 - 322);
  EXPECT_EQ(Find(p, kIdStatusBar)->width, 0);
}

TEST(LayoutTableTest, CheckBoxKeepsItsCurrentX) {
  const LayoutTable table = ReferenceTable();
  for (int32_t x : {12, 0, -40, 500}) {
    const std::vector<ControlPlacement> p = table.ApplyLayout(700, 300, x);
    const ControlPlacement* box = Find(p, kIdProcessReadOnly);
    EXPECT_EQ(box->x, x);
    EXPECT_EQ(box->y, 182 - 22);
    EXPECT_FALSE(box->resize);
  }
}

// The size arrives as the two 16-bit halves of a message word.
TEST(LayoutTableTest, SizeIsReadAsUnsigned16Bit) {
  const LayoutTable table = ReferenceTable();
  ExpectPlacements(table.ApplyLayout(65536 + 700, 65536 * 3 + 400, 12),
                   ExpectedFor(700, 400, 12));
  ExpectPlacements(table.ApplyLayout(-1, -1, 12),
                   ExpectedFor(65535, 65535, 12));
}

}  // namespace
}  // namespace quilvarden
