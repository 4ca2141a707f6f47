/*
 * Converts text between the core's UTF-8 form, the ANSI code page and UTF-16, and shortens text to
 * fit a cell. The code page conversions call the system twice, first to measure, then to fill a
 * string of that size. Empty input or a failed measurement gives an empty string.
 */
#include "ui/win32/wide.h"

#include "platform/win32/wide_text.h"
#include "ui/win32/win32_api.h"

namespace quilvarden {

namespace {

std::wstring FromCodePage(UINT code_page, std::string_view bytes) {
  if (bytes.empty()) return std::wstring();
  const int size = static_cast<int>(bytes.size());
  const int count =
      MultiByteToWideChar(code_page, 0, bytes.data(), size, nullptr, 0);
  if (count <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(count), L'\0');
  MultiByteToWideChar(code_page, 0, bytes.data(), size, wide.data(), count);
  return wide;
}

}  // namespace

std::wstring Wide(std::string_view utf8) {
  std::wstring wide;
  if (Utf8ToWide(utf8, &wide)) return wide;
  // Utf8ToWide refused the bytes; with flags 0 the system replaces malformed ones, so "a\xFFb"
  // becomes a, U+FFFD, b.
  return FromCodePage(CP_UTF8, utf8);
}

std::string Narrow(std::wstring_view wide) { return WideToUtf8(wide); }

std::wstring AnsiToWide(std::string_view ansi) {
  return FromCodePage(CP_ACP, ansi);
}

std::string WideToAnsi(std::wstring_view wide) {
  if (wide.empty()) return std::string();
  const int size = static_cast<int>(wide.size());
  const int count = WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr,
                                        0, nullptr, nullptr);
  if (count <= 0) return std::string();
  std::string ansi(static_cast<size_t>(count), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), size, ansi.data(), count, nullptr,
                      nullptr);
  return ansi;
}

std::wstring FitCell(std::wstring_view text, size_t capacity) {
  if (capacity == 0) return std::wstring();
  if (text.size() < capacity) return std::wstring(text);
  if (capacity < 4) return std::wstring(text.substr(0, capacity - 1));
  const auto high = [](wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; };
  const auto low = [](wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
  const size_t room = capacity - 2;  // the ellipsis and the NUL
  // With capacity 12 and 20 characters, room is 10, head 5 and tail 5; the ellipsis makes 11,
  // leaving one for the NUL.
  size_t head = room / 2;
  size_t tail = room - head;
  if (head > 0 && high(text[head - 1])) --head;
  size_t tail_start = text.size() - tail;
  // A tail starting on a low surrogate would show half a pair, so that unit is left out too.
  if (low(text[tail_start])) ++tail_start;
  return std::wstring(text.substr(0, head)) + L'\u2026' +
         std::wstring(text.substr(tail_start));
}

}  // namespace quilvarden
