// The rows' statuses of a file list as one letter each, for tests that
// compare a whole list at a glance.

#ifndef QUILVARDEN_TESTING_STATUS_LETTERS_H_
#define QUILVARDEN_TESTING_STATUS_LETTERS_H_

#include <string>

#include "core/filelist/file_list.h"

namespace quilvarden {

// One letter per row: Q queued, P processing, F filled, S stopped, W waiting
// for the file system, ? anything else.
inline std::string StatusLetters(const FileList& files) {
  std::string s;
  for (size_t i = 0; i < files.size(); ++i) {
    switch (files.row(i).status) {
      case RowStatus::kQueued:
        s += 'Q';
        break;
      case RowStatus::kProcessing:
        s += 'P';
        break;
      case RowStatus::kFilled:
        s += 'F';
        break;
      case RowStatus::kStopped:
        s += 'S';
        break;
      case RowStatus::kWaitingForFs:
        s += 'W';
        break;
      default:
        s += '?';
    }
  }
  return s;
}

}  // namespace quilvarden

#endif  // QUILVARDEN_TESTING_STATUS_LETTERS_H_
