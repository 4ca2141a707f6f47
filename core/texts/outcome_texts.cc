/*
 * Holds the English and Russian outcome texts in two tables and picks one by using the OutcomeText
 * value as the index, so table order and enum order have to agree. Two more strings are built on
 * demand: the tip on bytes left unwritten, which takes its count from FormatCount and its section
 * title from LimitsSectionTitle, and the visible spelling of a process name, made by walking the
 * name one UTF-8 character at a time. The functions keep no state between calls, and the fixed
 * texts are views of constants.
 */
#include "core/texts/outcome_texts.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "core/texts/group_digits.h"
#include "core/texts/storage_texts.h"
#include "core/texts/utf8.h"

namespace quilvarden {
namespace {

// Entry n belongs to the OutcomeText of value n: entry 0 is kHoldUnknown, entry 3
// kRenamedNotSynced. Adjacent literals join into one entry, so the comma after an entry is what
// separates it from the next.
constexpr std::string_view kEnglish[] = {
    "Cannot tell if in use",
    "The system could not say whether another process has this file open "
    "(it does not tell for a file of another owner, nor on some file "
    "systems), and some processes are not visible to this user, so the file "
    "was left untouched. On a file system that keeps such records, its "
    "owner or root can check it.",
    "The system could not say whether another process had this file open, "
    "so every process of this computer was looked at: none had it open or "
    "locked. Not checked: memory maps without an open file, files the "
    "kernel itself holds (a loop device, a file server), other computers.",
    "Filled, rename not synced",
    "The content was overwritten and has reached the disk, and the file was "
    "renamed, but its folder could not be synced (for example, a folder you "
    "may change but not read): after a crash the file may show again under "
    "its old name.",
    "Filled, delete not synced",
    "The content was overwritten and has reached the disk, and the file was "
    "renamed and deleted, but its folder could not be synced (for example, a "
    "folder you may change but not read): after a crash the file, its "
    "content overwritten, may show again under its old or its new name.",
    "Old content may remain",
    "Cannot tell if overwritten in place",
    "The file system could not say where this file's blocks lie (a file "
    "system in memory or on a network, compressed or packed data), so it is "
    "not known whether the passes overwrote its old content where it was.",
    "Overwritten in place: every block that held its content before was "
    "still the file's after the last pass.",
    "Verified on the device: the device under the file system holds the "
    "last pass where the old content was.",
    "The device under the file system did not hold the last pass where the "
    "old content was.",
    "The device under the file system could not be read (no right to read "
    "it, or this file system's addresses are not places on one device): "
    "the file was read back through the file system only.",
};

constexpr std::string_view kRussian[] = {
    "Неизвестно, занят ли",
    "Система не смогла сообщить, открыт ли этот файл другим процессом (она "
    "не сообщает этого для файла другого владельца и на некоторых файловых "
    "системах), а некоторые процессы этому пользователю не видны, поэтому "
    "файл не тронут. На файловой системе, которая ведёт такой учёт, его "
    "может проверить владелец файла или root.",
    "Система не смогла сообщить, открыт ли файл другим процессом, поэтому "
    "были просмотрены все процессы этого компьютера: ни один не держал его "
    "открытым или заблокированным. Не проверено: отображения в память без "
    "открытого файла, файлы, которые держит само ядро (loop-устройство, "
    "файловый сервер), другие компьютеры.",
    "Заполнен, имя не записано",
    "Содержимое перезаписано и дошло до диска, файл переименован, но "
    "изменение папки не удалось записать на диск (например, в папке, которую "
    "вам можно менять, но нельзя читать): после сбоя файл может снова "
    "появиться под прежним именем.",
    "Заполнен, удаление не записано",
    "Содержимое перезаписано и дошло до диска, файл переименован и удалён, "
    "но изменение папки не удалось записать на диск (например, в папке, "
    "которую вам можно менять, но нельзя читать): после сбоя файл с "
    "перезаписанным содержимым может снова появиться под прежним или новым "
    "именем.",
    "Старое содержимое может остаться",
    "Неизвестно, перезаписан ли на месте",
    "Файловая система не смогла сообщить, где лежат блоки этого файла "
    "(файловая система в памяти или в сети, сжатые или упакованные данные), "
    "поэтому неизвестно, перезаписали ли проходы его прежнее содержимое там, "
    "где оно было.",
    "Перезаписан на месте: каждый блок, где было его содержимое, после "
    "последнего прохода по-прежнему принадлежал файлу.",
    "Проверено на устройстве: устройство под файловой системой хранит "
    "последний проход там, где было прежнее содержимое.",
    "Устройство под файловой системой не хранит последний проход там, где "
    "было прежнее содержимое.",
    "Устройство под файловой системой прочитать не удалось (нет права на "
    "его чтение, или адреса этой файловой системы не являются местами на "
    "одном устройстве): файл проверен только через файловую систему.",
};

// A forgotten text or comma changes the number of entries and stops the build here. Two entries in
// the wrong order pass, since only the counts are compared.
static_assert(std::size(kEnglish) == static_cast<size_t>(OutcomeText::kCount));
static_assert(std::size(kRussian) == static_cast<size_t>(OutcomeText::kCount));

// Characters that change how the text around them is laid out or read
// while showing nothing of their own.
bool IsFormatting(uint32_t code) {
  return (code >= 0x80 && code <= 0x9f) ||      // C1 controls
         code == 0x061c ||                      // Arabic letter mark
         (code >= 0x200b && code <= 0x200f) ||  // zero widths, LRM, RLM
         (code >= 0x2028 && code <= 0x202e) ||  // separators, embeddings
         (code >= 0x2060 && code <= 0x2064) ||  // word joiner, invisibles
         (code >= 0x2066 && code <= 0x2069) ||  // isolates
         code == 0xfeff;                        // zero width no-break
}

}  // namespace

std::string_view OutcomeTextOf(Language language, OutcomeText id) {
  // The conversion to an unsigned type turns a negative value into a huge one, so the single
  // comparison below rejects both ends of the range.
  const size_t index = static_cast<size_t>(id);
  if (index >= static_cast<size_t>(OutcomeText::kCount)) return {};
  return language == Language::kRussian ? kRussian[index] : kEnglish[index];
}

std::string MovedTip(Language language, uint64_t moved_bytes) {
  const std::string bytes = FormatCount(moved_bytes);
  if (language == Language::kRussian) {
    // The number comes after a colon, so the Russian noun does not have to agree with it as it
    // does in CountedFiles.
    return "Файловая система записала проходы в другие блоки. Не "
           "перезаписано байт прежнего расположения файла: " +
           bytes +
           "; они могут хранить его содержимое на устройстве, и повторная "
           "запись до них не дойдёт. Подробнее: раздел руководства «" +
           std::string(LimitsSectionTitle(language)) + "».";
  }
  return "The file system put the passes into other blocks: " + bytes +
         " bytes of the file's old layout were not overwritten and may still "
         "hold its content on the device. Writing again would not reach "
         "them. See the manual's section \"" +
         std::string(LimitsSectionTitle(language)) + "\".";
}

std::string ShownName(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  char escape[12];
  for (size_t i = 0; i < name.size();) {
    size_t length = 0;
    const uint32_t code = DecodeUtf8(name.substr(i), &length);
    // A length of 0 marks bytes that do not start a valid sequence. Only one byte is spelt out
    // before decoding is tried again, so the overlong pair c0 af becomes \xc0\xaf, and a good
    // character right after a bad byte is still found.
    if (length == 0) {
      // Where char is signed, byte ff would widen to a negative number and print as \xffffffff;
      // going through uint8_t first keeps it at two digits.
      std::snprintf(escape, sizeof escape, "\\x%02x",
                    static_cast<unsigned>(static_cast<uint8_t>(name[i])));
      shown.append(escape);
      ++i;
      continue;
    }
    if (code == '\\') {
      // Doubling the backslash keeps the spelling reversible: a name that really holds a backslash
      // and an n shows \\n, a line feed shows \n.
      shown.append("\\\\");
    } else if (code == '\n') {
      shown.append("\\n");
    } else if (code == '\r') {
      shown.append("\\r");
    } else if (code == '\t') {
      shown.append("\\t");
    } else if (code < 0x20 || code == 0x7f) {
      // NUL gets here too, because the view has a length of its own: the three bytes a, 0, b
      // become a\x00b. These escapes stay below \x80 and those of invalid bytes start at \x80, so
      // the two cannot be confused.
      std::snprintf(escape, sizeof escape, "\\x%02x",
                    static_cast<unsigned>(code));
      shown.append(escape);
    } else if (IsFormatting(code)) {
      std::snprintf(escape, sizeof escape, "\\u%04X",
                    static_cast<unsigned>(code));
      shown.append(escape);
    } else {
      shown.append(name.substr(i, length));
    }
    // length is at least 1 here, so the loop always moves on.
    i += length;
  }
  return shown;
}

}  // namespace quilvarden
