// RefreshMenu: the menu's domestic and pair labels and decimal check marks,
// rewritten from the settings.
#include "ui/main/menu_win32.h"

#include "resources/resource.h"
#include "settings/settings.h"
#include "ui/main/menu_text.h"

void RefreshMenu(HWND window)
{
    HMENU menu = GetMenu(window);
    char label[ui::MENU_LABEL_SIZE];
    ui::ComposeDomesticLabel(Settings.DomesticCurrency, label);
    // The same id is passed back, so only the text changes and the command still routes.
    ModifyMenuA(menu, IDM_SET_DOMESTIC, MF_BYCOMMAND | MF_STRING, IDM_SET_DOMESTIC, label);
    // Item IDM_PAIR_1 + pair labels RecentPairs[pair], the slot SelectRecentPair reads for that
    // id.
    for (int pair = 0; pair < RECENT_PAIR_COUNT; ++pair) {
        ui::ComposePairLabel(Settings.RecentPairs[pair], label);
        ModifyMenuA(menu, IDM_PAIR_1 + pair, MF_BYCOMMAND | MF_STRING, IDM_PAIR_1 + pair, label);
    }
    // All are cleared first, so only one stays checked; a stored 7 checks IDM_DECIMALS_MORE.
    for (UINT id = IDM_DECIMALS_0; id <= IDM_DECIMALS_MORE; ++id)
        CheckMenuItem(menu, id, MF_BYCOMMAND | MF_UNCHECKED);
    CheckMenuItem(menu, ui::DecimalMenuId(Settings.DecimalPlace), MF_BYCOMMAND | MF_CHECKED);
}
