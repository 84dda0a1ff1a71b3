// Currency list extraction: the worked example and the page shapes that
// decide which options are taken, as a table; then real and in-place cases.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ratedata/download/currency_options.h"

namespace {

// Holds one extraction's outcome. The count starts at a sentinel so that a test can tell whether a
// failed call wrote to it.
struct Extracted {
    uint32_t result = 0;
    uint32_t count = 0xDEADBEEF;
    std::vector<std::string> codes;
    std::vector<std::string> names;
    std::vector<uint32_t> nameLengths;
};

// Runs ExtractCurrencyOptions on the page in place, which is why the page is taken by non-const
// reference: the extraction writes NULs into it. It then copies out each entry's code, name and
// stored name length. The list gets its top pointer, room.data() + listRoom, and entries are read
// back with CurrencyOptionAt from that same top. So listRoom entries fit below the top, and the
// one extra element of room lies above it.
Extracted Extract(std::string& page, uint32_t listRoom = 64)
{
    std::vector<CurrencyOption> room(listRoom + 1);
    Extracted out;
    out.result = ExtractCurrencyOptions(page.data(), static_cast<uint32_t>(page.size()), FORM_MARKER,
                                        room.data() + listRoom, listRoom, &out.count);
    if (out.result) {
        for (uint32_t i = 0; i < out.count; ++i) {
            const CurrencyOption& entry = CurrencyOptionAt(room.data() + listRoom, i);
            // CodeText and NameText point into the page. A string built from either stops at the
            // NUL the extraction wrote there, so each copy holds exactly the code or the name.
            out.codes.emplace_back(entry.CodeText);
            out.names.emplace_back(entry.NameText);
            out.nameLengths.push_back(entry.NameLength);
        }
    }
    return out;
}

const std::string FORM = "<html><body>" + std::string(FORM_MARKER);

// This name holds a NUL. The case that uses it takes sizeof - 1 bytes, which keeps that NUL and
// drops only the literal's own terminator.
const char NUL_IN_NAME[] = "<select><option value=\"EUR\">Eu\0ro</option><option value=\"JPY\">Yen</option></select> ";

struct Case {
    const char* what;
    std::string page;
    bool ok;
    std::vector<std::string> codes;
    std::vector<std::string> names;
};

// Each case gives the page, whether extraction succeeds and, on success, the codes and names in
// page order. Most pages keep at least one byte after </select>, because a list end in the very
// last bytes is refused.
const Case CASES[] = {
    {"worked example",
     FORM +
         "<select name=\"from\"><option value=\"AED\">UAE Dirham</option>"
         "<option value=\"USD\" selected>U.S. Dollar</option></select></form>",
     true,
     {"AED", "USD"},
     {"UAE Dirham", "U.S. Dollar"}},
    {"empty name", FORM + "<select><option value=\"EUR\"></option></select>\n", true, {"EUR"}, {""}},
    {"space after the list end",
     FORM + "<select><option value=\"EUR\">Euro</option></select> <p>",
     true,
     {"EUR"},
     {"Euro"}},
    {"tag right after the list end",
     FORM + "<select><option value=\"EUR\">Euro</option></select><p>",
     true,
     {"EUR"},
     {"Euro"}},
    {"last name runs into the list end",
     FORM + "<select><option value=\"GBP\">Pound</select>\n",
     true,
     {"GBP"},
     {"Pound"}},
    // The region ends with the one byte after the list end: a name that
    // begins after the list end's '>' ends there, and no later.
    {"name ends at the byte after the list end",
     FORM + "<select><option value=\"GBP\"</select><p>",
     true,
     {"GBP"},
     {""}},
    {"name would end two bytes after the list end", FORM + "<select><option value=\"GBP\"</select> <p>", false, {}, {}},
    {"list end is the last bytes", FORM + "<select><option value=\"GBP\">Pound</option></select>", false, {}, {}},
    {"empty page", "", false, {}, {}},
    {"no marker, ends with <", "<select><option value=\"GBP\">Pound</option></select> <", false, {}, {}},
    {"marker with other spacing",
     "<form  action=\"/currency/convert\"><option value=\"GBP\">P</select> ",
     false,
     {},
     {}},
    {"no option start in the region", FORM + "<select><option>x</option></select> ", false, {}, {}},
    {"option start only after the list end", FORM + "<select></select> <option value=\"EUR\">Euro<", false, {}, {}},
    {"options without a value give none", FORM + "<select><option selected>x</option></select> ", true, {}, {}},
    {"value in another tag counts, option without value does not",
     FORM +
         "<select><option value=\"AAA\">A</option><option selected>skip</option>"
         "<span value=\"BBB\">B</span></select> ",
     true,
     {"AAA", "BBB"},
     {"A", "B"}},
    {"options after the list end or in a second form are not taken",
     FORM + "<select><option value=\"AAA\">A</option></select> <option value=\"BBB\">B</option>" + FORM_MARKER +
         "<select><option value=\"CCC\">C</option></select> ",
     true,
     {"AAA"},
     {"A"}},
    {"entities and line breaks kept",
     FORM + "<select><option value=\"ANG\">Cura&ccedil;ao\r\n Guilder </option></select> ",
     true,
     {"ANG"},
     {"Cura&ccedil;ao\r\n Guilder "}},
    {"a NUL inside a name ends it",
     FORM + std::string(NUL_IN_NAME, sizeof NUL_IN_NAME - 1),
     true,
     {"EUR", "JPY"},
     {"Eu", "Yen"}},
    {"longer code kept whole",
     FORM + "<select><option value=\"EURO\">Euro</option></select> ",
     true,
     {"EURO"},
     {"Euro"}},
    {"empty, short and unusable codes are passed over, pairing kept",
     FORM +
         "<select><option value=\"\">none</option><option value=\"A\">one</option>"
         "<option value=\"AB\">two</option><option value=\"A,B\">comma</option>"
         "<option value=\"U D\">blank</option><option value=\"JPY\">Yen</option></select> ",
     true,
     {"JPY"},
     {"Yen"}},
    {"code without its closing quote in the region", FORM + "<select><option value=\"USD>x</select> \"", false, {}, {}},
    {"no tag end after the code", FORM + "<select><option value=\"USD</select>\"", false, {}, {}},
    {"no name end after the tag end", FORM + "<select><option value=\"USD\"</select>>", false, {}, {}},
};

TEST(ExtractCurrencyOptions, PageShapes)
{
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        std::string page = c.page;
        const Extracted got = Extract(page);
        // A refused page must leave the caller's count at the sentinel.
        EXPECT_EQ(got.result != 0, c.ok);
        if (!c.ok) {
            EXPECT_EQ(got.count, 0xDEADBEEFu) << "count written on failure";
            continue;
        }
        EXPECT_EQ(got.count, c.codes.size());
        EXPECT_EQ(got.codes, c.codes);
        EXPECT_EQ(got.names, c.names);
        for (size_t i = 0; i < got.names.size(); ++i) {
            // The stored name length counts the terminating NUL: "Euro" gives 5 and an empty name
            // gives 1.
            EXPECT_EQ(got.nameLengths[i], got.names[i].size() + 1);
        }
    }
}

TEST(ExtractCurrencyOptions, WorkedExampleTerminatesInPlace)
{
    std::string page = FORM +
        "<select><option value=\"AED\">UAE Dirham</option>"
        "<option value=\"USD\" selected>U.S. Dollar</option></select> ";
    const std::string before = page;
    ASSERT_TRUE(Extract(page).result);
    // On the expected page, the last character of each cut becomes NUL: the quote closing a value,
    // or the '<' ending a name. For example, "AED\"" found at k gives at = k + 3, the quote. No
    // other byte of the page may change.
    std::string expected = before;
    for (const char* cut : {"AED\"", "USD\"", "Dirham<", "Dollar<"}) {
        const size_t at = expected.find(cut) + std::char_traits<char>::length(cut) - 1;
        expected[at] = '\0';
    }
    EXPECT_EQ(page, expected);
}

TEST(ExtractCurrencyOptions, FailsWhenTheListRoomIsFull)
{
    std::string options;
    for (const char* code : {"AAA", "BBB", "CCC"}) {
        options += std::string("<option value=\"") + code + "\">" + code + "</option>";
    }
    // fits and tooMany hold the same text but are separate strings, because Extract writes into
    // the page it is given.
    std::string fits = FORM + "<select>" + options + "</select> ";
    EXPECT_EQ(Extract(fits, 3).count, 3u);
    std::string tooMany = FORM + "<select>" + options + "</select> ";
    // With room for only two entries the third option has nowhere to go, and the whole call fails
    // rather than keeping the first two.
    EXPECT_EQ(Extract(tooMany, 2).result, 0u);
}

// A real currency <select> of the 2000s, placed in a converter form.
TEST(ExtractCurrencyOptions, RealCurrencyList)
{
    std::ifstream file(KELVIX_FIXTURES "/pages/currency-select-fragment-2007.html", std::ios::binary);
    ASSERT_TRUE(file) << "fixture missing";
    // The fixture is read as raw bytes and placed after the form marker. The trailing "\n</form>"
    // leaves bytes after the list end, which extraction needs.
    std::string page = FORM + std::string(std::istreambuf_iterator<char>(file), {}) + "\n</form>";
    const Extracted got = Extract(page, 1000);
    ASSERT_TRUE(got.result);
    ASSERT_EQ(got.count, 148u);
    EXPECT_EQ(got.codes.front(), "USD");
    EXPECT_EQ(got.names.front(), "U.S. Dollar (USD)");
    EXPECT_EQ(got.codes[1], "EUR");
    // Every entry of the real list has a three-letter code and a name containing that code in
    // parentheses, as "U.S. Dollar (USD)" does.
    for (size_t i = 0; i < got.count; ++i) {
        EXPECT_EQ(got.codes[i].size(), 3u) << i;
        EXPECT_NE(got.names[i].find("(" + got.codes[i] + ")"), std::string::npos) << got.names[i];
    }
}

}  // namespace
