/* Resource and command ids shared by kelvix.rc and the program. Ids only. */
#ifndef KELVIX_RESOURCE_H
#define KELVIX_RESOURCE_H

#define IDI_KELVIX 2
#define IDR_MAINMENU 3
#define IDR_ACCELERATORS 3
#define IDD_ABOUT 4
#define IDR_BOARD_MENU 7
#define IDD_BOARD_PICKER 8

#define IDM_ABOUT 32
#define IDM_UPDATE_RATES 33
#define IDM_EXIT 34
#define IDM_RATE_HISTORY 35
#define IDM_CURRENCY_BOARD 36
#define IDM_SET_DOMESTIC 48
#define IDM_PAIR_1 49
#define IDM_PAIR_2 50
#define IDM_PAIR_3 51
#define IDM_PAIR_4 52
#define IDM_PAIR_5 53
#define IDM_SAVE_DOMESTIC 54
#define IDM_SAVE_PAIR 55
#define IDM_DECIMALS_0 64
#define IDM_DECIMALS_1 65
#define IDM_DECIMALS_2 66
#define IDM_DECIMALS_3 67
#define IDM_DECIMALS_4 68
#define IDM_DECIMALS_MORE 69

#define IDC_STATIC_TEXT -1

/* The main window's controls. A list and the amount box below it share an
   id; the notification code tells them apart. */
#define IDC_DOMESTIC 1
#define IDC_FOREIGN 2
#define IDC_INFO 3
#define IDC_LABEL_DOMESTIC 1
#define IDC_LABEL_DOMESTIC_UNIT 2
#define IDC_LABEL_FOREIGN 3
#define IDC_LABEL_FOREIGN_UNIT 4
#define IDC_LABEL_INFO 5

/* The rate history window's controls. */
#define IDC_RANGE_30 101
#define IDC_RANGE_90 102
#define IDC_RANGE_365 103
#define IDC_RANGE_1825 104
#define IDC_RANGE_3650 105
#define IDC_RETRY 106
#define IDC_CHART 107

/* The currency board: its list, the picker's controls, the context menu's
   commands (the sort commands in column order). */
#define IDC_BOARD_LIST 201
#define IDC_PICKER_QUERY 202
#define IDC_PICKER_LIST 203
#define IDM_BOARD_ADD 210
#define IDM_BOARD_REMOVE 211
#define IDM_BOARD_UP 212
#define IDM_BOARD_DOWN 213
#define IDM_BOARD_COPY 214
#define IDM_BOARD_SELECT_ALL 215
#define IDM_BOARD_CHOOSE 216
#define IDM_BOARD_SORT_FIRST 220
#define IDM_BOARD_SORT_NAME 220
#define IDM_BOARD_SORT_CODE 221
#define IDM_BOARD_SORT_AMOUNT 222
#define IDM_BOARD_SORT_RATE 223
#define IDM_BOARD_SORT_DATE 224
#define IDM_BOARD_SORT_TIME 225
#define IDM_BOARD_SORT_AGE 226

#endif
