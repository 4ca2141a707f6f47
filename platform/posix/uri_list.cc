/*
 * Turns a text/uri-list into local paths and a local path back into a file URI. DecodeUriList cuts
 * the text into lines and hands each candidate to PathOfUri, which checks scheme and host and
 * passes the still-encoded path to PercentDecode. A nullopt from either helper drops that one line
 * and leaves the others alone. Splitting and syntax checks come before decoding, so an encoded
 * line end, '?' or '#' stays part of a name.
 */
#include "platform/posix/uri_list.h"

#include <optional>

namespace quilvarden {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Maps ASCII letters only, so the result does not depend on the locale and bytes above 0x7F pass
// unchanged.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// The bytes that `encoded` percent-encodes; nullopt for an invalid escape or
// an encoded NUL.
std::optional<std::string> PercentDecode(std::string_view encoded) {
  std::string bytes;
  bytes.reserve(encoded.size());
  for (size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] != '%') {
      bytes.push_back(encoded[i]);
      continue;
    }
    // An escape needs three bytes from '%' on: in "a%4" only two remain at i = 1, so the reads
    // below would pass the end.
    if (encoded.size() - i < 3) return std::nullopt;
    const int high = HexValue(encoded[i + 1]);
    const int low = HexValue(encoded[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    const char byte = static_cast<char>(high * 16 + low);
    if (byte == '\0') return std::nullopt;
    bytes.push_back(byte);
    // Skips the two digits. The decoded byte is not looked at again, so "%2541" gives "%41" and
    // not "A".
    i += 2;
  }
  return bytes;
}

// The local path of one URI line, or nullopt when the line names none.
std::optional<std::string> PathOfUri(std::string_view uri) {
  constexpr std::string_view kScheme = "file:";
  if (uri.size() < kScheme.size() ||
      !EqualsIgnoringCase(uri.substr(0, kScheme.size()), kScheme)) {
    return std::nullopt;
  }
  std::string_view rest = uri.substr(kScheme.size());
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !EqualsIgnoringCase(host, "localhost")) {
      return std::nullopt;
    }
    rest.remove_prefix(slash);
  }
  if (rest.empty() || rest[0] != '/') return std::nullopt;
  if (rest.find_first_of("?#") != std::string_view::npos) return std::nullopt;
  return PercentDecode(rest);
}

}  // namespace

std::vector<std::string> DecodeUriList(std::string_view text_uri_list) {
  std::vector<std::string> paths;
  while (!text_uri_list.empty()) {
    const size_t newline = text_uri_list.find('\n');
    // Without a newline the count is npos, which takes all the remaining text as the last line.
    std::string_view line = text_uri_list.substr(0, newline);
    text_uri_list = newline == std::string_view::npos
                        ? std::string_view()
                        : text_uri_list.substr(newline + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    std::optional<std::string> path = PathOfUri(line);
    if (path) paths.push_back(std::move(*path));
  }
  return paths;
}

std::string EncodeFileUri(std::string_view path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  uri.reserve(uri.size() + path.size() * 3);
  for (const char c : path) {
    // A plain char may be negative for bytes from 0x80 up, and the shift below would then index
    // outside kHex.
    const unsigned char byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') ||
                       (byte >= 'A' && byte <= 'Z') ||
                       (byte >= '0' && byte <= '9') || byte == '-' ||
                       byte == '.' || byte == '_' || byte == '~' || byte == '/';
    if (plain) {
      uri.push_back(c);
    } else {
      uri.push_back('%');
      uri.push_back(kHex[byte >> 4]);
      uri.push_back(kHex[byte & 0xF]);
    }
  }
  return uri;
}

}  // namespace quilvarden
