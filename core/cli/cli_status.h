// What each way a file can end means for the console program: whether it
// was destroyed as asked, and the words its line on standard error says.

#ifndef QUILVARDEN_CORE_CLI_CLI_STATUS_H_
#define QUILVARDEN_CORE_CLI_CLI_STATUS_H_

#include <string>

#include "core/cli/file_end.h"
#include "core/path_style.h"
#include "core/texts/language.h"

namespace quilvarden {

// The program's exit statuses.
enum CliExitStatus : int {
  kCliAllDestroyed = 0,  // every file was destroyed as asked
  kCliSomeNotDone = 1,   // some file, or some given path, was not
  kCliBadUsage = 2,      // the command line was refused; nothing touched
};

struct FileVerdict {
  bool destroyed = false;  // destroyed as asked (deleted when -u was given)
  std::string text;        // what became of it, in the language asked
};

// The verdict on `end` for a run that was asked to delete (`delete_asked`)
// or keep its files; paths in the text are shown in `style`. Every
// RowStatus is decided here, in one switch.
FileVerdict VerdictOf(Language language, const FileEnd& end, bool delete_asked,
                      PathStyle style = PathStyle::kPosix);

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_CLI_CLI_STATUS_H_
