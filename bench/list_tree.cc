// Listing a large folder tree through a drop: the helper of list_tree.sh.
//
//   bench_list_tree make TREE FILES   creates TREE with FILES small files in
//                                     1 000 folders three levels deep
//   bench_list_tree list TREE         drops TREE on a fresh file list once and
//                                     prints one line of figures:
//     rows=N ms=T bytes_per_row=B path_bytes_per_row=P beyond_path=B-P
//
// Memory is what the allocator holds for the list after the drop (mallinfo2:
// chunks in use, their headers included, and mapped blocks), divided by the
// rows; the path's own bytes are reported apart.

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/filelist/drop_intake.h"
#include "core/filelist/file_list.h"
#include "platform/posix/posix_env.h"

namespace quilvarden {
namespace {

size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

bool MakeFolder(const std::string& path) {
  return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

int MakeTree(const std::string& tree, long files) {
  if (!MakeFolder(tree)) {
    std::perror(tree.c_str());
    return 1;
  }
  constexpr int kFanOut = 10;  // 10 x 10 x 10 leaf folders
  constexpr int kLeaves = kFanOut * kFanOut * kFanOut;
  std::string content(200, 'q');
  long made = 0;
  for (int leaf = 0; leaf < kLeaves && made < files; ++leaf) {
    char folder[128];
    std::snprintf(folder, sizeof folder, "/project-%02d", leaf / 100);
    std::string path = tree + folder;
    MakeFolder(path);
    std::snprintf(folder, sizeof folder, "/module-%02d", leaf / 10 % 10);
    path += folder;
    MakeFolder(path);
    std::snprintf(folder, sizeof folder, "/src-%02d", leaf % 10);
    path += folder;
    if (!MakeFolder(path)) {
      std::perror(path.c_str());
      return 1;
    }
    const long in_leaf =
        (files - made + (kLeaves - leaf) - 1) / (kLeaves - leaf);
    for (long i = 0; i < in_leaf; ++i, ++made) {
      char name[64];
      std::snprintf(name, sizeof name, "/document_%06ld.txt", made);
      const std::string file = path + name;
      const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) {
        std::perror(file.c_str());
        return 1;
      }
      const size_t size = static_cast<size_t>(made % 200);
      if (write(fd, content.data(), size) != static_cast<ssize_t>(size)) {
        std::perror(file.c_str());
        close(fd);
        return 1;
      }
      close(fd);
    }
  }
  std::printf("made %ld files in %d folders under %s\n", made, kLeaves,
              tree.c_str());
  return 0;
}

int ListTree(const std::string& tree) {
  PosixEnv env{PosixEnvOptions()};
  const size_t heap_before = HeapInUse();
  FileList list;
  const auto start = std::chrono::steady_clock::now();
  const DropReport report = AcceptDrop(env, list, {tree}, Language::kEnglish);
  const auto end = std::chrono::steady_clock::now();
  const size_t heap_after = HeapInUse();

  const size_t rows = list.size();
  if (rows == 0 || report.AnyLeftOut()) {
    std::fprintf(
        stderr, "unexpected drop: %zu rows, %zu left out\n", rows,
        report.links + report.special + report.unreadable + report.missing);
    return 1;
  }
  uint64_t path_bytes = 0;
  for (size_t i = 0; i < rows; ++i) path_bytes += list.row(i).path.size();
  const double ms =
      std::chrono::duration<double, std::milli>(end - start).count();
  const double per_row =
      static_cast<double>(heap_after - heap_before) / static_cast<double>(rows);
  const double path_per_row =
      static_cast<double>(path_bytes) / static_cast<double>(rows);
  std::printf(
      "rows=%zu ms=%.2f bytes_per_row=%.1f path_bytes_per_row=%.1f "
      "beyond_path=%.1f\n",
      rows, ms, per_row, path_per_row, per_row - path_per_row);
  return 0;
}

}  // namespace
}  // namespace quilvarden

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "make") == 0) {
    return quilvarden::MakeTree(argv[2], std::atol(argv[3]));
  }
  if (argc == 3 && std::strcmp(argv[1], "list") == 0) {
    return quilvarden::ListTree(argv[2]);
  }
  std::fprintf(stderr,
               "usage: %s make TREE FILES\n"
               "       %s list TREE\n",
               argv[0], argv[0]);
  return 2;
}
