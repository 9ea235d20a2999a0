// Runs an installed program that serves as an oracle (another engine): the given
// text on its standard input, then end of input; returns everything it printed.
#pragma once

#include <string>

// The full path of an installed program found on PATH or among Debian's games; "" if none.
std::string FindProgram(const std::string& name);

std::string RunProgramOutput(const std::string& program, const std::string& input,
                             int timeoutSeconds = 120);
