/*
 * Gives tests access to the material options by name and a scoped way to reset them. Both work
 * from one list of slots, whose order also ties each saved value to its variable. Only the
 * variables change here, so a table already built keeps its old values until it is rebuilt.
 */
#include "eval/material_settings.h"

#include <cstring>

#include "eval/eval_options.h"

namespace {

struct OptionSlot {
  const char* name;
  int32_t* variable;
  int32_t defaultValue;
};

// The bishop defaults pair White's light with Black's dark (315) and White's dark with Black's
// light (310), which the colour-mirror test relies on.
const OptionSlot Slots[10] = {
    {"PawnScale", &PawnScale, 100},
    {"KnightScale", &KnightScale, 300},
    {"WhiteLightBishop", &WhiteLightBishopScale, 315},
    {"WhiteDarkBishop", &WhiteDarkBishopScale, 310},
    {"BlackLightBishop", &BlackLightBishopScale, 310},
    {"BlackDarkBishop", &BlackDarkBishopScale, 315},
    {"RookScale", &RookScale, 500},
    {"QueenScale", &QueenScale, 950},
    {"BishopPairScale", &BishopPairScale, 45},
    {"MaterialWeighting", &MaterialWeighting, 1024},
};

}  // namespace

int32_t* MaterialOptionVariable(const char* name) {
  for (const OptionSlot& s : Slots)
    if (std::strcmp(s.name, name) == 0) return s.variable;
  return nullptr;
}

DefaultMaterialOptions::DefaultMaterialOptions() {
  for (int i = 0; i < 10; i++) {
    saved_[i] = *Slots[i].variable;
    *Slots[i].variable = Slots[i].defaultValue;
  }
}

DefaultMaterialOptions::~DefaultMaterialOptions() {
  for (int i = 0; i < 10; i++) *Slots[i].variable = saved_[i];
}
