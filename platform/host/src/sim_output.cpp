#include "gphost/layer.hpp"
#include "gphost/sim.hpp"

namespace gphost::sim {

bool final_shot(LastingState &, std::string *) {
    lcd::take_shot("final");
    return true;
}
bool wav_begin(LastingState &, std::string *) { return true; }
bool wav_finish(LastingState &, std::string *) { return true; }

}  // namespace gphost::sim
