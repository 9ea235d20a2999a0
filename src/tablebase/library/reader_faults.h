// Tables a reader faulted on while in use: each is named once and left out of every
// probe until the bases are loaded again.
#pragma once

#include <cstdint>
#include <string>

#include "tablebase/library/material_key.h"

namespace yorvex {

// Names and leaves out the table the fault lies in: the mapped table file that holds
// the address, else the table file mapped nearest below it (a reader that runs off a
// table's end), else the probed table, named by its file name. A reader that reads
// its files into memory of its own (mapped = false) faulted on the probed table.
void LeaveOutFaulted(uintptr_t address, const std::string& probedName, bool mapped = true);

// Names and leaves out a table whose reader finds a block of it unreadable.
void LeaveOutUnreadable(const std::string& tableName);

// True when the table of this kind for the material, in either colour order, is out.
bool FaultedOut(TableKind kind, MaterialKey material);

// A load vets the files again.
void ForgetFaults();

}  // namespace yorvex
