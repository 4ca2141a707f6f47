// The progress line the console program keeps redrawn on a terminal: the
// file in flight, a bar for it and one for the run, the bytes and the
// speed.

#ifndef QUILVARDEN_CORE_CLI_PROGRESS_LINE_H_
#define QUILVARDEN_CORE_CLI_PROGRESS_LINE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/path_style.h"
#include "core/texts/language.h"

namespace quilvarden {

struct ProgressState {
  std::string_view path;  // the file in flight, exact bytes
  PathStyle style = PathStyle::kPosix;
  uint64_t file_done = 0;  // bytes of its current pass written
  uint64_t file_size = 0;
  uint64_t run_done = 0;  // the run's share written, each file once
  uint64_t run_total = 0;
  uint64_t bytes_per_second = 0;  // of the run's share; 0: not yet known
};

// `bytes` in the binary unit that keeps it below 1024 ("512 B", "1.5 KiB",
// "3.0 GiB"), one decimal past bytes, in `language`.
std::string ShortBytes(Language language, uint64_t bytes);

// A bar `width` cells wide for `done` of `total`, between brackets, with
// its percentage ("[#####     ]  50%"); an empty total shows as 0%.
std::string Bar(uint64_t done, uint64_t total, size_t width);

// The whole line, at most `columns` characters wide (code points), without
// a line end: the two bars, the run's bytes, the speed and then as much of
// the path as fits (its end kept; the path is shown as ShownPath shows it,
// so no byte of it can move the cursor).
std::string FormatProgressLine(Language language, const ProgressState& state,
                               size_t columns);

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_CLI_PROGRESS_LINE_H_
