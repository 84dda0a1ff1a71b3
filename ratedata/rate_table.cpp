// The process-wide rate table: no table, no currency and no dollar at start.
#include "ratedata/rate_table.h"

RateTableRecord RateTable;
