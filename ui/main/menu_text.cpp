// Composition of the relabelled menu items and the decimal-place mapping.
#include "ui/main/menu_text.h"

#include "resources/resource.h"

namespace ui {
namespace {

// Appends text to label at *length (the callers' texts always fit).
void Append(char* label, int* length, const char* text)
{
    while (*text)
        label[(*length)++] = *text++;
    label[*length] = '\0';
}

// A code's bytes up to its first NUL (at most four).
void AppendCode(char* label, int* length, CurrencyCode code)
{
    char text[5];
    CurrencyCodeToText(code, text);
    Append(label, length, text);
}

}  // namespace

void ComposeDomesticLabel(CurrencyCode domestic, char label[MENU_LABEL_SIZE])
{
    int length = 0;
    Append(label, &length, "Set Domestic Currency (");
    AppendCode(label, &length, domestic);
    Append(label, &length, ")");
}

void ComposePairLabel(const CurrencyPair& pair, char label[MENU_LABEL_SIZE])
{
    int length = 0;
    AppendCode(label, &length, pair.domestic);
    Append(label, &length, "-");
    AppendCode(label, &length, pair.foreign);
}

uint32_t DecimalMenuId(uint32_t decimalPlace)
{
    return decimalPlace <= 4 ? IDM_DECIMALS_0 + decimalPlace : IDM_DECIMALS_MORE;
}

uint32_t DecimalPlaceForCommand(uint32_t id)
{
    return id == IDM_DECIMALS_MORE ? 16 : id - IDM_DECIMALS_0;
}

}  // namespace ui
