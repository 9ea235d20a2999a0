// Vetting of a folder's tables before the readers may use them: every file that
// fails the format checks, or whose reader dies setting it up and probing it in a
// child process, is left out and named in an info line.
#pragma once

#include "tablebase/library/table_folder.h"

namespace yorvex {

// Drops the damaged tables from the scan; when any is dropped, the folder the
// readers get becomes a private one that holds only the sound tables.
void VetTables(FolderTables* tables);

}  // namespace yorvex
