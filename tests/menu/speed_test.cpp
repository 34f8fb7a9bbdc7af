// Processor speed: the clock setting each speed option value gives, and
// the sound output set up again after every change.
#include <gtest/gtest.h>

#include "gphost/harness.hpp"
#include "speed.h"

namespace {

// Runs SetSpeed in a harness and compares the journalled clock changes and sound initialisations
// with a table. An accepted value causes exactly one of each, an unknown one causes neither, and
// SpeedClockHz must agree by giving the same frequency or 0.
struct SpeedCase {
    unsigned mhz;
    bool changes;
    int hz, pll, divider;
};

// 80, 100 and 132 share one setting. 67 and 133 lie just above accepted values, and 0x100 + 66 =
// 322 has 66 as its low byte, so it would be accepted if the value were cut to eight bits.
const SpeedCase kSpeeds[] = {
    {30, true, 33000000, 0x3A013, 0},   {40, true, 41000000, 0x21041, 2},
    {66, true, 67500000, 0x25021, 2},   {80, true, 132000000, 0x24001, 3},
    {100, true, 132000000, 0x24001, 3}, {132, true, 132000000, 0x24001, 3},
    {0, false, 0, 0, 0},                {50, false, 0, 0, 0},
    {67, false, 0, 0, 0},               {133, false, 0, 0, 0},
    {0x100 + 66, false, 0, 0, 0},       {0xFFFFFFFFu, false, 0, 0, 0},
};

TEST(SetSpeed, EachValueGivesItsSettingOrNothing) {
    for (const SpeedCase &c : kSpeeds) {
        SCOPED_TRACE(c.mhz);
        gphost::Harness h;
        h.run([&] { SetSpeed(c.mhz); });
        const auto &clocks = h.journal().clock_changes;
        const auto &inits = h.journal().pcm_inits;
        if (!c.changes) {
            EXPECT_TRUE(clocks.empty());
            EXPECT_TRUE(inits.empty());
            EXPECT_EQ(SpeedClockHz(c.mhz), 0u);
            continue;
        }
        ASSERT_EQ(clocks.size(), 1u);
        EXPECT_EQ(clocks[0].hz, c.hz);
        EXPECT_EQ(clocks[0].pll, c.pll);
        EXPECT_EQ(clocks[0].divider, c.divider);
        // The journal shows the request; this shows the clock the run ended with.
        EXPECT_EQ(h.state().bios.clock.hz, c.hz);
        ASSERT_EQ(inits.size(), 1u);
        EXPECT_EQ(inits[0].rate, 0);
        EXPECT_EQ(inits[0].bits, 0);
        EXPECT_EQ(SpeedClockHz(c.mhz), static_cast<unsigned>(c.hz));
    }
}

TEST(SetSpeed, RepeatedValueRepeatsBothCalls) {
    gphost::Harness h;
    h.run([] {
        SetSpeed(40);
        // A shortcut for a speed already set would leave one entry in each journal instead of two.
        SetSpeed(40);
    });
    EXPECT_EQ(h.journal().clock_changes.size(), 2u);
    EXPECT_EQ(h.journal().pcm_inits.size(), 2u);
}

}  // namespace
