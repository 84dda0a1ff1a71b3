// The euro reference rates' history files (the 90-day one and the whole
// history since 1999), read as a stream with expat: a piece at a time, each
// day turned into dollar rates and checked as the daily feed's day is, and
// kept compactly, so that the file is never held whole.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "service/history/history_days.h"

namespace kelvix::service {

// The largest history file read: the whole history since 1999 is about 10 MB.
constexpr std::size_t MAX_HISTORY_DOCUMENT_BYTES = 64 * 1024 * 1024;

// One history file being read into days.
struct EcbHistoryReader {
    struct State;
    std::unique_ptr<State> state;
    explicit EcbHistoryReader(HistoryDays& days);
    ~EcbHistoryReader();
};

// Reads the next piece of the file; last says the file ends with it. 0 when
// the file is refused (not XML, a document type declaration, a day whose
// time is not a date or whose rates are flawed, larger than
// MAX_HISTORY_DOCUMENT_BYTES, no day at all); why then says why, and
// nothing more is read. After the last piece the days are sorted oldest
// first, and a day given twice refuses the file.
int ReadEcbHistory(EcbHistoryReader& reader, std::string_view piece, bool last, std::string& why);

// A whole file in memory, read the same way.
int ParseEcbHistory(std::string_view xml, HistoryDays& days, std::string& why);
// The same as dollar-based sets, oldest first (for files small enough to hold).
int ParseEcbHistory(std::string_view xml, std::vector<RateSet>& days, std::string& why);

}  // namespace kelvix::service
