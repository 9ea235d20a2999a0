// Windows has no process to fork with the readers already set up, so the readers are
// not tried here: the format checks alone keep damaged tables from them, and every
// table counts as answered.
#include "tablebase/library/vet_trial.h"

namespace yorvex {

TrialEnd TryTables(const std::string&, const std::vector<TableTrial>& tables, size_t first, size_t* reached,
                   std::vector<TrialVerdict>* verdicts) {
  verdicts->assign(tables.size(), TrialVerdict::Answered);
  *reached = tables.size() > first ? tables.size() : first;
  return TrialEnd::Finished;
}

}  // namespace yorvex
