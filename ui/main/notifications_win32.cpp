// The frame's routing of control notifications: list selections under the
// focus guard, typed amounts, which amount box has the focus, and a list
// about to open. The
// conversion edge is handed the boxes and the focused id from here.
#include "ui/main/notifications_win32.h"

#include "conversion/conversion.h"
#include "conversion/conversion_win32.h"
#include "resources/resource.h"
#include "settings/settings.h"
#include "ui/handles_win32.h"
#include "ui/history/history_win32.h"
#include "ui/main/board_link_win32.h"
#include "ui/main/currency_lists_win32.h"
#include "ui/main/input_win32.h"
#include "ui/main/main_handles_win32.h"
#include "ui/main/selection_win32.h"

namespace {

// A list's selection, user's or programmatic, with the amount boxes' own
// change notifications ignored for its duration; the rate history and the
// currency board follow.
void OnListSelection(WPARAM wParam, LPARAM lParam)
{
    WORD saved = EnterFocusGuard();
    OnCurrencySelected(MainConversionControls(), reinterpret_cast<HWND>(lParam), LOWORD(wParam));
    LeaveFocusGuard(saved);
    HandSubjectToHistory();
    HandStateToBoard();
}

void OnAmountChange(WPARAM wParam, LPARAM lParam)
{
    OnAmountEdited(MainConversionControls(), reinterpret_cast<HWND>(lParam), LOWORD(wParam), FocusedAmountId);
    HandStateToBoard();
    HandSubjectToHistory();
}

// An edit box got the focus; an amount box selects its whole text.
void OnEditFocus(WPARAM wParam, LPARAM lParam)
{
    FocusedAmountId = LOWORD(wParam);
    if (FocusedAmountId == IDC_DOMESTIC || FocusedAmountId == IDC_FOREIGN)
        OnAmountBoxFocus(reinterpret_cast<HWND>(lParam));
}

}  // namespace

ConversionControls MainConversionControls()
{
    return ConversionControls{DomesticAmountBox, ForeignAmountBox, InfoBox};
}

ui::HistorySubject MainHistorySubject()
{
    const ConversionStateRecord& state = ConversionState;
    ui::HistorySubject subject;
    if (state.DomesticIndex >= 0 && state.ForeignIndex >= 0 && state.CurrentRate != 0)
        subject.pair = HistoryPair{state.DomesticCodeRef, state.ForeignCodeRef};
    subject.amount = state.DomesticAmount;
    subject.amountHeld = state.AmountsHeld && state.PendingSide == 0;
    subject.decimals = Settings.DecimalPlace;
    return subject;
}

RECT MainAmountBoxes()
{
    RECT domestic = {};
    RECT foreign = {};
    RECT both = {};
    GetWindowRect(DomesticAmountBox, &domestic);
    GetWindowRect(ForeignAmountBox, &foreign);
    UnionRect(&both, &domestic, &foreign);
    return both;
}

void HandSubjectToHistory()
{
    HandHistorySubject(MainWindow, MainHistorySubject());
}

LRESULT OnControlNotification(WPARAM wParam, LPARAM lParam)
{
    switch (HIWORD(wParam)) {
    case CBN_SELCHANGE: OnListSelection(wParam, lParam); break;
    case EN_CHANGE: OnAmountChange(wParam, lParam); break;
    case EN_SETFOCUS: OnEditFocus(wParam, lParam); break;
    case EN_KILLFOCUS: FocusedAmountId = 0; break;
    case CBN_DROPDOWN: FitDroppedWidth(reinterpret_cast<HWND>(lParam)); break;
    }
    return 0;
}
