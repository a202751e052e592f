// Endings whose way to the mate neither evaluation knows: the search gets a score that leads
// there instead.
#pragma once

namespace varox2 {

// The score of the position for the side to move where it is such an ending, else false.
// King, bishop and knight against a bare king: the bare king driven into a corner of the
// bishop's colour, the strong king close to it.
bool known_ending(int& score);

} // namespace varox2
