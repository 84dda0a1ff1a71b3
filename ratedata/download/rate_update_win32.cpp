// The update (page, currency list, quotes, both files) and the two ways the
// user reaches it: the start-up check and the Update Exchange Rate command.
// A download replaces the data files only once the new pair is known to load.
#include <windows.h>

#include "ratedata/download/rate_update_win32.h"

#include "currency/page_layout.h"
#include "ratedata/download/currency_options.h"
#include "ratedata/download/service_address.h"
#include "ratedata/download/update_area.h"
#include "ratedata/files/data_pair_win32.h"
#include "ratedata/files/rate_files_win32.h"
#include "resources/product_names.h"

namespace {

constexpr char CAPTION[] = "Kelvix";
constexpr char NO_DATA_TEXT[] = "There is currently no exchange rate \r\non your computer. Do you want to \r\n"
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
static_assert(NO_DATA_STYLE == 0x24 && CONFIRM_STYLE == 0x21 && SUCCESS_STYLE == 0x10000 && FAILURE_STYLE == 0x10030);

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
    CurrencyRegion region;
    if (!FindCurrencyRegion(block, size, FORM_MARKER, &region)) {
        return 0;
    }
    // The page bytes after the list's region are never read again: the list
    // may take them, growing down from the block's end.
    CurrencyOption* const listTop = reinterpret_cast<CurrencyOption*>(block + WORK_AREA_SIZE);
    const auto regionEnd = static_cast<uint32_t>(region.start + region.length - block);
    uint32_t count = 0;
    if (!ExtractRegionOptions(region, listTop, UpdateListRoom(WORK_AREA_SIZE, regionEnd), &count) || count == 0 ||
        !WriteCurrencyFile(directory, NEW_CURRENCY_FILE_NAME, listTop, count)) {
        return 0;
    }
    char* const urlsEnd = BuildQuoteUrls(block, block + UpdateUrlLimit(WORK_AREA_SIZE, count), listTop, count);
    if (!urlsEnd) {
        return 0;
    }
    const uint32_t room = UpdateResponseRoom(WORK_AREA_SIZE, static_cast<uint32_t>(urlsEnd - block));
    return DownloadQuotes(directory, NEW_RATE_FILE_NAME, reinterpret_cast<QuoteUrlTable>(block), urlsEnd, room,
                          timeouts);
}

// The download the user has just agreed to, under the wait cursor (the
// question box showed the arrow): the window answers nothing while it runs.
uint32_t UpdateUnderWaitCursor()
{
    HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    const uint32_t done = UpdateRates();
    SetCursor(previous);
    return done;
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
    const DataFileOps folder = DataFolderOps(directory);
    if (!PrepareDataPair(folder)) {
        return 0;
    }
    char* const block = static_cast<char*>(VirtualAlloc(nullptr, WORK_AREA_SIZE, MEM_COMMIT, PAGE_READWRITE));
    if (!block) {
        return 0;
    }
    const uint32_t downloaded = DownloadIntoWorkArea(block, directory, timeouts);
    VirtualFree(block, 0, MEM_RELEASE);

    if (!downloaded || !CheckDownloadedFiles(directory, NEW_CURRENCY_FILE_NAME, NEW_RATE_FILE_NAME)) {
        DiscardNewPair(folder);
        return 0;
    }
    return ReplaceDataPair(folder);
}

uint32_t UpdateRates()
{
    return DataDirectoryReady ? UpdateRatesInFolder(DataDirectory, INTERNET_TIMEOUTS) : 0;
}

void StartupDataCheck(HWND window, const CurrencyListHooks& lists)
{
    if (!MakeDataDirectory(DataDirectory, KELVIX_MAKER_NAME, KELVIX_PRODUCT_NAME)) {
        return;
    }
    DataDirectoryReady = true;
    // A replacement that a crash stopped is finished or undone first; a pair
    // that might be mixed is never loaded.
    if (RecoverDataPair(DataFolderOps(DataDirectory)) && LoadRateTable(lists)) {
        return;
    }
    if (MessageBoxA(window, NO_DATA_TEXT, CAPTION, NO_DATA_STYLE) != IDYES) {
        return;
    }
    if (ShowResult(window, UpdateUnderWaitCursor())) {
        LoadRateTable(lists);
    }
}

uint32_t ConfirmAndUpdateRates(HWND window)
{
    if (MessageBoxA(window, CONFIRM_TEXT, CAPTION, CONFIRM_STYLE) != IDOK) {
        return 0;
    }
    return ShowResult(window, UpdateUnderWaitCursor());
}
