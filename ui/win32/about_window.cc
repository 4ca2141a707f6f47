/*
 * Shows a small window with a picture drawn once into a memory bitmap and a line of text that
 * moves across it. Open creates the window, builds the picture, shows it and starts a timer, in
 * that order. Each tick copies a piece of a second bitmap, the strip, onto the picture and
 * invalidates just that area, and WM_PAINT copies from the picture to the screen. Both bitmaps and
 * their device contexts last from BuildPicture to FreePicture, which also runs when the window is
 * destroyed.
 */
#include "ui/win32/about_window.h"

#include <algorithm>
#include <string>

#include "core/texts/string_table.h"
#include "ui/win32/colour_ref.h"
#include "ui/win32/resource_ids.h"
#include "ui/win32/wide.h"

namespace quilvarden {

const wchar_t kAboutWindowClass[] = L"Quilvarden_about";

namespace {

// FillRect leaves out the right and bottom edges, so a box from `row` to `row + 1` is exactly one
// pixel line.
void FillBox(HDC dc, int left, int top, int right, int bottom,
             const Rgb& colour) {
  const HBRUSH brush = CreateSolidBrush(ToColorRef(colour));
  const RECT box{left, top, right, bottom};
  FillRect(dc, &box, brush);
  DeleteObject(brush);
}

// Draws one step other than kStretchToStrip into `dc`.
void DrawStep(HDC dc, const AboutStep& s) {
  using Kind = AboutStep::Kind;
  switch (s.kind) {
    case Kind::kFill:
    case Kind::kLine:
      FillBox(dc, s.left, s.top, s.right, s.bottom, s.colour);
      break;
    case Kind::kEllipse: {
      const HPEN pen = CreatePen(PS_SOLID, s.pen_width, ToColorRef(s.colour));
      const HGDIOBJ old_pen = SelectObject(dc, pen);
      // The null brush leaves the inside unpainted, so only the outline is drawn. It is a stock
      // object and is not deleted.
      const HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
      Ellipse(dc, std::min(s.left, s.right), std::min(s.top, s.bottom),
              std::max(s.left, s.right), std::max(s.top, s.bottom));
      // The old objects go back in first, since a pen must not be deleted while it is selected
      // into a device context.
      SelectObject(dc, old_brush);
      SelectObject(dc, old_pen);
      DeleteObject(pen);
      break;
    }
    case Kind::kText:
    case Kind::kCentredText: {
      const HFONT font = CreateAboutFont(s.font);
      const HGDIOBJ old_font = SelectObject(dc, font);
      SetTextColor(dc, ToColorRef(s.colour));
      const std::wstring text = Wide(s.text);
      // Plain text starts at the left and top of the step and ignores its right and bottom;
      // centred text uses the whole box.
      if (s.kind == Kind::kText) {
        TextOutW(dc, s.left, s.top, text.c_str(),
                 static_cast<int>(text.size()));
      } else {
        RECT box{s.left, s.top, s.right, s.bottom};
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box,
                  DT_SINGLELINE | DT_VCENTER | DT_CENTER);
      }
      SelectObject(dc, old_font);
      DeleteObject(font);
      break;
    }
    // This step needs the strip as well as `dc`, so BuildPicture carries it out itself.
    case Kind::kStretchToStrip:
      break;
  }
}

}  // namespace

// The caller owns the font and must delete it once it is no longer selected. The character set
// asks for a font with Cyrillic letters, and the face name is cut to fit its fixed array.
HFONT CreateAboutFont(const AboutFont& font) {
  LOGFONTW description{};
  description.lfHeight = font.height;
  description.lfWidth = font.width;
  description.lfWeight = font.weight;
  description.lfCharSet = RUSSIAN_CHARSET;
  const wchar_t* face =
      font.face == AboutFace::kTimesNewRoman ? L"Times New Roman" : L"Arial";
  lstrcpynW(description.lfFaceName, face, LF_FACESIZE);
  return CreateFontIndirectW(&description);
}

// DestroyWindow sends WM_DESTROY and WM_NCDESTROY before it returns, so the window procedure still
// finds a live object. FreePicture may then run a second time, which its null checks allow.
AboutWindow::~AboutWindow() {
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
  FreePicture();
}

bool AboutWindow::Open(HINSTANCE instance, HWND owner, Language language) {
  // A window already open is left as it is, in the language it was opened with.
  if (hwnd_ != nullptr) return true;
  WNDCLASSW window_class{};
  // The class stays registered after the window closes, so a later Open finds it here and skips
  // the registration.
  if (!GetClassInfoW(instance, kAboutWindowClass, &window_class)) {
    window_class.style = CS_BYTEALIGNCLIENT;
    window_class.lpfnWndProc = &AboutWindow::WindowProc;
    window_class.hInstance = instance;
    window_class.hIcon =
        LoadIconW(instance, MAKEINTRESOURCEW(QV_IDI_APPLICATION));
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground =
        static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    window_class.lpszClassName = kAboutWindowClass;
    if (RegisterClassW(&window_class) == 0) return false;
  }
  language_ = language;
  const int desktop_width = GetSystemMetrics(SM_CXSCREEN);
  const int desktop_height = GetSystemMetrics(SM_CYSCREEN);
  // `this` travels to WM_NCCREATE, which sets hwnd_ before this call returns; BuildPicture relies
  // on that. The style lacks WS_VISIBLE, so nothing shows yet.
  const HWND made = CreateWindowExW(WS_EX_TOOLWINDOW, kAboutWindowClass, L"",
                                    WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU,
                                    (desktop_width - kAboutOuterWidth) / 2,
                                    (desktop_height - kAboutOuterHeight) / 2,
                                    kAboutOuterWidth, kAboutOuterHeight, owner,
                                    nullptr, instance, this);
  if (made == nullptr) return false;
  SetWindowTextW(made, Wide(SlotText(language, kSlotAboutCaption)).c_str());
  RECT client{};
  GetClientRect(made, &client);
  // Built before the window is shown, so the first WM_PAINT has a picture to copy.
  BuildPicture(client.right, client.bottom);
  // Shows the window without activating it.
  ShowWindow(made, SW_SHOWNA);
  SetTimer(made, kTimerAbout, kAboutTimerMs, nullptr);
  return true;
}

// Makes both bitmaps for a client area of this size, draws the scene's steps and resets the
// marquee. An earlier picture is freed first.
void AboutWindow::BuildPicture(int width, int height) {
  FreePicture();
  scene_ = BuildAboutScene(width, height, language_);
  const HDC screen = GetDC(hwnd_);
  back_dc_ = CreateCompatibleDC(screen);
  back_bitmap_ = CreateCompatibleBitmap(screen, width, height);
  // The bitmap that came with the device context is kept, to be selected back before the context
  // is deleted.
  back_old_bitmap_ = SelectObject(back_dc_, back_bitmap_);
  // The marquee's bitmap, followed by as many columns as the client is wide
  // holding each row's band colour: what a block shows past the bitmap.
  const int strip_width = kMarqueeStripWidth + width;
  strip_dc_ = CreateCompatibleDC(back_dc_);
  // Made from the screen and not from strip_dc_: a new memory context holds a monochrome bitmap,
  // and one compatible with it would be monochrome too.
  strip_bitmap_ =
      CreateCompatibleBitmap(screen, strip_width, kMarqueeStripHeight);
  strip_old_bitmap_ = SelectObject(strip_dc_, strip_bitmap_);
  ReleaseDC(hwnd_, screen);
  // Row 0 of the strip lies over row kMarqueeY of the picture, so the strip's background matches
  // the band it is copied onto.
  for (int row = 0; row < kMarqueeStripHeight; ++row) {
    FillBox(strip_dc_, 0, row, strip_width, row + 1,
            BandRowColour(kMarqueeY + row));
  }
  FillBox(back_dc_, 0, 0, width, height, kBlack);
  SetBkMode(back_dc_, TRANSPARENT);
  SetBkMode(strip_dc_, TRANSPARENT);
  // Every row of the band is one colour, which nearest-pixel stretching
  // keeps exactly.
  SetStretchBltMode(strip_dc_, COLORONCOLOR);
  // The order of the steps matters: a stretch step copies what earlier steps have drawn on the
  // picture, and nothing drawn after it reaches the strip.
  for (const AboutStep& step : scene_.steps) {
    if (step.kind == AboutStep::Kind::kStretchToStrip) {
      StretchBlt(strip_dc_, 0, 0, kMarqueeStripWidth, kMarqueeStripHeight,
                 back_dc_, step.left, step.top, step.right - step.left,
                 step.bottom - step.top, SRCCOPY);
    } else {
      DrawStep(back_dc_, step);
    }
  }
  marquee_font_ = CreateAboutFont(scene_.marquee_font);
  // Stays selected between ticks, so Tick can draw without choosing a font; FreePicture takes it
  // out again.
  strip_old_font_ = SelectObject(strip_dc_, marquee_font_);
  marquee_ = StartMarquee(width);
  ticks_ = 0;
}

// Selects the old objects back, deletes the contexts, then deletes the font and bitmaps, which by
// then are selected nowhere. Handles are cleared, so a repeated call does nothing.
void AboutWindow::FreePicture() {
  if (strip_dc_ != nullptr) {
    SelectObject(strip_dc_, strip_old_font_);
    SelectObject(strip_dc_, strip_old_bitmap_);
    DeleteDC(strip_dc_);
    strip_dc_ = nullptr;
  }
  if (back_dc_ != nullptr) {
    SelectObject(back_dc_, back_old_bitmap_);
    DeleteDC(back_dc_);
    back_dc_ = nullptr;
  }
  if (marquee_font_ != nullptr) DeleteObject(marquee_font_);
  if (strip_bitmap_ != nullptr) DeleteObject(strip_bitmap_);
  if (back_bitmap_ != nullptr) DeleteObject(back_bitmap_);
  marquee_font_ = nullptr;
  strip_bitmap_ = nullptr;
  back_bitmap_ = nullptr;
}

void AboutWindow::Tick() {
  if (strip_dc_ == nullptr) return;
  ++ticks_;
  const MarqueeFrame frame = TickMarquee(&marquee_);
  SetTextColor(strip_dc_, ToColorRef(frame.text_colour));
  const std::wstring text = Wide(scene_.marquee_text);
  const RECT clip{0, 0, kMarqueeStripWidth, kMarqueeStripHeight};
  // The text is drawn at the same place on the strip each time, in the tick's colour; the movement
  // comes from the columns copied below. Clipping keeps it out of the extra background columns on
  // the right.
  ExtTextOutW(strip_dc_, 1, 1, ETO_CLIPPED, &clip, text.c_str(),
              static_cast<UINT>(text.size()), nullptr);
  // With no columns to show, the marquee has still advanced and the strip has its new colour, but
  // the window needs no repaint.
  if (frame.width <= 0) return;
  BitBlt(back_dc_, frame.screen_x, kMarqueeY, frame.width, kMarqueeStripHeight,
         strip_dc_, frame.source_x, 0, SRCCOPY);
  // The same area as the copy above: with screen_x 10 and width 30, columns 10 to 39 are
  // repainted.
  const RECT target{frame.screen_x, kMarqueeY, frame.screen_x + frame.width,
                    kMarqueeY + kMarqueeStripHeight};
  // FALSE skips erasing to the black class brush, which would flicker before WM_PAINT covers the
  // area.
  InvalidateRect(hwnd_, &target, FALSE);
}

LRESULT CALLBACK AboutWindow::WindowProc(HWND hwnd, UINT message, WPARAM wparam,
                                         LPARAM lparam) {
  AboutWindow* self = nullptr;
  // The first message to carry the object's pointer. It is stored with the window for later
  // messages, and the default case below then lets the creation go on.
  if (message == WM_NCCREATE) {
    self = static_cast<AboutWindow*>(
        reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->hwnd_ = hwnd;
  } else {
    self =
        reinterpret_cast<AboutWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  // Windows sends some messages before WM_NCCREATE, when no object is known yet.
  if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      // Called even without a picture, because it marks the area as painted; otherwise Windows
      // would go on sending WM_PAINT.
      const HDC dc = BeginPaint(hwnd, &paint);
      if (self->back_dc_ != nullptr) {
        const RECT& r = paint.rcPaint;
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top,
               self->back_dc_, r.left, r.top, SRCCOPY);
      }
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_TIMER:
      if (wparam == kTimerAbout) self->Tick();
      return 0;
    // Also reached when the user closes the window, as the default handling of WM_CLOSE destroys
    // it.
    case WM_DESTROY:
      KillTimer(hwnd, kTimerAbout);
      self->FreePicture();
      return 0;
    case WM_NCDESTROY:
      // The last message of the window: cutting both links keeps the object from using a dead
      // handle and lets Open create a new window.
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      self->hwnd_ = nullptr;
      return DefWindowProcW(hwnd, message, wparam, lparam);
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace quilvarden
