// The update's four message boxes, owned by the main window: the offer of a
// download when the start-up load finds no data, the confirmation of Update
// Exchange Rate, and one result box after each download, which runs under the
// wait cursor. The rate data only report their results.
#include "ui/main/update_boxes_win32.h"

#include <windows.h>

#include "ratedata/download/rate_update_win32.h"
#include "ratedata/files/rate_files_win32.h"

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

void StartupDataCheck(HWND window, const CurrencyListHooks& lists)
{
    // Loaded, or no data folder to download into: nothing to say.
    if (LoadStartupData(lists) != StartupData::NOT_LOADED) {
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
