// Streaming reader of the reference rates' history files with expat: the
// envelope's Cube holds the days (Cube with a time), each day the rates
// (Cube with a currency and a rate per euro).
#include "service/providers/ecb_history.h"

#include <expat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "service/providers/ecb_feed.h"
#include "service/rates/common_names.h"
#include "service/rates/quote_dates.h"

namespace kelvix::service {

// Shared by the expat callbacks through the user data pointer, one per file being read. The depths
// tell each Cube by its nesting alone: the envelope's Cube at depth 2, a day at 3, a rate at 4.
struct EcbHistoryReader::State {
    XML_Parser parser = nullptr;
    HistoryDays* days = nullptr;
    std::size_t bytes = 0;
    int depth = 0;         // of the element being read
    int outerDepth = 0;    // the envelope's Cube, while inside it
    int dayDepth = 0;      // a day's Cube, while inside it
    std::string iso;       // the day's time
    double dollarsPerEuro = 0;
    // The current day's rates other than the dollar, still per euro until the day ends.
    std::vector<std::pair<std::string, double>> perEuro;
    // The first refusal. Once it is set, every later ReadEcbHistory call returns it without
    // parsing.
    std::string error;
};

namespace {

using State = EcbHistoryReader::State;

// Local name of an element, without any namespace prefix.
bool IsCube(const XML_Char* name)
{
    const char* colon = std::strrchr(name, ':');
    return std::strcmp(colon ? colon + 1 : name, "Cube") == 0;
}

// expat hands attributes as name, value pairs ending in a null name. A missing attribute reads as
// the empty string, which every caller then refuses.
const char* Attribute(const XML_Char** attributes, const char* name)
{
    for (std::size_t i = 0; attributes[i]; i += 2)
        if (std::strcmp(attributes[i], name) == 0)
            return attributes[i + 1];
    return "";
}

// Keeps only the first reason and stops the parser for good, not resumably. The XML_Parse that ran
// this callback then returns an error.
void Refuse(State& s, std::string why)
{
    if (s.error.empty())
        s.error = std::move(why);
    XML_StopParser(s.parser, XML_FALSE);
}

void OnEntry(State& s, const XML_Char** attributes)
{
    std::string code = Attribute(attributes, "currency");
    double rate;
    if (!IsCurrencyCode(code) || code == "EUR")
        return Refuse(s, s.iso + ": a currency is not a three-letter code other than EUR: \"" +
                             SanitiseName(code.substr(0, 16)) + "\"");
    if (!ParseEcbRate(Attribute(attributes, "rate"), rate))
        return Refuse(s, s.iso + ": rate of " + code + " is not a positive number");
    if (code != "USD") {
        // The two places for EUR and USD, added at the day's end, are counted here in advance.
        if (s.perEuro.size() + 2 >= MAX_CURRENCIES)
            return Refuse(s, s.iso + ": more than " + std::to_string(MAX_CURRENCIES) + " currencies");
        s.perEuro.emplace_back(std::move(code), rate);
    } else if (s.dollarsPerEuro > 0) {
        Refuse(s, s.iso + ": the dollar's rate given twice");  // which one is true is unknown
    } else {
        s.dollarsPerEuro = rate;
    }
}

// A day's rates per euro as dollar rates: X per euro over dollars per euro,
// the euro 1 over dollars per euro, the dollar 1; then kept.
void OnDayEnd(State& s)
{
    if (!(s.dollarsPerEuro > 0))
        return Refuse(s, s.iso + ": no rate of the dollar");
    // The day's list is converted in place. The next day's start clears it.
    std::vector<std::pair<std::string, double>>& rates = s.perEuro;
    for (auto& entry : rates)
        entry.second /= s.dollarsPerEuro;
    rates.emplace_back("EUR", 1.0 / s.dollarsPerEuro);
    rates.emplace_back("USD", 1.0);
    // Sorting by code puts a code given twice side by side. For example, two JPY entries are
    // caught at the second one by comparing it with its neighbour.
    std::sort(rates.begin(), rates.end());
    for (std::size_t i = 0; i < rates.size(); ++i) {
        bool repeated = i > 0 && rates[i].first == rates[i - 1].first;
        if (repeated || !(rates[i].second >= MIN_RATE && rates[i].second <= MAX_RATE))
            return Refuse(s, s.iso + ": rates fail the checks (a code given twice, or a rate in dollars out of range)");
    }
    std::string why;
    if (!AddHistoryDay(*s.days, DayOfIso(s.iso), rates, why))
        Refuse(s, s.iso + ": " + why);
}

void XMLCALL OnStart(void* user, const XML_Char* name, const XML_Char** attributes)
{
    State& s = *static_cast<State*>(user);
    // Every open element is counted, Cube or not: the root is 1, so the envelope's Cube is 2.
    ++s.depth;
    if (s.depth == 2 && IsCube(name)) {
        s.outerDepth = 2;
    } else if (s.depth == 3 && s.outerDepth && IsCube(name)) {
        s.dayDepth = 3;
        s.iso = Attribute(attributes, "time");
        if (QuoteDateFromIso(s.iso).empty())
            return Refuse(s, "a day's time is not a date: \"" + SanitiseName(s.iso.substr(0, 16)) + "\"");
        // A date the history cannot number as a day refuses the whole file, not only that day.
        if (DayOfIso(s.iso) < 0)
            return Refuse(s, "the day " + QuoteDateFromIso(s.iso) + " is before 1/1/1970, the first day the history keeps");
        s.dollarsPerEuro = 0;
        s.perEuro.clear();
    } else if (s.depth == 4 && s.dayDepth && IsCube(name)) {
        OnEntry(s, attributes);
    }
}

void XMLCALL OnEnd(void* user, const XML_Char*)
{
    State& s = *static_cast<State*>(user);
    // Runs before the depth drops, while depth still equals the one recorded at the day's start.
    // dayDepth is 0 outside a day, and depth is at least 1 here, so no other element matches.
    if (s.depth == s.dayDepth) {
        s.dayDepth = 0;
        OnDayEnd(s);
    } else if (s.depth == s.outerDepth) {
        s.outerDepth = 0;
    }
    --s.depth;
}

// No document type: no entities, and nothing a reference rates file needs.
void XMLCALL OnDoctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    // Any document type declaration refuses the file as soon as it starts, whether it declares
    // entities or not.
    Refuse(*static_cast<State*>(user), "not a reference rates document (it declares a document type)");
}

}  // namespace

EcbHistoryReader::EcbHistoryReader(HistoryDays& days) : state(std::make_unique<State>())
{
    state->days = &days;
    // A null parser is not reported here. The first ReadEcbHistory call reports it as "out of
    // memory".
    state->parser = XML_ParserCreate("UTF-8");
    if (!state->parser)
        return;
    XML_SetUserData(state->parser, state.get());
    XML_SetElementHandler(state->parser, OnStart, OnEnd);
    XML_SetStartDoctypeDeclHandler(state->parser, OnDoctype);
}

EcbHistoryReader::~EcbHistoryReader()
{
    if (state->parser)
        XML_ParserFree(state->parser);
}

int ReadEcbHistory(EcbHistoryReader& reader, std::string_view piece, bool last, std::string& why)
{
    State& s = *reader.state;
    if (!s.error.empty()) {
        why = s.error;
        return 0;
    }
    if (!s.parser) {
        why = s.error = "out of memory";
        return 0;
    }
    // Counted before parsing, so the piece that brings the total past the limit is never parsed.
    s.bytes += piece.size();
    if (s.bytes > MAX_HISTORY_DOCUMENT_BYTES) {
        why = s.error = "larger than " + std::to_string(MAX_HISTORY_DOCUMENT_BYTES) + " bytes";
        return 0;
    }
    // Only the last call can tell that the file was empty. An empty last piece after some data is
    // the usual end.
    if (last && s.bytes == 0) {
        why = s.error = "empty";
        return 0;
    }
    // A stop by a callback also returns an error here. The callback's reason, already in error, is
    // kept.
    if (XML_Parse(s.parser, piece.data(), int(piece.size()), last) == XML_STATUS_ERROR && s.error.empty())
        s.error = std::string("not XML (") + XML_ErrorString(XML_GetErrorCode(s.parser)) + " at byte " +
            std::to_string(XML_GetCurrentByteIndex(s.parser)) + ")";
    // Only runs after a clean last piece. SortHistoryDays finds a day given twice and writes its
    // reason into error.
    if (s.error.empty() && last) {
        if (s.days->days.empty())
            s.error = "no day of rates (not a reference rates document)";
        else
            SortHistoryDays(*s.days, s.error);
    }
    why = s.error;
    return s.error.empty();
}

int ParseEcbHistory(std::string_view xml, HistoryDays& days, std::string& why)
{
    EcbHistoryReader reader(days);
    constexpr std::size_t PIECE = 65536;
    std::size_t at = 0;
    // An empty xml still makes one call, with an empty last piece, which ends in the "empty"
    // refusal.
    do {
        std::string_view piece = xml.substr(at, PIECE);
        at += piece.size();
        // last is true for the piece that reaches the end. For example, 150000 bytes go as 65536,
        // 65536 and 18928, and only the third is marked last.
        if (!ReadEcbHistory(reader, piece, at >= xml.size(), why))
            return 0;
    } while (at < xml.size());
    return 1;
}

int ParseEcbHistory(std::string_view xml, std::vector<RateSet>& days, std::string& why)
{
    days.clear();
    HistoryDays compact;
    if (!ParseEcbHistory(xml, compact, why))
        return 0;
    for (std::size_t i = 0; i < compact.days.size(); ++i) {
        // Each compact day is expanded into a set, then its quotes are given the common currency
        // names.
        days.push_back(HistoryDaySet(compact, i));
        for (CurrencyQuote& q : days.back().quotes)
            q.name = CommonCurrencyName(q.code);
    }
    return 1;
}

}  // namespace kelvix::service
