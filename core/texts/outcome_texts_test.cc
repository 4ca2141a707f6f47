#include "core/texts/outcome_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace quilvarden {
namespace {

// Whatever bytes a process gives itself as a name, what the tooltip shows
// is one line of visible characters, from which the name can be read back.
TEST(ShownNameTest, WhatWouldMoveHideOrReorderTextIsSpeltOut) {
  const struct {
    std::string name;
    std::string shown;
  } kCases[] = {
      {"editor", "editor"},
      {"", ""},
      {"Редактор", "Редактор"},
      {"日本語 ok", "日本語 ok"},
      {"a\nb", "a\\nb"},
      {"a\r\tb", "a\\r\\tb"},
      {"\x1b[31mred", "\\x1b[31mred"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"del\x7f", "del\\x7f"},
      {"c1\xc2\x85", "c1\\u0085"},                // U+0085, next line
      {"exe.\xe2\x80\xaetxt", "exe.\\u202Etxt"},  // right-to-left override
      {"\xe2\x81\xa6x\xe2\x81\xa9", "\\u2066x\\u2069"},  // an isolate
      {"l\xe2\x80\xa8p", "l\\u2028p"},                   // line separator
      {"zw\xe2\x80\x8bj", "zw\\u200Bj"},                 // zero width space
      {"\xef\xbb\xbf"
       "bom",
       "\\uFEFFbom"},
      {"back\\slash", "back\\\\slash"},
      {"fake\\nline", "fake\\\\nline"},
      {"bad\xff", "bad\\xff"},
      {"cut\xd0", "cut\\xd0"},                       // a sequence cut short
      {"\xc0\xaf", "\\xc0\\xaf"},                    // overlong "/"
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},      // an emoji stays
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ShownName(c.name), c.shown) << c.shown;
  }
}

TEST(OutcomeTextsTest, EveryTextIsThereInBothLanguages) {
  for (int i = 0; i < static_cast<int>(OutcomeText::kCount); ++i) {
    const auto id = static_cast<OutcomeText>(i);
    const std::string_view english = OutcomeTextOf(Language::kEnglish, id);
    const std::string_view russian = OutcomeTextOf(Language::kRussian, id);
    EXPECT_FALSE(english.empty()) << i;
    EXPECT_FALSE(russian.empty()) << i;
    EXPECT_NE(english, russian) << i;
  }
  EXPECT_TRUE(OutcomeTextOf(Language::kEnglish, OutcomeText::kCount).empty());
}

}  // namespace
}  // namespace quilvarden
