// The two currency lists as a load of the rate table refills them: both
// emptied, then every currency name added to each.
#include "ui/handles_win32.h"
#include "ui/ui_win32.h"

namespace {

void ResetLists(void*)
{
    SendMessageA(DomesticList, CB_RESETCONTENT, 0, 0);
    SendMessageA(ForeignList, CB_RESETCONTENT, 0, 0);
}

void AddName(void*, const char* name)
{
    SendMessageA(DomesticList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    SendMessageA(ForeignList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
}

}  // namespace

const CurrencyListHooks CURRENCY_LISTS{nullptr, ResetLists, AddName};
