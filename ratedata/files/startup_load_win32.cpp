// The start-up load: the data folder made once per run, a replacement of the
// data files that a crash stopped finished or undone, then the table loaded.
// It shows nothing; the user interface says what its outcome means.
#include <windows.h>

#include "ratedata/files/data_pair_win32.h"
#include "ratedata/files/rate_files_win32.h"
#include "resources/product_names.h"

bool DataDirectoryReady = false;

StartupData LoadStartupData(const CurrencyListHooks& lists)
{
    DataDirectoryReady = MakeDataDirectory(DataDirectory, KELVIX_MAKER_NAME, KELVIX_PRODUCT_NAME) != 0;
    if (!DataDirectoryReady) {
        return StartupData::NO_FOLDER;
    }
    // A pair that might be mixed is never loaded.
    if (RecoverDataPair(DataFolderOps(DataDirectory)) && LoadRateTable(lists)) {
        return StartupData::LOADED;
    }
    return StartupData::NOT_LOADED;
}
