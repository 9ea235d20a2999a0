// Damaged copies of sound table files, as an interrupted download, a bad disk or
// a careless edit leaves them, in folders beside links to the sound tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class Damage {
  Empty,             // 0 bytes
  Truncated,         // the first half
  HeaderOnly,        // the first 64 bytes
  ZeroedAfterMagic,  // all zero after the first 4 bytes
  HeaderFlipped,     // the header's fields inverted
  FilledWithOnes,    // every byte 0xFF, the length kept
  BitsFlipped,       // ten single bits in the symbol tables (Syzygy) or first block (Gaviota)
  IndexStepZeroed,   // a pawnless Syzygy table's first index step 0: every header check holds
};

const char* DamageName(Damage damage);

// The file's bytes after the damage; the format is told by the file name.
std::vector<uint8_t> Damaged(const std::vector<uint8_t>& sound, const std::string& name, Damage damage);

// A new folder under `parent` with a link to every file of `source` except `name`
// (or to the companions only, when given), and a damaged copy of `name`; its path,
// "" on failure.
std::string MakeDamagedFolder(const std::string& parent, const std::string& source, const std::string& name,
                              Damage damage, const std::vector<std::string>* companions = nullptr);

// A fresh temporary folder and its removal with everything in it.
std::string MakeTemporaryFolder(const std::string& prefix);
void RemoveFolder(const std::string& path);
