// Fuzzes the conditional request headers: If-None-Match lists and the three
// HTTP date forms of If-Modified-Since. A date that is read must be a real
// moment that reads back the same once written; a list never matches a tag
// it does not hold.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "service/server/answer_validators.h"

using namespace kelvix::service;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    static const std::string tag = "\"0123456789abcdef\"";
    // The last second of year 9999: past it (a leap second, 31 Dec 9999
    // 23:59:60) a date cannot be written in the four-digit forms again.
    constexpr std::time_t LAST_WRITABLE = 253402300799;
    std::time_t when = 0;
    if (ParseHttpDate(text, when)) {
        std::time_t again = -1;
        if (when < 0 || (when <= LAST_WRITABLE && (!ParseHttpDate(FormatHttpDate(when), again) || again != when)))
            std::abort();
    }
    bool hit = NoneMatchHits(text, tag);
    if (hit && text.find('*') == std::string::npos && text.find(tag) == std::string::npos)
        std::abort();
    // If-None-Match decides whenever it is given.
    if (!text.empty() && AnswerNotModified(text, "Sun, 06 Nov 1994 08:49:37 GMT", tag, 0) != hit)
        std::abort();
    AnswerNotModified("", text, tag, 784111777);
    return 0;
}
