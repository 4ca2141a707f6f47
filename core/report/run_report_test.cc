/*
 * Checks both written forms of a report against one hand-built run and a table of awkward file
 * names. MixedRun supplies entries whose sizes, flags and device facts differ, so a value in the
 * wrong place shows up. The JSON is read back through Parsed and compared field by field, while
 * the text form is searched for phrases in each language. Unescaped and FromHex undo the writers'
 * escaping, so names are compared as exact bytes. The last test covers the file name a saved
 * report is offered under.
 */
#include "core/report/run_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/report/json_test_util.h"

namespace quilvarden {
namespace {

// A run of six files: destroyed and deleted; filled and kept under its new
// name because the delete was off; a read-only file skipped; a busy one;
// one stopped before its last pass; and one on a copy-on-write image whose
// passes were measured to have landed elsewhere.
RunReport MixedRun() {
  RunReport report;
  ReportHeading& heading = report.heading;
  heading.host = "bench-7";
  heading.user = "olga";
  heading.started = WallTime{true, 1798178400, 60};  // 2026-12-25 06:00 UTC
  heading.ended = WallTime{true, 1798178465, 60};
  heading.settings.passes = 3;
  heading.settings.message = true;
  heading.settings.message_bytes = 50;
  heading.settings.verify = true;

  // Its device facts stay at their defaults, so this entry stands for a file whose placement was
  // not measured, although its passes were read back.
  ReportEntry deleted;
  deleted.path = "/home/olga/a.txt";
  deleted.size = 1000;
  deleted.status = RowStatus::kFilled;
  deleted.filled = true;
  deleted.deleted = true;
  deleted.read_back = ReadBack::kMatched;
  deleted.timed = true;
  deleted.duration_ms = 1234;

  // Filled, yet its status is not kFilled: its 20 bytes belong in overwritten_bytes but under
  // another key in by_status. It is not timed, so its duration has to come out as null.
  ReportEntry kept;
  kept.path = "/home/olga/b.txt";
  kept.size = 20;
  kept.status = RowStatus::kFilledNotDeleted;
  kept.filled = true;
  kept.new_path = "/home/olga/00000002";
  kept.link_count = 2;
  kept.device.placement = Placement::kInPlace;
  kept.device.device_read = DeviceRead::kMatched;

  // With filled left false, its 300 bytes count among the listed bytes but not among the
  // overwritten ones.
  ReportEntry read_only;
  read_only.path = "/home/olga/c.txt";
  read_only.size = 300;
  read_only.status = RowStatus::kReadOnly;

  ReportEntry busy;
  busy.path = "/home/olga/d.txt";
  busy.size = 4000;
  busy.status = RowStatus::kBusy;

  ReportEntry stopped;
  stopped.path = "/home/olga/e.bin";
  stopped.size = 50000;
  stopped.status = RowStatus::kStopped;
  // Being taken out of the list is a fact of its own and does not replace the status.
  stopped.removed = true;

  ReportEntry moved;
  moved.path = "/mnt/image/f.db";
  moved.size = 8192;
  moved.status = RowStatus::kFilled;
  moved.filled = true;
  moved.deleted = true;
  moved.storage = kStorageCopyOnWrite | kStorageFlash;
  moved.device.placement = Placement::kMoved;
  // As many bytes moved as the file holds, so it adds 8192 to overwritten_bytes and 8192 - 8192 =
  // 0 to in_place_bytes.
  moved.device.moved_bytes = 8192;
  moved.device.shared = true;
  moved.device.device_read = DeviceRead::kUnreadable;

  // The tests pick files by position (files[1] is kept, files[5] is moved), so a new entry goes at
  // the end, and the totals they expect change with it.
  report.entries = {deleted, kept, read_only, busy, stopped, moved};
  return report;
}

JsonValue Parsed(const std::string& text) {
  JsonValue value;
  std::string error;
  // EXPECT rather than ASSERT, since a fatal assertion returns without a value and cannot be used
  // in a function that returns one. After a failure the caller goes on with whatever value holds.
  EXPECT_TRUE(JsonReader::Read(text, &value, &error)) << error << "\n" << text;
  return value;
}

TEST(ReportJsonTest, EntriesAndTotalsReadBackAsTheRunLeftThem) {
  const RunReport report = MixedRun();
  const JsonValue json = Parsed(ReportJson(report));

  EXPECT_EQ(json["program"].text, "Quilvarden");
  EXPECT_EQ(json["version"].text, kReportVersion);
  EXPECT_EQ(json["host"].text, "bench-7");
  EXPECT_EQ(json["user"].text, "olga");
  // The expected time is local with its offset: 06:00 UTC plus 60 minutes is 07:00+01:00. The end
  // lies 65 seconds later, hence 07:01:05.
  EXPECT_EQ(json["started"].text, "2026-12-25T07:00:00+01:00");
  EXPECT_EQ(json["ended"].text, "2026-12-25T07:01:05+01:00");
  const JsonValue& settings = json["settings"];
  EXPECT_EQ(settings["passes"].u64(), 3u);
  EXPECT_TRUE(settings["message"].boolean);
  EXPECT_EQ(settings["message_bytes"].u64(), 50u);
  EXPECT_FALSE(settings["delete_files"].boolean);
  EXPECT_TRUE(settings["verify_after_writing"].boolean);

  const JsonValue& files = json["files"];
  // Fatal on a mismatch, because the loop below uses the same index for the report's entries and
  // the expected rows.
  ASSERT_EQ(files.items.size(), report.entries.size());
  const struct {
    const char* status;
    bool filled;
    bool deleted;
    const char* new_path;  // nullptr: null
  } expected[] = {
      {"filled", true, true, nullptr},
      {"filled_not_deleted", true, false, "/home/olga/00000002"},
      {"read_only_skipped", false, false, nullptr},
      {"busy", false, false, nullptr},
      {"stopped_part_way", false, false, nullptr},
      {"filled", true, true, nullptr},
  };
  for (size_t i = 0; i < files.items.size(); ++i) {
    SCOPED_TRACE(i);
    const JsonValue& file = files[i];
    EXPECT_EQ(file["path"].text, report.entries[i].path);
    EXPECT_FALSE(file.Has("path_hex"));
    EXPECT_EQ(file["size"].u64(), report.entries[i].size);
    EXPECT_EQ(file["status"].text, expected[i].status);
    EXPECT_EQ(file["filled"].boolean, expected[i].filled);
    EXPECT_EQ(file["deleted"].boolean, expected[i].deleted);
    if (expected[i].new_path == nullptr) {
      // An empty new_path in the entry has to be written as null, not as an empty string.
      EXPECT_EQ(file["new_path"].kind, JsonValue::kNull);
    } else {
      EXPECT_EQ(file["new_path"].text, expected[i].new_path);
    }
  }
  // Facts the run measured, and those it did not.
  EXPECT_EQ(files[0]["placement"].text, "not_measured");
  // Without a measurement these are null, so a reader can tell "not known" from a measured 0 or
  // false, which files[1] shows for the same keys.
  EXPECT_EQ(files[0]["moved_bytes"].kind, JsonValue::kNull);
  EXPECT_EQ(files[0]["shared_blocks"].kind, JsonValue::kNull);
  EXPECT_EQ(files[0]["device_read"].text, "not_asked");
  EXPECT_EQ(files[0]["read_back"].text, "matched");
  EXPECT_EQ(files[0]["duration_ms"].u64(), 1234u);
  EXPECT_EQ(files[1]["placement"].text, "in_place");
  EXPECT_EQ(files[1]["moved_bytes"].u64(), 0u);
  EXPECT_FALSE(files[1]["shared_blocks"].boolean);
  // The kind is checked as well as the value, so that a null cannot pass for a measured false.
  EXPECT_EQ(files[1]["shared_blocks"].kind, JsonValue::kBool);
  EXPECT_EQ(files[1]["hard_links"].u64(), 2u);
  EXPECT_EQ(files[1]["duration_ms"].kind, JsonValue::kNull);
  EXPECT_TRUE(files[4]["removed_from_list"].boolean);
  EXPECT_EQ(files[5]["placement"].text, "moved");
  EXPECT_EQ(files[5]["moved_bytes"].u64(), 8192u);
  EXPECT_TRUE(files[5]["shared_blocks"].boolean);
  EXPECT_EQ(files[5]["device_read"].text, "unreadable");
  ASSERT_EQ(files[5]["storage"].items.size(), 2u);
  EXPECT_EQ(files[5]["storage"][0].text, "copy_on_write");
  EXPECT_EQ(files[5]["storage"][1].text, "flash");

  // Every listed byte is counted under one outcome.
  const JsonValue& totals = json["totals"];
  EXPECT_EQ(totals["files"].u64(), 6u);
  EXPECT_EQ(totals["bytes"].u64(), 1000u + 20 + 300 + 4000 + 50000 + 8192);
  // The three entries with filled set: deleted, kept and moved.
  EXPECT_EQ(totals["overwritten_bytes"].u64(), 1000u + 20 + 8192);
  const JsonValue& by_status = totals["by_status"];
  EXPECT_EQ(by_status["filled"]["files"].u64(), 2u);
  // 1000 + 8192. The 20 bytes of kept are overwritten too, but they stand under
  // filled_not_deleted.
  EXPECT_EQ(by_status["filled"]["bytes"].u64(), 9192u);
  EXPECT_EQ(by_status["stopped_part_way"]["bytes"].u64(), 50000u);
  uint64_t summed = 0;
  for (const std::string& key : by_status.keys) {
    summed += by_status[key]["bytes"].u64();
  }
  // Holds only if each entry falls under exactly one status key.
  EXPECT_EQ(summed, totals["bytes"].u64());

  // One note per kind of storage that occurred, none for the others.
  std::vector<std::string> kinds;
  for (const JsonValue& note : json["storage_notes"].items) {
    kinds.push_back(note["storage"].text);
    EXPECT_FALSE(note["note"].text.empty());
  }
  // none_known comes from the five entries with no storage bit, the other two from the two bits of
  // moved. The order of the notes is part of what is checked.
  EXPECT_EQ(kinds,
            (std::vector<std::string>{"none_known", "copy_on_write", "flash"}));
}

TEST(ReportJsonTest, EveryStatusHasItsOwnKey) {
  std::vector<std::string> keys;
  for (int s = 0; s <= static_cast<int>(RowStatus::kDeletedNotSynced); ++s) {
    const std::string key(StatusKey(static_cast<RowStatus>(s)));
    EXPECT_NE(key, "unknown") << s;
    // The keys name the members of by_status in the JSON, so two statuses with one key would
    // collide there.
    for (const std::string& seen : keys) EXPECT_NE(seen, key) << s;
    keys.push_back(key);
  }
}

TEST(ReportJsonTest, EntryJsonIsOneLineOfTheFilesArray) {
  const RunReport report = MixedRun();
  const std::string all = ReportJson(report);
  for (const ReportEntry& entry : report.entries) {
    const std::string one = EntryJson(entry);
    EXPECT_EQ(one.find('\n'), std::string::npos);
    // The entry has to occur in the full report byte for byte, so any difference in spacing or key
    // order between the two writers fails here.
    EXPECT_NE(all.find(one), std::string::npos);
    EXPECT_EQ(Parsed(one)["path"].text, entry.path);
  }
}

// Bytes of the hexadecimal text `hex`.
std::string FromHex(const std::string& hex) {
  std::string bytes;
  // Takes two digits at a time, so "e941" gives the bytes E9 and 41; a single digit left at the
  // end is ignored.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(
        static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// The bytes a name of the text form stands for: as it is, or unquoted and
// unescaped.
std::string Unescaped(const std::string& shown) {
  // Only a leading quote marks an escaped name. A path starting with "/" that holds quotes or
  // backslashes is shown as it is, so its "\x41" must stay four characters and not become "A".
  if (shown.empty() || shown[0] != '"') return shown;
  std::string bytes;
  // Starts after the opening quote and stops before the closing one.
  for (size_t i = 1; i + 1 < shown.size(); ++i) {
    if (shown[i] != '\\') {
      bytes.push_back(shown[i]);
      continue;
    }
    const char e = shown[++i];
    if (e == 'n') {
      bytes.push_back('\n');
    } else if (e == 'r') {
      bytes.push_back('\r');
    } else if (e == 't') {
      bytes.push_back('\t');
    } else if (e == 'x') {
      bytes.push_back(
          static_cast<char>(std::stoi(shown.substr(i + 1, 2), nullptr, 16)));
      // Steps over the two digits. In "a\xE9b" with its quotes, the x is at index 3 and the digits
      // at 4 and 5; the loop's own increment then lands on the b at 6.
      i += 2;
    } else {
      // Covers the escaped backslash and the escaped quote, which stand for themselves.
      bytes.push_back(e);
    }
  }
  return bytes;
}

// The utf8 flag decides which JSON rule a name is held to: the plain string alone, or replacement
// characters with the exact bytes in hexadecimal beside them. The 4 000-byte name is the 7 bytes
// of "/tmp/x/" and 3993 letters.
const struct {
  const char* what;
  std::string path;
  bool utf8;
} kOddNames[] = {
    {"a newline", "/tmp/x/first\nsecond", true},
    {"invalid UTF-8", "/tmp/x/caf\xE9-\xFF\xC0\xAF", false},
    {"a lone surrogate's bytes", "/tmp/x/\xED\xA0\x80.txt", false},
    {"4 000 bytes", "/tmp/x/" + std::string(4000 - 7, 'n'), true},
    {"quotes and backslashes", "/tmp/x/\"q\"\\x41\\", true},
    {"Cyrillic", "/tmp/x/отчёт.txt", true},
};

TEST(ReportNamesTest, OddNamesComeBackByteForByteFromBothForms) {
  for (const auto& name : kOddNames) {
    SCOPED_TRACE(name.what);
    RunReport report;
    ReportEntry entry;
    entry.path = name.path;
    // The added line break puts a control character into every new_path, so even the plain names
    // go through escaping once.
    entry.new_path = name.path + "\n2";
    entry.status = RowStatus::kFilledNotRenamed;
    report.entries = {entry};

    // Held by value, because the parsed document is a temporary that is gone after this statement.
    const JsonValue file = Parsed(ReportJson(report))["files"][0];
    if (name.utf8) {
      EXPECT_EQ(file["path"].text, name.path);
      EXPECT_FALSE(file.Has("path_hex"));
    } else {
      EXPECT_EQ(FromHex(file["path_hex"].text), name.path);
      // EF BF BD is U+FFFD in UTF-8, the mark left for an invalid byte.
      EXPECT_NE(file["path"].text.find("\xEF\xBF\xBD"), std::string::npos);
    }
    const std::string new_path = file.Has("new_path_hex")
                                     ? FromHex(file["new_path_hex"].text)
                                     : file["new_path"].text;
    EXPECT_EQ(new_path, entry.new_path);

    for (const Language language : {Language::kEnglish, Language::kRussian}) {
      const std::string text = ReportText(report, language);
      // The path is cut out of the heading line of the first file's block. The match is four
      // characters long, so the name starts at begin + 4, and the search for the line's end starts
      // past the line break that was matched.
      const size_t begin = text.find("\n1. ");
      ASSERT_NE(begin, std::string::npos);
      const size_t end = text.find('\n', begin + 1);
      const std::string shown = text.substr(begin + 4, end - begin - 4);
      EXPECT_EQ(Unescaped(shown), name.path);
      // No line of the text is broken by a name.
      EXPECT_EQ(text.find(name.path + "\n2"), std::string::npos);
    }
  }
}

TEST(ReportTextTest, BothLanguagesTellTheSameFacts) {
  const RunReport report = MixedRun();
  // Each row holds phrases that have to appear in that language's text, except network, which must
  // be absent because no entry has that kind of storage.
  const struct {
    Language language;
    const char* cow;  // from the copy-on-write sentence
    const char* flash;
    const char* network;  // a kind that did not occur
    const char* moved;
    const char* not_measured;
  } cases[] = {
      {Language::kEnglish, "Copy-on-write", "sanitize", "Network file system",
       "moved; bytes of the old content not overwritten in place: 8 192",
       "not measured"},
      {Language::kRussian, "копированием при записи", "sanitize",
       "Сетевая файловая система",
       "перемещён; байт прежнего содержимого не затёрто на месте: 8 192",
       "не измерялось"},
  };
  for (const auto& c : cases) {
    const std::string text = ReportText(report, c.language);
    SCOPED_TRACE(text);
    // Looked up through StatusText, so rewording a status does not break this test.
    EXPECT_NE(
        text.find(std::string(StatusText(c.language, RowStatus::kStopped))),
        std::string::npos);
    EXPECT_NE(text.find(std::string(
                  StatusText(c.language, RowStatus::kFilledNotDeleted))),
              std::string::npos);
    EXPECT_NE(text.find("/home/olga/00000002"), std::string::npos);
    EXPECT_NE(text.find("bench-7"), std::string::npos);
    EXPECT_NE(text.find("2026-12-25 07:00:00 UTC+01:00"), std::string::npos);
    EXPECT_NE(text.find(c.cow), std::string::npos);
    EXPECT_NE(text.find(c.flash), std::string::npos);
    EXPECT_EQ(text.find(c.network), std::string::npos);
    EXPECT_NE(text.find(c.moved), std::string::npos);
    EXPECT_NE(text.find(c.not_measured), std::string::npos);
    // The listed total: 63 512 bytes.
    EXPECT_NE(text.find("63 512"), std::string::npos);
  }
  // Nothing of one language's words leaks into the other.
  EXPECT_EQ(ReportText(report, Language::kRussian).find("bytes"),
            std::string::npos);
  EXPECT_EQ(ReportText(report, Language::kEnglish).find("байт"),
            std::string::npos);
}

TEST(ReportNameTest, DefaultNameCarriesTheRunsLocalStart) {
  // The same instant as the start in MixedRun, 06:00 UTC. An offset of minus five and a half hours
  // shows whether both the sign and the half hour are applied.
  const WallTime started{true, 1798178400, -330};  // 00:30 local, UTC-05:30
  EXPECT_EQ(DefaultReportName(started, ReportForm::kText),
            "quilvarden-report-2026-12-25-003000.txt");
  EXPECT_EQ(DefaultReportName(started, ReportForm::kJson),
            "quilvarden-report-2026-12-25-003000.json");
  // A default WallTime is not known, so the name has no time and no trailing dash.
  EXPECT_EQ(DefaultReportName(WallTime(), ReportForm::kText),
            "quilvarden-report.txt");
}

}  // namespace
}  // namespace quilvarden
