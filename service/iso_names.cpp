// Table of currency names by code; sorted by code for binary search.
#include "service/iso_names.h"

#include <algorithm>
#include <iterator>

namespace kelvix::service {
namespace {

// Pairs a currency code with its display name; both point to string literals, so the pointers
// FindName hands out stay valid for the whole run.
struct NamedCode {
  // Upper-case code, the key NAMES is sorted and searched by.
  const char *code;
  const char *name;
};

// Must stay in ascending byte order of code with no code given twice, because FindName's binary
// search relies on it; an entry out of place can make a code that is present here look unknown.
constexpr NamedCode NAMES[] = {
    {"AED", "UAE Dirham"}, {"AFN", "Afghani"}, {"ALL", "Lek"}, {"AMD", "Armenian Dram"},
    {"ANG", "Netherlands Antillean Guilder"}, {"AOA", "Kwanza"}, {"ARS", "Argentine Peso"},
    {"AUD", "Australian Dollar"}, {"AWG", "Aruban Florin"}, {"AZN", "Azerbaijan Manat"},
    {"BAM", "Convertible Mark"}, {"BBD", "Barbados Dollar"}, {"BDT", "Taka"}, {"BGN", "Bulgarian Lev"},
    {"BHD", "Bahraini Dinar"}, {"BIF", "Burundi Franc"}, {"BMD", "Bermudian Dollar"},
    {"BND", "Brunei Dollar"}, {"BOB", "Boliviano"}, {"BRL", "Brazilian Real"}, {"BSD", "Bahamian Dollar"},
    {"BTC", "Bitcoin"}, {"BTN", "Ngultrum"}, {"BWP", "Pula"}, {"BYN", "Belarusian Ruble"},
    {"BZD", "Belize Dollar"}, {"CAD", "Canadian Dollar"}, {"CDF", "Congolese Franc"},
    {"CHF", "Swiss Franc"}, {"CLF", "Unidad de Fomento"}, {"CLP", "Chilean Peso"},
    {"CNH", "Yuan Renminbi (offshore)"}, {"CNY", "Yuan Renminbi"}, {"COP", "Colombian Peso"},
    {"CRC", "Costa Rican Colon"}, {"CUC", "Peso Convertible"}, {"CUP", "Cuban Peso"},
    {"CVE", "Cabo Verde Escudo"}, {"CYP", "Cyprus Pound"}, {"CZK", "Czech Koruna"},
    {"DJF", "Djibouti Franc"}, {"DKK", "Danish Krone"}, {"DOP", "Dominican Peso"},
    {"DZD", "Algerian Dinar"}, {"EEK", "Kroon"}, {"EGP", "Egyptian Pound"}, {"ERN", "Nakfa"},
    {"ETB", "Ethiopian Birr"}, {"EUR", "Euro"}, {"FJD", "Fiji Dollar"}, {"FKP", "Falkland Islands Pound"},
    {"GBP", "Pound Sterling"}, {"GEL", "Lari"}, {"GGP", "Guernsey Pound"}, {"GHS", "Ghana Cedi"},
    {"GIP", "Gibraltar Pound"}, {"GMD", "Dalasi"}, {"GNF", "Guinean Franc"}, {"GTQ", "Quetzal"},
    {"GYD", "Guyana Dollar"}, {"HKD", "Hong Kong Dollar"}, {"HNL", "Lempira"}, {"HRK", "Kuna"},
    {"HTG", "Gourde"}, {"HUF", "Forint"}, {"IDR", "Rupiah"}, {"ILS", "New Israeli Sheqel"},
    {"IMP", "Manx Pound"}, {"INR", "Indian Rupee"}, {"IQD", "Iraqi Dinar"}, {"IRR", "Iranian Rial"},
    {"ISK", "Iceland Krona"}, {"JEP", "Jersey Pound"}, {"JMD", "Jamaican Dollar"},
    {"JOD", "Jordanian Dinar"}, {"JPY", "Yen"}, {"KES", "Kenyan Shilling"}, {"KGS", "Som"},
    {"KHR", "Riel"}, {"KMF", "Comorian Franc"}, {"KPW", "North Korean Won"}, {"KRW", "Won"},
    {"KWD", "Kuwaiti Dinar"}, {"KYD", "Cayman Islands Dollar"}, {"KZT", "Tenge"}, {"LAK", "Lao Kip"},
    {"LBP", "Lebanese Pound"}, {"LKR", "Sri Lanka Rupee"}, {"LRD", "Liberian Dollar"}, {"LSL", "Loti"},
    {"LTL", "Lithuanian Litas"}, {"LVL", "Latvian Lats"}, {"LYD", "Libyan Dinar"},
    {"MAD", "Moroccan Dirham"}, {"MDL", "Moldovan Leu"}, {"MGA", "Malagasy Ariary"}, {"MKD", "Denar"},
    {"MMK", "Kyat"}, {"MNT", "Tugrik"}, {"MOP", "Pataca"}, {"MRO", "Ouguiya (old)"}, {"MRU", "Ouguiya"},
    {"MTL", "Maltese Lira"}, {"MUR", "Mauritius Rupee"}, {"MVR", "Rufiyaa"}, {"MWK", "Malawi Kwacha"},
    {"MXN", "Mexican Peso"}, {"MYR", "Malaysian Ringgit"}, {"MZN", "Mozambique Metical"},
    {"NAD", "Namibia Dollar"}, {"NGN", "Naira"}, {"NIO", "Cordoba Oro"}, {"NOK", "Norwegian Krone"},
    {"NPR", "Nepalese Rupee"}, {"NZD", "New Zealand Dollar"}, {"OMR", "Rial Omani"}, {"PAB", "Balboa"},
    {"PEN", "Sol"}, {"PGK", "Kina"}, {"PHP", "Philippine Peso"}, {"PKR", "Pakistan Rupee"},
    {"PLN", "Zloty"}, {"PYG", "Guarani"}, {"QAR", "Qatari Rial"}, {"RON", "Romanian Leu"},
    {"RSD", "Serbian Dinar"}, {"RUB", "Russian Ruble"}, {"RWF", "Rwanda Franc"}, {"SAR", "Saudi Riyal"},
    {"SBD", "Solomon Islands Dollar"}, {"SCR", "Seychelles Rupee"}, {"SDG", "Sudanese Pound"},
    {"SEK", "Swedish Krona"}, {"SGD", "Singapore Dollar"}, {"SHP", "Saint Helena Pound"},
    {"SIT", "Tolar"}, {"SKK", "Slovak Koruna"}, {"SLE", "Leone"}, {"SLL", "Leone (old)"},
    {"SOS", "Somali Shilling"}, {"SRD", "Surinam Dollar"}, {"SSP", "South Sudanese Pound"},
    {"STD", "Dobra (old)"}, {"STN", "Dobra"}, {"SVC", "El Salvador Colon"}, {"SYP", "Syrian Pound"},
    {"SZL", "Lilangeni"}, {"THB", "Baht"}, {"TJS", "Somoni"}, {"TMT", "Turkmenistan New Manat"},
    {"TND", "Tunisian Dinar"}, {"TOP", "Pa'anga"}, {"TRY", "Turkish Lira"},
    {"TTD", "Trinidad and Tobago Dollar"}, {"TWD", "New Taiwan Dollar"}, {"TZS", "Tanzanian Shilling"},
    {"UAH", "Hryvnia"}, {"UGX", "Uganda Shilling"}, {"USD", "US Dollar"}, {"UYU", "Peso Uruguayo"},
    {"UZS", "Uzbekistan Sum"}, {"VES", "Bolivar Soberano"}, {"VND", "Dong"}, {"VUV", "Vatu"},
    {"WST", "Tala"}, {"XAF", "CFA Franc BEAC"}, {"XAG", "Silver (troy ounce)"},
    {"XAU", "Gold (troy ounce)"}, {"XCD", "East Caribbean Dollar"}, {"XDR", "SDR (Special Drawing Right)"},
    {"XOF", "CFA Franc BCEAO"}, {"XPD", "Palladium (troy ounce)"}, {"XPF", "CFP Franc"},
    {"XPT", "Platinum (troy ounce)"}, {"YER", "Yemeni Rial"}, {"ZAR", "Rand"},
    {"ZMW", "Zambian Kwacha"}, {"ZWL", "Zimbabwe Dollar"},
};

// Binary search over NAMES, taking about log2 of its size comparisons; returns the entry whose
// code equals code exactly, else null, so matching is case-sensitive.
const NamedCode *FindName(std::string_view code) {
  // lower_bound yields the first entry whose code is not less than code; the lambda compares the
  // literal with the string_view byte by byte, the same order the table must be sorted in.
  auto it = std::lower_bound(std::begin(NAMES), std::end(NAMES), code,
                             [](const NamedCode &n, std::string_view c) { return n.code < c; });
  // lower_bound only finds where code would go, so equality is checked here: for "ABC" it lands on
  // "AED", the first entry not less, which differs and gives null; a lower-case "usd" sorts after
  // every upper-case entry, so it reaches the end and also gives null.
  return (it != std::end(NAMES) && it->code == code) ? it : nullptr;
}

}  // namespace

// Gives the display name for code, or code itself when the table lacks it, so callers always have
// something to show: "EUR" gives "Euro", while "usd" and "ZZZ" come back unchanged, and an empty
// code gives an empty string.
std::string IsoCurrencyName(std::string_view code) {
  const NamedCode *found = FindName(code);
  // Either way the result is a new string built from the literal or from the view, so it does not
  // depend on the caller's buffer.
  return found ? found->name : std::string(code);
}

// True only for codes present in NAMES exactly as written; it uses the same lookup as
// IsoCurrencyName, so a code is known here exactly when that function returns a name rather than
// the code.
bool IsKnownCurrencyCode(std::string_view code) { return FindName(code) != nullptr; }

}  // namespace kelvix::service
