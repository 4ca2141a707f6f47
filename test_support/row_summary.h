// A file list's rows at a glance, for tests that compare a whole list: their
// statuses as one letter each, and their paths.

#ifndef QUILVARDEN_TEST_SUPPORT_ROW_SUMMARY_H_
#define QUILVARDEN_TEST_SUPPORT_ROW_SUMMARY_H_

#include <string>
#include <vector>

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

// The rows' paths, in list order.
inline std::vector<std::string> RowPaths(const FileList& files) {
  std::vector<std::string> paths;
  for (size_t i = 0; i < files.size(); ++i) paths.push_back(files.row(i).path);
  return paths;
}

}  // namespace quilvarden

#endif  // QUILVARDEN_TEST_SUPPORT_ROW_SUMMARY_H_
