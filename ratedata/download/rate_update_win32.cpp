// The update: page, currency list, quotes and both files, in one WorkArea.
// A download replaces the data files only once the new pair is known to load.
#include <windows.h>

#include "ratedata/download/rate_update_win32.h"

#include "currency/page_layout.h"
#include "ratedata/download/currency_options.h"
#include "ratedata/download/service_address.h"
#include "ratedata/download/update_area.h"
#include "ratedata/files/data_pair_win32.h"
#include "ratedata/files/rate_files_win32.h"

namespace {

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
