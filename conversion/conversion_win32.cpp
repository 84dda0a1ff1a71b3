// Win32 edge of the conversion: reads the list selection and the typed text,
// hands them to the core and applies its texts and enable states.
#include "conversion/conversion_win32.h"

#include "conversion/conversion.h"
#include "ratedata/rate_table.h"
#include "resources/resource.h"
#include "settings/settings.h"
#include "ui/handles.h"

namespace {

// The side of a list's or an amount box's id; 0 for any other control.
int SideOfControl(int id)
{
    switch (id) {
    case IDC_DOMESTIC: return DOMESTIC_SIDE;
    case IDC_FOREIGN: return FOREIGN_SIDE;
    }
    return 0;
}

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

// The information text of an available rate, composed in the usual buffer,
// or, when the loaded date and time texts make it longer, in a block of
// exactly its length. Short of memory, the text is shown cut.
void ShowInformationText(const ExchangeRate& rate)
{
    char text[INFORMATION_TEXT_CAPACITY];
    const size_t length = ComposeInformationText(RateTable, ConversionState, rate, text, sizeof text);
    void* block = length < sizeof text
                      ? nullptr
                      : VirtualAlloc(nullptr, length + 1, MEM_COMMIT, PAGE_READWRITE);
    if (!block) {
        SetText(InfoBox, text);
        return;
    }
    ComposeInformationText(RateTable, ConversionState, rate, static_cast<char*>(block), length + 1);
    SetText(InfoBox, static_cast<const char*>(block));
    VirtualFree(block, 0, MEM_RELEASE);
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
        SelectCurrency(ConversionState, RateTable, SideOfControl(LOWORD(wParam)), selection,
                       Settings.DecimalPlace);
    if (!outcome.handled)
        return;
    if (!outcome.rateAvailable) {
        EnableAmountBoxes(FALSE);
        SetText(InfoBox, NOT_AVAILABLE_TEXT);
        return;
    }
    ShowInformationText(outcome.rate);
    EnableAmountBoxes(TRUE);
    ApplyAmountText(outcome.amount);
}

void OnAmountEdited(LPARAM box, WPARAM wParam)
{
    const int side = SideOfControl(LOWORD(wParam));
    if (!AmountEditApplies(ConversionState, side, SideOfControl(FocusedAmountId)))
        return;
    char text[AMOUNT_TEXT_CAPACITY] = "";
    SendMessageA(reinterpret_cast<HWND>(box), WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    const int target = ConvertTypedAmount(ConversionState, side, text, Settings.DecimalPlace);
    if (target != 0)
        SetText(AmountBox(target), text);
}

void ReformatAmounts()
{
    ApplyAmountText(ReformatAmount(ConversionState, FOREIGN_SIDE, Settings.DecimalPlace));
    ApplyAmountText(ReformatAmount(ConversionState, DOMESTIC_SIDE, Settings.DecimalPlace));
}
