// The main window hands the currency board its domestic currency (the base),
// the amounts it holds and the decimals, lends it the currency names of its
// lists, and takes a row the user chooses there as its foreign currency.
#include "ui/main/board_link_win32.h"

#include "conversion/conversion.h"
#include "settings/settings.h"
#include "ui/board/board_win32.h"
#include "ui/main/main_handles_win32.h"
#include "ui/main/selection_win32.h"

namespace {

board::Followed MainWindowState()
{
    const ConversionStateRecord& state = ConversionState;
    board::Followed now;
    now.base = state.DomesticCodeRef;
    now.foreign = state.ForeignCodeRef;
    now.baseAmount = state.DomesticAmount;
    now.foreignAmount = state.ForeignAmount;
    now.pairRate = state.CurrentRate;
    now.amountsHeld = state.AmountsHeld;
    now.decimals = Settings.DecimalPlace;
    return now;
}

// The lists hold the names in table order; a name longer than capacity
// allows is cut.
bool ReadCurrencyName(int32_t index, char* name, uint32_t capacity)
{
    char whole[256];
    const LRESULT length = SendMessageA(DomesticList, CB_GETLBTEXTLEN, index, 0);
    if (capacity == 0 || length < 0 || length >= static_cast<LRESULT>(sizeof whole) ||
        SendMessageA(DomesticList, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(whole)) < 0)
        return false;
    lstrcpynA(name, whole, static_cast<int>(capacity));
    return true;
}

// As a pair command chooses: the program's own box updates are no typing.
void ChooseForeign(CurrencyCode code)
{
    const WORD saved = EnterFocusGuard();
    SelectCurrencyByCode(ForeignList, code);
    LeaveFocusGuard(saved);
}

}  // namespace

void OpenBoardOfMainWindow(HWND window)
{
    OpenCurrencyBoard(BoardLinks{window, ReadCurrencyName, ChooseForeign}, MainWindowState());
}

void HandStateToBoard()
{
    FollowOwner(MainWindowState());
}
