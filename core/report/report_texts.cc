/*
 * Supplies the wording of the text report and of the menu item, dialog and error message for
 * saving it, in Russian or English. Fixed words sit in constant tables, one per language, and the
 * functions pick a table or literal by comparing the language with kRussian; any other value gets
 * English. The views and references handed out point at static data, so callers may keep them.
 * Only the failure message is assembled at run time, from a reason chosen by status and the path
 * in its escaped form. Both languages must be changed together, as the tables are matched by
 * position alone.
 */
#include "core/report/report_texts.h"

#include "core/env.h"

namespace quilvarden {
namespace {

// By bit position of StorageKind, then storage of no known kind.
constexpr std::string_view kEnglishSentences[kStorageKindCount + 1] = {
    "Copy-on-write or snapshotting file system: overwriting writes new "
    "blocks, so the old blocks of the content, and any snapshot holding "
    "them, may remain on the disk until the file system reuses them.",
    "Network file system: the server may keep copies or snapshots of the "
    "content that overwriting from this computer cannot reach.",
    "Memory (tmpfs, ramfs, a RAM disk): the content was not on a disk, but "
    "some of it may have been written to swap, where overwriting cannot "
    "reach.",
    "Flash drive (an SSD or similar): the drive puts writes into blocks of "
    "its own choosing and may keep earlier copies of the content; only the "
    "drive's own sanitize or secure erase reaches them.",
    "Blocks shared with another file or a snapshot (a reflinked copy, a "
    "deduplicated block): those copies of the content remain whatever is "
    "written to this file; only destroying every file and snapshot that "
    "shares them reaches them.",
    "No storage kind found (an ordinary magnetic disk, or storage whose kind "
    "could not be told): where the passes landed in place, the old blocks "
    "of the content were overwritten; names, sizes and times may remain in "
    "the file system's journal and folders.",
};

// Rows must keep the order of the English table. One row too many fails to compile, but one too
// few leaves an empty sentence at the end without an error, and that is the row for storage of no
// known kind.
constexpr std::string_view kRussianSentences[kStorageKindCount + 1] = {
    "Файловая система с копированием при записи или снимками: затирание "
    "пишет в новые блоки, поэтому прежние блоки содержимого и снимки, "
    "которые их хранят, могут оставаться на диске, пока файловая система не "
    "займёт их снова.",
    "Сетевая файловая система: сервер может хранить копии или снимки "
    "содержимого, до которых затирание с этого компьютера не доходит.",
    "Память (tmpfs, ramfs, RAM-диск): содержимого не было на диске, но его "
    "части могли быть записаны в файл подкачки, куда затирание не доходит.",
    "Флеш-накопитель (SSD и подобные): накопитель сам выбирает блоки для "
    "записи и может хранить прежние копии содержимого; до них доходит "
    "только его собственная очистка (sanitize или secure erase).",
    "Блоки, общие с другим файлом или снимком (копия через reflink, "
    "дедуплицированный блок): эти копии содержимого остаются, что бы ни "
    "записывалось в этот файл; до них доходит только уничтожение всех "
    "файлов и снимков, которые их делят.",
    "Вид хранилища не найден (обычный магнитный диск или хранилище, вид "
    "которого определить нельзя): где проходы легли на место, прежние блоки "
    "содержимого затёрты; имена, размеры и времена могут остаться в журнале "
    "файловой системы и в папках.",
};

// Values are matched to the fields of ReportWords by position. Two swapped strings still compile
// and merely put the wrong label in the report, so a new field needs its text at the same place in
// both tables. Entries that the report appends directly, such as " - files: " and "Files: ", carry
// their own spaces and colons; those passed to Line as labels must not, because Line adds ": ".
constexpr ReportWords kEnglish = {
    "report of a run",
    "Computer",
    "User",
    "Started",
    "Ended",
    "not known",
    "Passes",
    "Message",
    "Message length, bytes",
    "yes",
    "no",
    "Files",
    "Size, bytes",
    "Outcome",
    "Deleted",
    "New name",
    "Name kept",
    "Removed from the list during the run",
    "Storage",
    "no kind found",
    {"copy-on-write", "network", "memory", "flash", "shared blocks"},
    "Names (hard links)",
    "Overwritten",
    "in place",
    "moved; bytes of the old content not overwritten in place: ",
    "cannot tell",
    "not measured",
    "Blocks shared with other files or snapshots",
    "Read back through the file",
    "Read from the device",
    "matched",
    "differed",
    "the device could not be read",
    "not asked",
    "Time, s",
    '.',
    "Totals",
    " - files: ",
    ", bytes: ",
    "All files",
    "All bytes",
    "Bytes overwritten by every pass",
    "Of them measured to be overwritten in place, bytes",
    "What overwriting through the file system reaches",
    "Files: ",
    "More in the manual, section ",
};

// Same field order as the English table. The decimal point is a comma here, so 1500 ms reads
// "1,500", and the inner braces list the storage kinds by bit position, as StorageList indexes
// them.
constexpr ReportWords kRussian = {
    "отчёт о работе",
    "Компьютер",
    "Пользователь",
    "Начало",
    "Конец",
    "неизвестно",
    "Проходов",
    "Сообщение",
    "Длина сообщения, байт",
    "да",
    "нет",
    "Файлы",
    "Размер, байт",
    "Итог",
    "Удалён",
    "Новое имя",
    "Имя не изменено",
    "Убран из списка во время работы",
    "Хранилище",
    "вид не найден",
    {"копирование при записи", "сеть", "память", "флеш-накопитель",
     "общие блоки"},
    "Имён (жёстких ссылок)",
    "Затёрт",
    "на месте",
    "перемещён; байт прежнего содержимого не затёрто на месте: ",
    "определить нельзя",
    "не измерялось",
    "Блоки, общие с другими файлами или снимками",
    "Чтение файла после записи",
    "Чтение с устройства",
    "совпало",
    "не совпало",
    "устройство не прочитать",
    "не выполнялось",
    "Время, с",
    ',',
    "Итого",
    " - файлов: ",
    ", байт: ",
    "Всего файлов",
    "Всего байт",
    "Байт, затёртых всеми проходами",
    "Из них измерено как затёртые на месте, байт",
    "Куда доходит затирание через файловую систему",
    "Файлов: ",
    "Подробнее в руководстве, раздел ",
};

}  // namespace

std::string_view StorageSentence(Language language, size_t kind) {
  // Any index past the table is brought back to its last row, so an unexpected kind reads as
  // storage of no known kind and does not run off the array.
  if (kind > kStorageKindCount) kind = kStorageKindCount;
  return language == Language::kRussian ? kRussianSentences[kind]
                                        : kEnglishSentences[kind];
}

// Returns a reference to a constant table, which costs no copy and stays valid for the whole run
// of the program.
const ReportWords& WordsOf(Language language) {
  return language == Language::kRussian ? kRussian : kEnglish;
}

std::string_view SaveReportMenuText(Language language) {
  return language == Language::kRussian ? "Сохранить &отчёт..."
                                        : "Save &report...";
}

// Unlike the menu text, the caption carries no "&" and no trailing dots.
std::string_view SaveReportCaption(Language language) {
  return language == Language::kRussian ? "Сохранить отчёт о работе"
                                        : "Save the report of the run";
}

// Only kJson is tested for; any other form gets the plain text label.
std::string_view ReportTypeLabel(Language language, ReportForm form) {
  const bool russian = language == Language::kRussian;
  if (form == ReportForm::kJson) {
    return russian ? "JSON для программ (*.json)" : "JSON for tools (*.json)";
  }
  return russian ? "Текст (*.txt)" : "Text (*.txt)";
}

// The message has three parts: where the report was to go, why that failed, and that it can be
// saved elsewhere. Each reason is a clause that follows a colon, so it begins in lower case and
// ends with its own full stop.
std::string SaveReportFailedText(Language language, const std::string& path,
                                 FsStatus status) {
  const bool russian = language == Language::kRussian;
  std::string_view why;
  // There is no default branch, so a status added to FsStatus must be given a reason here, or the
  // message would have nothing after the colon.
  switch (status) {
    case FsStatus::kAccessDenied:
      why = russian ? "запись туда не разрешена."
                    : "writing there is not permitted.";
      break;
    case FsStatus::kNotFound:
      // One status stands for two situations, so the sentence names both.
      why = russian ? "такой папки нет, или это имя папки."
                    : "the folder does not exist, or the name is a folder's.";
      break;
    case FsStatus::kBusy:
      why = russian ? "файл занят другим процессом."
                    : "the file is used by another process.";
      break;
    // Statuses with no more specific reason share the general write error. kOk is among them only
    // to complete the switch; the text speaks of a failure whatever the status, so call this only
    // after one.
    case FsStatus::kOk:
    case FsStatus::kExists:
    case FsStatus::kIoError:
      why = russian ? "диск не принял запись (он полон или дал ошибку)."
                    : "the disk did not take the write (it is full, or "
                      "gave an error).";
      break;
  }
  std::string text = russian ? "Отчёт не записан в "
                             : "The report was not "
                               "written to ";
  // The path goes through the same escaping as names in the report, so a line break or a malformed
  // byte in it cannot disturb the message.
  text += ShownReportName(path);
  text += russian ? ": " : ": ";
  text += why;
  text += russian ? "\nНичего не изменено; отчёт можно сохранить в другое "
                    "место."
                  : "\nNothing was changed; the report can be saved "
                    "elsewhere.";
  return text;
}

}  // namespace quilvarden
