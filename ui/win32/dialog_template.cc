/*
 * Decodes a classic dialog template from a module's resources into a DialogTemplateInfo.
 * ReadDialogTemplate finds the bytes and pulls the fields through a WordReader strictly in stored
 * order, because each text's length decides where the next field begins. The reader remembers a
 * failed read instead of reporting it at once, so the fields are read without separate checks and
 * ok() is asked before the caller's output is written.
 */
#include "ui/win32/dialog_template.h"

#include <cstdint>

namespace quilvarden {

namespace {

// Reads the template's words in order.
class WordReader {
 public:
  WordReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool ok() const { return ok_; }

  // Builds the word from two bytes, low byte first, so the data needs no alignment. At the end of
  // the data it returns 0, clears ok_ for good and does not advance.
  uint16_t Word() {
    if (at_ + 2 > size_) {
      ok_ = false;
      return 0;
    }
    const uint16_t word =
        static_cast<uint16_t>(data_[at_] | (data_[at_ + 1] << 8));
    at_ += 2;
    return word;
  }

  DWORD Dword() {
    // The low word is read in a statement of its own: the order in which the operands of | are
    // evaluated is not fixed.
    const DWORD low = Word();
    return low | (static_cast<DWORD>(Word()) << 16);
  }

  int16_t Short() { return static_cast<int16_t>(Word()); }

  std::wstring Text() {
    std::wstring text;
    // A failed read also ends the loop, so a text without its null cannot run on.
    for (uint16_t c = Word(); ok_ && c != 0; c = Word()) {
      text.push_back(static_cast<wchar_t>(c));
    }
    return text;
  }

  // A name or an ordinal (0xFFFF and a word); the ordinal is 0 for a name.
  std::wstring NameOrOrdinal(int* ordinal) {
    *ordinal = 0;
    const uint16_t first = Word();
    if (first == 0) return std::wstring();
    if (first == 0xFFFF) {
      *ordinal = Word();
      return std::wstring();
    }
    std::wstring text(1, static_cast<wchar_t>(first));
    return text + Text();
  }

  // Rounds the offset up to a multiple of four, counted from the template's start: 18 becomes 20,
  // and 20 stays.
  void AlignToDword() { at_ = (at_ + 3) & ~size_t{3}; }

  void Skip(size_t bytes) {
    if (at_ + bytes > size_) ok_ = false;
    at_ += bytes;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
  bool ok_ = true;
};

}  // namespace

std::wstring ClassName(const TemplateControl& control) {
  switch (control.class_atom) {
    case 0x80:
      return L"BUTTON";
    case 0x81:
      return L"EDIT";
    case 0x82:
      return L"STATIC";
    case 0x83:
      return L"LISTBOX";
    case 0x84:
      return L"SCROLLBAR";
    case 0x85:
      return L"COMBOBOX";
    default:
      break;
  }
  std::wstring name = control.class_name;
  for (wchar_t& c : name) {
    // Only a to z are folded, so "Button" becomes "BUTTON" whatever the locale.
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  return name;
}

bool ReadDialogTemplate(HMODULE module, int resource, DialogTemplateInfo* out) {
  const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(resource),
                                    MAKEINTRESOURCEW(5));  // RT_DIALOG
  if (found == nullptr) return false;
  const HGLOBAL loaded = LoadResource(module, found);
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr) return false;
  WordReader r(static_cast<const uint8_t*>(data),
               SizeofResource(module, found));
  DialogTemplateInfo info;
  info.style = r.Dword();
  // An extended template begins with a version word and then 0xFFFF, which lands in the high half
  // of this first double word.
  if ((info.style & 0xFFFF0000u) == 0xFFFF0000u) return false;  // extended
  info.ex_style = r.Dword();
  const int count = r.Word();
  info.x = r.Short();
  info.y = r.Short();
  info.width = r.Short();
  info.height = r.Short();
  int ordinal = 0;
  info.has_menu = !r.NameOrOrdinal(&ordinal).empty() || ordinal != 0;
  info.has_class = !r.NameOrOrdinal(&ordinal).empty() || ordinal != 0;
  info.caption = r.Text();
  // The point size and face are stored only when this style bit is set; reading them without it
  // would shift every control.
  if (info.style & DS_SETFONT) {
    info.font_points = r.Word();
    info.font = r.Text();
  }
  for (int i = 0; i < count && r.ok(); ++i) {
    r.AlignToDword();
    TemplateControl c;
    c.style = r.Dword();
    c.ex_style = r.Dword();
    c.x = r.Short();
    c.y = r.Short();
    c.width = r.Short();
    c.height = r.Short();
    c.id = r.Word();
    c.class_name = r.NameOrOrdinal(&c.class_atom);
    int text_ordinal = 0;
    c.text = r.NameOrOrdinal(&text_ordinal);
    r.Skip(r.Word());
    info.controls.push_back(c);
  }
  // A template cut short leaves *out untouched.
  if (!r.ok()) return false;
  *out = std::move(info);
  return true;
}

}  // namespace quilvarden
