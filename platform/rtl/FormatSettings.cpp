#include "platform/rtl/FormatSettings.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

TFormatSettings LocaleSettings() {
    TFormatSettings settings;  // the en_GB defaults
#ifdef _WIN32
    char buffer[128];
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, sizeof buffer) > 1)
        settings.DecimalSeparator = buffer[0];
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDATE, buffer, sizeof buffer) > 1)
        settings.DateSeparator = buffer[0];
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, buffer, sizeof buffer) > 1)
        settings.ShortDateFormat = buffer;
#endif
    return settings;
}

}  // namespace

TFormatSettings& FormatSettings() {
    // Loaded on first use, which static initialisers of other units may trigger as well.
    static TFormatSettings settings = LocaleSettings();
    return settings;
}

namespace rtl {

void LoadFormatSettingsFromLocale() { FormatSettings() = LocaleSettings(); }

}  // namespace rtl
