// Commands that print what the endgame tablebases say about the current position.
#pragma once

struct Position;

void MainLineCommand(Position* pos);
void TripleLookupCommand(Position* pos);
void TotalLookupCommand(Position* pos);
