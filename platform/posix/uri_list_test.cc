/*
 * Checks decoding, encoding and the two together. The parameterized cases send one URI each
 * through DecodeUriList and expect one path or none. The DecodeUriList tests then cover what needs
 * several lines, such as order, skipped lines and line ends. The last test feeds the output of
 * EncodeFileUri back into DecodeUriList and also fixes one exact spelling.
 */
#include "platform/posix/uri_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quilvarden {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct DecodeCase {
  const char* label;
  std::string uri;
  std::vector<std::string> paths;  // empty: the URI is skipped
};

class DecodeOneUri : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeOneUri, GivesExactBytesOrNothing) {
  const DecodeCase& c = GetParam();
  // The added CRLF makes the URI a complete line, and the label tells which row failed.
  EXPECT_EQ(DecodeUriList(c.uri + "\r\n"), c.paths) << c.label;
}

// Rows up to "encoded slash" must give a path and the rows after it must give none. "localhost:8"
// is refused because the port counts as part of the host text, and "file:x" because its path does
// not start with '/'.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeOneUri,
    ::testing::Values(
        DecodeCase{"plain", "file:///home/u/a.txt", {"/home/u/a.txt"}},
        DecodeCase{"byte 0xFF", "file:///tmp/x%FFy", {"/tmp/x\xFFy"}},
        DecodeCase{"lower-case hex", "file:///tmp/%ff%e2", {"/tmp/\xFF\xE2"}},
        DecodeCase{"newline", "file:///tmp/a%0Ab", {"/tmp/a\nb"}},
        DecodeCase{"spaces", "file:///tmp/my%20file%20", {"/tmp/my file "}},
        DecodeCase{"percent", "file:///tmp/100%25", {"/tmp/100%"}},
        DecodeCase{"double escape stays", "file:///tmp/%2541", {"/tmp/%41"}},
        DecodeCase{"cyrillic",
                   "file:///tmp/%D1%84%D0%B0%D0%B9%D0%BB",
                   {"/tmp/\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB"}},
        DecodeCase{
            "raw utf-8 bytes", "file:///tmp/\xD1\x84", {"/tmp/\xD1\x84"}},
        DecodeCase{"localhost", "file://localhost/etc/x", {"/etc/x"}},
        DecodeCase{"LOCALHOST", "file://LocalHost/etc/x", {"/etc/x"}},
        DecodeCase{"no authority", "file:/etc/x", {"/etc/x"}},
        DecodeCase{"scheme case", "FILE:///etc/x", {"/etc/x"}},
        DecodeCase{"slashes kept", "file:///a//b/./c/", {"/a//b/./c/"}},
        DecodeCase{"encoded slash", "file:///a%2Fb", {"/a/b"}},
        DecodeCase{"other host", "file://server/share/x", {}},
        DecodeCase{"host with port", "file://localhost:8/x", {}},
        DecodeCase{"http", "http://example.org/x", {}},
        DecodeCase{"trash scheme", "trash:///x", {}},
        DecodeCase{"relative", "file:x", {}},
        DecodeCase{"host only", "file://localhost", {}},
        DecodeCase{"bad hex", "file:///tmp/a%G0", {}},
        DecodeCase{"truncated escape", "file:///tmp/a%4", {}},
        DecodeCase{"lone percent", "file:///tmp/a%", {}},
        DecodeCase{"encoded NUL", "file:///tmp/a%00b", {}},
        DecodeCase{"query", "file:///tmp/a?b", {}},
        DecodeCase{"fragment", "file:///tmp/a#b", {}}));

// The refused "%ZZ" line sits between good ones, to show that it neither ends the list nor leaves
// an empty entry. "/b" before "/a" would expose any sorting.
TEST(DecodeUriList, SkipsCommentsAndEmptyLinesAndKeepsOrder) {
  const std::string list =
      "# dragged from a file manager\r\n"
      "file:///b\r\n"
      "\r\n"
      "file:///a%ZZ\r\n"
      "file:///a\n"
      "file:///c";  // the last line may lack its line end
  EXPECT_THAT(DecodeUriList(list), ElementsAre("/b", "/a", "/c"));
  EXPECT_THAT(DecodeUriList(""), IsEmpty());
  EXPECT_THAT(DecodeUriList("\r\n\n# only a comment\n"), IsEmpty());
}

// The raw CR is removed before decoding, so the one that "%0D" yields stays in the name.
TEST(DecodeUriList, CarriageReturnInsideANameIsEncodedNotALineEnd) {
  EXPECT_THAT(DecodeUriList("file:///a%0D\r\nfile:///b%0D%0A\r\n"),
              ElementsAre("/a\r", "/b\r\n"));
}

TEST(EncodeFileUri, RoundTripsEveryByte) {
  std::string every_byte = "/";
  // Starts at 1 because the decoder refuses an encoded NUL. The counter is an int since an
  // unsigned char would wrap and never reach 256.
  for (int byte = 1; byte < 256; ++byte)
    every_byte.push_back(static_cast<char>(byte));
  const std::vector<std::string> paths = {
      "/plain/path.txt", "/with space/and%percent",
      "/\xFF\xFE",       "/line\nbreak\r",
      "/#?&=+;",         every_byte};
  for (const std::string& path : paths) {
    const std::string uri = EncodeFileUri(path);
    // A raw line end would split the URI into two lines, and a raw '?' or '#' would make the
    // decoder skip it.
    EXPECT_EQ(uri.find_first_of(" \r\n#?"), std::string::npos) << uri;
    EXPECT_THAT(DecodeUriList(uri + "\r\n"), ElementsAre(path)) << uri;
  }
  // The round trip would also accept lower-case hex or an encoded '/', so the exact text is
  // checked here.
  EXPECT_EQ(EncodeFileUri("/a b/\xFF"), "file:///a%20b/%FF");
}

}  // namespace
}  // namespace quilvarden
