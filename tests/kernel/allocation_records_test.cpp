// The allocation record table: lookups by the game's address, removal, a full table, and the total
// the memory report shows.
#include <gtest/gtest.h>

#include <memory>

#include "kernel/allocation_records.h"

// The game's address lies offset bytes into the host block: Block(0x100000, 100, 4096) is looked
// up as 0x100010, not 0x100000.
static AllocationRecord Block(uint32_t host, uint32_t requested, uint32_t hostSize, uint32_t offset = 16) {
  return {host + offset, requested, host, hostSize};
}

TEST(AllocationRecords, FindsAndTakesByTheGamesAddress) {
  auto records = std::make_unique<AllocationRecords>();
  ASSERT_EQ(AllocationRecordAdd(records.get(), Block(0x100000, 100, 4096)), 1);
  ASSERT_EQ(AllocationRecordAdd(records.get(), Block(0x200000, 5000, 8192)), 1);
  ASSERT_EQ(AllocationRecordAdd(records.get(), Block(0x300000, 0x20000, 0x30000, 0x10000)), 1);
  // The total counts host block sizes, not requested ones: 4096, 8192 and 0x30000 bytes give 4, 8
  // and 192 KB, so the 5000-byte request counts as 8.
  EXPECT_EQ(AllocationRecordsTotalKb(records.get()), 4u + 8u + 192u);

  const AllocationRecord* found = AllocationRecordFind(records.get(), 0x200010);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->requestedSize, 5000u);
  EXPECT_EQ(AllocationRecordFind(records.get(), 0x200000), nullptr) << "the host block is not the game's address";

  AllocationRecord taken;
  // The record is copied out before its slot is given up, so the caller still learns which host
  // block to release.
  ASSERT_EQ(AllocationRecordTake(records.get(), 0x100010, &taken), 1);
  EXPECT_EQ(taken.hostBlock, 0x100000u);
  EXPECT_EQ(taken.hostBlockSize, 4096u);
  EXPECT_EQ(AllocationRecordTake(records.get(), 0x100010, &taken), 0) << "a second free finds nothing";
  EXPECT_EQ(AllocationRecordsTotalKb(records.get()), 8u + 192u);
  // The others are still found after the hole was filled.
  EXPECT_NE(AllocationRecordFind(records.get(), 0x200010), nullptr);
  // This block has an offset of 0x10000, so its key is 0x300000 + 0x10000.
  EXPECT_NE(AllocationRecordFind(records.get(), 0x310000), nullptr);
}

TEST(AllocationRecords, AFullTableRefusesTheRecordAndKeepsTheRest) {
  auto records = std::make_unique<AllocationRecords>();
  for (uint32_t i = 0; i < kAllocationRecordCount; i++) {
    // Blocks lie 0x1000 apart, so each key is distinct.
    ASSERT_EQ(AllocationRecordAdd(records.get(), Block(0x1000000 + i * 0x1000, 16, 4096)), 1) << i;
  }
  // A refused add must leave the total and the lookups as they were.
  EXPECT_EQ(AllocationRecordAdd(records.get(), Block(0x80000000, 16, 4096)), 0);
  EXPECT_EQ(AllocationRecordsTotalKb(records.get()), kAllocationRecordCount * 4);
  EXPECT_EQ(AllocationRecordFind(records.get(), 0x80000010), nullptr);

  // Emptied in another order than it was filled, every record comes out once.
  AllocationRecord taken;
  for (uint32_t i = 0; i < kAllocationRecordCount; i++) {
    // Stepping by 4099, a prime, reaches each index once as long as the count is not a multiple of
    // it; a repeated index would make the take fail.
    uint32_t index = (i * 4099u) % kAllocationRecordCount;
    ASSERT_EQ(AllocationRecordTake(records.get(), 0x1000000 + index * 0x1000 + 16, &taken), 1) << index;
  }
  EXPECT_EQ(records->used, 0u);
  EXPECT_EQ(AllocationRecordsTotalKb(records.get()), 0u);
  // The record refused above fits now, so taking records really frees their slots.
  EXPECT_EQ(AllocationRecordAdd(records.get(), Block(0x80000000, 16, 4096)), 1);
}
