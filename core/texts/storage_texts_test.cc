// What a row's tooltip and the start confirmation say about storage that
// overwriting cannot fully reach, and who holds a busy file.

#include "core/texts/storage_texts.h"

#include <string>

#include "core/settings/settings_record.h"
#include "gtest/gtest.h"

namespace quilvarden {
namespace {

// One kind of storage with what its texts must contain. Tips are searched for a phrase, so their
// wording can change around it; the English confirmation line is compared whole.
struct KindCase {
  uint8_t kind;
  const char* english_tip;      // a phrase the tip must hold
  const char* english_confirm;  // the confirmation line for 3 files
  const char* russian_tip;
};

const KindCase kKinds[] = {
    {kStorageCopyOnWrite, "copy-on-write",
     "3 files are on a copy-on-write file system: earlier copies of their "
     "content may remain on the disk.",
     "копированием при записи"},
    {kStorageNetwork, "network file system",
     "3 files are on a network file system: the server may keep copies of "
     "their content.",
     "сетевой файловой системе"},
    {kStorageMemory, "swap",
     "3 files are in memory: parts of their content may have been written to "
     "swap.",
     "подкачки"},
    {kStorageFlash, "flash drive",
     "3 files are on a flash drive: the drive may keep earlier copies of "
     "their content.",
     "флеш-накопителе"},
};

// Turns a single StorageKind bit into its place in StorageCounts: 8 gives 3, after 1, 2 and 4 fail
// to match. kind must have exactly one bit set, as the loop ends on nothing else.
size_t KindIndex(uint8_t kind) {
  size_t index = 0;
  while ((1u << index) != kind) ++index;
  return index;
}

TEST(StorageTextsTest, EachKindHasItsTipAndConfirmationLineInBothLanguages) {
  for (const KindCase& c : kKinds) {
    const std::string english = StorageTip(Language::kEnglish, c.kind);
    const std::string russian = StorageTip(Language::kRussian, c.kind);
    EXPECT_NE(english.find(c.english_tip), std::string::npos) << english;
    EXPECT_NE(russian.find(c.russian_tip), std::string::npos) << russian;
    // One kind means one line, so there is no separator before or after it.
    EXPECT_EQ(english.find('\n'), std::string::npos);

    StorageCounts counts{};
    counts[KindIndex(c.kind)] = 3;
    EXPECT_EQ(StorageConfirmLines(Language::kEnglish, counts),
              std::string("\n\n") + c.english_confirm +
                  "\nSee the manual's section \"Where overwriting cannot "
                  "reach\".");
    const std::string russian_lines =
        StorageConfirmLines(Language::kRussian, counts);
    // rfind with position 0 can only match at the very start, so this tests how the text begins
    // without fixing the rest.
    EXPECT_EQ(russian_lines.rfind("\n\n3 файла находятся ", 0), 0u)
        << russian_lines;
    EXPECT_NE(russian_lines.find("«Куда перезапись не достаёт»"),
              std::string::npos);
  }
}

TEST(StorageTextsTest, SeveralKindsGiveOneLineEachAndNoneGivesNothing) {
  const std::string tip =
      StorageTip(Language::kEnglish, kStorageCopyOnWrite | kStorageFlash);
  // The kinds come out in order of their bits, whichever way round they are or-ed together.
  EXPECT_EQ(tip, StorageTip(Language::kEnglish, kStorageCopyOnWrite) + "\n" +
                     StorageTip(Language::kEnglish, kStorageFlash));
  // No bits and no counts give empty strings, with neither a blank line nor the manual's sentence.
  EXPECT_EQ(StorageTip(Language::kEnglish, 0), "");
  EXPECT_EQ(StorageConfirmLines(Language::kEnglish, StorageCounts{}), "");

  // The counts sit at index 0 and 3, and elements not given are 0. The expected text shows the
  // singular for 1, the grouping of 1200, and that only the first line gets the blank line before
  // it.
  const std::string lines =
      StorageConfirmLines(Language::kEnglish, StorageCounts{1, 0, 0, 1200});
  EXPECT_EQ(lines,
            "\n\n1 file is on a copy-on-write file system: earlier copies of "
            "their content may remain on the disk.\n1 200 files are on a "
            "flash drive: the drive may keep earlier copies of their "
            "content.\nSee the manual's section \"Where overwriting cannot "
            "reach\".");
}

TEST(StorageTextsTest, RussianCountsAgreeWithTheirNoun) {
  struct {
    uint64_t count;
    // The words keep their spaces on both sides, so the form for 1 cannot match inside a longer
    // one. 11, 12 and 111 are the numbers where the last digit alone would pick the wrong form.
    const char* words;
  } const kCases[] = {
      {1, " файл находится "},     {2, " файла находятся "},
      {4, " файла находятся "},    {5, " файлов находятся "},
      {11, " файлов находятся "},  {12, " файлов находятся "},
      {21, " файл находится "},    {22, " файла находятся "},
      {111, " файлов находятся "}, {1001, " файл находится "},
  };
  for (const auto& c : kCases) {
    StorageCounts counts{};
    counts[0] = c.count;
    EXPECT_NE(StorageConfirmLines(Language::kRussian, counts).find(c.words),
              std::string::npos)
        << c.count;
  }
}

TEST(StorageTextsTest, HoldersAreNamedWithTheirProcessIds) {
  HolderReport report;
  report.holders = {{12, "editor"}, {345, ""}};
  // The test has not set some_hidden yet, so this also relies on it starting out false.
  EXPECT_EQ(HoldersTip(Language::kEnglish, report),
            "Held by: editor (pid 12), ? (pid 345).");
  report.some_hidden = true;
  EXPECT_EQ(HoldersTip(Language::kEnglish, report),
            "Held by: editor (pid 12), ? (pid 345).\nSome processes are not "
            "visible to this user.");
  EXPECT_EQ(HoldersTip(Language::kRussian, report),
            "Файл занят: editor (pid 12), ? (pid 345).\nНекоторые процессы "
            "не видны этому пользователю.");

  // A name that would break the line or turn the text around is spelt out.
  HolderReport hostile;
  // The bytes e2 80 ae are U+202E, the right-to-left override.
  hostile.holders = {{9, "ed\nit\xe2\x80\xae"}};
  EXPECT_EQ(HoldersTip(Language::kEnglish, hostile),
            "Held by: ed\\nit\\u202E (pid 9).");

  // No holder is listed in either of the last two reports; some_hidden alone decides which of the
  // two sentences appears.
  HolderReport hidden_only;
  hidden_only.some_hidden = true;
  EXPECT_NE(HoldersTip(Language::kEnglish, hidden_only)
                .find("not visible to this user"),
            std::string::npos);
  EXPECT_NE(HoldersTip(Language::kEnglish, HolderReport()).find("No process"),
            std::string::npos);
}

}  // namespace
}  // namespace quilvarden
