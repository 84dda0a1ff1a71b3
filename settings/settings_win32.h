// The registry store of the settings (Windows only): read once at start,
// written once at exit.
#ifndef KELVIX_SETTINGS_WIN32_H
#define KELVIX_SETTINGS_WIN32_H

#include "settings/settings.h"

void LoadSettings();
void SaveSettings();

#endif
