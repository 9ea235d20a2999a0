// The one exception of the engine: a single-threaded search that must end now is
// left by throwing this from the periodic check, which runs at the start of a move
// before anything is changed, so no search frame needs clean-up. The driver catches it
// and takes the root back move by move.
#pragma once

struct SearchHaltSignal {};
