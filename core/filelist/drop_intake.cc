#include "core/filelist/drop_intake.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "core/filelist/drop_walk.h"
#include "core/path_style.h"
#include "core/texts/group_digits.h"
#include "core/texts/string_table.h"

namespace quilvarden {

namespace {

// The components of `path` after its first `from` bytes, empty ones and "."
// dropped.
std::vector<std::string> Components(PathStyle style, const std::string& path,
                                    size_t from) {
  std::vector<std::string> parts;
  size_t begin = from;
  while (begin <= path.size()) {
    size_t end = begin;
    while (end < path.size() && !IsPathSeparator(style, path[end])) ++end;
    std::string part = path.substr(begin, end - begin);
    begin = end + 1;
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
  }
  return parts;
}

// `root` followed by `parts`, joined by the style's separator; "." for no
// root and no parts.
std::string JoinComponents(PathStyle style, const std::string& root,
                           const std::vector<std::string>& parts) {
  std::string path = root;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (!EndsWithSeparator(style, path)) path.push_back(JoinSeparator(style));
    path.append(parts[i]);
  }
  if (path.empty()) path = ".";
  return path;
}

}  // namespace

std::string NotListedText(const DropReport& report, Language language) {
  std::string text(TextOf(language, OwnText::kNotListedIntro));
  text += '\n';
  const struct {
    OwnText text;
    size_t count;
  } reasons[] = {
      {OwnText::kNotListedLinks, report.links},
      {OwnText::kNotListedSpecial, report.special},
      {OwnText::kNotListedUnreadable, report.unreadable},
      {OwnText::kNotListedMissing, report.missing},
      {OwnText::kNotListedMounts, report.mounts},
  };
  for (const auto& reason : reasons) {
    if (reason.count == 0) continue;
    text += '\n';
    text += TextOf(language, reason.text);
    text += FormatCount(reason.count);
  }
  return text;
}

std::string TidyDroppedPath(Env& env, const std::string& path) {
  if (path.empty()) return path;
  const PathStyle style = env.path_style();
  // The root is kept as it was written.
  const std::string root = path.substr(0, RootLength(style, path));
  std::vector<std::string> parts = Components(style, path, root.size());
  std::string tidy = JoinComponents(style, root, parts);
  // Takes back one "x/.." at a time, each only where both forms name the
  // same entry; the first that does not leaves the rest as it is.
  for (;;) {
    size_t up = 1;
    while (up < parts.size() && (parts[up] != ".." || parts[up - 1] == "..")) {
      ++up;
    }
    if (up >= parts.size()) break;
    std::vector<std::string> shorter = parts;
    shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(up - 1),
                  shorter.begin() + static_cast<std::ptrdiff_t>(up + 1));
    const std::string candidate = JoinComponents(style, root, shorter);
    FileInfo before;
    FileInfo after;
    if (env.GetInfo(tidy, &before) != FsStatus::kOk ||
        env.GetInfo(candidate, &after) != FsStatus::kOk || !before.id.known() ||
        before.id != after.id || before.kind != after.kind) {
      break;
    }
    parts = std::move(shorter);
    tidy = candidate;
  }
  return tidy;
}

DropReport AcceptDrop(Env& env, FileList& list,
                      const std::vector<std::string>& paths,
                      Language language) {
  DropReport report;
  DropWalk walk(env, paths);
  WalkBatch batch;
  while (walk.Step(&batch)) {
    if (!AppendFound(list, std::move(batch), language, &report)) break;
    batch.Clear();
  }
  list.FlushInserted();
  return report;
}

}  // namespace quilvarden
