/*
 * Checks the string table, the menus and the program's own texts in both languages, partly against
 * literal texts and partly by sweeps over whole ranges. The sweeps lean on two helpers: CodePoints
 * for encoding and length, IsAscii for telling English from Russian. A sweep accepts whatever text
 * is of the right kind, so the literal comparisons are what tie a text to its number. No test
 * changes a value that another one reads, so they can run in whatever order.
 */
#include "core/texts/string_table.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "core/settings/settings_record.h"
#include "gtest/gtest.h"

namespace quilvarden {
namespace {

// Number of code points in `text`, or -1 when it is not valid UTF-8.
int CodePoints(std::string_view text) {
  int count = 0;
  // The header counts sequences while `i` moves by bytes at the foot of the loop: a two-byte
  // Cyrillic letter adds 2 to `i` and 1 to `count`.
  for (size_t i = 0; i < text.size(); ++count) {
    const uint8_t lead = static_cast<uint8_t>(text[i]);
    size_t extra;
    if (lead < 0x80) {
      extra = 0;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
    } else {
      return -1;
    }
    // `i + extra` is the index of the sequence's last byte; it must be inside the text before the
    // loop below reads up to it.
    if (i + extra >= text.size()) return -1;
    for (size_t k = 1; k <= extra; ++k) {
      if ((static_cast<uint8_t>(text[i + k]) & 0xC0) != 0x80) return -1;
    }
    i += extra + 1;
  }
  return count;
}

// True for an empty text, so callers that need words test for emptiness as well.
bool IsAscii(std::string_view text) {
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up are negative; without the cast they would pass as
    // ASCII.
    if (static_cast<uint8_t>(c) >= 0x80) return false;
  }
  return true;
}

// Every slot the program reads.
constexpr Slot kReadSlots[] = {
    kSlotAboutCaption,
    kSlotHidden,
    kSlotQuestion,
    kSlotSizePrefix,
    kSlotKillingFiles,
    kSlotFilled,
    kSlotReadOnlyQuestion,
    kSlotReadOnlyCaption,
    kSlotProcessing,
    kSlotNotFound,
    kSlotFilenameHeader,
    kSlotStatusHeader,
    kSlotBusy,
    kSlotProcessReadOnly,
    kSlotAccessDenied,
    kSlotNoMemory,
    kSlotWriteError,
    kSlotQueued,
    kSlotFilesPrefix,
    kSlotReadOnlyStatus,
    kSlotKill,
    kSlotClearList,
    kSlotExit,
    kSlotExitCaption,
    kSlotExitQuestion,
    kSlotStop,
    kSlotPause,
    kSlotDone,
    kSlotInterrupted,
    kSlotSizeHeader,
    kSlotReadOnlyLegend,
    kSlotErrorCaption,
    kSlotDeleteFiles,
};

TEST(StringTableTest, SlotHoldsIdOfLanguagePlusOnePlusSlot) {
  const Texts english(Language::kEnglish);
  // Slot 20 is ID 61 and slot 21 is ID 62, which puts English slot 0 at ID 41.
  EXPECT_EQ(english.slot(20), StringById(61));
  EXPECT_EQ(english.slot(20), "read-only");
  EXPECT_EQ(english.slot(21), StringById(62));
  EXPECT_EQ(english.slot(21), "K I L L");

  // An object that already holds English is loaded again, so both language() and the slots have to
  // change.
  Texts texts(Language::kEnglish);
  texts.Load(Language::kRussian);
  EXPECT_EQ(texts.language(), Language::kRussian);
  EXPECT_EQ(texts.slot(21), "УНИЧТОЖИТЬ");
  EXPECT_EQ(texts.slot(20), "read-only");  // English in both halves
  EXPECT_EQ(SlotText(Language::kEnglish, kSlotQueued), "queued");
  EXPECT_EQ(SlotText(Language::kRussian, kSlotQueued), "на очереди");
  EXPECT_EQ(SlotText(Language::kEnglish, kStringSlotCount), "");
  // Counting back from English slot 0 gives ID 40, which is still inside the table, so the ID
  // range alone does not rule this slot out.
  EXPECT_EQ(SlotText(Language::kEnglish, -1), "");
}

// Compared to the last character: the Russian question has a blank line where the English one has
// a single break, and a space before its question mark.
TEST(StringTableTest, TextsThatCarryQuotesAndLineBreaks) {
  EXPECT_EQ(SlotText(Language::kEnglish, kSlotReadOnlyQuestion),
            "There are read-only files in the list.\n"
            "Allow these files to be killed?");
  EXPECT_EQ(SlotText(Language::kRussian, kSlotReadOnlyQuestion),
            "В списке содержатся файлы с меткой \"Только для чтения\"\n\n"
            "Разрешить удаление таких файлов ?");
  EXPECT_EQ(SlotText(Language::kRussian, kSlotProcessReadOnly),
            "Обрабатывать файлы с меткой \"Только для чтения\"");
}

// Pinned word for word, because two texts swapped within one language would still pass the sweep
// over kReadSlots.
TEST(StringTableTest, SlotsOfLaterFeatures) {
  EXPECT_EQ(SlotText(Language::kEnglish, kSlotAccessDenied), "Access denied");
  EXPECT_EQ(SlotText(Language::kRussian, kSlotAccessDenied), "Доступ запрещён");
  EXPECT_EQ(SlotText(Language::kEnglish, kSlotWriteError), "Write error");
  EXPECT_EQ(SlotText(Language::kRussian, kSlotWriteError), "Ошибка записи");
}

// The halves are aligned: every read slot has a text in both languages, the
// English one plain ASCII and the Russian one Cyrillic (but for "read-only").
TEST(StringTableTest, EveryReadSlotHasTextInBothHalves) {
  // kReadSlots repeats the Slot enum by hand, so a new enumerator is covered only once it is added
  // there too.
  for (Slot slot : kReadSlots) {
    const std::string_view english = SlotText(Language::kEnglish, slot);
    const std::string_view russian = SlotText(Language::kRussian, slot);
    EXPECT_FALSE(english.empty()) << "slot " << slot;
    EXPECT_TRUE(IsAscii(english)) << "slot " << slot;
    // One non-ASCII byte is enough to count as Russian, so quotes, spaces and Latin letters may be
    // mixed in. Slot 20 has none in either half.
    if (slot != kSlotReadOnlyStatus) {
      EXPECT_FALSE(IsAscii(russian)) << "slot " << slot << ": " << russian;
    }
  }
}

// Every text is valid UTF-8 and fits the 89 characters of a slot; Russian
// ID 8 is the longest, with exactly 89.
TEST(StringTableTest, EveryTextFitsItsSlot) {
  // 0 and 81 are the nearest IDs on either side of the table.
  EXPECT_EQ(StringById(0), "");
  EXPECT_EQ(StringById(81), "");
  int longest_id = 0;
  // Starting below zero lets even an empty first text set longest_id; the strict comparison below
  // keeps the lowest ID on a tie.
  int longest = -1;
  for (int id = 1; id <= 80; ++id) {
    const int length = CodePoints(StringById(id));
    // Has to stop the test: the -1 of a malformed text would slip under the limit of 89.
    ASSERT_GE(length, 0) << "ID " << id << " is not valid UTF-8";
    EXPECT_LE(length, 89) << "ID " << id;
    if (length > longest) {
      longest = length;
      longest_id = id;
    }
  }
  EXPECT_EQ(longest_id, 8);
  EXPECT_EQ(longest, 89);
}

// The parts, slots 33 to 35, have no Slot constant and so are not in kReadSlots; their wording,
// order and line breaks are pinned here.
TEST(StringTableTest, ConfirmTextJoinsItsThreeParts) {
  EXPECT_EQ(Texts(Language::kEnglish).confirm(),
            "Contents of files in the list will be filled with random data.\n"
            "Data recovery will be impossible !!!\n"
            "\n"
            "Are you sure you want to kill them all?");
  EXPECT_EQ(Texts(Language::kRussian).confirm(),
            "Содержание внесенных в список файлов будет изменено перед их "
            "удалением.\n"
            "Восстановление информации будет невозможным !!!\n"
            "\n"
            "Вы действительно хотите начать процесс удаления этих файлов ?");
}

// Compares a reused object with a new one over all 40 slots, including those without a constant. A
// confirmation appended to the old one instead of replacing it would show up in the last check.
TEST(StringTableTest, ReloadReplacesEveryText) {
  Texts texts(Language::kRussian);
  texts.Load(Language::kEnglish);
  const Texts fresh(Language::kEnglish);
  for (int i = 0; i < kStringSlotCount; ++i) {
    EXPECT_EQ(texts.slot(i), fresh.slot(i)) << "slot " << i;
  }
  EXPECT_EQ(texts.confirm(), fresh.confirm());
}

TEST(MenuTest, BothLanguages) {
  const MenuTexts& en = MenuFor(Language::kEnglish);
  EXPECT_EQ(en.options, "&Options");
  EXPECT_EQ(en.language, "&Language");
  // Each language's name stays in its own language in both menus, so these two entries are the
  // same again in the Russian half.
  EXPECT_EQ(en.russian, "&Русский");
  EXPECT_EQ(en.english, "&English");
  EXPECT_EQ(en.funny_message, "&Set funny message");
  EXPECT_EQ(en.passes, "A&mount of overwrite passes");
  EXPECT_EQ(en.one_instance, "Allow Only &One Instance");
  EXPECT_EQ(en.help, "&Help");
  EXPECT_EQ(en.about, "&About");

  const MenuTexts& ru = MenuFor(Language::kRussian);
  EXPECT_EQ(ru.options, "&Опции");
  EXPECT_EQ(ru.language, "&Язык");
  EXPECT_EQ(ru.russian, "&Русский");
  EXPECT_EQ(ru.english, "&English");
  EXPECT_EQ(ru.funny_message, "&Установка веселой надписи");
  EXPECT_EQ(ru.passes, "&Количество проходов затирания");
  EXPECT_EQ(ru.one_instance, "&Запуск одной копии");
  EXPECT_EQ(ru.help, "&Помощь");
  EXPECT_EQ(ru.about, "О програ&мме");
}

TEST(OwnTextTest, BothLanguagesAndCountsAfterAColon) {
  // Relies on the enumerators running from 0 without gaps up to kCount; one added before kCount is
  // swept without a change to this loop.
  for (int i = 0; i < static_cast<int>(OwnText::kCount); ++i) {
    const OwnText id = static_cast<OwnText>(i);
    const std::string_view english = TextOf(Language::kEnglish, id);
    const std::string_view russian = TextOf(Language::kRussian, id);
    EXPECT_TRUE(IsAscii(english) && !english.empty()) << i;
    EXPECT_FALSE(IsAscii(russian)) << i;
    // Fails on an empty text (0) and on a malformed one (-1) alike.
    EXPECT_GT(CodePoints(russian), 0) << i;
    // Lists the texts that stand without a number after them. What remains is the five kNotListed
    // counts and kConfirmLinksBefore; a new text counts as taking a number until it is excluded
    // here.
    const bool takes_count =
        id != OwnText::kNotListedCaption && id != OwnText::kNotListedIntro &&
        id != OwnText::kStatusStopped && id != OwnText::kStatusWaitingForFs &&
        id != OwnText::kStatusFilledNotRenamed &&
        id != OwnText::kStatusFilledNotDeleted &&
        id != OwnText::kConfirmLinksAfter && id != OwnText::kTipHardLinks &&
        id != OwnText::kActivityListingWaitsForFs &&
        id != OwnText::kLegendMayRemain;
    for (std::string_view text : {english, russian}) {
      // Checked both ways: a text without a count must not end in a colon and a space. The size
      // test comes first because `size() - 2` would wrap around on a shorter text and make substr
      // throw.
      EXPECT_EQ(text.size() >= 2 && text.substr(text.size() - 2) == ": ",
                takes_count)
          << text;
    }
  }
  EXPECT_EQ(TextOf(Language::kEnglish, OwnText::kNotListedCaption),
            "Not listed");
  EXPECT_EQ(TextOf(Language::kEnglish, OwnText::kCount), "");
}

// The legend's labels read alike in each language: a dash, a space and the
// words.
TEST(OwnTextTest, TheLegendOfOldContentReadsAsTheOtherLegends) {
  // The labels come from two sources, the string table and the OwnText texts, so nothing but this
  // test holds them to one form.
  for (Language language : {Language::kEnglish, Language::kRussian}) {
    SCOPED_TRACE(static_cast<int>(language));
    for (std::string_view legend :
         {SlotText(language, kSlotReadOnlyLegend),
          SlotText(language, kSlotHidden),
          TextOf(language, OwnText::kLegendMayRemain)}) {
      EXPECT_EQ(legend.substr(0, 2), "- ") << legend;
      // Something must follow the dash and the space.
      EXPECT_GT(legend.size(), 2u);
    }
  }
  EXPECT_EQ(TextOf(Language::kEnglish, OwnText::kLegendMayRemain),
            "- may remain on the device");
  EXPECT_EQ(TextOf(Language::kRussian, OwnText::kLegendMayRemain),
            "- может остаться на диске");
}

TEST(StringTableTest, ApplicationName) {
  // kApplicationName is a char array, so the characters are compared here and not the addresses.
  EXPECT_STREQ(kApplicationName, "Quilvarden");
}

}  // namespace
}  // namespace quilvarden
