// The ten material options, reachable from test files that also use the piece
// codes (whose names overlap with some option variables).
#pragma once

#include <cstdint>

// The variable behind a material option, or null for any other name.
int32_t* MaterialOptionVariable(const char* name);

// Sets the ten options to their defaults and puts the earlier values back on exit.
class DefaultMaterialOptions {
 public:
  DefaultMaterialOptions();
  ~DefaultMaterialOptions();
  DefaultMaterialOptions(const DefaultMaterialOptions&) = delete;
  DefaultMaterialOptions& operator=(const DefaultMaterialOptions&) = delete;

 private:
  int32_t saved_[10];
};
