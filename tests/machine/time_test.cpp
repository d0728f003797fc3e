/*
 * Reads the time of day through dos::GetTime and compares it with the machine's own clock. GetTime
 * takes no machine, so a ScopedBinding has to be in place before it is called.
 */
#include <gtest/gtest.h>

#include "machine/machine.h"
#include "platform/dos/dos.h"
#include "platform/platform.h"

namespace quinta::machine {
namespace {

// The DOS time of day follows machine time from noon, in whole clock ticks.
TEST(TimeOfDay, FollowsMachineTimeInClockTicks) {
  constexpr uint64_t kSecond = 1'000'000;
  constexpr uint32_t kDay = 24u * 3600 * 100;
  // The cases reach one second short of midnight and 1.5 seconds past it; the latter gives
  // 8,640,150 % 8,640,000 = 150 hundredths.
  struct Case {
    uint64_t us;
  } cases[] = {{0},
               {54'000},
               {55'000},
               {kSecond},
               {61 * kSecond},
               {3600 * kSecond},
               {43199 * kSecond},
               {43201 * kSecond + 500'000}};
  for (const auto& c : cases) {
    Machine m;
    const platform::ScopedBinding bound(m);
    m.Advance(c.us);
    const uint64_t start = m.Now();
    uint8_t h, mi, s, hs;
    dos::GetTime(h, mi, s, hs);
    const uint32_t got = ((h * 60u + mi) * 60u + s) * 100u + hs;
    const uint32_t exact = static_cast<uint32_t>((12u * 3600 * 100 + start / 10'000) % kDay);
    // At most one tick (5.5 hundredths) behind, never ahead.
    const uint32_t behind = (exact + kDay - got) % kDay;
    // A clock ahead by one hundredth would wrap to 8,639,999 and fail, so this one bound checks
    // both directions.
    EXPECT_LE(behind, 6u) << c.us << " us gives " << int(h) << ":" << int(mi) << ":" << int(s)
                          << "." << int(hs);
  }
}

// Two separate machines must agree to the hundredth.
TEST(TimeOfDay, StartsAtNoonAndRepeatsHeadless) {
  Machine a, b;
  uint8_t t[2][4];
  for (int i = 0; i < 2; ++i) {
    const platform::ScopedBinding bound(i == 0 ? a : b);
    dos::GetTime(t[i][0], t[i][1], t[i][2], t[i][3]);
  }
  EXPECT_EQ(t[0][0], 12);
  EXPECT_EQ(t[0][1], 0);
  EXPECT_EQ(t[0][2], 0);
  EXPECT_EQ(std::vector<uint8_t>(t[0], t[0] + 4), std::vector<uint8_t>(t[1], t[1] + 4));
}

}  // namespace
}  // namespace quinta::machine
