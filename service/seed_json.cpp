// JSON forms of rate sets, read with nlohmann::json without exceptions: every
// value is type-checked before use.
#include "service/seed_json.h"

#include <nlohmann/json.hpp>

#include <set>
#include <vector>

#include "service/iso_names.h"

namespace kelvix::service {
namespace {

using nlohmann::json;

// Parses a document; a key given twice in one object makes it a discarded
// value (the library would keep the last one silently, so a repeated code
// could replace a quote unseen).
json ParseJson(std::string_view text) {
  // A stack of key sets, one per object now open, so a key is compared only with its siblings in
  // the same object; the same key in two different objects is allowed.
  std::vector<std::set<std::string>> keys;  // the keys of each open object
  bool repeated = false;
  // Returning true keeps every value, so the callback only watches the parse and never filters it.
  json::parser_callback_t track = [&](int, json::parse_event_t event, json &parsed) {
    if (event == json::parse_event_t::object_start) {
      keys.emplace_back();
    } else if (event == json::parse_event_t::object_end) {
      if (!keys.empty()) keys.pop_back();
    } else if (event == json::parse_event_t::key && !keys.empty() && parsed.is_string()) {
      // insert's second is false when the innermost open object already has this key; once set,
      // repeated stays true for the rest of the parse.
      repeated = repeated || !keys.back().insert(parsed.get<std::string>()).second;
    }
    return true;
  };
  // With exceptions off, malformed text gives a discarded value instead of throwing, which callers
  // catch with is_discarded or a type test.
  json doc = json::parse(text.begin(), text.end(), track, /*allow_exceptions=*/false);
  return repeated ? json(json::value_t::discarded) : doc;
}

// Null when object is not an object or lacks the key, so callers can probe any value, a discarded
// one included, without testing its type first.
const json *Member(const json &object, const char *key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

int Fail(std::string &error, std::string why) {
  error = std::move(why);
  return 0;
}

}  // namespace

int ParseSeed(std::string_view text, const SeedOptions &options, RateSet &set, std::string &error) {
  // Cleared first, so a failure never returns quotes left over from an earlier call.
  set.quotes.clear();
  json doc = ParseJson(text);
  if (doc.is_discarded()) return Fail(error, "not a JSON document, or a key given twice");
  const json *rates = Member(doc, "rates");
  if (!rates || !rates->is_object()) return Fail(error, "no \"rates\" object");
  // A missing base is accepted; only a base that is present and is not the string "USD" fails.
  if (const json *base = Member(doc, "base"); base && *base != "USD") return Fail(error, "base is not USD");
  if (rates->size() > MAX_CURRENCIES) return Fail(error, "too many rates");

  // Every rate is divided by amount: a file with amount 10 and 9.2 for EUR gives 0.92 per dollar.
  // Zero and negative amounts fail.
  double amount = 1;
  if (const json *a = Member(doc, "amount")) {
    if (!a->is_number() || !(a->get<double>() > 0)) return Fail(error, "bad \"amount\"");
    amount = a->get<double>();
  }
  std::string date, time;
  // A timestamp wins over a date when both are present; with neither, both options must be given,
  // since nothing else supplies the date and time.
  if (const json *ts = Member(doc, "timestamp")) {
    if (!ts->is_number_integer() || !QuoteDateTimeFromUnix(ts->get<long long>(), date, time))
      return Fail(error, "bad \"timestamp\"");
  } else if (const json *d = Member(doc, "date")) {
    // The assignment sits inside the test: a date QuoteDateFromIso cannot read becomes an empty
    // string, which fails.
    if (!d->is_string() || (date = QuoteDateFromIso(d->get<std::string>())).empty()) return Fail(error, "bad \"date\"");
    time = DEFAULT_QUOTE_TIME;
  } else if (options.date.empty() || options.time.empty()) {
    return Fail(error, "no \"timestamp\" or \"date\": give --quote-date and --quote-time");
  }
  // Each option replaces the file's value on its own, so a date can be overridden while the file's
  // time is kept.
  if (!options.date.empty()) date = options.date;
  if (!options.time.empty()) time = options.time;

  // Without a names file this is an empty object, so the USD lookup below finds nothing; a names
  // file with bad JSON or a repeated key is discarded and fails the object test.
  json names = options.namesJson ? ParseJson(*options.namesJson) : json::object();
  if (!names.is_object()) return Fail(error, "names file is not a JSON object");

  for (const auto &[code, value] : rates->items()) {
    if (!IsCurrencyCode(code)) return Fail(error, "a rate key is not a three-letter code");
    if (!value.is_number()) return Fail(error, "rate of " + code + " is not a number");
    CurrencyQuote q{code, {}, value.get<double>() / amount, date, time};
    if (options.namesJson) {
      const json *name = Member(names, code.c_str());
      // A code the names file omits, or names with a non-string, is named by its own code; without
      // a names file every code gets its common name.
      q.name = (name && name->is_string()) ? name->get<std::string>() : code;
    } else {
      q.name = IsoCurrencyName(code);
    }
    set.quotes.push_back(std::move(q));
  }
  // USD is appended at rate 1 only when the rates lacked it, named the same way as the other
  // codes.
  bool hasDollar = false;
  for (const CurrencyQuote &q : set.quotes) hasDollar = hasDollar || q.code == "USD";
  if (!hasDollar) {
    const json *name = Member(names, "USD");
    std::string dollarName = !options.namesJson ? IsoCurrencyName("USD")
                             : (name && name->is_string()) ? name->get<std::string>() : "USD";
    set.quotes.push_back({"USD", dollarName, 1.0, date, time});
  }
  if (!NormaliseRateSet(set))
    return Fail(error, "rates fail the checks (codes, rates from 1e-12 to 1e12, USD at 1, date and time)");
  return 1;
}

std::set<std::string> NameListCodes(std::string_view namesJson) {
  std::set<std::string> codes;
  json names = ParseJson(namesJson);
  if (names.is_object()) {
    for (const auto &[code, name] : names.items()) {
      if (IsCurrencyCode(code) && name.is_string()) codes.insert(code);
    }
  }
  return codes;
}

std::string SerialiseRateSet(const RateSet &set) {
  json quotes = json::array();
  for (const CurrencyQuote &q : set.quotes)
    quotes.push_back({{"code", q.code}, {"name", q.name}, {"rate", q.rate}, {"date", q.date}, {"time", q.time}});
  json doc = {{"format", "kelvix-rate-set-1"}, {"quotes", quotes}};
  return doc.dump(1) + "\n";
}

int ParseSavedRateSet(std::string_view text, RateSet &set) {
  set.quotes.clear();
  json doc = ParseJson(text);
  // Member returns null on a discarded or non-object document, so bad JSON fails through the same
  // test as a missing field.
  const json *format = Member(doc, "format");
  const json *quotes = Member(doc, "quotes");
  if (!format || *format != "kelvix-rate-set-1" || !quotes || !quotes->is_array()) return 0;
  if (quotes->size() > MAX_CURRENCIES) return 0;
  for (const json &item : *quotes) {
    const json *code = Member(item, "code"), *name = Member(item, "name"), *rate = Member(item, "rate"),
               *date = Member(item, "date"), *time = Member(item, "time");
    // All five fields must be present with the right types; one bad item rejects the whole file,
    // not only that quote.
    if (!code || !code->is_string() || !name || !name->is_string() || !rate || !rate->is_number() || !date ||
        !date->is_string() || !time || !time->is_string())
      return 0;
    set.quotes.push_back({code->get<std::string>(), name->get<std::string>(), rate->get<double>(),
                          date->get<std::string>(), time->get<std::string>()});
  }
  // The saved set passes through the same NormaliseRateSet checks as a seed before it counts as
  // read.
  return NormaliseRateSet(set);
}

}  // namespace kelvix::service
