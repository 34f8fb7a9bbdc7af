// Output of a gpsim run that the supervisor writes: the final screenshot
// and the WAV file's header.
#pragma once

#include <string>

#include "gphost/state.hpp"

namespace gphost::sim {

// Screenshot "final.png" of the page shown at the end of the run.
bool final_shot(LastingState &s, std::string *error);
// Writes the WAV header of an empty file at s.output.wav_path.
bool wav_begin(LastingState &s, std::string *error);
// Puts the sizes of what the programs wrote into the header.
bool wav_finish(LastingState &s, std::string *error);

}  // namespace gphost::sim
