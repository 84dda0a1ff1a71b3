// The rate history the tests answer from: a store in a folder of its own
// holding the 2014 90-day file of the euro reference rates.
#pragma once

#include <memory>

#include "service/history/history_store.h"

namespace kelvix::service::test {

// 2014-05-07 00:00 UTC, the day after the file's last day.
constexpr long long MAY_2014 = 1399420800;

// A store, in the temporary folder name, holding the 2014 90-day file
// (2014-02-06 to 2014-05-06, 61 days of 33 currencies).
std::shared_ptr<HistoryStore> Store2014(const char* name);

}  // namespace kelvix::service::test
