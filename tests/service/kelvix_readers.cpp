// Kelvix-side readers used to check the service's output byte for byte.
#include "tests/service/kelvix_readers.h"

#include <algorithm>

namespace kelvix::service::test {
namespace {

// One forward cursor over [pos, end) shared by every search, as in Kelvix.
struct Cursor {
  std::string_view text;
  std::size_t pos = 0;
  std::size_t end = 0;

  // A match counts only when at least one byte of the range follows it.
  bool Pattern(std::string_view pattern) {
    for (std::size_t i = pos; i + pattern.size() < end; ++i) {
      if (text.substr(i, pattern.size()) == pattern) {
        pos = i + pattern.size();
        return true;
      }
    }
    pos = end;
    return false;
  }
  bool Char(char c) {
    for (std::size_t i = pos; i < end; ++i) {
      if (text[i] == c) {
        pos = i + 1;
        return true;
      }
    }
    pos = end;
    return false;
  }
};

}  // namespace

bool ExtractOptionsLikeKelvix(std::string_view page, std::vector<ExtractedOption> &options,
                              std::size_t &regionStart) {
  options.clear();
  Cursor c{page, 0, page.size()};
  if (!c.Pattern("<form action=\"/currency/convert\">")) return false;
  regionStart = c.pos;
  if (!c.Pattern("</select>")) return false;
  c.end = c.pos + 1;
  c.pos = regionStart;
  if (!c.Pattern("<option ")) return false;
  c.pos -= 8;
  while (c.Pattern(" value=\"")) {
    std::size_t codeStart = c.pos;
    c.pos = codeStart + 1;
    if (!c.Char('"')) return false;
    std::size_t codeEnd = c.pos - 1;
    if (!c.Char('>')) return false;
    std::size_t nameStart = c.pos;
    if (!c.Char('<')) return false;
    options.push_back({std::string(page.substr(codeStart, codeEnd - codeStart)),
                       std::string(page.substr(nameStart, c.pos - 1 - nameStart))});
  }
  return true;
}

std::vector<ScannedQuote> ScanQuoteLinesLikeKelvix(std::string_view text) {
  std::vector<ScannedQuote> quotes;
  Cursor c{text, 0, text.size()};
  for (;;) {
    ScannedQuote q;
    if (!c.Char(',')) break;
    std::size_t rateStart = c.pos;
    if (!c.Char(',')) break;
    q.rate = text.substr(rateStart, c.pos - 1 - rateStart);
    if (!c.Char('"')) break;
    std::size_t dateStart = c.pos;
    if (!c.Char('"')) break;
    q.date = text.substr(dateStart, c.pos - 1 - dateStart);
    if (!c.Char(',') || !c.Char('"')) break;
    std::size_t timeStart = c.pos;
    if (!c.Char('"')) break;
    q.time = text.substr(timeStart, c.pos - 1 - timeStart);
    if (!c.Char('\r') || !c.Char('\n')) break;
    quotes.push_back(q);
  }
  return quotes;
}

bool IsReadableRateText(std::string_view text) {
  std::size_t digits = std::count_if(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
  std::size_t points = std::count(text.begin(), text.end(), '.');
  return digits >= 1 && digits <= 18 && points <= 1 && digits + points == text.size();
}

}  // namespace kelvix::service::test
