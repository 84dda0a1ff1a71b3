// The settings in the registry: HKEY_CURRENT_USER\Software\Morvane\Kelvix,
// read once at start (defaults written when the key is missing) and written
// once at exit; the board's kept currencies are read when the board first
// opens.
#include <windows.h>

#include <cstring>

#include "resources/product_names.h"
#include "settings/settings_win32.h"

namespace {

constexpr char SETTINGS_KEY[] = KELVIX_SETTINGS_KEY;
constexpr char BOARD_VALUE[] = "BoardCurrencies";
// A stored list longer than this is no list Kelvix wrote: it is not read.
constexpr DWORD BOARD_VALUE_LIMIT = 65536;

// The five values, in the order they are read and written.
struct SettingsValue {
    const char* name;
    DWORD type;
    void* field;
    DWORD size;
};

const SettingsValue SETTINGS_VALUES[] = {
    {"DecimalPlace", REG_DWORD, &Settings.DecimalPlace, sizeof Settings.DecimalPlace},
    {"DomesticCurrency", REG_DWORD, &Settings.DomesticCurrency, sizeof Settings.DomesticCurrency},
    {"LastDomesticCurrency", REG_DWORD, &Settings.LastDomesticCurrency, sizeof Settings.LastDomesticCurrency},
    {"LastForeignCurrency", REG_DWORD, &Settings.LastForeignCurrency, sizeof Settings.LastForeignCurrency},
    {"CurrencyPair", REG_BINARY, Settings.RecentPairs, sizeof Settings.RecentPairs},
};

// Copies a value into its field only when its type and size are exactly
// those of the field; anything else leaves the field as it was.
void ReadValue(HKEY key, const SettingsValue& value)
{
    BYTE data[sizeof Settings.RecentPairs];
    DWORD type = 0;
    DWORD size = value.size;
    if (value.size <= sizeof data && RegQueryValueExA(key, value.name, nullptr, &type, data, &size) == ERROR_SUCCESS &&
        type == value.type && size == value.size)
        std::memcpy(value.field, data, value.size);
}

}  // namespace

void LoadSettings()
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SETTINGS_KEY, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        SaveSettings();
        return;
    }
    for (const SettingsValue& value : SETTINGS_VALUES)
        ReadValue(key, value);
    RegCloseKey(key);
}

void SaveSettings()
{
    HKEY key;
    char noClass[] = "";
    if (RegCreateKeyExA(HKEY_CURRENT_USER, SETTINGS_KEY, 0, noClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return;
    for (const SettingsValue& value : SETTINGS_VALUES)
        RegSetValueExA(key, value.name, 0, value.type, static_cast<const BYTE*>(value.field), value.size);
    if (BoardCurrencies.changed)
        RegSetValueExA(key, BOARD_VALUE, 0, REG_BINARY, reinterpret_cast<const BYTE*>(BoardCurrencies.codes),
                       BoardCurrencies.count * sizeof(CurrencyCode));
    RegCloseKey(key);
}

// The value is read whole into a block of its own size, so a value longer
// than the list (too many codes) is still read as far as the list goes.
bool LoadBoardCurrencies(BoardCurrencyList& list)
{
    list.count = 0;
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SETTINGS_KEY, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    bool read = false;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key, BOARD_VALUE, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_BINARY &&
        size <= BOARD_VALUE_LIMIT) {
        // One byte more than asked: a value that grew meanwhile is refused.
        void* block = VirtualAlloc(nullptr, size + 1, MEM_COMMIT, PAGE_READWRITE);
        DWORD got = size + 1;
        if (block && RegQueryValueExA(key, BOARD_VALUE, nullptr, &type, static_cast<BYTE*>(block), &got) ==
                ERROR_SUCCESS && type == REG_BINARY && got <= size)
            read = ReadBoardCurrencies(static_cast<const unsigned char*>(block), got, list);
        if (block)
            VirtualFree(block, 0, MEM_RELEASE);
    }
    RegCloseKey(key);
    return read;
}
