// The report's text form, for people, in the window's language.

#include <cstdio>

#include "core/report/report_format.h"
#include "core/report/report_texts.h"
#include "core/report/run_report.h"
#include "core/texts/group_digits.h"
#include "core/texts/storage_texts.h"
#include "core/texts/string_table.h"
#include "core/texts/utf8.h"

namespace quilvarden {
namespace {

// Whether `bytes` can be shown as they are: valid UTF-8 without control
// characters, and not beginning with the quote that marks escaped names.
bool ShowsAsItIs(std::string_view bytes) {
  // A leading quote has to mean the escaped form, so a name that really begins with one is escaped
  // as well: "a comes out as "\"a". A quote further in, as in a"b, needs no escaping.
  if (!bytes.empty() && bytes[0] == '"') return false;
  if (!IsValidUtf8(bytes)) return false;
  for (const char c : bytes) {
    // The cast matters where char is signed: the bytes of a Cyrillic letter would be negative,
    // fall below 0x20 and force every such name into the escaped form.
    if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

}  // namespace

// A name that fails ShowsAsItIs is rebuilt inside quotes, one character at a time. The bytes a,
// newline, 0xFF become "a\n\xFF". Backslashes are doubled only in this quoted form; in a name
// shown as it is they stay single.
std::string ShownReportName(std::string_view bytes) {
  if (ShowsAsItIs(bytes)) return std::string(bytes);
  std::string out = "\"";
  while (!bytes.empty()) {
    size_t length = 0;
    // The branches below read a length over 1 as a whole character to copy unchanged, and 0 as a
    // byte that starts no valid character.
    DecodeUtf8(bytes, &length);
    const char c = bytes[0];
    if (length > 1) {
      out.append(bytes.substr(0, length));
      bytes.remove_prefix(length);
      continue;
    }
    if (c == '\\') {
      out.append("\\\\");
    } else if (c == '"') {
      out.append("\\\"");
    } else if (c == '\n') {
      out.append("\\n");
    } else if (c == '\r') {
      out.append("\\r");
    } else if (c == '\t') {
      out.append("\\t");
    } else if (length == 0 || static_cast<uint8_t>(c) < 0x20 || c == 0x7F) {
      // Backslash, x, two hex digits and the terminator take 5 of the 8 bytes. A malformed byte is
      // escaped alone and decoding resumes at the next one, so valid text after it stays readable.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X",
                    static_cast<unsigned>(static_cast<uint8_t>(c)));
      out.append(escape);
    } else {
      out.push_back(c);
    }
    // The branches that reach this point used up exactly one byte; together with the multi-byte
    // case above, each turn shortens the input, so the loop ends.
    bytes.remove_prefix(1);
  }
  out.push_back('"');
  return out;
}

namespace {

std::string ShownName(std::string_view bytes) { return ShownReportName(bytes); }

// A check box's or menu item's label without its access-key mark.
std::string Label(std::string_view text) {
  // Working byte by byte is fine for UTF-8, since '&' cannot occur inside a multi-byte character.
  std::string out;
  for (const char c : text) {
    if (c != '&') out.push_back(c);
  }
  return out;
}

void Line(std::string* out, std::string_view indent, std::string_view label,
          std::string_view value) {
  out->append(indent);
  out->append(label);
  out->append(": ");
  out->append(value);
  out->push_back('\n');
}

// Integer arithmetic with the fraction padded to three digits: 12045 ms gives 12 and 45, shown as
// "12.045", or "12,045" when the point is a comma.
std::string Seconds(uint32_t ms, char point) {
  char text[32];
  std::snprintf(text, sizeof text, "%u%c%03u", ms / 1000, point, ms % 1000);
  return text;
}

// Bit n of `storage` selects storage_kinds[n], so the words come out in bit order whatever was
// found first: 9 (bits 0 and 3) gives "copy-on-write, flash" in English.
std::string StorageList(const ReportWords& words, uint8_t storage) {
  if (storage == 0) return std::string(words.storage_none);
  std::string out;
  for (size_t kind = 0; kind < kStorageKindCount; ++kind) {
    if ((storage & (1u << kind)) == 0) continue;
    if (!out.empty()) out.append(", ");
    out.append(words.storage_kinds[kind]);
  }
  return out;
}

std::string PlacementText(const ReportWords& words, const DeviceFacts& facts) {
  switch (facts.placement) {
    case Placement::kNotLooked:
      return std::string(words.not_measured);
    case Placement::kInPlace:
      return std::string(words.placement_in_place);
    case Placement::kMoved:
      // The phrase for a moved file ends in a colon and a space, ready for the count; the other
      // placements stand without a number.
      return std::string(words.placement_moved) +
             FormatCount(facts.moved_bytes);
    case Placement::kCannotTell:
      return std::string(words.cannot_tell);
  }
  // Reached only if the value is none of the enumerators; it then reads as if nobody had looked.
  return std::string(words.not_measured);
}

std::string_view SharedText(const ReportWords& words,
                            const DeviceFacts& facts) {
  // One shared block found settles the question, even if the placement as a whole could not be
  // told. Without one, "no" is said only when the placement was determined; otherwise the answer
  // is that it was not measured or cannot be told.
  if (facts.shared) return words.yes;
  switch (facts.placement) {
    case Placement::kNotLooked:
      return words.not_measured;
    case Placement::kCannotTell:
      return words.cannot_tell;
    case Placement::kInPlace:
    case Placement::kMoved:
      return words.no;
  }
  return words.not_measured;
}

std::string_view ReadBackText(const ReportWords& words, ReadBack read) {
  switch (read) {
    case ReadBack::kNotAsked:
      return words.not_asked;
    case ReadBack::kMatched:
      return words.matched;
    case ReadBack::kDiffered:
      return words.differed;
  }
  return words.not_asked;
}

std::string_view DeviceReadText(const ReportWords& words, DeviceRead read) {
  switch (read) {
    case DeviceRead::kNotAsked:
      return words.not_asked;
    case DeviceRead::kMatched:
      return words.matched;
    case DeviceRead::kDiffered:
      return words.differed;
    case DeviceRead::kUnreadable:
      return words.unreadable;
  }
  return words.not_asked;
}

// The space is the separator handed to FormatWallTime; an unknown time never reaches it.
std::string TimeText(const ReportWords& words, const WallTime& time) {
  return time.known ? FormatWallTime(time, ' ') : std::string(words.not_known);
}

void AppendEntry(std::string* out, Language language, const ReportWords& words,
                 size_t number, const ReportEntry& entry) {
  out->append(std::to_string(number));
  out->append(". ");
  out->append(ShownName(entry.path));
  out->push_back('\n');
  const std::string_view in = "   ";
  Line(out, in, words.size, FormatCount(entry.size));
  Line(out, in, words.outcome, StatusText(language, entry.status));
  // Deletion is tested first because a deleted entry may still carry the name it was last given;
  // that name is then left out.
  if (entry.deleted) {
    Line(out, in, words.deleted, words.yes);
  } else if (!entry.new_path.empty()) {
    Line(out, in, words.new_name, ShownName(entry.new_path));
  } else {
    // This phrase is complete without a value, so it is written directly and not through Line,
    // which would add a colon.
    out->append(in);
    out->append(words.name_kept);
    out->push_back('\n');
  }
  // Independent of the three cases above: a file can be renamed and its row later taken off the
  // list, and then both lines appear.
  if (entry.removed) {
    out->append(in);
    out->append(words.removed);
    out->push_back('\n');
  }
  Line(out, in, words.storage, StorageList(words, entry.storage));
  Line(out, in, words.links, FormatCount(entry.link_count));
  Line(out, in, words.placement, PlacementText(words, entry.device));
  Line(out, in, words.shared, SharedText(words, entry.device));
  Line(out, in, words.read_back, ReadBackText(words, entry.read_back));
  Line(out, in, words.device_read,
       DeviceReadText(words, entry.device.device_read));
  // An entry that was never timed says so, since its duration would otherwise look like a measured
  // figure.
  Line(out, in, words.duration,
       entry.timed ? Seconds(entry.duration_ms, words.decimal_point)
                   : std::string(words.not_measured));
}

}  // namespace

// Builds the text from top to bottom: heading, settings, numbered files, totals, then what
// overwriting reaches on the storage that was met. It only reads `report`, so it can be called on
// a snapshot taken during a run.
std::string ReportText(const RunReport& report, Language language) {
  const ReportWords& words = WordsOf(language);
  const ReportHeading& heading = report.heading;
  std::string out;
  out.append(ShownName(heading.program));
  out.push_back(' ');
  out.append(ShownName(heading.version));
  out.append(": ");
  out.append(words.title);
  out.append("\n\n");
  // An empty name would pass through ShownName unchanged and leave a bare label, hence the
  // explicit word here and for the user.
  Line(&out, "", words.host,
       heading.host.empty() ? std::string(words.not_known)
                            : ShownName(heading.host));
  Line(&out, "", words.user,
       heading.user.empty() ? std::string(words.not_known)
                            : ShownName(heading.user));
  Line(&out, "", words.started, TimeText(words, heading.started));
  Line(&out, "", words.ended, TimeText(words, heading.ended));
  const ReportSettings& settings = heading.settings;
  const Texts texts(language);
  Line(&out, "", words.passes, std::to_string(settings.passes));
  Line(&out, "", words.message, settings.message ? words.yes : words.no);
  if (settings.message) {
    Line(&out, "", words.message_bytes, std::to_string(settings.message_bytes));
  }
  // These three labels are taken from the program's own option texts, less the access-key mark, so
  // the report names a setting as the window does.
  Line(&out, "", Label(texts.slot(kSlotDeleteFiles)),
       settings.delete_files ? words.yes : words.no);
  Line(&out, "", Label(VerifyMenuText(language)),
       settings.verify ? words.yes : words.no);
  Line(&out, "", Label(texts.slot(kSlotProcessReadOnly)),
       settings.process_read_only ? words.yes : words.no);

  out.push_back('\n');
  out.append(words.files);
  out.append("\n\n");
  for (size_t i = 0; i < report.entries.size(); ++i) {
    AppendEntry(&out, language, words, i + 1, report.entries[i]);
    out.push_back('\n');
  }

  // Totals are computed from the same entries that were just listed, so the two sections agree.
  const ReportTotals totals = TotalsOf(report);
  out.append(words.totals);
  out.push_back('\n');
  for (const OutcomeTotal& total : totals.by_status) {
    out.append("   ");
    out.append(StatusText(language, total.status));
    out.append(words.outcome_files);
    out.append(FormatCount(total.files));
    out.append(words.outcome_bytes);
    out.append(FormatCount(total.bytes));
    out.push_back('\n');
  }
  Line(&out, "   ", words.all_files, FormatCount(totals.files));
  Line(&out, "   ", words.all_bytes, FormatCount(totals.bytes));
  Line(&out, "   ", words.overwritten, FormatCount(totals.overwritten_bytes));
  Line(&out, "   ", words.in_place, FormatCount(totals.in_place_bytes));

  out.push_back('\n');
  out.append(words.reach);
  out.push_back('\n');
  // Kinds that no file was on are passed over, so the reader sees only the sentences that concern
  // this run.
  const auto sentence = [&](uint64_t files, size_t kind) {
    if (files == 0) return;
    out.append("   ");
    out.append(StorageSentence(language, kind));
    out.push_back(' ');
    out.append(words.on_files);
    out.append(FormatCount(files));
    out.append(".\n");
  };
  // kStorageKindCount is one past the last real kind and selects the sentence for storage of no
  // known kind.
  sentence(totals.plain_files, kStorageKindCount);
  for (size_t kind = 0; kind < kStorageKindCount; ++kind) {
    sentence(totals.storage_files[kind], kind);
  }
  out.append("   ");
  out.append(words.manual);
  out.append("\"");
  out.append(LimitsSectionTitle(language));
  out.append("\".\n");
  return out;
}

}  // namespace quilvarden
