// The lasting state of a gpsim run, which gpsim and each program it runs
// map. The environment variable names the file that holds it.
#pragma once

#include <string>

#include "gphost/state.hpp"

namespace gphost {

constexpr const char *kSessionEnv = "GPSIM_SESSION";

// Makes the session of a run: the lasting state in memory (no file on the
// host's disk), zero-filled and mapped; *path names it for the programs
// the caller starts afterwards. Null and *error on failure.
LastingState *create_session(std::string *path, std::string *error);
// Creates (create = true) or opens the session file and maps it; null and
// *error on failure.
LastingState *map_session(const std::string &path, bool create, std::string *error);
void unmap_session(LastingState *s);

}  // namespace gphost
