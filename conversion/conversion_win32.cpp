// Win32 edge of the conversion: reads the list selection and the typed text,
// hands them to the core and applies its texts and enable states.
#include "conversion/conversion_win32.h"

#include "conversion/conversion.h"
#include "ratedata/rate_table.h"
#include "settings/settings.h"
#include "ui/handles.h"

namespace {

HWND AmountBox(int side)
{
    return side == DOMESTIC_SIDE ? DomesticAmountBox : ForeignAmountBox;
}

void SetText(HWND window, const char* text)
{
    SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

void ApplyAmountText(const AmountText& amount)
{
    if (amount.box != 0)
        SetText(AmountBox(amount.box), amount.text);
}

void EnableAmountBoxes(BOOL enable)
{
    EnableWindow(DomesticAmountBox, enable);
    EnableWindow(ForeignAmountBox, enable);
}

} // namespace

void OnCurrencySelected(LPARAM list, WPARAM wParam)
{
    const auto selection = static_cast<int32_t>(
        SendMessageA(reinterpret_cast<HWND>(list), CB_GETCURSEL, 0, 0));
    const SelectionOutcome outcome =
        SelectCurrency(ConversionState, RateTable, LOWORD(wParam), selection, Settings.DecimalPlace);
    if (!outcome.handled)
        return;
    if (!outcome.rateAvailable) {
        EnableAmountBoxes(FALSE);
        SetText(InfoBox, outcome.information.c_str());
        return;
    }
    SetText(InfoBox, outcome.information.c_str());
    EnableAmountBoxes(TRUE);
    ApplyAmountText(outcome.amount);
}

void OnAmountEdited(LPARAM box, WPARAM wParam)
{
    const int id = LOWORD(wParam);
    if (!AmountEditApplies(ConversionState, id, FocusedAmountId))
        return;
    char text[AMOUNT_TEXT_CAPACITY] = "";
    SendMessageA(reinterpret_cast<HWND>(box), WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    const int target = ConvertTypedAmount(ConversionState, id, text, Settings.DecimalPlace);
    if (target != 0)
        SetText(AmountBox(target), text);
}

void RecomputeForeignAmount()
{
    ApplyAmountText(RecomputeForeign(ConversionState, Settings.DecimalPlace));
}

void RecomputeDomesticAmount()
{
    ApplyAmountText(RecomputeDomestic(ConversionState, Settings.DecimalPlace));
}
