// The animated About window, drawn with GDI from the core's picture steps.

#ifndef QUILVARDEN_UI_WIN32_ABOUT_WINDOW_H_
#define QUILVARDEN_UI_WIN32_ABOUT_WINDOW_H_

#include <cstdint>

#include "core/texts/language.h"
#include "core/window/about_marquee.h"
#include "core/window/about_scene.h"
#include "ui/win32/win32_api.h"

namespace quilvarden {

// The window class of the About window.
extern const wchar_t kAboutWindowClass[];
// The About window's marquee timer.
constexpr UINT_PTR kTimerAbout = 2;

// A tool window owned by the main window, in the language given at opening.
// It is 270 x 240 pixels with its frame, centred on the primary screen and
// shown without taking the focus. The picture is drawn once into a back
// buffer; each 10 ms tick of timer 2 draws the marquee's text into its strip
// and copies the block the core names into the back buffer and onto the
// screen. A repaint is one copy from the back buffer. The close box or the
// destruction of the owner destroys the window; the object lives on, closed.
class AboutWindow {
 public:
  AboutWindow() = default;
  ~AboutWindow();
  AboutWindow(const AboutWindow&) = delete;
  AboutWindow& operator=(const AboutWindow&) = delete;

  // Opens the window; does nothing while it is open. False when it cannot
  // be made.
  bool Open(HINSTANCE instance, HWND owner, Language language);
  bool open() const { return hwnd_ != nullptr; }
  HWND hwnd() const { return hwnd_; }

  // One tick of the marquee, as timer 2 runs it.
  void Tick();

  // What the window shows: the picture with the marquee as far as it ran.
  HDC back_buffer() const { return back_dc_; }
  const MarqueeState& marquee() const { return marquee_; }
  int ticks() const { return ticks_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam,
                                     LPARAM lparam);
  void BuildPicture(int width, int height);
  void FreePicture();

  HWND hwnd_ = nullptr;
  Language language_ = Language::kRussian;
  AboutScene scene_;
  HDC back_dc_ = nullptr;
  HBITMAP back_bitmap_ = nullptr;
  HGDIOBJ back_old_bitmap_ = nullptr;
  HDC strip_dc_ = nullptr;
  HBITMAP strip_bitmap_ = nullptr;
  HGDIOBJ strip_old_bitmap_ = nullptr;
  HFONT marquee_font_ = nullptr;
  HGDIOBJ strip_old_font_ = nullptr;
  MarqueeState marquee_;
  int ticks_ = 0;
};

// The GDI font of a font of the About picture: the face the picture names
// ("Times New Roman", "Arial"; the system substitutes its own where it has
// not these), in the Cyrillic character set.
HFONT CreateAboutFont(const AboutFont& font);

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_WIN32_ABOUT_WINDOW_H_
