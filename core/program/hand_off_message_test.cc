/*
 * Checks the hand-off message as a round trip, cut short, and damaged. The damaged cases are built
 * by cutting and extending a good encoded message, so they depend on its byte layout.
 */
#include "core/program/hand_off_message.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace quilvarden {
namespace {

TEST(HandOffMessageTest, PathsKeepTheirExactBytes) {
  // The length 15 counts the NUL and the six bytes after it; without it the string would end after
  // the 8 bytes of "/tmp/nul".
  const std::vector<std::string> paths = {
      "/tmp/plain",      std::string("/tmp/bad\xFF\xFEname"),
      "/tmp/two\nlines", "/tmp/" + std::string(5000, 'x'),
      "/tmp/файл",       std::string("/tmp/nul\0inside", 15)};
  const std::string message = EncodePathsMessage(paths);
  std::vector<std::string> decoded;
  ASSERT_EQ(DecodePathsMessage(message, &decoded), DecodeResult::kComplete);
  EXPECT_EQ(decoded, paths);
  // Every cut short of the end waits for more.
  for (size_t cut = 0; cut < message.size(); cut += 7) {
    EXPECT_EQ(DecodePathsMessage(message.substr(0, cut), &decoded),
              DecodeResult::kIncomplete)
        << cut;
  }
  EXPECT_EQ(DecodePathsMessage(EncodePathsMessage({}), &decoded),
            DecodeResult::kComplete);
  EXPECT_TRUE(decoded.empty());
}

TEST(HandOffMessageTest, DamagedMessagesAreRefused) {
  // 14 bytes: magic 4, count 4, length 4, path 2. So substr(0, 4) ends before the count and
  // substr(0, 8) before the length.
  const std::string good = EncodePathsMessage({"/a"});
  const struct {
    const char* name;
    std::string message;
  } cases[] = {
      {"wrong magic", "XVP1" + good.substr(4)},
      {"wrong beginning of the magic", "QX"},
      {"bytes after the end", good + "z"},
      {"empty path", EncodePathsMessage({""})},
      {"absurd count", good.substr(0, 4) + "\xFF\xFF\xFF\xFF"},
      {"absurd length", good.substr(0, 8) + "\xFF\xFF\xFF\x7F"},
  };
  for (const auto& c : cases) {
    // Starts filled, so that the empty check below proves the decoder clears old content.
    std::vector<std::string> decoded = {"left over"};
    EXPECT_EQ(DecodePathsMessage(c.message, &decoded), DecodeResult::kMalformed)
        << c.name;
    EXPECT_TRUE(decoded.empty()) << c.name;
  }
}

}  // namespace
}  // namespace quilvarden
