// PCM sound output.
#include "gphost/layer.hpp"

namespace gphost::sound {

void begin_program() {}
void finish_program() {}

}  // namespace gphost::sound
