#include "board/pst_table.h"

namespace {
// Used until the slab provides the region: zero until the evaluation fills it.
int32_t OwnPst[16 * 64];
}

int32_t* PST = OwnPst;

void SetPstRegion(int32_t* region) { PST = region ? region : OwnPst; }
