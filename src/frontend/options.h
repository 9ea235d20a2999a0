// The option table: one record per engine option, in listing order. It drives the uci
// and ici listings and the setoption command.
#pragma once

#include <cstddef>
#include <cstdint>

// Type names by index; the combo indices select a value list.
enum UciOptionType : int32_t {
  UciSpin = 0, UciCheck = 1, UciButton = 2, UciString = 3,
  UciComboWeakProbe = 4, UciComboTripleLoad = 5, UciComboTotalLoad = 6, UciComboBulkLoad = 7,
  UciEndOfTable = -1,
};
enum IciOptionType : int32_t {
  IciSpin = 0, IciBinary = 1, IciCheck = 2, IciButton = 3, IciString = 4, IciDirectory = 5,
  IciDirectoryMultiReset = 6, IciFile = 7,
  IciComboWeakProbe = 8, IciComboTripleLoad = 9, IciComboTotalLoad = 10, IciComboBulkLoad = 11,
  IciNotListed = 12,
};

// Takes the new value and returns the value in force; 0 means "the value stored".
using OptionHandler = int32_t (*)(int32_t);

struct OptionRecord {
  const char* name;
  const char* category;
  int32_t uciType;
  int32_t iciType;
  int32_t min;
  int32_t max;
  int32_t defaultValue;  // non-zero is true for a check option
  void* variable;        // int32_t (spin), uint8_t (check), char buffer (string, combo), or null
  size_t capacity;       // bytes of a string or combo buffer
  OptionHandler handler;
};

// The 58 of the engine's own table, then Threads, SyzygyPath, UCI_LimitStrength, UCI_Elo,
// UCI_ShowWDL, Clear Hash and Move Overhead.
constexpr int OptionCount = 65;
// The records, then one with uciType UciEndOfTable.
extern const OptionRecord Options[OptionCount + 1];

// The three values of a combo type, the first being its default.
const char* const* ComboValues(int32_t uciType);

// Puts every option variable to its listed default; the thread count (RuzivurCPUsSizings
// and Threads) is the processor count.
void SetOptionDefaults();

// Answers to uci and ici.
void ListUci();
void ListIci();

// text: what follows "setoption name ".
void SetOption(const char* text);
