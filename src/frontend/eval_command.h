// The eval command: the full static evaluation of the current position, term by term.
#pragma once

struct Position;

// Prints the weighted opening/endgame sums, then
//   material value <v> scale <evalScale> flags 0x<hh>
//   final white <score from White's view> stm <score from the side to move's view>
// Never lazy and never from the evaluation cache.
void EvalCommand(Position* pos);
