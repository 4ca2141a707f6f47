/*
 * Builds the sentences about where a file is stored, who holds it and whether its read-back
 * matched. Storage texts sit in one table per language, indexed by the bit position of the kind;
 * StorageTip walks the bits of one file, StorageConfirmLines walks the counts of the whole list,
 * and both visit the kinds in the same ascending order. Holder names go through ShownName before
 * they enter a line, and counts of files go through FormatCount. Nothing is kept between calls.
 */
#include "core/texts/storage_texts.h"

#include "core/texts/group_digits.h"
#include "core/texts/outcome_texts.h"

namespace quilvarden {
namespace {

struct KindTexts {
  // A full text for one file, shown without a number in front.
  std::string_view tip;
  // The confirmation line after "N files are " (or its Russian form).
  std::string_view confirm;
};

// By bit position of StorageKind.
constexpr KindTexts kEnglishTexts[kStorageKindCount] = {
    {"This file is on a copy-on-write or snapshotting file system (such as "
     "btrfs, zfs or an overlay): overwriting writes new blocks, and earlier "
     "copies of its content may remain on the disk.",
     "on a copy-on-write file system: earlier copies of their content may "
     "remain on the disk."},
    {"This file is on a network file system: the server may keep copies or "
     "snapshots of its content that overwriting cannot reach.",
     "on a network file system: the server may keep copies of their "
     "content."},
    {"This file is held in memory (tmpfs or ramfs), not on a disk: parts of "
     "it may have been written to swap, where overwriting cannot reach.",
     "in memory: parts of their content may have been written to swap."},
    {"This file is on a flash drive (an SSD or similar): the drive puts "
     "writes into blocks of its own choosing, so earlier copies of its "
     "content may remain on it.",
     "on a flash drive: the drive may keep earlier copies of their "
     "content."},
    {"Some of this file's blocks are shared with another file or a snapshot "
     "(a copy made by reflink, deduplicated data): those copies remain "
     "whatever is written to this file.",
     "on blocks shared with another file or a snapshot: those copies remain "
     "whatever is written."},
};

// Rows must follow the same order as the English table. The size is given, so a row left out would
// still compile and leave the last kind with empty texts.
constexpr KindTexts kRussianTexts[kStorageKindCount] = {
    {"Этот файл находится на файловой системе с копированием при записи или "
     "снимками (например, btrfs, zfs или overlay): затирание пишет в новые "
     "блоки, и прежние копии его содержимого могут остаться на диске.",
     "на файловой системе с копированием при записи: прежние копии их "
     "содержимого могут остаться на диске."},
    {"Этот файл находится на сетевой файловой системе: сервер может хранить "
     "копии или снимки его содержимого, до которых затирание не доходит.",
     "на сетевой файловой системе: сервер может хранить копии их "
     "содержимого."},
    {"Этот файл хранится в памяти (tmpfs или ramfs), а не на диске: его "
     "части могли быть записаны в файл подкачки, куда затирание не "
     "доходит.",
     "в памяти: части их содержимого могли быть записаны в файл подкачки."},
    {"Этот файл находится на флеш-накопителе (SSD и подобных): накопитель "
     "сам выбирает блоки для записи, поэтому прежние копии его содержимого "
     "могут остаться в нём.",
     "на флеш-накопителе: накопитель может хранить прежние копии их "
     "содержимого."},
    {"Часть блоков этого файла общая с другим файлом или снимком (копия "
     "через reflink, дедуплицированные данные): эти копии останутся, что бы "
     "ни было записано в этот файл.",
     "на блоках, общих с другим файлом или снимком: эти копии останутся, что "
     "бы ни было записано."},
};

// kind is not checked here: callers pass an index below kStorageKindCount. The reference points
// into a constant table and stays valid.
const KindTexts& KindText(Language language, size_t kind) {
  return language == Language::kRussian ? kRussianTexts[kind]
                                        : kEnglishTexts[kind];
}

// "1 file is ", "3 files are "; in Russian the noun and verb agree with
// the number as Russian counts (1, 21: файл находится; 2-4, 22-24: файла
// находятся; 5-20, 25-30: файлов находятся).
std::string CountedFiles(Language language, uint64_t count) {
  std::string text = FormatCount(count);
  if (language != Language::kRussian) {
    text.append(count == 1 ? " file is " : " files are ");
    return text;
  }
  // The last digit picks the form, and the last two digits take out the exceptions from 11 to 14:
  // 111 ends in 1 but also in 11, so it falls through to the last form, while 1001 ends in 01 and
  // takes the first.
  const uint64_t last = count % 10;
  const uint64_t last_two = count % 100;
  if (last == 1 && last_two != 11) {
    text.append(" файл находится ");
  } else if (last >= 2 && last <= 4 && (last_two < 12 || last_two > 14)) {
    text.append(" файла находятся ");
  } else {
    text.append(" файлов находятся ");
  }
  return text;
}

}  // namespace

std::string StorageTip(Language language, uint8_t storage) {
  std::string tip;
  for (size_t kind = 0; kind < kStorageKindCount; ++kind) {
    // Bits 0 and 3 set, for example, give the copy-on-write sentence and then the flash one. Bits
    // at or above kStorageKindCount are ignored.
    if ((storage & (1u << kind)) == 0) continue;
    if (!tip.empty()) tip.push_back('\n');
    tip.append(KindText(language, kind).tip);
  }
  return tip;
}

std::string_view LimitsSectionTitle(Language language) {
  return language == Language::kRussian ? "Куда перезапись не достаёт"
                                        : "Where overwriting cannot reach";
}

std::string StorageConfirmLines(Language language,
                                const StorageCounts& counts) {
  std::string text;
  for (size_t kind = 0; kind < kStorageKindCount; ++kind) {
    if (counts[kind] == 0) continue;
    // text is empty only before the first line, so that line gets the blank line that sets the
    // block off from the question above it, and the later ones a plain line break.
    text.append(text.empty() ? "\n\n" : "\n");
    text.append(CountedFiles(language, counts[kind]));
    text.append(KindText(language, kind).confirm);
  }
  // No kind had files: return before the manual line, so that the confirmation gains nothing.
  if (text.empty()) return text;
  text.append(language == Language::kRussian
                  ? "\nПодробнее: раздел руководства «"
                  : "\nSee the manual's section \"");
  text.append(LimitsSectionTitle(language));
  text.append(language == Language::kRussian ? "»." : "\".");
  return text;
}

std::string HoldersTip(Language language, const HolderReport& report) {
  const bool russian = language == Language::kRussian;
  std::string text;
  if (report.holders.empty()) {
    // An empty list has two meanings: with hidden processes the holder is taken to be one of them,
    // without them it may already have let go.
    text = report.some_hidden
               ? (russian ? "Файл занят процессом, который не виден этому "
                            "пользователю."
                          : "The file is held by a process not visible to "
                            "this user.")
               : (russian ? "Процесс, занимавший файл, не найден: возможно, "
                            "он уже освободил его."
                          : "No process holding the file was found: it may "
                            "have let go of it.");
    return text;
  }
  text = russian ? "Файл занят: " : "Held by: ";
  for (size_t i = 0; i < report.holders.size(); ++i) {
    const HoldingProcess& holder = report.holders[i];
    if (i > 0) text.append(", ");
    // An escaped name cannot add a line break, so the holders stay on one line whatever a process
    // calls itself. A nameless one shows as "?" and is still told apart by its pid.
    text.append(holder.name.empty() ? "?" : ShownName(holder.name));
    text.append(" (pid ").append(std::to_string(holder.pid)).append(")");
  }
  text.push_back('.');
  // Even with holders listed, others may exist that could not be looked into, so the note is added
  // on a line of its own.
  if (report.some_hidden) {
    text.append(russian ? "\nНекоторые процессы не видны этому пользователю."
                        : "\nSome processes are not visible to this user.");
  }
  return text;
}

std::string_view HoldersPendingTip(Language language) {
  return language == Language::kRussian
             ? "Поиск процессов, занимающих файл…"
             : "Looking for the processes that hold the "
               "file…";
}

std::string_view VerifyFailedText(Language language) {
  return language == Language::kRussian ? "Проверка не пройдена"
                                        : "Verify failed";
}

// Like the other fixed texts here, this is a view of a literal, so it may be kept after the call.
std::string_view VerifyMenuText(Language language) {
  return language == Language::kRussian ? "&Проверять после записи"
                                        : "&Verify after writing";
}

}  // namespace quilvarden
