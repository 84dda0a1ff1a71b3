/* The maker's and the product's names as the program's profile uses them:
   the data folder %APPDATA%\Morvane\Kelvix and the registry key below. */
#ifndef KELVIX_PRODUCT_NAMES_H
#define KELVIX_PRODUCT_NAMES_H

#define KELVIX_MAKER_NAME "Morvane"
#define KELVIX_PRODUCT_NAME "Kelvix"
/* Under HKEY_CURRENT_USER. */
#define KELVIX_MAKER_KEY "Software\\" KELVIX_MAKER_NAME
#define KELVIX_SETTINGS_KEY KELVIX_MAKER_KEY "\\" KELVIX_PRODUCT_NAME

#endif
