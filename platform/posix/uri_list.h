// The text/uri-list format of dropped files, and file URIs for drag sources.

#ifndef QUILVARDEN_PLATFORM_POSIX_URI_LIST_H_
#define QUILVARDEN_PLATFORM_POSIX_URI_LIST_H_

#include <string>
#include <string_view>
#include <vector>

namespace quilvarden {

// The local paths named by a text/uri-list, in list order, each the exact
// bytes its URI encodes. Lines end with CRLF or LF; empty lines and '#'
// comment lines are skipped. A line becomes a path only when it is a "file:"
// URI (scheme in any case) of the local machine ("file:///p",
// "file://localhost/p", "file:/p") whose path decodes cleanly; a URI of
// another host or scheme, with a query or fragment, an invalid or truncated
// percent escape, or an encoded NUL is skipped, since guessing would name a
// file the user did not drop.
std::vector<std::string> DecodeUriList(std::string_view text_uri_list);

// The "file://" URI of the absolute `path`: every byte but the unreserved
// ones (letters, digits, '-', '.', '_', '~') and '/' percent-encoded, so
// DecodeUriList gives back exactly `path`.
std::string EncodeFileUri(std::string_view path);

}  // namespace quilvarden

#endif  // QUILVARDEN_PLATFORM_POSIX_URI_LIST_H_
