// Win32 edge of the conversion: reads the list selection and the typed text,
// hands them to the core and applies its texts and enable states.
#include "conversion/conversion_win32.h"

#include "conversion/conversion.h"
#include "ratedata/files/rate_table.h"
#include "resources/resource.h"
#include "settings/settings.h"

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

HWND AmountBox(const ConversionControls& controls, int side)
{
    return side == DOMESTIC_SIDE ? controls.domesticAmountBox : controls.foreignAmountBox;
}

void SetText(HWND window, const char* text)
{
    SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

void ApplyAmountText(const ConversionControls& controls, const AmountText& amount)
{
    if (amount.box != 0)
        SetText(AmountBox(controls, amount.box), amount.text);
}

// The information text of an available rate, composed in the usual buffer,
// or, when the loaded date and time texts make it longer, in a block of
// exactly its length. Short of memory, the text is shown cut.
void ShowInformationText(HWND infoBox, const ExchangeRate& rate)
{
    char text[INFORMATION_TEXT_CAPACITY];
    const size_t length = ComposeInformationText(RateTable, ConversionState, rate, text, sizeof text);
    void* block = length < sizeof text ? nullptr : VirtualAlloc(nullptr, length + 1, MEM_COMMIT, PAGE_READWRITE);
    if (!block) {
        SetText(infoBox, text);
        return;
    }
    ComposeInformationText(RateTable, ConversionState, rate, static_cast<char*>(block), length + 1);
    SetText(infoBox, static_cast<const char*>(block));
    VirtualFree(block, 0, MEM_RELEASE);
}

void EnableAmountBoxes(const ConversionControls& controls, BOOL enable)
{
    EnableWindow(controls.domesticAmountBox, enable);
    EnableWindow(controls.foreignAmountBox, enable);
}

}  // namespace

void OnCurrencySelected(const ConversionControls& controls, HWND list, int listId)
{
    const auto selection = static_cast<int32_t>(SendMessageA(list, CB_GETCURSEL, 0, 0));
    const SelectionOutcome outcome =
        SelectCurrency(ConversionState, RateTable, SideOfControl(listId), selection, Settings.DecimalPlace);
    if (!outcome.handled)
        return;
    if (!outcome.rateAvailable) {
        EnableAmountBoxes(controls, FALSE);
        SetText(controls.infoBox, NOT_AVAILABLE_TEXT);
        return;
    }
    ShowInformationText(controls.infoBox, outcome.rate);
    EnableAmountBoxes(controls, TRUE);
    ApplyAmountText(controls, outcome.amount);
}

void OnAmountEdited(const ConversionControls& controls, HWND box, int boxId, int focusedId)
{
    const int side = SideOfControl(boxId);
    if (!AmountEditApplies(side, SideOfControl(focusedId)))
        return;
    char text[AMOUNT_TEXT_CAPACITY] = "";
    SendMessageA(box, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    const int target = ConvertTypedAmount(ConversionState, side, text, Settings.DecimalPlace);
    if (target != 0)
        SetText(AmountBox(controls, target), text);
}

void ReformatAmounts(const ConversionControls& controls)
{
    ApplyAmountText(controls, ReformatAmount(ConversionState, FOREIGN_SIDE, Settings.DecimalPlace));
    ApplyAmountText(controls, ReformatAmount(ConversionState, DOMESTIC_SIDE, Settings.DecimalPlace));
}

void OnCurrencyListsRefilled(const ConversionControls& controls)
{
    ForgetSelection(ConversionState);
    SetText(controls.infoBox, "");
    EnableAmountBoxes(controls, FALSE);
}
