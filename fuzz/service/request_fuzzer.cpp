// Fuzzes request targets through routing, query parsing and quote lines, and
// checks that every quote reply keeps the line form a client relies on.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "service/rates/quote_csv.h"
#include "service/rates/rate_store.h"
#include "service/server/routes.h"

using namespace kelvix::service;

namespace {

const RateSnapshot& Rates()
{
    static const std::shared_ptr<const RateSnapshot> rates = [] {
        RateSet set;
        set.quotes = {{"BTC", "Bitcoin", 0.000009273581, "6/25/2025", "9:00pm", {}},
                      {"EUR", "Euro", 0.8531, "12/17/2025", "4:00pm", {}},
                      {"USD", "US Dollar", 1, "12/17/2025", "4:00pm", {}}};
        NormaliseRateSet(set);
        return MakeSnapshot(set);
    }();
    return *rates;
}

// Each line: a quoted symbol without '"', then five fields, then CR LF.
void CheckQuoteBody(const std::string& body)
{
    std::size_t start = 0;
    while (start < body.size()) {
        std::size_t end = body.find("\r\n", start);
        if (end == std::string::npos)
            std::abort();
        std::string line = body.substr(start, end - start);
        if (line.size() < 2 || line[0] != '"')
            std::abort();
        std::size_t close = line.find('"', 1);
        if (close == std::string::npos || line[close + 1] != ',')
            std::abort();
        for (char c : line)
            if (c == '\r' || c == '\n' || c < 0x20 || c > 0x7E)
                std::abort();
        start = end + 2;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string target(reinterpret_cast<const char*>(data), size);
    ServiceReply reply = AnswerRequest(Rates(), target);
    std::string_view path, query;
    if (reply.status == 200 && SplitTarget(target, path, query) && path == "/d/quotes.csv") {
        CheckQuoteBody(reply.body);
        std::vector<std::string> symbols;
        ParseQuoteSymbols(query, symbols);
        std::size_t lines = 0;
        for (std::size_t at = reply.body.find("\r\n"); at != std::string::npos; at = reply.body.find("\r\n", at + 2))
            ++lines;
        if (lines != symbols.size())
            std::abort();
    }
    if (size >= sizeof(double)) {
        double rate;
        std::memcpy(&rate, data, sizeof rate);
        std::string price = FormatPrice(rate);
        if (price.size() > 19 || price.find_first_not_of("0123456789.") != std::string::npos)
            std::abort();
    }
    std::string name = SanitiseName(target);
    if (name.size() > MAX_NAME_LENGTH || name.find_first_of("<>\"&\r\n") != std::string::npos)
        std::abort();
    return 0;
}
