// The main window's geometry: the layout on WM_SIZE, the smallest size, the
// placement from the record and back into it, and the row and legend
// colours the window hands to the list and the swatches.

#include <algorithm>
#include <string>

#include "core/env.h"
#include "core/window/row_colours.h"
#include "gtest/gtest.h"
#include "ui/win32/colour_ref.h"
#include "ui/win32/main_window.h"
#include "ui/win32/win32_test_support.h"

namespace quilvarden {
namespace win32_test {
namespace {

// Only tells the window of a size and leaves its real one alone. Sizes the window could not really
// take, such as 0 x 0, can be tried this way.
void SendSize(HWND window, int width, int height) {
  SendMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
}

// The outer rectangle in screen coordinates, frame included, unlike the client coordinates the
// layout works in.
RECT WindowBounds(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

// The primary screen without the taskbar and other docked bars.
RECT WorkArea() {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

TEST(LayoutTest, ControlsFollowEveryClientSizeWithoutDrift) {
  Fixture f(FirstStartRecord(Language::kEnglish));
  ASSERT_TRUE(f.window->Create());
  const HWND w = f.window->hwnd();
  const LayoutTable& layout = f.window->Layout();
  // Lengths in pixels at standard metrics, at this system's.
  const DialogBaseUnits base = layout.base();
  // The expected distances below are written for standard metrics and converted with this, so the
  // test also holds on a system with another dialog font size.
  const auto x = [&](int pixels) { return ScalePixelsX(pixels, base); };
  // The records are the places the controls were made at.
  EXPECT_EQ(layout.Get(kIdFileList).x, x(7));
  EXPECT_EQ(layout.Get(kIdFileList).y, ScalePixelsY(7, base));
  EXPECT_EQ(layout.Get(kIdReadOnlySwatch).width, x(18));

  const int rw = ReferenceClientWidth(base);
  const int rh = ReferenceClientHeight(base);
  // The sizes go above and below the reference, one pixel beside it, and down to nothing. The
  // reference size has to stay last, because the loop after this one expects the controls back at
  // their recorded places.
  const struct {
    int width, height;
  } kSizes[] = {{800, 500}, {rw + 1, rh}, {570, 150},
                {0, 0},     {1234, 987},  {rw, rh}};
  for (const auto& size : kSizes) {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    SendSize(w, size.width, size.height);
    // The growth against the reference size, negative for smaller windows. The expectations below
    // are built from the records and these differences, not from where the previous size left a
    // control.
    const int dw = size.width - ReferenceClientWidth(base);
    const int dh = size.height - ReferenceClientHeight(base);
    // The left edge of the Kill button, from which the two buttons beside it are measured. At
    // standard metrics a width of 800 gives 400 - 52 = 348, with Clear at 348 - 126 = 222 and Exit
    // at 348 + 125 = 473.
    const int c = size.width / 2 - x(52);
    EXPECT_EQ(ClientRect(w, f.Control(kIdKill)).left, c);
    EXPECT_EQ(ClientRect(w, f.Control(kIdClearList)).left, c - x(126));
    EXPECT_EQ(ClientRect(w, f.Control(kIdExit)).left, c + x(125));
    // The swatches keep their distance from the right edge: at standard metrics and a width of 800
    // they start at 588 and 715.
    EXPECT_EQ(ClientRect(w, f.Control(kIdReadOnlySwatch)).left,
              size.width - x(212));
    EXPECT_EQ(ClientRect(w, f.Control(kIdHiddenSwatch)).left,
              size.width - x(85));
    EXPECT_EQ(ClientRect(w, f.Control(kIdMayRemainSwatch)).left,
              size.width - x(212));
    // These controls move with the lower right corner. Nothing holds them at zero, so in a very
    // small window their places are negative.
    for (int id : {kIdStop, kIdReadOnlyLabel, kIdHiddenLabel, kIdMayRemainLabel,
                   kIdMayRemainSwatch}) {
      EXPECT_EQ(ClientRect(w, f.Control(id)).left, layout.Get(id).x + dw);
      EXPECT_EQ(ClientRect(w, f.Control(id)).top, layout.Get(id).y + dh);
    }
    // The bars follow the bottom edge and take up the change in width. Where the recorded width
    // plus dw falls below zero, as it can at 0 x 0, the expected width is zero.
    for (int id : {kIdFileProgress, kIdTotalProgress}) {
      const RECT r = ClientRect(w, f.Control(id));
      EXPECT_EQ(r.top, layout.Get(id).y + dh);
      EXPECT_EQ(r.right - r.left, std::max(0, layout.Get(id).width + dw));
    }
    const RECT list = ClientRect(w, f.Control(kIdFileList));
    EXPECT_EQ(list.left, 7);
    // The list takes up the change in height, again with zero as the least.
    EXPECT_EQ(list.bottom - list.top,
              std::max(0, layout.Get(kIdFileList).height + dh));
    EXPECT_EQ(ClientRect(w, f.Control(kIdDeleteFiles)).top,
              layout.Get(kIdDeleteFiles).y + dh);
  }
  // Back at the reference size every control is where it was recorded.
  for (int id = kFirstControlId; id <= kLastControlId; ++id) {
    // The status bar keeps to the real client area (next test).
    if (!layout.Has(id) || id == kIdStatusBar) continue;
    SCOPED_TRACE(id);
    const RECT r = ClientRect(w, f.Control(id));
    // The three middle buttons are placed around the middle, not at their
    // template places (checked above).
    if (id != kIdKill && id != kIdClearList && id != kIdExit) {
      EXPECT_EQ(r.left, layout.Get(id).x);
    }
    EXPECT_EQ(r.top, layout.Get(id).y);
    EXPECT_EQ(r.right - r.left, layout.Get(id).width);
    EXPECT_EQ(r.bottom - r.top, layout.Get(id).height);
  }
}

TEST(LayoutTest, RealResizesKeepTheStatusBarAtTheBottom) {
  Fixture f(FirstStartRecord(Language::kEnglish));
  ASSERT_TRUE(f.window->Create());
  const HWND w = f.window->hwnd();
  const DialogBaseUnits base = f.window->Layout().base();
  // Unlike SendSize, this changes the window itself, so the system sends the size message and the
  // status bar sees a real client area. The middle size is exactly the smallest the window allows.
  for (const SIZE outer : {SIZE{800, 500}, SIZE{570, 150}, SIZE{1000, 700}}) {
    SCOPED_TRACE(testing::Message() << outer.cx << " x " << outer.cy);
    SetWindowPos(w, nullptr, 0, 0, outer.cx, outer.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The frame, caption and menu take their part of the outer size, so the client size is asked
    // for and not worked out.
    RECT client{};
    GetClientRect(w, &client);
    const RECT bar = ClientRect(w, f.Control(kIdStatusBar));
    EXPECT_EQ(bar.left, 0);
    EXPECT_EQ(bar.right, client.right);
    EXPECT_EQ(bar.bottom, client.bottom);
    // The rest follows the client size the system reported.
    EXPECT_EQ(ClientRect(w, f.Control(kIdKill)).left,
              client.right / 2 - ScalePixelsX(52, base));
    EXPECT_EQ(ClientRect(w, f.Control(kIdHiddenSwatch)).left,
              client.right - ScalePixelsX(85, base));
  }
}

TEST(LayoutTest, TheWindowIsNeverSmallerThanTheMinimum) {
  Fixture f(FirstStartRecord(Language::kEnglish));
  ASSERT_TRUE(f.window->Create());
  // Both 400 and 100 lie below the minimum of 570 by 150. The size is raised, but the new corner
  // must be taken as asked.
  SetWindowPos(f.window->hwnd(), nullptr, 10, 20, 400, 100,
               SWP_NOZORDER | SWP_NOACTIVATE);
  const RECT r = WindowBounds(f.window->hwnd());
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right - r.left, kMinWindowWidth);
  EXPECT_EQ(r.bottom - r.top, kMinWindowHeight);
}

TEST(PlacementTest, OpensWhereTheRecordSaysRaisedAndKeptOnTheScreen) {
  const RECT work = WorkArea();
  // The first four values are a corner and a size, as in the record, while the expected rectangle
  // holds edges. In the first case 300 by 100 is raised to 570 by 150, which gives a right edge of
  // 620 and a bottom of 210.
  const struct {
    int32_t left, top, width, height;
    RECT expected;
  } kCases[] = {
      // Raised to the minimum, the corner kept.
      {50, 60, 300, 100, {50, 60, 50 + 570, 60 + 150}},
      {40, 30, 700, 400, {40, 30, 740, 430}},
      // Off the screen: moved back inside the work area.
      {work.right + 500,
       work.bottom + 500,
       600,
       400,
       {work.right - 600, work.bottom - 400, work.right, work.bottom}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.left << ", " << c.top);
    SettingsRecord record = FirstStartRecord(Language::kEnglish);
    record.windowLeft = c.left;
    record.windowTop = c.top;
    record.windowWidth = c.width;
    record.windowHeight = c.height;
    // A fixture for each case, so each window opens from its own record and is gone before the
    // next one.
    Fixture f(record);
    ASSERT_TRUE(f.window->Create());
    const RECT r = WindowBounds(f.window->hwnd());
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
  }
}

TEST(PlacementTest, FirstStartIsCentredWithTheReferenceSize) {
  Fixture f(FirstStartRecord(Language::kEnglish));
  ASSERT_TRUE(f.window->Create());
  const RECT r = WindowBounds(f.window->hwnd());
  const DialogBaseUnits base = f.window->Layout().base();
  const int width = ReferenceClientWidth(base);
  // The reference client size is used here for the whole window, frame included.
  EXPECT_EQ(r.right - r.left, width);
  EXPECT_EQ(r.bottom - r.top, ReferenceClientHeight(base));
  const int screen_width = GetSystemMetrics(SM_CXSCREEN);
  // Each half is rounded down by itself. For a screen of 1920 and a width of 601 this gives 960 -
  // 300 = 660, while halving the difference would give 659.
  EXPECT_EQ(r.left, screen_width / 2 - width / 2);
}

TEST(PlacementTest, AMaximizedWindowStoresItsNormalRectangle) {
  SettingsRecord record = FirstStartRecord(Language::kEnglish);
  record.windowLeft = 50;
  record.windowTop = 60;
  record.windowWidth = 600;
  record.windowHeight = 400;
  Fixture f(record);
  ASSERT_TRUE(f.window->Create());
  // From here on the window's bounds are those of the maximized state. The record must still get
  // the rectangle from before, or there would be no normal size to go back to after reopening.
  ShowWindow(f.window->hwnd(), SW_MAXIMIZE);
  SendMessageW(f.window->hwnd(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(f.controller->closed());
  EXPECT_EQ(f.settings.maximized, 1);
  EXPECT_EQ(f.settings.windowLeft, 50);
  EXPECT_EQ(f.settings.windowTop, 60);
  EXPECT_EQ(f.settings.windowWidth, 600);
  EXPECT_EQ(f.settings.windowHeight, 400);

  // Reopened from that record, it is maximized again.
  Fixture again(f.settings);
  ASSERT_TRUE(again.window->Create());
  EXPECT_TRUE(IsZoomed(again.window->hwnd()));
}

TEST(ColourTest, RowsAndSwatchesGetTheirColours) {
  Fixture f(FirstStartRecord(Language::kEnglish));
  // One file for each combination of read-only and hidden. Here the leading dot makes a file
  // hidden. The rows keep the order of the list below, which the row numbers in kRows rely on.
  f.env.AddFile("/d/plain", "p");
  f.env.AddFile("/d/ro", "r");
  f.env.SetReadOnly("/d/ro", true);
  f.env.AddFile("/d/.hidden", "h");
  f.env.AddFile("/d/.both", "b");
  f.env.SetReadOnly("/d/.both", true);
  ASSERT_TRUE(f.window->Create());
  f.List({"/d/plain", "/d/ro", "/d/.hidden", "/d/.both"});
  ASSERT_EQ(f.files.size(), 4u);

  // Sends the notification the list control sends while painting, so the colours can be checked
  // without painting anything. The two colours are set to odd values first, which shows whether
  // the window changed them or left them alone.
  const auto draw = [&](DWORD stage, size_t item, NMLVCUSTOMDRAW* record) {
    *record = NMLVCUSTOMDRAW{};
    record->nmcd.hdr.hwndFrom = f.Control(kIdFileList);
    record->nmcd.hdr.idFrom = kIdFileList;
    record->nmcd.hdr.code = NM_CUSTOMDRAW;
    record->nmcd.dwDrawStage = stage;
    record->nmcd.dwItemSpec = item;
    record->clrText = 0x123456;
    record->clrTextBk = 0x654321;
    return SendMessageW(f.window->hwnd(), WM_NOTIFY, kIdFileList,
                        reinterpret_cast<LPARAM>(record));
  };
  NMLVCUSTOMDRAW record{};
  // This reply makes the list ask again for each row. Without it the row stage would not come and
  // the rows would keep the default colours.
  EXPECT_EQ(draw(CDDS_PREPAINT, 0, &record), CDRF_NOTIFYITEMDRAW);
  const COLORREF kRed = RGB(255, 176, 178), kBlue = RGB(176, 222, 255);
  // A file that is both read-only and hidden gets the read-only background, and its blue text
  // tells it from one that is only read-only. Row 9 lies past the four files and must be answered
  // like a plain row, with both colours untouched.
  const struct {
    size_t item;
    LRESULT result;
    COLORREF text, background;
  } kRows[] = {
      {0, CDRF_DODEFAULT, 0x123456, 0x654321},
      {1, CDRF_NEWFONT, RGB(0, 0, 0), kRed},
      {2, CDRF_NEWFONT, RGB(0, 0, 0), kBlue},
      {3, CDRF_NEWFONT, RGB(0, 68, 255), kRed},
      {9, CDRF_DODEFAULT, 0x123456, 0x654321},  // no such row
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.item);
    EXPECT_EQ(draw(CDDS_ITEMPREPAINT, row.item, &record), row.result);
    EXPECT_EQ(record.clrText, row.text);
    EXPECT_EQ(record.clrTextBk, row.background);
  }

  const HDC dc = CreateCompatibleDC(nullptr);
  const struct {
    int id;
    COLORREF colour;
  } kSwatches[] = {{kIdReadOnlySwatch, kRed}, {kIdHiddenSwatch, kBlue}};
  for (const auto& swatch : kSwatches) {
    // Reset for each swatch, so that the colour found afterwards was set by this message and not
    // by the one before.
    SetBkColor(dc, 0);
    const LRESULT brush = SendMessageW(
        f.window->hwnd(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
        reinterpret_cast<LPARAM>(f.Control(swatch.id)));
    ASSERT_NE(brush, 0);
    // A brush does not show its colour through its handle, so its description is fetched from GDI.
    LOGBRUSH described{};
    GetObjectW(reinterpret_cast<HBRUSH>(brush), sizeof(described), &described);
    EXPECT_EQ(described.lbColor, swatch.colour);
    EXPECT_EQ(GetBkColor(dc), swatch.colour);
  }
  // The swatch of rows whose old content may remain draws its own face:
  // their two text colours side by side.
  {
    const HWND swatch = f.Control(kIdMayRemainSwatch);
    RECT inside{};
    GetClientRect(swatch, &inside);
    // Wide enough for the two pixels read below to lie clearly in different halves. At a width of
    // 18 they are at 1 and 16.
    ASSERT_GT(inside.right, 8);
    // A bitmap of the screen's colours: a memory context's own is of one
    // bit.
    const HDC screen = GetDC(nullptr);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, inside.right, 4);
    ReleaseDC(nullptr, screen);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    // An odd colour again: the drawing may change the background colour for its own use but has to
    // put it back, which is checked after the pixels.
    SetBkColor(dc, 0x123456);
    // Filled in as the system does for an owner-drawn static control. The rectangle matches the
    // bitmap, four pixels high.
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_STATIC;
    item.CtlID = kIdMayRemainSwatch;
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = swatch;
    item.hDC = dc;
    item.rcItem = RECT{0, 0, inside.right, 4};
    EXPECT_EQ(SendMessageW(f.window->hwnd(), WM_DRAWITEM, kIdMayRemainSwatch,
                           reinterpret_cast<LPARAM>(&item)),
              TRUE);
    EXPECT_EQ(GetPixel(dc, 1, 2), ToColorRef(kMayRemainText));
    EXPECT_EQ(GetPixel(dc, inside.right - 2, 2),
              ToColorRef(kPlacementUnknownText));
    EXPECT_EQ(GetBkColor(dc), 0x123456u);
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back in first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
  }
  // The legend labels keep the system's colours: the dialog's own brush.
  const LRESULT label_brush = SendMessageW(
      f.window->hwnd(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
      reinterpret_cast<LPARAM>(f.Control(kIdHiddenLabel)));
  LOGBRUSH label{};
  GetObjectW(reinterpret_cast<HBRUSH>(label_brush), sizeof(label), &label);
  // The system's colours vary with the user's settings, so the test only asks that the label has
  // neither of the row colours.
  EXPECT_NE(label.lbColor, kRed);
  EXPECT_NE(label.lbColor, kBlue);
  DeleteDC(dc);
}

// Both bars are drawn in the bar colour, whatever the visual style would
// give them: a full bar painted into a bitmap is that colour in its middle.
TEST(ColourTest, TheBarsAreDrawnInTheBarColour) {
  Fixture f(FirstStartRecord(Language::kEnglish));
  ASSERT_TRUE(f.window->Create());
  for (int id : {kIdFileProgress, kIdTotalProgress}) {
    SCOPED_TRACE(id);
    const HWND bar = f.Control(id);
    SendMessageW(bar, PBM_SETRANGE32, 0, 100);
    // The position equals the top of the range, so the filled part reaches past the middle, where
    // the pixel is read.
    SendMessageW(bar, PBM_SETPOS, 100, 0);
    RECT client{};
    GetClientRect(bar, &client);
    // Large enough for the middle pixel to lie inside the bar and not on its border.
    ASSERT_GT(client.right, 20);
    ASSERT_GT(client.bottom, 4);
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP bitmap =
        CreateCompatibleBitmap(screen, client.right, client.bottom);
    ReleaseDC(nullptr, screen);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    // Has the control paint itself into the given context. The window need not be visible, and
    // nothing that covers it on the screen can spoil the result.
    SendMessageW(bar, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc),
                 PRF_CLIENT | PRF_ERASEBKGND);
    EXPECT_EQ(GetPixel(dc, client.right / 2, client.bottom / 2),
              ToColorRef(kBarColour));
    // The bitmap has to be out of the context before it is deleted, and the context goes last.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
}

}  // namespace
}  // namespace win32_test
}  // namespace quilvarden
