/*
 * Decides what the two option dialogs may show and store, working on plain strings and a
 * SettingsRecord. Each Apply function finishes its checks before it writes, so a refusal leaves
 * the record as it was. Limits and cursors count bytes, and TruncateUtf8 and FitMessageEdit both
 * cut through BackToBoundary. InitialMessageState and ApplyMessageSet make the same NUL and length
 * cuts, so a non-empty text shown on opening can be stored again unchanged.
 */
#include "core/window/option_rules.h"

#include <algorithm>
#include <cstring>

namespace quilvarden {
namespace {

// In UTF-8 the bytes after the first of a character have the form 10xxxxxx: 0xB4 & 0xC0 is 0x80,
// while the lead byte 0xD0 gives 0xC0.
bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The largest offset <= `at` that is not inside a character of `text`.
size_t BackToBoundary(std::string_view text, size_t at) {
  while (at > 0 && at < text.size() && IsContinuationByte(text[at])) --at;
  return at;
}

std::string_view UpToNul(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

}  // namespace

std::string PassesEditText(int32_t passes) {
  return std::to_string(static_cast<uint32_t>(passes));
}

bool IsPassesEditText(std::string_view text) {
  if (text.size() > kPassesEditMaxChars) return false;
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

bool ApplyPassesSet(std::string_view text, SettingsRecord* settings) {
  if (text.empty()) return false;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    // Checking after each digit keeps `value` at most ten times kPassesMax plus nine, so int64_t
    // cannot overflow however long the text is.
    if (value > kPassesMax) return false;
  }
  if (value == 0) return false;
  settings->passes = static_cast<int32_t>(value);
  return true;
}

std::string_view TruncateUtf8(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text;
  return text.substr(0, BackToBoundary(text, limit));
}

FittedEdit FitMessageEdit(std::string_view previous, std::string_view edited,
                          size_t cursor, size_t limit) {
  if (edited.size() <= limit) {
    return {std::string(edited), std::min(cursor, edited.size())};
  }
  cursor = std::min(cursor, edited.size());
  const std::string_view tail = edited.substr(cursor);
  const bool is_insertion =
      tail.size() <= previous.size() &&
      previous.substr(previous.size() - tail.size()) == tail;
  if (is_insertion) {
    // The text before the inserted run is the longest common start of the
    // old text (without its kept tail) and the new text up to the cursor.
    const std::string_view old_head =
        previous.substr(0, previous.size() - tail.size());
    const std::string_view new_head = edited.substr(0, cursor);
    size_t head = 0;
    while (head < old_head.size() && head < new_head.size() &&
           old_head[head] == new_head[head]) {
      ++head;
    }
    // Different letters can share a lead byte: D0 B4 replaced by D0 B5 matches for one byte, and
    // `head` goes back to 0.
    head = BackToBoundary(new_head, head);
    // This also means the tail alone fits, so the unsigned subtraction below cannot wrap.
    if (head + tail.size() <= limit) {
      const size_t room = limit - tail.size();
      // For "ab" edited to "aXYZb" with cursor 4 and limit 4, the tail is "b", `head` is 1 and
      // `room` is 3: "aXY" plus "b" is kept and the cursor is 3.
      const size_t cut = std::max(head, BackToBoundary(new_head, room));
      FittedEdit fitted;
      fitted.text.assign(new_head.substr(0, cut));
      fitted.text.append(tail);
      fitted.cursor = cut;
      return fitted;
    }
  }
  const std::string_view kept = TruncateUtf8(edited, limit);
  return {std::string(kept), std::min(cursor, kept.size())};
}

MessageDialogState InitialMessageState(const SettingsRecord& settings) {
  MessageDialogState state;
  const std::string_view field(settings.funnyMessage.data(),
                               settings.funnyMessage.size());
  state.text.assign(TruncateUtf8(UpToNul(field), kFunnyMessageMax));
  state.no_message = settings.funnyMessageLength == 0;
  state.text_controls_enabled = TextControlsEnabled(state.no_message);
  return state;
}

bool ApplyMessageSet(bool no_message, std::string_view text,
                     SettingsRecord* settings) {
  if (no_message) {
    settings->funnyMessageLength = 0;
    return true;
  }
  const std::string_view kept = TruncateUtf8(UpToNul(text), kFunnyMessageMax);
  if (kept.empty()) return false;
  // `text` must not point into this field, since the fill wipes it before the copy.
  settings->funnyMessage.fill('\0');
  std::memcpy(settings->funnyMessage.data(), kept.data(), kept.size());
  settings->funnyMessageLength = static_cast<uint8_t>(kept.size());
  return true;
}

}  // namespace quilvarden
