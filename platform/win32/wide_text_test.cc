/*
 * Checks the conversions and the path prefixing of wide_text.h, first on values alone, then on a
 * real folder. Two tables hold hand-written pairs for both directions and byte strings that must
 * be refused; two sweeps then test that the conversions undo one another, starting once from
 * UTF-16 and once from bytes. The last test makes its own folder under the temporary path, writes
 * and reads files there, and takes it all down again, contents before their folder.
 */
#include "platform/win32/wide_text.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/win32/windows_api.h"

namespace quilvarden {
namespace {

struct TextCase {
  const char* name;
  std::string utf8;
  std::wstring wide;
};

class WideTextRoundTrip : public ::testing::TestWithParam<TextCase> {};

TEST_P(WideTextRoundTrip, ConvertsBothWays) {
  const TextCase& c = GetParam();
  // Filled beforehand so that the Empty case can pass only if Utf8ToWide replaces the old text
  // rather than appending to it.
  std::wstring wide = L"left over";
  ASSERT_TRUE(Utf8ToWide(c.utf8, &wide));
  EXPECT_EQ(wide, c.wide);
  EXPECT_EQ(WideToUtf8(c.wide), c.utf8);
}

// OutsideTheBmp worked through: F0 9F 98 80 is U+1F600; less 0x10000 that leaves 0xF600, whose
// upper ten bits 0x3D give D83D and whose lower ten bits 0x200 give DE00. The Nul case passes
// explicit lengths, since a string built from a bare literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, WideTextRoundTrip,
    ::testing::Values(
        TextCase{"Empty", "", L""},
        TextCase{"Ascii", "C:\\dir\\f.txt", L"C:\\dir\\f.txt"},
        TextCase{"Cyrillic", "\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB",
                 L"\x0424\x0430\x0439\x043B"},
        TextCase{"ThreeBytes", "\xE2\x82\xAC\xEF\xBF\xBF", L"\x20AC\xFFFF"},
        TextCase{"OutsideTheBmp", "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF",
                 L"\xD83D\xDE00\xDBFF\xDFFF"},
        TextCase{"Nul", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
        // Lone surrogates, which NTFS names may hold, keep their own bytes.
        TextCase{"LoneHigh", "\xED\xA0\x80x", L"\xD800x"},
        TextCase{"LoneLow", "x\xED\xBF\xBF", L"x\xDFFF"},
        TextCase{"LowThenHigh", "\xED\xB0\x80\xED\xA0\x80", L"\xDC00\xD800"},
        TextCase{"HighBeforePair", "\xED\xA0\x80\xF0\x90\x80\x80",
                 L"\xD800\xD800\xDC00"}),
    [](const ::testing::TestParamInfo<TextCase>& info) {
      // googletest makes this the suffix of the test's name, so a new case needs a name unique in
      // its table, made of letters, digits or underscores.
      return std::string(info.param.name);
    });

struct BadCase {
  const char* name;
  std::string utf8;
};

class WideTextRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(WideTextRefuses, BytesThatAreNoText) {
  // Not empty at the start, so the second check shows that a refusal clears the output.
  std::wstring wide = L"left over";
  EXPECT_FALSE(Utf8ToWide(GetParam().utf8, &wide));
  EXPECT_TRUE(wide.empty());
}

// The values behind some cases: C0 AF and E0 80 AF would both decode to 0x2F, the '/' that has a
// one-byte form; F0 8F BF BF to U+FFFF, which fits in three bytes; F4 90 80 80 to 0x110000, one
// past the last code point.
INSTANTIATE_TEST_SUITE_P(
    Cases, WideTextRefuses,
    ::testing::Values(BadCase{"StrayContinuation", "a\x80"},
                      BadCase{"Latin1", "caf\xE9"},
                      BadCase{"OverlongTwo", "\xC0\xAF"},
                      BadCase{"OverlongThree", "\xE0\x80\xAF"},
                      BadCase{"OverlongFour", "\xF0\x8F\xBF\xBF"},
                      BadCase{"PastTheLastCodePoint", "\xF4\x90\x80\x80"},
                      BadCase{"LeadF5", "\xF5\x80\x80\x80"},
                      BadCase{"Truncated", "ab\xE2\x82"},
                      BadCase{"MissingContinuation", "\xE2\x82x"},
                      // The pair U+1F600 spelled as two lone halves names the
                      // same UTF-16 as F0 9F 98 80.
                      BadCase{"PairAsTwoHalves", "\xED\xA0\xBD\xED\xB8\x80"}),
    [](const ::testing::TestParamInfo<BadCase>& info) {
      return std::string(info.param.name);
    });

// Every UTF-16 unit, and every pair, comes back from its WTF-8 unchanged.
TEST(WideText, EveryUnitAndPairRoundTrips) {
  // The counter is wider than a UTF-16 unit: a 16-bit one would wrap from 0xFFFF to 0 and the loop
  // would not end.
  for (uint32_t u = 0; u <= 0xFFFF; ++u) {
    const std::wstring w(1, static_cast<wchar_t>(u));
    std::wstring back;
    ASSERT_TRUE(Utf8ToWide(WideToUtf8(w), &back)) << u;
    ASSERT_EQ(back, w) << u;
  }
  // Steps of 0x1F reach both ends of the high range (0x3FF is 33 * 0x1F), 34 units in all; steps
  // of 0x11 take 61 low units, from DC00 to DFFC.
  for (uint32_t high = 0xD800; high <= 0xDBFF; high += 0x1F) {
    for (uint32_t low = 0xDC00; low <= 0xDFFF; low += 0x11) {
      const std::wstring w = {static_cast<wchar_t>(high),
                              static_cast<wchar_t>(low)};
      const std::string utf8 = WideToUtf8(w);
      // Two separate three-byte forms would make 6 bytes, so a size of 4 shows that the halves
      // were joined.
      ASSERT_EQ(utf8.size(), 4u);
      std::wstring back;
      ASSERT_TRUE(Utf8ToWide(utf8, &back));
      ASSERT_EQ(back, w);
    }
  }
}

// No two accepted byte strings name the same UTF-16: whatever is accepted
// converts back to exactly its own bytes.
TEST(WideText, AcceptedBytesComeBackUnchanged) {
  // Values on both sides of the limits where a decoder's decision changes: 8F/90 as second byte
  // decides after F0 and F4, 9F/A0 after E0 and ED, and C1/C2 and F4/F5 bound the lead bytes.
  const unsigned char kBytes[] = {
      0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xAF, 0xB0, 0xBF, 0xC0,
      0xC1, 0xC2, 0xDF, 0xE0, 0xED, 0xEE, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
  std::vector<std::string> strings = {""};
  for (int length = 1; length <= 4; ++length) {
    std::vector<std::string> longer;
    for (const std::string& s : strings) {
      // Extends just the strings of the previous round; the new ones wait in `longer`, because
      // growing `strings` here would invalidate the loop over it. With 23 byte values the last
      // round adds 23^4 = 279841 strings.
      if (static_cast<int>(s.size()) != length - 1) continue;
      for (unsigned char b : kBytes) longer.push_back(s + static_cast<char>(b));
    }
    strings.insert(strings.end(), longer.begin(), longer.end());
  }
  size_t accepted = 0;
  for (const std::string& s : strings) {
    std::wstring wide;
    if (!Utf8ToWide(s, &wide)) continue;
    ++accepted;
    ASSERT_EQ(WideToUtf8(wide), s) << ::testing::PrintToString(s);
  }
  // Keeps the sweep from passing by refusing nearly everything. The three ASCII values alone make
  // 1 + 3 + 9 + 27 + 81 = 121 strings, so the bound also needs multi-byte text to be accepted.
  EXPECT_GT(accepted, 1000u);
}

struct PathCase {
  std::wstring path;
  std::wstring extended;
};

TEST(ExtendedLengthPath, PrefixesEveryAbsolutePathAndNothingElse) {
  // The third case turns '/' into '\' but keeps the final dot and space, which belong to the name.
  // Among the paths left alone, \\\f has no server name and 1:\f no drive letter.
  const PathCase cases[] = {
      {L"C:\\dir\\f", L"\\\\?\\C:\\dir\\f"},
      {L"C:\\", L"\\\\?\\C:\\"},
      {L"z:/dir/f. ", L"\\\\?\\z:\\dir\\f. "},
      {L"\\\\server\\share\\d\\f", L"\\\\?\\UNC\\server\\share\\d\\f"},
      {L"//server/share/f", L"\\\\?\\UNC\\server\\share\\f"},
      // Already in the form the W functions take literally.
      {L"\\\\?\\C:\\dir\\both.", L"\\\\?\\C:\\dir\\both."},
      {L"\\\\?\\UNC\\server\\share", L"\\\\?\\UNC\\server\\share"},
      {L"\\\\.\\pipe\\p", L"\\\\.\\pipe\\p"},
      // Not absolute: left for the caller, never guessed at.
      {L"", L""},
      {L"dir\\f", L"dir\\f"},
      {L"C:f", L"C:f"},
      {L"C:", L"C:"},
      {L"\\f", L"\\f"},
      {L"\\\\\\f", L"\\\\\\f"},
      {L"1:\\f", L"1:\\f"},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(ExtendedLengthPath(c.path), c.extended)
        << ::testing::PrintToString(WideToUtf8(c.path));
  }
}

// --- On the real file system. ---

std::wstring TempRoot() {
  wchar_t base[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, base);
  std::wstring root(base, n);
  // GetTempPathW ends its path with a backslash, so none is added; the process id keeps test runs
  // that overlap in separate folders.
  root += L"qv_wide_text_" + std::to_wstring(GetCurrentProcessId());
  return root;
}

bool WriteNew(const std::wstring& path, const std::string& content) {
  // CREATE_NEW fails on an existing file, so if "both." were taken for "both" the second write
  // would fail instead of replacing the first file's content.
  const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(
      h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  CloseHandle(h);
  return ok && written == content.size();
}

std::string ReadAll(const std::wstring& path) {
  const HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ,
                               nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<cannot open>";
  char buffer[64];
  DWORD read = 0;
  ReadFile(h, buffer, sizeof buffer, &read, nullptr);
  CloseHandle(h);
  return std::string(buffer, read);
}

// Without the prefix Win32 strips a trailing dot, and "both." would open
// "both"; with it each name reaches its own file.
TEST(ExtendedLengthPath, TrailingDotsAndLongPathsReachTheirOwnFiles) {
  // The prefix is put on once, here, and the paths below inherit it by appending. They must use
  // '\', because '/' is no separator behind the prefix.
  const std::wstring root = ExtendedLengthPath(TempRoot());
  ASSERT_TRUE(CreateDirectoryW(root.c_str(), nullptr));
  const std::wstring plain = root + L"\\both";
  const std::wstring dotted = root + L"\\both.";
  const std::wstring spaced = root + L"\\both ";
  EXPECT_TRUE(WriteNew(plain, "plain"));
  EXPECT_TRUE(WriteNew(dotted, "dotted"));
  EXPECT_TRUE(WriteNew(spaced, "spaced"));
  EXPECT_EQ(ReadAll(plain), "plain");
  EXPECT_EQ(ReadAll(dotted), "dotted");
  EXPECT_EQ(ReadAll(spaced), "spaced");

  // A file 300 characters deep, in a Cyrillic folder.
  std::wstring deep = root + L"\\\x0414\x0435\x0440\x0435\x0432\x043E";
  std::vector<std::wstring> folders;
  // Each pass creates `deep` and then names a child 41 units longer; the final `deep` is never
  // created. The last folder made is therefore 259 to 299 units long once a child has been nested,
  // and the file name adds 61 more.
  while (deep.size() < 300) {
    EXPECT_TRUE(CreateDirectoryW(deep.c_str(), nullptr));
    folders.push_back(deep);
    deep += L"\\" + std::wstring(40, L'd');
  }
  const std::wstring long_file =
      folders.back() + L"\\" + std::wstring(60, L'f');
  ASSERT_GT(long_file.size(), static_cast<size_t>(MAX_PATH));
  EXPECT_TRUE(WriteNew(long_file, "deep"));
  EXPECT_EQ(ReadAll(long_file), "deep");

  EXPECT_TRUE(DeleteFileW(long_file.c_str()));
  // Deepest first, since RemoveDirectoryW takes only an empty folder.
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
    EXPECT_TRUE(RemoveDirectoryW(it->c_str()));
  }
  for (const std::wstring& f : {plain, dotted, spaced}) {
    EXPECT_TRUE(DeleteFileW(f.c_str()));
  }
  EXPECT_TRUE(RemoveDirectoryW(root.c_str()));
}

}  // namespace
}  // namespace quilvarden
