// The SmartMedia card.
#include "gphost/layer.hpp"

namespace gphost::card {

void begin_program() {}
void finish_program() {}
std::size_t open_files() { return 0; }

}  // namespace gphost::card
