// Clips through PlaySound: played unchanged while the sound option is on,
// not at all while it is off.
#include <gtest/gtest.h>

#include <vector>

#include "gphost/harness.hpp"
#include "options.h"
#include "pictures.h"
#include "sound.h"

namespace {

// Each test sets the option byte inside a harness run, calls PlaySound and afterwards counts what
// reached the play journal. Any non-zero option value counts as on, and a null clip is dropped
// even then. GpPcmInit comes first in each run.
TEST(PlaySound, SoundOptionDecides) {
    struct Case {
        std::uint8_t sound;
        bool plays;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{7, true}, Case{0xFF, true}}) {
        SCOPED_TRACE(int(c.sound));
        // A new harness for each value keeps the plays of one case out of the next one's journal.
        gphost::Harness h;
        h.run([&] {
            GpPcmInit(0, 0);
            options[OPT_SOUND] = c.sound;
            PlaySound(sound_launcherchoice, SOUND_LAUNCHERCHOICE_BYTES, 0);
            // A length shorter than the clip and a repeat of 1 show that both arguments are passed
            // on as given.
            PlaySound(sound_alert, 100, 1);
        });
        const auto &plays = h.journal().plays;
        if (!c.plays) {
            EXPECT_TRUE(plays.empty());
            continue;
        }
        ASSERT_EQ(plays.size(), 2u);
        EXPECT_EQ(plays[0].samples,
                  std::vector<std::uint8_t>(sound_launcherchoice, sound_launcherchoice + SOUND_LAUNCHERCHOICE_BYTES));
        EXPECT_EQ(plays[0].length, SOUND_LAUNCHERCHOICE_BYTES);
        EXPECT_EQ(plays[0].repeat, 0);
        EXPECT_EQ(plays[1].samples, std::vector<std::uint8_t>(sound_alert, sound_alert + 100));
        EXPECT_EQ(plays[1].repeat, 1);
    }
}

TEST(PlaySound, OptionIsTestedOnEveryCall) {
    gphost::Harness h;
    h.run([] {
        GpPcmInit(0, 0);
        options[OPT_SOUND] = 1;
        PlaySound(sound_alert, SOUND_ALERT_BYTES, 0);
        // If the option were read only once, this call would play too and the journal would hold
        // three entries.
        options[OPT_SOUND] = 0;
        PlaySound(sound_alert, SOUND_ALERT_BYTES, 0);
        options[OPT_SOUND] = 1;
        PlaySound(sound_launcherchoice, SOUND_LAUNCHERCHOICE_BYTES, 0);
    });
    ASSERT_EQ(h.journal().plays.size(), 2u);
    EXPECT_EQ(h.journal().plays[1].length, SOUND_LAUNCHERCHOICE_BYTES);
}

TEST(PlaySound, MissingClipPlaysNothing) {
    gphost::Harness h;
    h.run([] {
        GpPcmInit(0, 0);
        options[OPT_SOUND] = 1;
        // The option is on and the length is not zero, so only the null pointer can stop the play.
        PlaySound(nullptr, 28280, 0);
    });
    EXPECT_TRUE(h.journal().plays.empty());
}

}  // namespace
