// bench_remove_rows: the cost of removing rows one by one, as a run with
// "Delete files" does, at several list lengths. Prints one line per length
// and kind of removal:
//
//   rows=N where=W list_us_per_row=A window_us_per_row=B
//
// where=first removes row 0 until the list is empty (every file deleted);
// where=behind removes the row after 10 kept rows (the first files failed
// and keep their rows). list_us_per_row times FileList alone;
// window_us_per_row times it with the window's model and a shown table view
// (offscreen) following the removals, the event loop running once after
// each removal as it does between two files of a run, and the view told
// of the last removals when the run ends. A flat column means O(1) per row.
//
//   bench_remove_rows [-l] [ROWS...]  (default: 1000 10000 100000 1000000)
//
// -l times the list alone (window_us_per_row is then "-").
//
// This is a measurement, not a test. Runs with QT_QPA_PLATFORM=offscreen
// unless the caller set a platform.

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/filelist/file_list.h"
#include "core/texts/string_table.h"
#include "ui/qt/file_list_model.h"

namespace quilvarden {
namespace {

constexpr size_t kKeptRows = 10;

void Fill(FileList& list, size_t rows) {
  char path[96];
  for (size_t i = 0; i < rows; ++i) {
    std::snprintf(
        path, sizeof path,
        "/home/user/project-%02zu/module-%02zu/src/document_%07zu.txt",
        i / 10000 % 100, i / 100 % 100, i);
    list.AddFileRow(path, 0, i % 200, Language::kEnglish);
  }
  list.FlushInserted();
}

// Microseconds per row to remove every row at or after `keep`, always at
// index `keep`; with a `model`, the event loop runs after each removal and
// the view hears of the last ones at the end, as the window's end of a run
// tells it.
double RemoveAll(FileList& list, size_t keep, FileListModel* model) {
  const size_t count = list.size() - keep;
  const auto start = std::chrono::steady_clock::now();
  while (list.size() > keep) {
    list.RemoveRow(keep);
    if (model != nullptr) QApplication::processEvents();
  }
  if (model != nullptr) {
    model->FlushRemoved();
    QApplication::processEvents();
  }
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::micro>(end - start).count() /
         static_cast<double>(count);
}

double ListOnly(size_t rows, size_t keep) {
  FileList list;
  Fill(list, rows);
  return RemoveAll(list, keep, nullptr);
}

double WithWindow(size_t rows, size_t keep) {
  FileList list;
  Texts texts(Language::kEnglish);
  FileListModel model(list, texts);
  QTableView view;
  view.setSelectionBehavior(QAbstractItemView::SelectRows);
  view.setSelectionMode(QAbstractItemView::SingleSelection);
  view.verticalHeader()->hide();
  view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view.setModel(&model);
  view.resize(600, 400);
  view.show();
  Fill(list, rows);
  QApplication::processEvents();
  return RemoveAll(list, keep, &model);
}

}  // namespace
}  // namespace quilvarden

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  std::vector<size_t> lengths;
  bool list_only = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "-l") {
      list_only = true;
      continue;
    }
    lengths.push_back(static_cast<size_t>(std::strtoull(argv[i], nullptr, 10)));
  }
  if (lengths.empty()) lengths = {1000, 10000, 100000, 1000000};
  for (size_t rows : lengths) {
    for (size_t keep : {size_t{0}, quilvarden::kKeptRows}) {
      const double list_us = quilvarden::ListOnly(rows, keep);
      std::string window_us = "-";
      if (!list_only) {
        window_us = std::to_string(quilvarden::WithWindow(rows, keep));
      }
      std::printf(
          "rows=%zu where=%s list_us_per_row=%.3f window_us_per_row=%s\n", rows,
          keep == 0 ? "first" : "behind", list_us, window_us.c_str());
      std::fflush(stdout);
    }
  }
  return 0;
}
