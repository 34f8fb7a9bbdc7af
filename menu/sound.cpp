// Sound clips through the PCM mixer, under the sound option.
#include "sound.h"

#include "options.h"

void PlaySound(const u8 *samples, int length, int repeat) {
    // The option is tested on every call, so switching it off silences
    // every later clip at once. A missing clip (a firmware image without a
    // start-up sound) plays nothing.
    if (!options[OPT_SOUND] || !samples) return;
    GpPcmPlay(samples, length, repeat);
}
