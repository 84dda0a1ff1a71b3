// /v1/day and /v1/range: rates from the rate history for a base and symbols,
// crossed through the dollar as the history's CSV crosses them. A day without
// rates answers with the last day before it that has them (within
// DAY_LOOKBACK_DAYS); a range has one entry per day held, or per week or month.
#include <algorithm>
#include <chrono>
#include <vector>

#include "service/api/api_endpoints.h"
#include "service/api/api_query.h"
#include "service/api/api_text.h"
#include "service/rates/quote_dates.h"

namespace kelvix::service {
namespace {

struct Symbol {
    std::string code;
    const HistorySeries* series;
};

// The base's series and the symbols' (those asked for, else every other
// series); 0 with a 404 naming the first code the history lacks.
int FindSeriesOf(const HistorySnapshot& history, const RateRequest& request, const HistorySeries*& base,
                 std::vector<Symbol>& symbols, ApiAnswer& error)
{
    base = FindSeries(history, request.base);
    if (!base) {
        error = UnknownCurrency(request.base, "history");
        return 0;
    }
    if (request.symbols.empty()) {
        for (const auto& [code, series] : history.series)
            if (code != request.base)
                symbols.push_back({code, series.get()});
    }
    for (const std::string& code : request.symbols) {
        const HistorySeries* series = FindSeries(history, code);
        if (!series) {
            error = UnknownCurrency(code, "history");
            return 0;
        }
        symbols.push_back({code, series});
    }
    return 1;
}

// The rate of a series on day, or null.
const double* RateOn(const HistorySeries& series, std::int32_t day)
{
    auto at = std::lower_bound(series.days.begin(), series.days.end(), day);
    return at != series.days.end() && *at == day ? &series.rates[std::size_t(at - series.days.begin())] : nullptr;
}

// The oldest day of any series.
std::int32_t FirstDayHeld(const HistorySnapshot& history)
{
    std::int32_t first = history.newestDay;
    for (const auto& entry : history.series)
        if (!entry.second->days.empty())
            first = std::min(first, entry.second->days.front());
    return first;
}

std::string IsoDay(std::int32_t day)
{
    std::string text;
    AppendIsoDay(day, text);
    return text;
}

// One answer's rows: a day and, per symbol, its rate per dollar that day (0: none).
struct Rows {
    std::vector<std::int32_t> days;
    std::vector<double> rates;  // days.size() times the symbols
};

// One row's "date":"YYYY-MM-DD","rates":{"CODE":rate,...}, without braces
// round it; symbols without a rate that day are left out.
void AppendRowJson(const Rows& rows, std::size_t row, double amount, const std::vector<Symbol>& symbols,
                   double basePerDollar, std::string& out)
{
    const double* rates = rows.rates.data() + row * symbols.size();
    out += "\"date\":\"";
    AppendIsoDay(rows.days[row], out);
    out += "\",\"rates\":{";
    bool first = true;
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        if (!(rates[i] > 0))
            continue;
        out += first ? "\"" : ",\"";
        first = false;
        out += symbols[i].code;
        out += "\":";
        AppendNumber(ConvertAmount(amount, basePerDollar, rates[i]), out);
    }
    out += '}';
}

// Rows as CSV lines: the day, then a field per symbol (empty without a rate).
void AppendRowsCsv(const Rows& rows, double amount, const std::vector<Symbol>& symbols,
                   const std::vector<double>& basePerDollar, std::string& out)
{
    out += "date";
    for (const Symbol& symbol : symbols) {
        out += ',';
        out += symbol.code;
    }
    out += "\r\n";
    for (std::size_t row = 0; row < rows.days.size(); ++row) {
        const double* rates = rows.rates.data() + row * symbols.size();
        AppendIsoDay(rows.days[row], out);
        for (std::size_t i = 0; i < symbols.size(); ++i) {
            out += ',';
            if (rates[i] > 0)
                AppendNumber(ConvertAmount(amount, basePerDollar[row], rates[i]), out);
        }
        out += "\r\n";
    }
}

// The opening every rate answer shares: {"base":"EUR","amount":1,
void AppendOpening(const RateRequest& request, std::string& out)
{
    out += "{\"base\":";
    AppendJsonString(request.base, out);
    out += ",\"amount\":";
    AppendNumber(request.amount, out);
    out += ',';
}

enum Sample { SAMPLE_DAY, SAMPLE_WEEK, SAMPLE_MONTH };

// The period a day falls in: the day, its week (Monday to Sunday) or its month.
long PeriodOf(Sample sample, std::int32_t day)
{
    if (sample == SAMPLE_WEEK)
        return (long(day) + 3) / 7;  // 1970-01-01 was a Thursday
    if (sample == SAMPLE_MONTH) {
        using namespace std::chrono;
        year_month_day date{sys_days(days(day))};
        return long(int(date.year())) * 12 + long(unsigned(date.month()));
    }
    return day;
}

}  // namespace

ApiAnswer DayAnswer(const HistorySnapshot& history, std::string_view query, std::string_view defaultBase)
{
    ApiQuery q;
    RateRequest request;
    ApiAnswer error;
    std::int32_t asked = 0;
    const HistorySeries* base = nullptr;
    std::vector<Symbol> symbols;
    if (!ReadApiQuery(query, {"date", "base", "symbols", "amount", "format"}, API_DAY_PATH, q, error) ||
        !ReadApiDay(q, "date", asked, error) || !ReadRateRequest(q, defaultBase, request, error) ||
        !FindSeriesOf(history, request, base, symbols, error))
        return error;

    // The last day on or before the one asked, within the look-back, with a
    // rate of the base and of every symbol asked for (or of any other currency).
    Rows rows;
    std::vector<double> basePerDollar;
    for (std::int32_t day = asked; day >= 0 && day >= asked - DAY_LOOKBACK_DAYS && rows.days.empty(); --day) {
        const double* baseRate = RateOn(*base, day);
        if (!baseRate)
            continue;
        std::vector<double> rates;
        std::vector<Symbol> found;
        for (const Symbol& symbol : symbols) {
            const double* rate = RateOn(*symbol.series, day);
            if (rate) {
                rates.push_back(*rate);
                found.push_back(symbol);
            }
        }
        if (found.empty() || (!request.symbols.empty() && found.size() != symbols.size()))
            continue;
        rows.days.push_back(day);
        rows.rates = std::move(rates);
        basePerDollar.push_back(*baseRate);
        symbols = std::move(found);
    }
    if (rows.days.empty()) {
        std::string held = history.newestDay < 0
            ? "the history holds no days yet"
            : "the history holds days from " + IsoDay(FirstDayHeld(history)) + " to " + IsoDay(history.newestDay);
        return ApiError(404, "no_rates_on_date",
                        "No rates of " + request.base + (request.symbols.empty() ? "" : " and every symbol") + " on " +
                            IsoDay(asked) + " or in the " + std::to_string(DAY_LOOKBACK_DAYS) + " days before it; " +
                            held + ".");
    }

    ApiAnswer answer;
    answer.from = API_FROM_HISTORY;
    answer.immutable = asked <= history.newestDay - SETTLED_DAYS;
    std::string& out = answer.body;
    if (request.format == API_CSV) {
        answer.contentType = API_CSV_TYPE;
        AppendRowsCsv(rows, request.amount, symbols, basePerDollar, out);
        return answer;
    }
    AppendOpening(request, out);
    out += "\"requested\":\"" + IsoDay(asked) + "\",";
    AppendRowJson(rows, 0, request.amount, symbols, basePerDollar[0], out);
    out += "}\n";
    return answer;
}

ApiAnswer RangeAnswer(const HistorySnapshot& history, std::string_view query, std::string_view defaultBase)
{
    ApiQuery q;
    RateRequest request;
    ApiAnswer error;
    std::int32_t start = 0, end = 0;
    if (!ReadApiQuery(query, {"start", "end", "base", "symbols", "amount", "sample", "format"}, API_RANGE_PATH, q,
                      error) ||
        !ReadApiDay(q, "start", start, error) || !ReadApiDay(q, "end", end, error) ||
        !ReadRateRequest(q, defaultBase, request, error))
        return error;
    if (end < start)
        return ApiError(400, "inverted_range", "end (" + IsoDay(end) + ") is before start (" + IsoDay(start) + ").");
    Sample sample = SAMPLE_DAY;
    const std::string* sampleText = QueryValue(q, "sample");
    if (sampleText && *sampleText != "day") {
        if (*sampleText != "week" && *sampleText != "month")
            return ApiError(400, "bad_sample", "sample must be day, week or month.");
        sample = *sampleText == "week" ? SAMPLE_WEEK : SAMPLE_MONTH;
    }
    const HistorySeries* base = nullptr;
    std::vector<Symbol> symbols;
    if (!FindSeriesOf(history, request, base, symbols, error))
        return error;
    const long periods = PeriodOf(sample, end) - PeriodOf(sample, start) + 1;
    const long asked = periods * long(std::max<std::size_t>(symbols.size(), 1));
    if (asked > MAX_RANGE_RATES) {
        const char* unit = sample == SAMPLE_DAY ? "days" : sample == SAMPLE_WEEK ? "weeks" : "months";
        return ApiError(400, "range_too_large",
                        "Too large: " + std::to_string(periods) + " " + unit + " x " + std::to_string(symbols.size()) +
                            " symbols is " + std::to_string(asked) + " rates, and one answer holds at most " +
                            std::to_string(MAX_RANGE_RATES) +
                            ". Ask for fewer symbols, a shorter range, or sample=week or sample=month.");
    }

    // One row per day of the base from start to end on which a symbol has a
    // rate; with a sample, the last such day of each week or month.
    Rows rows;
    std::vector<double> basePerDollar;
    std::vector<std::size_t> next(symbols.size(), 0);
    for (std::size_t i = 0; i < symbols.size(); ++i)
        next[i] = std::size_t(std::lower_bound(symbols[i].series->days.begin(), symbols[i].series->days.end(), start) -
                              symbols[i].series->days.begin());
    std::vector<double> rates(symbols.size());
    for (auto day = std::lower_bound(base->days.begin(), base->days.end(), start);
         day != base->days.end() && *day <= end; ++day) {
        bool any = false;
        for (std::size_t i = 0; i < symbols.size(); ++i) {
            const HistorySeries& series = *symbols[i].series;
            while (next[i] < series.days.size() && series.days[next[i]] < *day)
                ++next[i];
            bool held = next[i] < series.days.size() && series.days[next[i]] == *day;
            rates[i] = held ? series.rates[next[i]] : 0;
            any = any || held;
        }
        if (!any)
            continue;
        if (!rows.days.empty() && PeriodOf(sample, rows.days.back()) == PeriodOf(sample, *day)) {
            rows.days.pop_back();
            basePerDollar.pop_back();
            rows.rates.resize(rows.rates.size() - symbols.size());
        }
        rows.days.push_back(*day);
        basePerDollar.push_back(base->rates[std::size_t(day - base->days.begin())]);
        rows.rates.insert(rows.rates.end(), rates.begin(), rates.end());
    }

    ApiAnswer answer;
    answer.from = API_FROM_HISTORY;
    answer.immutable = end <= history.newestDay - SETTLED_DAYS && start >= FirstDayHeld(history);
    std::string& out = answer.body;
    out.reserve(rows.days.size() * (24 + 22 * symbols.size()) + 160);
    if (request.format == API_CSV) {
        answer.contentType = API_CSV_TYPE;
        AppendRowsCsv(rows, request.amount, symbols, basePerDollar, out);
        return answer;
    }
    AppendOpening(request, out);
    out += "\"start\":\"" + IsoDay(start) + "\",\"end\":\"" + IsoDay(end) + "\",\"sample\":\"";
    out += sample == SAMPLE_DAY ? "day" : sample == SAMPLE_WEEK ? "week" : "month";
    out += "\",\"days\":[";
    for (std::size_t row = 0; row < rows.days.size(); ++row) {
        out += row == 0 ? "{" : ",{";
        AppendRowJson(rows, row, request.amount, symbols, basePerDollar[row], out);
        out += '}';
    }
    out += "]}\n";
    return answer;
}

}  // namespace kelvix::service
