// Two consoles in one gpsim run, joined by their RF serial link.
//
// With --peer-flash or --peer-program, gpsim runs a second console (the
// peer) beside the first: a supervisor process of its own with its own
// session file, flash or program, card, E2PROM, key script and screenshot
// folder, and its own chain of programs. The options not named --peer-...
// hold for both consoles; the peer writes no WAV file. A link board (shared
// memory, gphost/link_board.hpp) joins the two: it carries the consoles'
// clocks and what each sends, and the supervisors name it in the
// environment for their programs (the console layer's serial link uses
// it). The peer's output lines are prefixed with "[peer] ". The run ends
// when both consoles have ended; its status is 0 only when both ended well.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace gpsim::link {

struct PeerOptions {
    std::string flash, program, path, card, keys, shots, e2prom;
    bool has_path = false;
    bool any = false;  // some --peer-... option was given

    bool wanted() const { return !flash.empty() || !program.empty(); }
};

// Takes argv[i] (and its value, moving i on) when it is a peer option.
// Returns false when it is none; exits with a message on a missing value.
bool parse_option(int argc, char **argv, int &i, PeerOptions &peer);

// Checks the peer options as a whole; "" when they are good.
std::string check(const PeerOptions &peer);

void usage(std::FILE *out);

enum class Side { Single, Main, Peer };

// Starts the peer console's supervisor when one is wanted: returns Main in
// gpsim's own process and Peer in the new one, each with its end of the
// link named in the environment; Single without a peer.
Side start(const PeerOptions &peer);

// This console's programs have all ended, at run time `run_time`: the
// other console is held back by it no more.
void console_over(std::uint64_t run_time);

// Stops the peer console (SIGTERM to its supervisor), when this is the
// main console. Safe in a signal handler.
void stop_peer();

// The end of one console's run, with the status it ended with: the peer
// flushes its prefixed output; the main console waits for the peer and
// returns 0 only when both ended with 0.
int finish(Side side, int status);

}  // namespace gpsim::link
