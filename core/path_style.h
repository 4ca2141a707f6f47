// How the system's paths are spelt: which characters separate components,
// which one joins them, and how long a path's root is. The Env tells the
// core its style; everything in the core that splits or joins a path asks
// these functions, and nothing else.

#ifndef QUILVARDEN_CORE_PATH_STYLE_H_
#define QUILVARDEN_CORE_PATH_STYLE_H_

#include <cstddef>
#include <string_view>

namespace quilvarden {

enum class PathStyle : unsigned char {
  // '/' separates and joins; the root is a leading '/'.
  kPosix,
  // '\' and '/' separate, '\' joins. Roots: "C:\" (and the drive-relative
  // "C:"), "\" (the current drive's root), "\\server\share\",
  // "\\?\C:\", "\\?\UNC\server\share\" and any other "\\?\x\" or "\\.\x\".
  kWindows,
};

// Whether `c` separates two components of a path of `style`.
constexpr bool IsPathSeparator(PathStyle style, char c) {
  return c == '/' || (style == PathStyle::kWindows && c == '\\');
}

// The separator that joins components.
constexpr char JoinSeparator(PathStyle style) {
  return style == PathStyle::kWindows ? '\\' : '/';
}

// The length of the root of `path`: the leading part that names a file
// system's (or a drive's) top and that no ".." leaves, its own trailing
// separator included when it has one. 0 for a relative path.
inline size_t RootLength(PathStyle style, std::string_view path) {
  const auto sep = [style](char c) { return IsPathSeparator(style, c); };
  if (style == PathStyle::kPosix) return !path.empty() && path[0] == '/';
  // The end of the component that starts at `at`, with its separator.
  const auto after_component = [&](size_t at) {
    while (at < path.size() && !sep(path[at])) ++at;
    return at < path.size() ? at + 1 : at;
  };
  const auto is_letter = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  };
  if (path.size() >= 2 && is_letter(path[0]) && path[1] == ':') {
    return path.size() >= 3 && sep(path[2]) ? 3 : 2;
  }
  if (path.empty() || !sep(path[0])) return 0;
  if (path.size() < 2 || !sep(path[1])) return 1;
  // Two leading separators: a device path or a share. A device path's
  // prefix is taken literally by Windows, so only backslashes make it one.
  if (path.size() >= 4 && path[0] == '\\' && path[1] == '\\' &&
      (path[2] == '?' || path[2] == '.') && path[3] == '\\') {
    const std::string_view rest = path.substr(4);
    if (rest.size() >= 4 && (rest[0] == 'U' || rest[0] == 'u') &&
        (rest[1] == 'N' || rest[1] == 'n') &&
        (rest[2] == 'C' || rest[2] == 'c') && rest[3] == '\\') {
      return after_component(after_component(8));
    }
    return after_component(4);
  }
  return after_component(after_component(2));
}

// The length of the folder part of `path`: everything up to and including
// its last separator, and never less than its root. The rest is the last
// component's name.
inline size_t FolderPartLength(PathStyle style, std::string_view path) {
  size_t end = path.size();
  while (end > 0 && !IsPathSeparator(style, path[end - 1])) --end;
  const size_t root = RootLength(style, path);
  return end > root ? end : root;
}

// Whether a component may be appended to `folder` as it is, without a
// separator between: it is empty, ends with a separator, or is a bare
// drive ("C:").
inline bool EndsWithSeparator(PathStyle style, std::string_view folder) {
  return folder.empty() || IsPathSeparator(style, folder.back()) ||
         (style == PathStyle::kWindows && RootLength(style, folder) == 2 &&
          folder.size() == 2);
}

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_PATH_STYLE_H_
