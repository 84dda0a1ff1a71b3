// Selecting a currency by its code, remembering the selected pair, and the
// FocusedAmountId guard around the program's own list and box updates.
#include "ui/main/selection_win32.h"

#include "ratedata/files/rate_table.h"
#include "resources/resource.h"
#include "settings/settings.h"
#include "ui/handles_win32.h"
#include "ui/main/main_handles_win32.h"

namespace {

// list's selected index, or -1 when nothing is selected or it names no code
// of a complete table.
int SelectedIndex(HWND list)
{
    int index = static_cast<int>(SendMessageA(list, CB_GETCURSEL, 0, 0));
    if (!RateTable.usable || !RateTable.codes || index < 0 || index >= RateTable.CurrencyCount)
        return -1;
    return index;
}

}  // namespace

void SelectCurrencyByCode(HWND list, CurrencyCode code)
{
    int index = FindCurrencyIndex(RateTable, code);
    if (index < 0)
        return;
    SendMessageA(list, CB_SETCURSEL, index, 0);
    WORD id = list == ForeignList ? IDC_FOREIGN : IDC_DOMESTIC;
    SendMessageA(MainWindow, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

uint32_t SelectedPair(CurrencyCode* domestic, CurrencyCode* foreign)
{
    int d = SelectedIndex(DomesticList);
    int f = SelectedIndex(ForeignList);
    if (d < 0 || f < 0)
        return 0;
    *domestic = RateTable.codes[d];
    *foreign = RateTable.codes[f];
    return 1;
}

uint32_t SelectedDomestic(CurrencyCode* domestic)
{
    int d = SelectedIndex(DomesticList);
    if (d < 0)
        return 0;
    *domestic = RateTable.codes[d];
    return 1;
}

void RememberCurrentPair()
{
    SelectedPair(&Settings.LastDomesticCurrency, &Settings.LastForeignCurrency);
}

WORD EnterFocusGuard()
{
    WORD saved = FocusedAmountId;
    FocusedAmountId = 0;
    return saved;
}

void LeaveFocusGuard(WORD saved)
{
    FocusedAmountId = saved;
}
