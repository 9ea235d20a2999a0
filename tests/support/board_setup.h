// Builds the attack tables and hash keys for tests that run without the engine's start-up.
#pragma once

// Idempotent and silent; the sliding attacks go into arrays owned by the test support.
void InitBoardForTests();
