// The settings key under Wine: created with the defaults at first start, read
// back byte for byte, and values of the wrong type or size left unused; the
// currency board's kept currencies written only once changed, and read back
// whatever the value's shape.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "resources/product_names.h"
#include "settings/settings_win32.h"
#include "tests/e2e/driver_win32.h"
#include "tests/settings/kept_codes.h"

namespace {

constexpr char SETTINGS_KEY[] = KELVIX_SETTINGS_KEY;

using e2e::ReadSetting;
using e2e::RegistryValue;
using e2e::WriteSetting;

// Copies a field's raw bytes into a string so they can be compared with a registry value's bytes.
std::string Bytes(const void* field, size_t size)
{
    return std::string(static_cast<const char*>(field), size);
}

// Compares the two records byte for byte, padding included, so both must start from
// DefaultSettings, which makes the padding match.
bool SameRecord(const SettingsRecord& a, const SettingsRecord& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Settings other than the defaults in every field.
SettingsRecord StoredSettings()
{
    SettingsRecord stored = DefaultSettings();
    stored.DecimalPlace = 16;
    stored.DomesticCurrency = CurrencyCodeOf("EUR");
    stored.LastDomesticCurrency = CurrencyCodeOf("GBP");
    stored.LastForeignCurrency = CurrencyCodeOf("JPY");
    PushFrontRecentPair(stored, CurrencyCodeOf("EUR"), CurrencyCodeOf("JPY"));
    return stored;
}

// The settings key and the maker key are deleted before and after each test, and the globals are
// reset, so every test starts as a first start.
class SettingsKey : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        RegDeleteKeyA(HKEY_CURRENT_USER, SETTINGS_KEY);
        RegDeleteKeyA(HKEY_CURRENT_USER, KELVIX_MAKER_KEY);
        Settings = DefaultSettings();
        BoardCurrencies = BoardCurrencyList{};
    }
};

TEST_F(SettingsKey, FirstStartWritesTheDefaults)
{
    // Before LoadSettings runs, the value must be missing, so that LoadSettings is what writes the
    // defaults.
    ASSERT_FALSE(ReadSetting("DecimalPlace").present);
    LoadSettings();
    struct Expected {
        const char* name;
        DWORD type;
        std::string bytes;
    };
    // Currency codes are stored as REG_DWORD values holding the code's four bytes, and the five
    // recent pairs as 40 bytes of REG_BINARY.
    const Expected values[] = {
        {"DecimalPlace", REG_DWORD, std::string("\2\0\0\0", 4)},
        {"DomesticCurrency", REG_DWORD, std::string("USD\0", 4)},
        {"LastDomesticCurrency", REG_DWORD, std::string("USD\0", 4)},
        {"LastForeignCurrency", REG_DWORD, std::string("EUR\0", 4)},
        {"CurrencyPair", REG_BINARY, std::string("USD\0EUR\0USD\0GBP\0USD\0JPY\0USD\0AUD\0USD\0CAD\0", 40)},
    };
    for (const Expected& expected : values) {
        SCOPED_TRACE(expected.name);
        RegistryValue value = ReadSetting(expected.name);
        EXPECT_TRUE(value.present);
        EXPECT_EQ(value.type, expected.type);
        EXPECT_EQ(value.bytes, expected.bytes);
    }
    EXPECT_TRUE(SameRecord(Settings, DefaultSettings()));
}

TEST_F(SettingsKey, SavedSettingsReadBackByteForByte)
{
    const SettingsRecord stored = StoredSettings();
    Settings = stored;
    SaveSettings();
    EXPECT_EQ(ReadSetting("DomesticCurrency").bytes, "EUR" + std::string(1, '\0'));
    // CurrencyPair holds the five pairs exactly as they sit in memory, eight bytes a pair.
    EXPECT_EQ(ReadSetting("CurrencyPair").bytes, Bytes(stored.RecentPairs, 40));

    // The globals are reset to the defaults first, so a match afterwards can only come from the
    // registry.
    Settings = DefaultSettings();
    LoadSettings();
    EXPECT_TRUE(SameRecord(Settings, stored));
}

TEST_F(SettingsKey, ValueOfWrongTypeOrSizeKeepsTheDefault)
{
    struct Case {
        const char* name;
        DWORD type;
        std::string bytes;
    };
    // Each case breaks one value with a wrong type or size; CurrencyPair must be exactly 40 bytes,
    // so both 39 and 41 bytes are refused.
    const Case cases[] = {
        {"DecimalPlace", REG_BINARY, std::string("\4\0\0\0", 4)},
        {"DecimalPlace", REG_QWORD, std::string("\4\0\0\0\0\0\0\0", 8)},
        {"DomesticCurrency", REG_DWORD, std::string("EU", 2)},
        {"LastForeignCurrency", REG_SZ, std::string("CHF\0", 4)},
        {"CurrencyPair", REG_BINARY, std::string(39, 'X')},
        {"CurrencyPair", REG_BINARY, std::string(41, 'X')},
        {"CurrencyPair", REG_DWORD, std::string("EUR\0", 4)},
    };
    const SettingsRecord defaults = DefaultSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " of type " + std::to_string(c.type) + ", " +
                     std::to_string(c.bytes.size()) + " bytes");
        // A full stored set is saved first, so each case overwrites only one value and the others
        // still differ from the defaults.
        Settings = StoredSettings();
        SaveSettings();
        WriteSetting(c.name, c.type, c.bytes);
        ASSERT_TRUE(ReadSetting(c.name).present);

        // Every field but the broken one takes the stored value.
        SettingsRecord expected = StoredSettings();
        const std::string name = c.name;
        if (name == "DecimalPlace")
            expected.DecimalPlace = defaults.DecimalPlace;
        else if (name == "DomesticCurrency")
            expected.DomesticCurrency = defaults.DomesticCurrency;
        else if (name == "LastForeignCurrency")
            expected.LastForeignCurrency = defaults.LastForeignCurrency;
        else
            std::memcpy(expected.RecentPairs, defaults.RecentPairs, sizeof expected.RecentPairs);

        Settings = DefaultSettings();
        LoadSettings();
        EXPECT_TRUE(SameRecord(Settings, expected));
    }
}

// The five values only, until the user has changed the board's list; then
// the list in its order, four bytes a code, an empty list as no bytes.
TEST_F(SettingsKey, BoardCurrenciesAreWrittenOnceChanged)
{
    // The list is known but not marked changed, so saving must write only the five settings
    // values.
    BoardCurrencies.count = 2;
    BoardCurrencies.codes[0] = CurrencyCodeOf("CHF");
    BoardCurrencies.codes[1] = CurrencyCodeOf("NOK");
    BoardCurrencies.known = true;
    SaveSettings();
    EXPECT_EQ(e2e::SettingNames(), (std::vector<std::string>{"CurrencyPair", "DecimalPlace", "DomesticCurrency",
                                                             "LastDomesticCurrency", "LastForeignCurrency"}));
    // Once the list is marked changed, saving writes it in order, four bytes a code.
    BoardCurrencies.changed = true;
    SaveSettings();
    RegistryValue value = ReadSetting("BoardCurrencies");
    EXPECT_EQ(value.type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(value.bytes, std::string("CHF\0NOK\0", 8));
    BoardCurrencyList list;
    EXPECT_TRUE(LoadBoardCurrencies(list));
    EXPECT_EQ(KeptCodes(list), "CHF NOK");

    // An empty list is saved as a zero-length value, and it reads back as a success with a count
    // of 0.
    BoardCurrencies.count = 0;
    SaveSettings();
    EXPECT_EQ(ReadSetting("BoardCurrencies").bytes, "");
    EXPECT_TRUE(LoadBoardCurrencies(list));
    EXPECT_EQ(list.count, 0u);
}

TEST_F(SettingsKey, BoardCurrenciesOfAnyShapeAreReadSafely)
{
    std::string many;
    for (int i = 0; i < 300; ++i)
        many += std::string{'A', static_cast<char>('A' + i / 26), static_cast<char>('A' + i % 26), '\0'};
    const struct {
        const char* what;
        DWORD type;
        std::string bytes;
        bool read;
        const char* codes;
    } cases[] = {
        {"short", REG_BINARY, "EU", false, ""},
        {"odd length", REG_BINARY, std::string("CHF\0NOK\0NO", 10), true, "CHF NOK"},
        {"unknown codes", REG_BINARY, std::string("chf\0\x80\x81\x82\0NOK\0", 12), true, "NOK"},
        {"longer than the list", REG_BINARY, many, true, nullptr},
        {"longer than any list", REG_BINARY, std::string(65537, 'A'), false, ""},
        {"wrong type", REG_DWORD, std::string("CHF\0", 4), false, ""},
        {"a text", REG_SZ, std::string("CHF\0", 4), false, ""},
    };
    // LoadSettings creates the settings key, so the key is there for the writes below and for the
    // open at the end.
    LoadSettings();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSetting("BoardCurrencies", c.type, c.bytes);
        BoardCurrencyList list;
        EXPECT_EQ(LoadBoardCurrencies(list), c.read);
        if (c.codes) {
            EXPECT_EQ(KeptCodes(list), c.codes);
        } else {
            ASSERT_EQ(list.count, BOARD_CURRENCY_CAPACITY);
            EXPECT_EQ(std::memcmp(list.codes, many.data(), 4 * BOARD_CURRENCY_CAPACITY), 0);
        }
    }
    // Deleting the value afterwards checks that a missing value reads as a failure, unlike an
    // empty one.
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, SETTINGS_KEY, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    RegDeleteValueA(key, "BoardCurrencies");
    RegCloseKey(key);
    BoardCurrencyList list;
    EXPECT_FALSE(LoadBoardCurrencies(list)) << "a missing value";
}

}  // namespace
