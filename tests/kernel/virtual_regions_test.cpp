// How the game's virtual memory requests become host ranges, protections and table entries.
#include <gtest/gtest.h>

#include <memory>

#include "kernel/virtual_regions.h"
#include "runtime/platform.h"

// Runs request values through the planner and the protection mapping, then drives a region table
// through adding, describing, finding and taking back. The planning and mapping tests need no
// table: a request goes in and a plan or a kind comes out. The table tests each make their own, so
// no region passes from one to the next. Adding and taking answer 1 or 0, and a search that finds
// nothing gives null.
TEST(VirtualRegions, PlansReservationsInWhole64KbUnitsAndCommitsInPages) {
  struct Case {
    uint32_t base, size, type;
    // Filled in the order reserve, commit, address, size, valid.
    VirtualPlan plan;
  } cases[] = {
      {0x1234567, 0x100, kMemReserve, {1, 0, 0x1230000, 0x10000, 1}},
      {0x1234567, 0x100, kMemReserve | kMemCommit, {1, 1, 0x1230000, 0x10000, 1}},
      {0x123FFFF, 0x2, kMemReserve, {1, 0, 0x1230000, 0x20000, 1}},  // the size counts from the rounded base
      {0x1230000, 0x10000, kMemReserve, {1, 0, 0x1230000, 0x10000, 1}},
      {0, 0x12345, kMemReserve | kMemCommit, {1, 1, 0, 0x20000, 1}},
      {0, 0x1000, kMemCommit, {1, 1, 0, 0x10000, 1}},                // no base: reserved anywhere
      {0x1234567, 0x100, kMemCommit, {0, 1, 0x1234000, 0x1000, 1}},  // a base and no reserve flag
      {0x1234FFF, 0x2, kMemCommit, {0, 1, 0x1234000, 0x2000, 1}},
      {0xFFFF0000, 0x20000, kMemReserve, {1, 0, 0xFFFF0000, 0, 0}},  // past 4 GB
  };
  for (const Case& item : cases) {
    VirtualPlan plan = PlanVirtualAllocation(item.base, item.size, item.type);
    SCOPED_TRACE(testing::Message() << std::hex << item.base << "+" << item.size << " type " << item.type);
    EXPECT_EQ(plan.valid, item.plan.valid);
    // Only validity counts for a refused plan: 0xFFFF0000 + 0x20000 does not fit in 32 bits.
    if (!plan.valid) continue;
    EXPECT_EQ(plan.reserve, item.plan.reserve);
    EXPECT_EQ(plan.commit, item.plan.commit);
    EXPECT_EQ(plan.address, item.plan.address);
    EXPECT_EQ(plan.size, item.plan.size);
  }
  // The range 0x1234567 to 0x1235567 touches two pages, so one page's worth of bytes becomes
  // 0x2000.
  VirtualPlan pages = PageRange(0x1234567, 0x1000);
  EXPECT_EQ(pages.address, 0x1234000u);
  EXPECT_EQ(pages.size, 0x2000u);
}

TEST(VirtualRegions, MapsProtectionsToThePlatformsKinds) {
  struct Case {
    uint32_t protect, kind;
  } cases[] = {
      {0x01, kVmNoAccess},
      {0x02, kVmReadOnly},
      {0x04, kVmReadWrite},
      {0x08, kVmReadWrite},
      {0x10, kVmExecuteReadWrite},
      {0x20, kVmExecuteReadWrite},
      {0x40, kVmExecuteReadWrite},
      {0x80, kVmExecuteReadWrite},
      {0x404, kVmReadWrite},  // write-combined
      {0x204, kVmReadWrite},
      {0, kVmNoAccess},
  };
  // Bits above the low byte leave the kind alone: 0x404 and 0x204 both come out as 0x04 does.
  for (const Case& item : cases) EXPECT_EQ(VirtualProtectionKind(item.protect), item.kind) << std::hex << item.protect;
}

TEST(VirtualRegions, DescribesRecordedRegionsAndFreePages) {
  auto regions = std::make_unique<VirtualRegions>();
  ASSERT_EQ(VirtualRegionAdd(regions.get(), {0x1230000, 0x20000, kMemReserve | kMemCommit}), 1);
  ASSERT_EQ(VirtualRegionAdd(regions.get(), {0x4000000, 0x10000, kMemReserve}), 1);

  MemoryBasicInformation info;
  DescribeVirtualAddress(regions.get(), 0x1241234, &info);
  EXPECT_EQ(info.baseAddress, 0x1241000u);
  EXPECT_EQ(info.allocationBase, 0x1230000u);
  EXPECT_EQ(info.allocationProtect, kMemReserve | kMemCommit);
  // Counted from the queried page to the region's end, here 0xF000, not the region's full 0x20000.
  EXPECT_EQ(info.regionSize, 0x1250000u - 0x1241000u);
  EXPECT_EQ(info.state, kMemCommit);
  EXPECT_EQ(info.protect, kMemReserve | kMemCommit);
  EXPECT_EQ(info.type, kMemPrivate);

  DescribeVirtualAddress(regions.get(), 0x1250000, &info);  // one past the end
  EXPECT_EQ(info.baseAddress, 0x1250000u);
  EXPECT_EQ(info.allocationBase, 0u);
  // A free address reports a single page, although the next region starts only at 0x4000000.
  EXPECT_EQ(info.regionSize, 0x1000u);
  EXPECT_EQ(info.state, kMemFree);
  EXPECT_EQ(info.type, 0u);

  VirtualRegion taken;
  EXPECT_EQ(VirtualRegionTake(regions.get(), 0x1231000, &taken), 0) << "only the region's own base releases it";
  // Succeeds because the refused take above left the region in the table.
  ASSERT_EQ(VirtualRegionTake(regions.get(), 0x1230000, &taken), 1);
  EXPECT_EQ(taken.size, 0x20000u);
  EXPECT_EQ(VirtualRegionContaining(regions.get(), 0x1238000), nullptr);
  // The last byte of the other region, which the take must not disturb.
  EXPECT_NE(VirtualRegionContaining(regions.get(), 0x400FFFF), nullptr);
}

TEST(VirtualRegions, AFullTableRefusesFurtherRegions) {
  auto regions = std::make_unique<VirtualRegions>();
  for (uint32_t i = 0; i < kVirtualRegionCount; i++) {
    ASSERT_EQ(VirtualRegionAdd(regions.get(), {0x10000000 + i * 0x10000, 0x10000, kMemReserve}), 1);
  }
  EXPECT_EQ(VirtualRegionAdd(regions.get(), {0x70000000, 0x10000, kMemReserve}), 0);
  // A refused region must leave no trace that a search could find.
  EXPECT_EQ(VirtualRegionContaining(regions.get(), 0x70000000), nullptr);
}
