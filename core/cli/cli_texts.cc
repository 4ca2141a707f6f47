// The console program's texts.

#include "core/cli/cli_texts.h"

#include <array>
#include <cctype>

#include "core/settings/settings_record.h"
#include "core/texts/outcome_texts.h"
#include "core/window/option_rules.h"

namespace quilvarden {
namespace {

// The enumerators count up from 0 and kCount comes last, so its value is the number of texts. A
// new text must be added before it.
constexpr size_t kCount = static_cast<size_t>(CliText::kCount);

// Indexed by the value of CliText, so the entries must stand in the order of the enum. Adjacent
// literals join into one entry: a comma lost between two texts merges them, moves every later text
// up by one and leaves the last entry empty. An entry too many fails to compile, but two swapped
// entries compile and show the wrong message.
constexpr std::array<std::string_view, kCount> kEnglish = {
    "Usage: %1 [OPTION]... PATH...",
    "Try '%1 --help' for more information.",
    "unrecognized option '%1'",
    "option '%1' is ambiguous",
    "option '%1' requires an argument",
    "option '%1' doesn't allow an argument",
    "invalid number of passes: '%1' (a whole number from 1 to 2147483647)",
    "the message is longer than %1 bytes",
    "missing file operand",
    "Overwrite every file given (with -r, every file below the folders given)\n"
    "so that its content cannot be recovered, rename it to a free hexadecimal\n"
    "name and, with -u, delete it.\n"
    "\n"
    "  -n, --passes=N      overwrite N times (1 to %1; default 1)\n"
    "  -u, --delete        delete each file after overwriting and renaming it\n"
    "      --message=TEXT  write TEXT (at most 50 bytes) at the start of "
    "every\n"
    "                      pass instead of the default message\n"
    "      --no-message    write no message\n"
    "  -f, --force         process read-only files too (skipped otherwise)\n"
    "  -r, --recursive     destroy the files in folders and below them\n"
    "      --verify        read each file back after its last pass\n"
    "      --dry-run       list what would be destroyed and touch nothing\n"
    "  -y, --yes           do not ask before starting\n"
    "      --report=FILE   write a report of the run to FILE\n"
    "      --json          one JSON object per file on standard output\n"
    "  -v, --verbose       say what became of every file\n"
    "  -q, --quiet         no progress, only errors\n"
    "      --help          show this help and exit\n"
    "      --version       show the version and exit\n"
    "\n"
    "Symbolic links are never followed and special files never opened.\n"
    "Ctrl+C stops the file in flight part way (it keeps its name) and starts\n"
    "no other; a second Ctrl+C ends at once.\n"
    "\n"
    "Exit status: 0 when every file was destroyed as asked, 1 when some file\n"
    "was not, 2 for bad usage.\n",
    "%1 (Quilvarden) %2",
    "is a folder: not destroyed without -r",
    "is a symbolic link: never followed",
    "is not a regular file: never opened",
    "not found",
    "folder could not be read",
    "not listed: too many files",
    "%1 symbolic link(s) inside left as they are",
    "%1 special file(s) inside left as they are",
    "%1 folder(s) inside could not be read",
    "%1 mount point(s) inside not entered",
    "not started",
    "left as it was when the program ended at once",
    "destroyed",
    "overwritten, renamed to %1",
    "Answer y to start, anything else to leave the files as they are: ",
    "Nothing was touched.",
    "Nothing to destroy.",
    "Would destroy %1 file(s), %2 bytes:",
    "%1 bytes",
    "read-only: skipped without -f",
    "has %1 names (hard links): its content is destroyed under every one",
    "Stopping the file in flight part way (Ctrl+C again ends at once)...",
    "Ending at once: the file in flight is left as it is.",
    "%1 of %2 file(s) destroyed.",
    "the report could not be written to %1",
};

// Must keep the same order as the English table and use the same marks in each entry, because
// callers pass one argument list whatever the language. The marks are numbered, so a translation
// may place them anywhere in its sentence.
constexpr std::array<std::string_view, kCount> kRussian = {
    "Использование: %1 [ПАРАМЕТР]... ПУТЬ...",
    "Попробуйте «%1 --help» для получения более подробного описания.",
    "нераспознанный параметр «%1»",
    "параметр «%1» неоднозначен",
    "параметру «%1» требуется аргумент",
    "параметр «%1» не допускает аргумента",
    "неверное число проходов: «%1» (целое число от 1 до 2147483647)",
    "сообщение длиннее %1 байт",
    "не указан файл",
    "Перезаписывает каждый указанный файл (с -r — и каждый файл в указанных\n"
    "папках) так, что его содержимое нельзя восстановить, переименовывает его\n"
    "в свободное шестнадцатеричное имя и, с -u, удаляет.\n"
    "\n"
    "  -n, --passes=N      перезаписать N раз (от 1 до %1; по умолчанию 1)\n"
    "  -u, --delete        удалить каждый файл после перезаписи и "
    "переименования\n"
    "      --message=ТЕКСТ записывать ТЕКСТ (не более 50 байт) в начале\n"
    "                      каждого прохода вместо сообщения по умолчанию\n"
    "      --no-message    не записывать сообщение\n"
    "  -f, --force         обрабатывать и файлы только для чтения (иначе они\n"
    "                      пропускаются)\n"
    "  -r, --recursive     уничтожить файлы в папках и во всех вложенных\n"
    "      --verify        прочитать каждый файл после последнего прохода\n"
    "      --dry-run       показать, что будет уничтожено, ничего не трогая\n"
    "  -y, --yes           не спрашивать перед началом\n"
    "      --report=ФАЙЛ   записать отчёт о работе в ФАЙЛ\n"
    "      --json          по объекту JSON на каждый файл в стандартный вывод\n"
    "  -v, --verbose       сообщать, что стало с каждым файлом\n"
    "  -q, --quiet         без хода работы, только ошибки\n"
    "      --help          показать эту справку и выйти\n"
    "      --version       показать версию и выйти\n"
    "\n"
    "По символьным ссылкам программа никогда не переходит, специальные файлы\n"
    "никогда не открывает. Ctrl+C прерывает текущий файл на полпути (он\n"
    "сохраняет своё имя), и другие файлы не начинаются; повторное Ctrl+C\n"
    "завершает работу сразу.\n"
    "\n"
    "Код возврата: 0, если каждый файл уничтожен, как просили, 1, если\n"
    "какой-то нет, 2 при неверном использовании.\n",
    "%1 (Quilvarden) %2",
    "это папка: без -r не уничтожается",
    "это символьная ссылка: по ней программа не переходит",
    "это не обычный файл: программа его не открывает",
    "не найден",
    "папку не удалось прочитать",
    "не внесён в список: слишком много файлов",
    "символьных ссылок внутри оставлено как есть: %1",
    "специальных файлов внутри оставлено как есть: %1",
    "папок внутри не удалось прочитать: %1",
    "точек монтирования внутри пропущено: %1",
    "не начат",
    "оставлен как был, когда программа завершилась сразу",
    "уничтожен",
    "перезаписан, переименован в %1",
    "Ответьте y (или д), чтобы начать, иначе файлы останутся как есть: ",
    "Ничего не тронуто.",
    "Уничтожать нечего.",
    "Будет уничтожено файлов: %1, байт: %2",
    "байт: %1",
    "только для чтения: без -f пропускается",
    "имён у файла (жёстких ссылок): %1; содержимое уничтожается под каждым",
    "Текущий файл прерывается на полпути (повторное Ctrl+C завершит сразу)...",
    "Завершение сразу: текущий файл остаётся как есть.",
    "Уничтожено файлов: %1 из %2.",
    "не удалось записать отчёт в %1",
};

// Gives a copy without blanks at either end and with letters lowered byte by byte: "  YES\r" is
// cut to "YES" and becomes "yes". In the default C locale only ASCII letters change, so the UTF-8
// bytes of Cyrillic letters pass through as typed.
std::string Trimmed(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  // The cast matters because isspace is undefined for negative values other than EOF, and UTF-8
  // bytes from 0x80 up are negative where char is signed.
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) {
    ++begin;
  }
  // Stopping at begin keeps the length below from wrapping around; a text of blanks alone ends
  // with begin equal to end and gives an empty string.
  while (end > begin &&
         std::isspace(static_cast<unsigned char>(text[end - 1]))) {
    --end;
  }
  std::string out(text.substr(begin, end - begin));
  for (char& c : out) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

}  // namespace

// The view points into the static tables, so it stays valid for the whole run and the caller need
// not copy it.
std::string_view CliTextOf(Language language, CliText id) {
  const size_t i = static_cast<size_t>(id);
  // Covers kCount itself and also a negative id, which turns into a huge size_t. Such an id gives
  // an empty text instead of a read past the table.
  if (i >= kCount) return {};
  return language == Language::kRussian ? kRussian[i] : kEnglish[i];
}

// Works in one pass over the text and never scans what it inserted, so an argument that itself
// contains "%1", such as a file name, comes out unchanged.
std::string Fill(std::string_view text, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a single digit from 1 to 9 makes a mark: "%10" is mark 1 followed by a 0, while "%0"
    // and a "%" at the very end are copied as they are.
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' &&
        text[i + 1] <= '9') {
      const size_t n = static_cast<size_t>(text[i + 1] - '1');
      // Without a matching argument the code falls through and copies the "%", and the next turn
      // copies the digit. With two arguments "%1 of %2, %3" becomes "a of b, %3".
      if (n < args.size()) {
        out.append(args[n]);
        // Steps onto the digit; the loop's own increment then steps past it, so the digit is not
        // copied after the argument.
        ++i;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string CliLine(Language language, CliText id,
                    const std::vector<std::string>& args) {
  return Fill(CliTextOf(language, id), args);
}

// Builds three lines, each closed by a line end: the program's name with the error, the usage
// line, and the hint about --help. The caller writes the result as it is.
std::string UsageErrorText(Language language, const ParsedCommandLine& parsed) {
  const std::string program(kCliProgramName);
  std::string out = program + ": ";
  // There is no default branch, so an error kind added to UsageError needs its own case; otherwise
  // the first line would hold only the program's name and a colon.
  switch (parsed.error) {
    case UsageError::kUnknownOption:
      out += CliLine(language, CliText::kUnknownOption, {parsed.subject});
      break;
    case UsageError::kAmbiguousOption:
      out += CliLine(language, CliText::kAmbiguousOption, {parsed.subject});
      break;
    case UsageError::kMissingArgument:
      out += CliLine(language, CliText::kMissingArgument, {parsed.subject});
      break;
    case UsageError::kUnwantedArgument:
      out += CliLine(language, CliText::kUnwantedArgument, {parsed.subject});
      break;
    case UsageError::kBadPasses:
      out += CliLine(language, CliText::kBadPasses, {parsed.subject});
      break;
    // The text is given the limit rather than the subject, so the overlong message is not echoed
    // back.
    case UsageError::kMessageTooLong:
      out += CliLine(language, CliText::kMessageTooLong,
                     {std::to_string(kFunnyMessageMax)});
      break;
    // kNone shares the text for a missing path, so the first line still carries a message if no
    // error was set.
    case UsageError::kNoPath:
    case UsageError::kNone:
      out += CliLine(language, CliText::kNoPath);
      break;
  }
  out += '\n';
  out += CliLine(language, CliText::kUsageLine, {program});
  out += '\n';
  out += CliLine(language, CliText::kTryHelp, {program});
  out += '\n';
  return out;
}

// Only the usage line needs a line end added, since the help body closes with its own. The largest
// pass count comes from kPassesMax, while the 50 bytes for --message are written out in the body
// in both languages.
std::string HelpText(Language language) {
  const std::string program(kCliProgramName);
  return CliLine(language, CliText::kUsageLine, {program}) + "\n" +
         CliLine(language, CliText::kHelpBody, {std::to_string(kPassesMax)});
}

// Cuts the path at its separators and escapes the pieces one by one. Passing the whole path to
// ShownName would escape the separators too and turn each Windows backslash into two.
std::string ShownPath(std::string_view path, PathStyle style) {
  std::string out;
  size_t begin = 0;
  // Runs one step past the last byte so that the final component, which has no separator after it,
  // is written as well.
  for (size_t i = 0; i <= path.size(); ++i) {
    // The end test must come first, because path[i] may not be read when i equals the size.
    if (i == path.size() || IsPathSeparator(style, path[i])) {
      // The piece is empty before a leading separator and between two in a row. In "/a/b\c" with
      // POSIX style the pieces are "", "a" and "b\c", and the last is shown with its backslash
      // doubled.
      out += ShownName(path.substr(begin, i - begin));
      // The separator is copied as written, and nothing is added after the last component, so a
      // trailing separator appears just when the path had one.
      if (i < path.size()) out.push_back(path[i]);
      begin = i + 1;
    }
  }
  return out;
}

// The mask drops the bits that hold the territory: 0x0419 and 0x0819 both leave 0x19, while 0x0409
// leaves 0x09 and gives English.
Language CliLanguage(unsigned user_lang_id) {
  // The primary language is the low ten bits: 0x19 is Russian.
  return (user_lang_id & 0x3ff) == 0x19 ? Language::kRussian
                                        : Language::kEnglish;
}

// The whole trimmed answer must match, so "yy", "ye" and an empty line all count as no and nothing
// is started by a slip of the keyboard.
bool IsYesAnswer(std::string_view answer) {
  // Trimming also removes a carriage return left at the end of the line. Lowering covers "Y" and
  // "YES", but not Cyrillic, which is why the capital forms are compared separately below, as
  // UTF-8 bytes.
  const std::string a = Trimmed(answer);
  return a == "y" || a == "yes" || a == "\xd0\xb4" /* д */ ||
         a == "\xd0\x94" /* Д */ || a == "\xd0\xb4\xd0\xb0" /* да */ ||
         a == "\xd0\x94\xd0\xb0" /* Да */ || a == "\xd0\x94\xd0\x90" /* ДА */;
}

}  // namespace quilvarden
