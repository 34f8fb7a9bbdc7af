// Start-up code of every console program built for the PC: attach to the
// console of the gpsim run, run GpMain, and leave the lasting state for
// the next program.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/bios.h"
#include "gphost/heap.hpp"
#include "gphost/layer.hpp"
#include "gphost/session.hpp"

int main(int argc, char **argv) {
    const char *self = argc > 0 ? argv[0] : "program";
    const char *session = std::getenv(gphost::kSessionEnv);
    if (!session || !*session) {
        std::fprintf(stderr, "%s: this is a console program; start it with gpsim (gpsim --program IMAGE)\n", self);
        return 2;
    }
    std::string error;
    gphost::LastingState *s = gphost::map_session(session, false, &error);
    if (!s) {
        std::fprintf(stderr, "%s: %s\n", self, error.c_str());
        return 2;
    }
    gphost::attach(s);
    gphost::journal().keep_images = false;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    gphost::begin_program(s->bios.program);
    try {
        GpMain(nullptr);
        gphost::trace("GpMain returned");
        s->bios.end_reason = gphost::EndReason::Exit;
        std::strcpy(s->bios.end_message, "GpMain returned");
    } catch (const gphost::ProgramEnd &) {
    }
    if (s->bios.end_reason == gphost::EndReason::Exit && gphost::tracing())
        gphost::heap::report_leaks(stdout, s->bios.program);
    gphost::finish_program();
    std::fflush(stdout);
    gphost::unmap_session(s);
    return 0;
}
