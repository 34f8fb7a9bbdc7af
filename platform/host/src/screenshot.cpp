// Screenshots of the shown page.
#include "gphost/layer.hpp"

namespace gphost::lcd {

void take_shot(const char *name) { trace("shot %s", name); }

}  // namespace gphost::lcd
