/*
 * Checks GapVector against a plain std::vector put through the same appends and erasures, with
 * scripted cases, random steps and long runs. The elements are unique_ptrs, which shows that
 * move-only types work and makes a read from an emptied slot visible as null. The long runs also
 * cover closing the gap and the bound on unused slots.
 */
#include "core/filelist/gap_vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace quilvarden {
namespace {

// Checks `gap` against the plain vector that went through the same steps.
void ExpectSame(const GapVector<std::unique_ptr<int>>& gap,
                const std::vector<int>& want, const std::string& where) {
  // The sizes must match before the loop, which indexes `gap` by the length of `want`. A failed
  // ASSERT returns from this helper only, and the calling test goes on.
  ASSERT_EQ(gap.size(), want.size()) << where;
  for (size_t i = 0; i < want.size(); ++i) {
    // Slots in the gap hold null pointers, so a wrong index translation is reported here instead
    // of being dereferenced on the next line.
    ASSERT_NE(gap[i], nullptr) << where << ", element " << i;
    ASSERT_EQ(*gap[i], want[i]) << where << ", element " << i;
  }
}

// One step of a scripted case: append `value`, or erase element `value`.
struct Step {
  bool append;
  int value;
};

TEST(GapVectorTest, OrderAfterErasuresAndAppendsAroundTheGap) {
  struct Case {
    const char* name;
    int initial;
    std::vector<Step> steps;
  };
  // Erase steps give an index at that moment, not a value. In "append into a gap at the end",
  // erasing 3 and then 2 leaves two free slots at the end; 60 and 61 fill them, and 62 has to grow
  // the block.
  const Case cases[] = {
      {"erase the first element until empty",
       4,
       {{false, 0}, {false, 0}, {false, 0}, {false, 0}}},
      {"erase the last element", 3, {{false, 2}, {false, 1}}},
      {"erase behind the gap, then ahead of it",
       6,
       {{false, 3}, {false, 1}, {false, 3}, {false, 0}}},
      {"append while the gap is inside",
       5,
       {{false, 1}, {true, 50}, {true, 51}, {false, 4}, {false, 1}}},
      {"append into a gap at the end",
       4,
       {{false, 3}, {false, 2}, {true, 60}, {true, 61}, {true, 62}}},
      {"a run's position moving forward past kept rows",
       8,
       {{false, 2}, {false, 2}, {false, 3}, {false, 4}, {false, 3}}},
      {"a removal far back after the run moved on",
       8,
       {{false, 5}, {false, 5}, {false, 0}, {false, 4}}},
  };
  for (const Case& c : cases) {
    GapVector<std::unique_ptr<int>> gap;
    std::vector<int> want;
    for (int i = 0; i < c.initial; ++i) {
      gap.push_back(std::make_unique<int>(i));
      want.push_back(i);
    }
    for (const Step& step : c.steps) {
      if (step.append) {
        gap.push_back(std::make_unique<int>(step.value));
        want.push_back(step.value);
      } else {
        gap.erase(static_cast<size_t>(step.value));
        want.erase(want.begin() + step.value);
      }
      ExpectSame(gap, want, c.name);
    }
  }
}

TEST(GapVectorTest, RandomStepsMatchAPlainVector) {
  // The fixed seed, with plain remainders instead of a library distribution, gives the same steps
  // on each run, so a failure can be repeated.
  std::mt19937 random(20261222);
  GapVector<std::unique_ptr<int>> gap;
  std::vector<int> want;
  int next = 0;
  for (int step = 0; step < 20000; ++step) {
    const uint32_t kind = random() % 8;
    if (want.empty() || kind < 3) {
      gap.push_back(std::make_unique<int>(next));
      want.push_back(next++);
    } else if (kind < 6) {
      // Near the previous place, as a run removes.
      const size_t index = random() % std::min<size_t>(want.size(), 4);
      gap.erase(index);
      want.erase(want.begin() + static_cast<std::ptrdiff_t>(index));
    } else {
      const size_t index = random() % want.size();
      gap.erase(index);
      want.erase(want.begin() + static_cast<std::ptrdiff_t>(index));
    }
  }
  ExpectSame(gap, want, "after random steps");
}

TEST(GapVectorTest, ElementsKeepTheirAddressesThroughErasures) {
  GapVector<std::unique_ptr<std::string>> gap;
  std::vector<const std::string*> addresses;
  for (int i = 0; i < 3000; ++i) {
    gap.push_back(std::make_unique<std::string>("row " + std::to_string(i)));
    addresses.push_back(gap[static_cast<size_t>(i)].get());
  }
  // Past the size at which the gap is closed and the block reallocated.
  for (int i = 0; i < 2500; ++i) gap.erase(10);
  // The gap closes once, at erasure 1501, when 1501 empty slots exceed 1499 elements. Only the
  // pointers move then, so the strings stay put; the old element 2510 is now element 10.
  ASSERT_EQ(gap.size(), 500u);
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(gap[i].get(), addresses[i]);
  for (size_t i = 10; i < 500; ++i) {
    EXPECT_EQ(gap[i].get(), addresses[i + 2500]) << i;
    EXPECT_EQ(*gap[i], "row " + std::to_string(i + 2500));
  }
}

TEST(GapVectorTest, TheGapNeverOutgrowsTheElements) {
  GapVector<std::unique_ptr<int>> gap;
  for (int i = 0; i < 100000; ++i) gap.push_back(std::make_unique<int>(i));
  for (int i = 0; i < 99000; ++i) {
    gap.erase(0);
    // The bound is checked after every erasure because the gap peaks just before it closes, first
    // at erasure 50001. The extra 1024 allows for small gaps that are left open.
    ASSERT_LE(gap.slot_count(), 2 * gap.size() + 1024) << i;
  }
  ExpectSame(
      gap,
      [] {
        std::vector<int> rest;
        for (int i = 99000; i < 100000; ++i) rest.push_back(i);
        return rest;
      }(),
      "the last thousand");
  gap.clear();
  EXPECT_EQ(gap.size(), 0u);
  EXPECT_EQ(gap.slot_count(), 0u);
  // An append after clear shows that the gap's position and size were reset along with the slots.
  gap.push_back(std::make_unique<int>(7));
  ExpectSame(gap, {7}, "after clear");
}

}  // namespace
}  // namespace quilvarden
