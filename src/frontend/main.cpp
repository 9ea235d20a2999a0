#include "frontend/command_loop.h"
#include "frontend/startup.h"

int main() {
  InitEngine();
  for (;;) ReadCommandLine(&RootPosition);
}
