// The report's JSON form. Every key is English; a name that is not valid
// UTF-8 is written for display with U+FFFD for each invalid byte, and in
// full, byte for byte, under the same key with "_hex" appended.

#include <cstdio>

#include "core/report/report_format.h"
#include "core/report/report_texts.h"
#include "core/report/run_report.h"
#include "core/texts/utf8.h"

namespace quilvarden {
namespace {

// `bytes` as a JSON string, quotes included; each byte that does not
// begin a well-formed UTF-8 sequence becomes U+FFFD.
void AppendString(std::string* out, std::string_view bytes) {
  out->push_back('"');
  while (!bytes.empty()) {
    size_t length = 0;
    DecodeUtf8(bytes, &length);
    // A length of 0 marks an invalid start. Only one byte is skipped, so decoding resumes at the
    // very next one, and two bad bytes in a row give two replacement characters.
    if (length == 0) {
      out->append("\xEF\xBF\xBD");
      bytes.remove_prefix(1);
      continue;
    }
    const char c = bytes[0];
    // Sequences of several bytes are copied unescaped; the tests below concern single bytes.
    if (length > 1) {
      out->append(bytes.substr(0, length));
    } else if (c == '"') {
      out->append("\\\"");
    } else if (c == '\\') {
      out->append("\\\\");
    } else if (c == '\n') {
      out->append("\\n");
    } else if (c == '\r') {
      out->append("\\r");
    } else if (c == '\t') {
      out->append("\\t");
    } else if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x",
                    static_cast<unsigned>(static_cast<uint8_t>(c)));
      out->append(escape);
    } else {
      out->push_back(c);
    }
    bytes.remove_prefix(length);
  }
  out->push_back('"');
}

// `first` belongs to one object and places the commas between its members, so a nested object
// needs a flag of its own. The key is written unescaped and must contain no quote, backslash or
// control character.
void AppendKey(std::string* out, bool* first, std::string_view key) {
  if (!*first) out->push_back(',');
  *first = false;
  out->push_back('"');
  out->append(key);
  out->append("\":");
}

void AppendNumber(std::string* out, uint64_t value) {
  out->append(std::to_string(value));
}

// "key": the name, and "key_hex": its bytes when they are not UTF-8.
void AppendName(std::string* out, bool* first, std::string_view key,
                std::string_view bytes) {
  AppendKey(out, first, key);
  AppendString(out, bytes);
  // Valid names get no second key, so a reader can take the presence of "_hex" as the sign that
  // the displayed name is not exact.
  if (IsValidUtf8(bytes)) return;
  AppendKey(out, first, std::string(key) + "_hex");
  static const char kDigits[] = "0123456789abcdef";
  out->push_back('"');
  // Two lowercase digits for each byte, high half first: the bytes 61 FF become "61ff", while the
  // display form shows "a" and one U+FFFD.
  for (const char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    out->push_back(kDigits[byte >> 4]);
    out->push_back(kDigits[byte & 0xF]);
  }
  out->push_back('"');
}

void AppendTime(std::string* out, bool* first, std::string_view key,
                const WallTime& time) {
  AppendKey(out, first, key);
  // An unknown time keeps its key with null, so it cannot be mistaken for a real date such as the
  // epoch.
  if (time.known) {
    AppendString(out, FormatWallTime(time, 'T'));
  } else {
    out->append("null");
  }
}

// The returned words are part of the report's format, so renaming one changes what tools reading
// the report see.
std::string_view PlacementKey(Placement placement) {
  switch (placement) {
    case Placement::kNotLooked:
      return "not_measured";
    case Placement::kInPlace:
      return "in_place";
    case Placement::kMoved:
      return "moved";
    case Placement::kCannotTell:
      return "cannot_tell";
  }
  // Reached only by a value outside the cases. With no default label, compilers that check enum
  // switches can point out a case that was not added.
  return "not_measured";
}

std::string_view DeviceReadKey(DeviceRead read) {
  switch (read) {
    case DeviceRead::kNotAsked:
      return "not_asked";
    case DeviceRead::kMatched:
      return "matched";
    case DeviceRead::kDiffered:
      return "differed";
    case DeviceRead::kUnreadable:
      return "unreadable";
  }
  return "not_asked";
}

// Kept separate from DeviceReadKey because the enums differ: this one has no unreadable result.
std::string_view ReadBackKey(ReadBack read) {
  switch (read) {
    case ReadBack::kNotAsked:
      return "not_asked";
    case ReadBack::kMatched:
      return "matched";
    case ReadBack::kDiffered:
      return "differed";
  }
  return "not_asked";
}

void AppendBool(std::string* out, bool value) {
  out->append(value ? "true" : "false");
}

// Writes an array with one object for each storage kind that has files, after an entry for files
// with no known special storage. The sentences are English, like the keys, whatever language the
// program shows.
void AppendStorageNotes(std::string* out, const ReportTotals& totals) {
  out->push_back('[');
  bool first = true;
  const auto note = [&](std::string_view key, uint64_t files,
                        std::string_view sentence) {
    // Returns before the comma is written, so a skipped kind leaves no stray separator. With no
    // files at all the result is "[]".
    if (files == 0) return;
    if (!first) out->push_back(',');
    first = false;
    // A fresh flag for each note, because every note is its own object; `first` counts the notes
    // in the array.
    bool first_key = true;
    out->push_back('{');
    AppendKey(out, &first_key, "storage");
    AppendString(out, key);
    AppendKey(out, &first_key, "files");
    AppendNumber(out, files);
    AppendKey(out, &first_key, "note");
    AppendString(out, sentence);
    out->push_back('}');
  };
  // kStorageKindCount, one past the last kind, asks for the sentence on plain files.
  note("none_known", totals.plain_files,
       StorageSentence(Language::kEnglish, kStorageKindCount));
  for (size_t kind = 0; kind < kStorageKindCount; ++kind) {
    note(StorageKey(kind), totals.storage_files[kind],
         StorageSentence(Language::kEnglish, kind));
  }
  out->push_back(']');
}

}  // namespace

// One entry as an object on a single line: control characters inside strings are escaped, so no
// name can break the line. Every entry has the same keys apart from the "_hex" ones, and a fact
// that is not known is written as null and not left out.
std::string EntryJson(const ReportEntry& entry) {
  std::string out = "{";
  bool first = true;
  AppendName(&out, &first, "path", entry.path);
  AppendKey(&out, &first, "size");
  AppendNumber(&out, entry.size);
  AppendKey(&out, &first, "status");
  AppendString(&out, StatusKey(entry.status));
  AppendKey(&out, &first, "filled");
  AppendBool(&out, entry.filled);
  AppendKey(&out, &first, "deleted");
  AppendBool(&out, entry.deleted);
  // An empty new path means there is none and becomes null, which a reader can tell from a name.
  if (entry.new_path.empty()) {
    AppendKey(&out, &first, "new_path");
    out.append("null");
  } else {
    AppendName(&out, &first, "new_path", entry.new_path);
  }
  AppendKey(&out, &first, "removed_from_list");
  AppendBool(&out, entry.removed);
  AppendKey(&out, &first, "storage");
  out.push_back('[');
  bool first_kind = true;
  for (size_t kind = 0; kind < kStorageKindCount; ++kind) {
    // Bit `kind` of the mask selects the key at that position: a mask of 9 has bits 0 and 3 set
    // and gives ["copy_on_write","flash"]. No bits give an empty array.
    if ((entry.storage & (1u << kind)) == 0) continue;
    if (!first_kind) out.push_back(',');
    first_kind = false;
    AppendString(&out, StorageKey(kind));
  }
  out.push_back(']');
  AppendKey(&out, &first, "hard_links");
  AppendNumber(&out, entry.link_count);
  const DeviceFacts& device = entry.device;
  const bool looked = device.placement != Placement::kNotLooked;
  AppendKey(&out, &first, "placement");
  AppendString(&out, PlacementKey(device.placement));
  AppendKey(&out, &first, "moved_bytes");
  // The byte count is written only where the placement was determined, so a 0 here means that
  // nothing moved and never that nobody looked.
  if (device.placement == Placement::kInPlace ||
      device.placement == Placement::kMoved) {
    AppendNumber(&out, device.moved_bytes);
  } else {
    out.append("null");
  }
  AppendKey(&out, &first, "shared_blocks");
  // Three answers: a shared block that was found is reported whatever the placement says, false
  // needs a placement that was determined, and null covers the rest. With kCannotTell, for
  // example, `shared` set gives true and unset gives null.
  if (device.shared) {
    out.append("true");
  } else if (looked && device.placement != Placement::kCannotTell) {
    out.append("false");
  } else {
    out.append("null");
  }
  AppendKey(&out, &first, "read_back");
  AppendString(&out, ReadBackKey(entry.read_back));
  AppendKey(&out, &first, "device_read");
  AppendString(&out, DeviceReadKey(device.device_read));
  AppendKey(&out, &first, "duration_ms");
  // Separates a file that took 0 ms from one that was not timed.
  if (entry.timed) {
    AppendNumber(&out, entry.duration_ms);
  } else {
    out.append("null");
  }
  out.push_back('}');
  return out;
}

// The whole report as one object: heading, settings, files, totals and storage notes, in that
// order. Names from outside go through AppendName, so bytes that are not UTF-8 survive in their
// hex form.
std::string ReportJson(const RunReport& report) {
  const ReportHeading& heading = report.heading;
  std::string out = "{\n";
  bool first = true;
  AppendName(&out, &first, "program", heading.program);
  AppendName(&out, &first, "version", heading.version);
  AppendName(&out, &first, "host", heading.host);
  AppendName(&out, &first, "user", heading.user);
  AppendTime(&out, &first, "started", heading.started);
  AppendTime(&out, &first, "ended", heading.ended);
  const ReportSettings& settings = heading.settings;
  AppendKey(&out, &first, "settings");
  {
    // The nested object has its own flag, while `first` goes on counting the members of the outer
    // object.
    bool first_setting = true;
    out.push_back('{');
    AppendKey(&out, &first_setting, "passes");
    out.append(std::to_string(settings.passes));
    AppendKey(&out, &first_setting, "message");
    AppendBool(&out, settings.message);
    AppendKey(&out, &first_setting, "message_bytes");
    // Written as 0 when the message is off, even if the settings still hold a length, so the two
    // keys cannot contradict each other.
    AppendNumber(&out, settings.message ? settings.message_bytes : 0);
    AppendKey(&out, &first_setting, "delete_files");
    AppendBool(&out, settings.delete_files);
    AppendKey(&out, &first_setting, "verify_after_writing");
    AppendBool(&out, settings.verify);
    AppendKey(&out, &first_setting, "process_read_only");
    AppendBool(&out, settings.process_read_only);
    out.push_back('}');
  }
  AppendKey(&out, &first, "files");
  out.append("[\n");
  // Each entry stands on its own line, with the comma after all but the last. A report without
  // entries still gives a valid empty array.
  for (size_t i = 0; i < report.entries.size(); ++i) {
    out.append(EntryJson(report.entries[i]));
    out.append(i + 1 < report.entries.size() ? ",\n" : "\n");
  }
  out.push_back(']');
  // Computed once from the entries, then used both for the totals and for the storage notes, so
  // the two agree.
  const ReportTotals totals = TotalsOf(report);
  AppendKey(&out, &first, "totals");
  {
    bool first_total = true;
    out.push_back('{');
    AppendKey(&out, &first_total, "files");
    AppendNumber(&out, totals.files);
    AppendKey(&out, &first_total, "bytes");
    AppendNumber(&out, totals.bytes);
    AppendKey(&out, &first_total, "overwritten_bytes");
    AppendNumber(&out, totals.overwritten_bytes);
    AppendKey(&out, &first_total, "in_place_bytes");
    AppendNumber(&out, totals.in_place_bytes);
    AppendKey(&out, &first_total, "by_status");
    out.push_back('{');
    bool first_status = true;
    // The status becomes the key here, so `by_status` must list a status only once; a repeated key
    // would make the object ambiguous to readers.
    for (const OutcomeTotal& total : totals.by_status) {
      AppendKey(&out, &first_status, StatusKey(total.status));
      out.append("{\"files\":");
      AppendNumber(&out, total.files);
      out.append(",\"bytes\":");
      AppendNumber(&out, total.bytes);
      out.push_back('}');
    }
    // Closes "by_status" and then "totals".
    out.append("}}");
  }
  AppendKey(&out, &first, "storage_notes");
  AppendStorageNotes(&out, totals);
  out.append("\n}\n");
  return out;
}

}  // namespace quilvarden
