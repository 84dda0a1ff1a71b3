// The update (page, currency list, quotes, both files) and the two ways the
// user reaches it: the start-up check and the Update Exchange Rate command.
// A download replaces the data files only once the new pair is known to load.
#include <windows.h>

#include "ratedata/rate_update_win32.h"

#include "ratedata/currency_options.h"
#include "ratedata/data_file_path_win32.h"
#include "ratedata/rate_files_win32.h"
#include "ratedata/service_address.h"
#include "ratedata/work_area.h"
#include "ui/handles.h"

namespace {

constexpr char CAPTION[] = "Kelvix";
constexpr char NO_DATA_TEXT[] =
    "There is currently no exchange rate \r\non your computer. Do you want to \r\n"
    "download the exchange rate from \r\nthe Internet now?";
constexpr char CONFIRM_TEXT[] =
    "Click OK to update the currency \r\nexchange rate now or click CANCEL to \r\nabort the operation.";
constexpr char SUCCESS_TEXT[] = "Exchange rate was downloaded successfully!";
constexpr char FAILURE_TEXT[] =
    "Sorry. I'm not able to download the \r\nexchange rate from the Internet.\r\n"
    "This maybe due to a broken internet connection\r\n or the exchange rate is no longer available \r\n"
    "on the Internet.  If this is the case, check \r\nour web-site for the latest version.";

constexpr UINT NO_DATA_STYLE = MB_YESNO | MB_ICONQUESTION;
constexpr UINT CONFIRM_STYLE = MB_OKCANCEL | MB_ICONQUESTION;
constexpr UINT SUCCESS_STYLE = MB_OK | MB_SETFOREGROUND;
constexpr UINT FAILURE_STYLE = MB_OK | MB_SETFOREGROUND | MB_ICONEXCLAMATION;
static_assert(NO_DATA_STYLE == 0x24 && CONFIRM_STYLE == 0x21 && SUCCESS_STYLE == 0x10000 &&
              FAILURE_STYLE == 0x10030);

constexpr char CURRENCY_FILE_NAME[] = "currency.dat";
constexpr char RATE_FILE_NAME[] = "rate.dat";

// Set by the start-up check once the data folder exists.
bool DataDirectoryReady = false;

// Steps of the download that share the WorkArea: the page, the currency list
// (written as the new currency file), the quote URLs and the new rate file.
uint32_t DownloadIntoWorkArea(char* block, const char* directory, const InternetTimeouts& timeouts)
{
    uint32_t size = WORK_AREA_SIZE;
    if (!HttpFetchWithTimeouts(CURRENCY_PAGE_URL, block, &size, USER_AGENT, timeouts)) {
        return 0;
    }
    // The list grows down from the block's end and must stay above the page and its NUL.
    CurrencyOption* const listTop = reinterpret_cast<CurrencyOption*>(block + WORK_AREA_SIZE);
    const uint32_t listRoom = (WORK_AREA_SIZE - size - 1) / sizeof(CurrencyOption);
    uint32_t count = 0;
    if (!ExtractCurrencyOptions(block, size, FORM_MARKER, listTop, listRoom, &count) || count == 0 ||
        !WriteCurrencyFile(directory, NEW_CURRENCY_FILE_NAME, listTop, count)) {
        return 0;
    }
    char* const urlsEnd = BuildQuoteUrls(block, reinterpret_cast<char*>(listTop - count), listTop, count);
    if (!urlsEnd) {
        return 0;
    }
    const uint32_t room = static_cast<uint32_t>(block + WORK_AREA_SIZE - urlsEnd);
    return DownloadQuotes(directory, NEW_RATE_FILE_NAME, reinterpret_cast<QuoteUrlTable>(block), urlsEnd, room,
                          timeouts);
}

uint32_t ReplaceFile(const char* directory, const char* newName, const char* name)
{
    char from[MAX_PATH];
    char to[MAX_PATH];
    return DataFilePath(from, directory, newName) && DataFilePath(to, directory, name) &&
           MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

void RemoveFile(const char* directory, const char* name)
{
    char path[MAX_PATH];
    if (DataFilePath(path, directory, name)) {
        DeleteFileA(path);
    }
}

// Puts the checked new pair in place of the old. Two renames are not one step:
// the second fails when another program holds currency.dat open, and the new
// rate.dat would then stand beside the old currency.dat (the same count of
// currencies loads without complaint, with every rate against the wrong
// name). So the old rate.dat is kept aside until both are in place, and put
// back when the currency file could not be replaced.
uint32_t ReplacePair(const char* directory)
{
    const uint32_t keptAside = ReplaceFile(directory, RATE_FILE_NAME, OLD_RATE_FILE_NAME);
    if (!keptAside && GetLastError() != ERROR_FILE_NOT_FOUND) {
        return 0;  // the old rate.dat cannot be moved: nothing has changed
    }
    if (ReplaceFile(directory, NEW_RATE_FILE_NAME, RATE_FILE_NAME) &&
        ReplaceFile(directory, NEW_CURRENCY_FILE_NAME, CURRENCY_FILE_NAME)) {
        RemoveFile(directory, OLD_RATE_FILE_NAME);
        return 1;
    }
    if (keptAside) {
        ReplaceFile(directory, OLD_RATE_FILE_NAME, RATE_FILE_NAME);
    } else {
        RemoveFile(directory, RATE_FILE_NAME);
    }
    return 0;
}

uint32_t ShowResult(HWND window, uint32_t downloaded)
{
    if (downloaded) {
        MessageBoxA(window, SUCCESS_TEXT, CAPTION, SUCCESS_STYLE);
    } else {
        MessageBoxA(window, FAILURE_TEXT, CAPTION, FAILURE_STYLE);
    }
    return downloaded;
}

}  // namespace

uint32_t UpdateRatesInFolder(const char* directory, const InternetTimeouts& timeouts)
{
    char* const block =
        static_cast<char*>(VirtualAlloc(nullptr, WORK_AREA_SIZE, MEM_COMMIT, PAGE_READWRITE));
    if (!block) {
        return 0;
    }
    uint32_t done = DownloadIntoWorkArea(block, directory, timeouts);
    VirtualFree(block, 0, MEM_RELEASE);

    done = done && CheckRateFiles(directory, NEW_CURRENCY_FILE_NAME, NEW_RATE_FILE_NAME) && ReplacePair(directory);
    if (!done) {
        RemoveFile(directory, NEW_CURRENCY_FILE_NAME);
        RemoveFile(directory, NEW_RATE_FILE_NAME);
    }
    return done;
}

uint32_t UpdateRates()
{
    return DataDirectoryReady ? UpdateRatesInFolder(DataDirectory, INTERNET_TIMEOUTS) : 0;
}

void StartupDataCheck(HWND window)
{
    MainWindow = window;
    if (!MakeDataDirectory(DataDirectory, "Morvane", "Kelvix")) {
        return;
    }
    DataDirectoryReady = true;
    if (LoadRateTable()) {
        return;
    }
    if (MessageBoxA(window, NO_DATA_TEXT, CAPTION, NO_DATA_STYLE) != IDYES) {
        return;
    }
    if (ShowResult(window, UpdateRates())) {
        LoadRateTable();
    }
}

uint32_t ConfirmAndUpdateRates(HWND window)
{
    if (MessageBoxA(window, CONFIRM_TEXT, CAPTION, CONFIRM_STYLE) != IDOK) {
        return 0;
    }
    return ShowResult(window, UpdateRates());
}
