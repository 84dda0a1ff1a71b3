// The menu commands: update, rate history, currency board, exit, the domestic
// default, the recent pairs, decimal places, the two save commands and About.
#include "ui/main/commands_win32.h"

#include "conversion/conversion_win32.h"
#include "ratedata/files/rate_files_win32.h"
#include "resources/resource.h"
#include "settings/settings.h"
#include "ui/handles_win32.h"
#include "ui/history/history_win32.h"
#include "ui/main/about_win32.h"
#include "ui/main/board_link_win32.h"
#include "ui/main/currency_lists_win32.h"
#include "ui/main/main_handles_win32.h"
#include "ui/main/menu_text.h"
#include "ui/main/menu_win32.h"
#include "ui/main/notifications_win32.h"
#include "ui/main/selection_win32.h"
#include "ui/main/update_boxes_win32.h"

namespace {

// The refilled lists disable the amount boxes until the pair is selected
// again: the keyboard focus goes back where it was, or to the domestic list
// when no pair could be selected.
void KeepFocus(HWND focus)
{
    if (focus && GetFocus() != focus)
        SetFocus(IsWindowEnabled(focus) ? focus : DomesticList);
}

void UpdateExchangeRate(HWND window)
{
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    if (ConfirmAndUpdateRates(window)) {
        HWND focus = GetFocus();
        RememberCurrentPair();
        LoadRateTable(CURRENCY_LISTS);
        SelectCurrencyByCode(DomesticList, Settings.LastDomesticCurrency);
        SelectCurrencyByCode(ForeignList, Settings.LastForeignCurrency);
        KeepFocus(focus);
    }
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
}

void SelectDomesticDefault()
{
    WORD saved = EnterFocusGuard();
    SelectCurrencyByCode(DomesticList, Settings.DomesticCurrency);
    LeaveFocusGuard(saved);
}

// Foreign first, then domestic: the domestic box's amount carries over.
void SelectRecentPair(WORD id)
{
    WORD saved = EnterFocusGuard();
    const CurrencyPair& pair = Settings.RecentPairs[id - IDM_PAIR_1];
    SelectCurrencyByCode(ForeignList, pair.foreign);
    SelectCurrencyByCode(DomesticList, pair.domestic);
    LeaveFocusGuard(saved);
}

void SelectDecimalPlace(HWND window, WORD id)
{
    WORD saved = EnterFocusGuard();
    HMENU menu = GetMenu(window);
    CheckMenuItem(menu, ui::DecimalMenuId(Settings.DecimalPlace), MF_BYCOMMAND | MF_UNCHECKED);
    Settings.DecimalPlace = ui::DecimalPlaceForCommand(id);
    CheckMenuItem(menu, id, MF_BYCOMMAND | MF_CHECKED);
    // Reformatted from the held amounts: converting there and back would
    // change what was typed (100 could come back as 99.9999).
    ReformatAmounts(MainConversionControls());
    LeaveFocusGuard(saved);
    HandStateToBoard();
    HandSubjectToHistory();
}

void SaveDomesticCurrency(HWND window)
{
    if (SelectedDomestic(&Settings.DomesticCurrency))
        RefreshMenu(window);
}

void SaveCurrencyPair(HWND window)
{
    CurrencyCode domestic;
    CurrencyCode foreign;
    if (!SelectedPair(&domestic, &foreign))
        return;
    PushFrontRecentPair(Settings, domestic, foreign);
    RefreshMenu(window);
}

void ShowAbout(HWND window)
{
    DialogBoxParamA(ModuleInstance, MAKEINTRESOURCEA(IDD_ABOUT), window, AboutDialogProc, 0);
}

}  // namespace

LRESULT OnMenuCommand(HWND window, WORD id)
{
    switch (id) {
    case IDM_UPDATE_RATES: UpdateExchangeRate(window); break;
    case IDM_RATE_HISTORY: OpenRateHistory(window, MainHistorySubject(), MainAmountBoxes()); break;
    case IDM_CURRENCY_BOARD: OpenBoardOfMainWindow(window); break;
    case IDM_EXIT: DestroyWindow(window); break;
    case IDM_SET_DOMESTIC: SelectDomesticDefault(); break;
    case IDM_PAIR_1:
    case IDM_PAIR_2:
    case IDM_PAIR_3:
    case IDM_PAIR_4:
    case IDM_PAIR_5: SelectRecentPair(id); break;
    case IDM_DECIMALS_0:
    case IDM_DECIMALS_1:
    case IDM_DECIMALS_2:
    case IDM_DECIMALS_3:
    case IDM_DECIMALS_4:
    case IDM_DECIMALS_MORE: SelectDecimalPlace(window, id); break;
    case IDM_SAVE_DOMESTIC: SaveDomesticCurrency(window); break;
    case IDM_SAVE_PAIR: SaveCurrencyPair(window); break;
    case IDM_ABOUT: ShowAbout(window); break;
    }
    return 0;
}
