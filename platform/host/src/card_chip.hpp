// The card's chip as the console's low-level card operations see it.
#pragma once

namespace gphost::card {

// Fills the SM_* and sm_* operation pointers (what GpFatInit does).
void install_chip_ops();
// Starts a new program: the pointers are null, the chip idle and deselected,
// its log empty.
void reset_chip();
// Leaves the pointers null at the end of a program.
void remove_chip_ops();

}  // namespace gphost::card
