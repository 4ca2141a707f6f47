/*
 * Keeps the program's fixed texts and hands them out by string ID, by slot of a language, or by
 * OwnText value. The ID table holds both languages one after the other, so a slot becomes an ID by
 * adding the language's first ID; the own texts and the menu texts have a table per language
 * instead. Texts::Load copies one language's slots and joins three of them into the start
 * question, which StartConfirmation later extends with the number of hard-linked files, so a Texts
 * has to be loaded before it is passed there.
 */
#include "core/texts/string_table.h"

#include <cstddef>
#include <iterator>

#include "core/texts/group_digits.h"

namespace quilvarden {

const char kApplicationName[] = "Quilvarden";

namespace {

// Two halves of 40. Language::kEnglish is 40 to match, and that value is also the byte in the
// settings record, so a half of another length would mean changing the stored byte too.
constexpr int kStringCount = 80;

// The string table by ID - 1: IDs 1-40 Russian, 41-80 English, the same text
// at the same position of each half. The IDs of slots 0, 28, 36 and 38 are
// read by nobody and hold no text.
// clang-format off
constexpr std::string_view kStrings[kStringCount] = {
    /*  1 */ "",
    /*  2 */ "О программе",
    /*  3 */ "- скрытый",
    /*  4 */ "Вопрос перед началом работы",
    /*  5 */ "Размер, байт: ",
    /*  6 */ "Файлы удаляются.....",
    /*  7 */ "Затерт",
    /*  8 */ "В списке содержатся файлы с меткой \"Только для чтения\"\n\nРазрешить удаление таких файлов ?",
    /*  9 */ "ВОПРОС",
    /* 10 */ "В процессе...",
    /* 11 */ "Не найден",
    /* 12 */ "Файл",
    /* 13 */ "Состояние",
    /* 14 */ "Занят другим процессом",
    /* 15 */ "Обрабатывать файлы с меткой \"Только для чтения\"",
    /* 16 */ "Доступ запрещён",
    /* 17 */ "Недостаточно памяти.",
    /* 18 */ "Ошибка записи",
    /* 19 */ "на очереди",
    /* 20 */ "Файлов: ",
    /* 21 */ "read-only",
    /* 22 */ "УНИЧТОЖИТЬ",
    /* 23 */ "Очистить список",
    /* 24 */ "Выход",
    /* 25 */ "Уничтожение файлов не закончено !",
    /* 26 */ "Вы действительно хотите остановить операцию и выйти прямо сейчас?",
    /* 27 */ "СТОП",
    /* 28 */ "Пауза...",
    /* 29 */ "",
    /* 30 */ "Работа завершена.",
    /* 31 */ "Уничтожение файлов прервано пользователем !",
    /* 32 */ "Размер файла, байт",
    /* 33 */ "- только чтение",
    /* 34 */ "Содержание внесенных в список файлов будет изменено перед их удалением.\n",
    /* 35 */ "Восстановление информации будет невозможным !!!\n",
    /* 36 */ "\nВы действительно хотите начать процесс удаления этих файлов ?",
    /* 37 */ "",
    /* 38 */ "Ошибка",
    /* 39 */ "",
    /* 40 */ "Удалять файлы",
    /* 41 */ "",
    /* 42 */ "About",
    /* 43 */ "- hidden",
    /* 44 */ "Question",
    /* 45 */ "Size, bytes: ",
    /* 46 */ "Killing files.....",
    /* 47 */ "Filled",
    /* 48 */ "There are read-only files in the list.\nAllow these files to be killed?",
    /* 49 */ "QUESTION",
    /* 50 */ "Processing...",
    /* 51 */ "Not Found",
    /* 52 */ "Filename",
    /* 53 */ "Status",
    /* 54 */ "Used by another process",
    /* 55 */ "Process read-only files",
    /* 56 */ "Access denied",
    /* 57 */ "Not enough virtual memory is available.",
    /* 58 */ "Write error",
    /* 59 */ "queued",
    /* 60 */ "Files: ",
    /* 61 */ "read-only",
    /* 62 */ "K I L L",
    /* 63 */ "Clear list",
    /* 64 */ "Exit",
    /* 65 */ "Files killing is not completed !",
    /* 66 */ "Do you really want to stop and exit right now ?",
    /* 67 */ "STOP",
    /* 68 */ "Pause",
    /* 69 */ "",
    /* 70 */ "Done.",
    /* 71 */ "Files killing interrupted by user !",
    /* 72 */ "File size, bytes",
    /* 73 */ "- read-only",
    /* 74 */ "Contents of files in the list will be filled with random data.\n",
    /* 75 */ "Data recovery will be impossible !!!\n",
    /* 76 */ "\nAre you sure you want to kill them all?",
    /* 77 */ "",
    /* 78 */ "Error",
    /* 79 */ "",
    /* 80 */ "Delete files",
};
// clang-format on

constexpr std::string_view kOwnRussian[] = {
    "Не внесено в список",
    "Некоторые из перетащенных объектов не внесены в список.",
    "Символические ссылки (программа по ним не переходит): ",
    "Специальные файлы (каналы, сокеты, устройства): ",
    "Папки, которые не удалось прочитать: ",
    "Объекты, которые не удалось найти: ",
    "Остановлено на полпути",
    "Ждёт файловую систему",
    "Точки монтирования (другие файловые системы): ",
    "Заполнен, не переименован",
    "Заполнен, не удалён",
    "\n\nФайлов списка с другими именами (жёсткими ссылками): ",
    ". Их содержимое будет уничтожено под всеми именами.",
    "У этого файла есть другие имена (жёсткие ссылки): его содержимое будет "
    "уничтожено под всеми ними.",
    "Список ждёт файловую систему...",
    "- может остаться на диске",
};

// The order is that of OwnText and of the Russian table. The two hard link texts enclose a number:
// the first ends in a colon and a space, the second starts with a full stop.
constexpr std::string_view kOwnEnglish[] = {
    "Not listed",
    "Some of the dropped items were not listed.",
    "Symbolic links (never followed): ",
    "Special files (FIFO, socket, device): ",
    "Folders that could not be read: ",
    "Items that could not be found: ",
    "Stopped part way",
    "Waiting for the file system",
    "Mount points (other file systems): ",
    "Filled, not renamed",
    "Filled, not deleted",
    "\n\nListed files that have other names (hard links): ",
    ". Their content is destroyed under every name.",
    "This file has other names (hard links): its content is destroyed under "
    "all of them.",
    "Listing waits for the file system...",
    "- may remain on the device",
};

// Only the number of entries is compared; an exchange of two entries would still compile.
static_assert(std::size(kOwnRussian) == static_cast<size_t>(OwnText::kCount));
static_assert(std::size(kOwnEnglish) == static_cast<size_t>(OwnText::kCount));

constexpr MenuTexts kMenuRussian = {
    "&Опции",
    "&Язык",
    "&Русский",
    "&English",
    "&Установка веселой надписи",
    "&Количество проходов затирания",
    "&Запуск одной копии",
    "&Помощь",
    "О програ&мме",
};

// Filled by position, so both menus have to keep the member order of MenuTexts. The names of the
// two languages are the same in both, so each can be found whichever language is on.
constexpr MenuTexts kMenuEnglish = {
    "&Options",
    "&Language",
    "&Русский",
    "&English",
    "&Set funny message",
    "A&mount of overwrite passes",
    "Allow Only &One Instance",
    "&Help",
    "&About",
};

}  // namespace

std::string_view StringById(int id) {
  if (id < 1 || id > kStringCount) return {};
  // IDs start at 1, hence the subtraction: ID 42 reads index 41, "About".
  return kStrings[id - 1];
}

void Texts::Load(Language language) {
  language_ = language;
  const int first = FirstStringId(language);
  // For English the first ID is 41, so slot 1 becomes ID 42.
  for (int i = 0; i < kStringSlotCount; ++i) {
    slots_[i] = std::string(StringById(first + i));
  }
  // Load may run again for another language, and without this the new question would follow the
  // old one.
  confirm_.clear();
  // Slots 33 to 35 are IDs 34 to 36 in Russian and 74 to 76 in English. They are joined as they
  // are, since their line breaks are part of the texts. The loop above must have filled the slots
  // first.
  for (int i = 33; i <= 35; ++i) {
    confirm_.append(slots_[i]);
  }
}

std::string_view SlotText(Language language, int i) {
  // StringById would not catch this by itself: Russian slot 41 would be ID 42, which is a valid ID
  // but an English text.
  if (i < 0 || i >= kStringSlotCount) return {};
  return StringById(FirstStringId(language) + i);
}

std::string_view TextOf(Language language, OwnText id) {
  const size_t index = static_cast<size_t>(id);
  if (index >= static_cast<size_t>(OwnText::kCount)) return {};
  return language == Language::kRussian ? kOwnRussian[index]
                                        : kOwnEnglish[index];
}

const MenuTexts& MenuFor(Language language) {
  return language == Language::kRussian ? kMenuRussian : kMenuEnglish;
}

std::string StartConfirmation(const Texts& texts, uint64_t linked_files) {
  std::string text = texts.confirm();
  // With 3 files the addition reads "Listed files that have other names (hard links): 3. Their
  // content is destroyed under every name." after a blank line; with none the question stays as
  // loaded.
  if (linked_files == 0) return text;
  text.append(TextOf(texts.language(), OwnText::kConfirmLinksBefore));
  text.append(FormatCount(linked_files));
  text.append(TextOf(texts.language(), OwnText::kConfirmLinksAfter));
  return text;
}

}  // namespace quilvarden
