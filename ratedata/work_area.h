// The WorkArea: one block of WORK_AREA_SIZE bytes that lives for one load of
// the data files or one update, and is released on every way out.
#ifndef KELVIX_WORK_AREA_H
#define KELVIX_WORK_AREA_H

#include <cstdint>

constexpr uint32_t WORK_AREA_SIZE = 262144;

#endif
