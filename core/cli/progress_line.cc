// The console program's progress line.

#include "core/cli/progress_line.h"

#include <algorithm>
#include <cstdio>

#include "core/cli/cli_texts.h"
#include "core/texts/utf8.h"

namespace quilvarden {
namespace {

// The last `keep` code points of `text`.
std::string_view LastCodePoints(std::string_view text, size_t keep) {
  // Walks back from the end and counts the bytes that are not UTF-8 continuation bytes (10xxxxxx).
  // It can stop only on a byte that begins a character, so the result never starts inside one; a
  // shorter text is returned whole.
  size_t seen = 0;
  size_t i = text.size();
  while (i > 0 && seen < keep) {
    --i;
    if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80) ++seen;
  }
  return text.substr(i);
}

}  // namespace

std::string ShortBytes(Language language, uint64_t bytes) {
  static constexpr std::string_view kEnglishUnits[] = {
      "B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  static constexpr std::string_view kRussianUnits[] = {
      "Б", "КиБ", "МиБ", "ГиБ", "ТиБ", "ПиБ", "ЭиБ"};
  const auto& units =
      language == Language::kRussian ? kRussianUnits : kEnglishUnits;
  if (bytes < 1024) return std::to_string(bytes) + " " + std::string(units[0]);
  long double value = static_cast<long double>(bytes);
  size_t unit = 0;
  // The second condition stops at the last unit; the largest 64-bit count still reads as 16.0
  // there.
  while (value >= 1024.0L && unit + 1 < std::size(kEnglishUnits)) {
    value /= 1024.0L;
    ++unit;
  }
  char number[32];
  std::snprintf(number, sizeof number, "%.1Lf", value);
  std::string out(number);
  if (language == Language::kRussian) {
    std::replace(out.begin(), out.end(), '.', ',');
  }
  return out + " " + std::string(units[unit]);
}

std::string Bar(uint64_t done, uint64_t total, size_t width) {
  // Dividing as long double avoids integer division, and the cap at 1 keeps filled within width,
  // so the blanks computed below cannot wrap around.
  const long double fraction =
      total == 0 ? 0.0L
                 : std::min(1.0L, static_cast<long double>(done) /
                                      static_cast<long double>(total));
  // Both figures are cut down, not rounded: 1 of 2 in 4 cells gives 2 filled cells and 50%, and 2
  // of 3 gives 2 cells and 66%.
  const size_t filled = static_cast<size_t>(fraction * width);
  const int percent = static_cast<int>(fraction * 100.0L);
  char tail[8];
  // Padding the number to four places keeps the text after the bar from shifting as the percentage
  // grows.
  std::snprintf(tail, sizeof tail, "%4d%%", percent);
  return "[" + std::string(filled, '#') + std::string(width - filled, ' ') +
         "]" + tail;
}

std::string FormatProgressLine(Language language, const ProgressState& state,
                               size_t columns) {
  std::string line = Bar(state.file_done, state.file_size, 10) + " " +
                     Bar(state.run_done, state.run_total, 10) + " " +
                     ShortBytes(language, state.run_done) + " / " +
                     ShortBytes(language, state.run_total);
  if (state.bytes_per_second != 0) {
    line += "  " + ShortBytes(language, state.bytes_per_second) +
            (language == Language::kRussian ? "/с" : "/s");
  }
  // Counts characters, not bytes, because the Russian units take two bytes a letter.
  const size_t used = CountCodePoints(line);
  // The 2 stands for the blanks before the path. Past this test at least one column is left, so
  // the subtraction for room cannot wrap around.
  if (used + 2 >= columns) {
    // Too narrow for a name: the front of the line, cut to the width.
    std::string cut;
    size_t seen = 0;
    for (char c : line) {
      if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) {
        // Checked only where a new character begins, so the last one kept has all its bytes.
        if (seen == columns) break;
        ++seen;
      }
      cut.push_back(c);
    }
    return cut;
  }
  const std::string shown = ShownPath(state.path, state.style);
  // With 80 columns and 60 used, room is 18: a longer path shows "..." and its last 15 characters,
  // which fills the 80 exactly.
  const size_t room = columns - used - 2;
  if (CountCodePoints(shown) <= room) return line + "  " + shown;
  if (room <= 3) return line;
  // "..." then the end of the path, where its file name is.
  return line + "  ..." + std::string(LastCodePoints(shown, room - 3));
}

}  // namespace quilvarden
