#include "ui/win32/wide.h"

#include <string>

#include "gtest/gtest.h"

namespace quilvarden {
namespace {

// Every high surrogate is followed by a low one, every low one preceded by a
// high one.
bool WellFormed(const std::wstring& text) {
  const auto high = [](wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; };
  const auto low = [](wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
  for (size_t i = 0; i < text.size(); ++i) {
    if (high(text[i]) && (i + 1 == text.size() || !low(text[i + 1]))) {
      return false;
    }
    if (low(text[i]) && (i == 0 || !high(text[i - 1]))) return false;
  }
  return true;
}

TEST(FitCellTest, LongTextsKeepTheirBeginningAndTheirEnd) {
  EXPECT_EQ(FitCell(L"short", 6), L"short");
  EXPECT_EQ(FitCell(L"C:\\abcdefgh\\name.txt", 12), L"C:\\ab…e.txt");
  EXPECT_EQ(FitCell(L"C:\\abcdefgh\\name.txt", 12).size(), 11u);
  EXPECT_EQ(FitCell(L"abc", 0), L"");
  // A surrogate pair is kept whole or left out whole.
  const std::wstring pairs = L"\U0001F600\U0001F600\U0001F600\U0001F600";
  for (size_t capacity = 4; capacity < pairs.size() + 1; ++capacity) {
    const std::wstring fitted = FitCell(pairs, capacity);
    SCOPED_TRACE(capacity);
    EXPECT_LT(fitted.size(), capacity);
    EXPECT_TRUE(WellFormed(fitted));
  }
  // Names that are not text show U+FFFD, never nothing.
  EXPECT_EQ(Wide("a\xFF"
                 "b"),
            L"a\uFFFDb");
}

}  // namespace
}  // namespace quilvarden
