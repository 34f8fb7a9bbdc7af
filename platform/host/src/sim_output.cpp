// Output of a gpsim run that the supervisor writes: the final screenshot
// and the WAV file's header. `s` is the console the supervisor attached.
#include <cstdio>

#include "gphost/layer.hpp"
#include "gphost/screenshot.hpp"
#include "gphost/sim.hpp"
#include "gphost/sound.hpp"

namespace gphost::sim {
namespace {

bool put_wav_header(const char *path, const char *mode, std::uint64_t frames, std::string *error) {
    std::FILE *f = std::fopen(path, mode);
    bool ok = f && sound::write_wav_header(f, frames);
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok && error) *error = std::string("cannot write WAV file '") + path + "'";
    return ok;
}

}  // namespace

bool final_shot(LastingState &, std::string *error) { return shot::shoot("final", error); }

bool wav_begin(LastingState &s, std::string *error) {
    s.sound.wav_frames = 0;
    return put_wav_header(s.output.wav_path, "wb", 0, error);
}

bool wav_finish(LastingState &s, std::string *error) {
    return put_wav_header(s.output.wav_path, "r+b", s.sound.wav_frames, error);
}

}  // namespace gphost::sim
