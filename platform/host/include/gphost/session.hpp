// The file that holds a gpsim run's lasting state, mapped by gpsim and by
// each program it runs. The environment variable names the file.
#pragma once

#include <string>

#include "gphost/state.hpp"

namespace gphost {

constexpr const char *kSessionEnv = "GPSIM_SESSION";

// Creates (create = true) or opens the session file and maps it; null and
// *error on failure.
LastingState *map_session(const std::string &path, bool create, std::string *error);
void unmap_session(LastingState *s);

}  // namespace gphost
