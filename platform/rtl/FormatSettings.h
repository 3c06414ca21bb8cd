#pragma once
// The process-wide locale settings that number and date conversions follow. On Windows they
// are read from the user's locale at start-up; on Linux they start as the en_GB defaults
// (".", "/", "dd/MM/yyyy"), the same as Wine under LC_ALL=en_GB.UTF-8. Tests may set them.
#include <string>
#include <utility>

#include "platform/rtl/ScopeExit.h"

struct TFormatSettings {
    char DecimalSeparator = '.';
    char DateSeparator = '/';
    std::string ShortDateFormat = "dd/MM/yyyy";
};

// The one set of settings of the process.
TFormatSettings& FormatSettings();

namespace rtl {

// Reloads FormatSettings() from the user's locale (Windows) or the defaults (Linux).
void LoadFormatSettingsFromLocale();

// Puts FormatSettings() back as they are now when the result goes out of scope; for tests and
// for code that changes a setting for the duration of one operation.
struct TRestoreFormatSettings {
    TFormatSettings Saved;
    void operator()() const { FormatSettings() = Saved; }
};
using TKeptFormatSettings = TScopeExit<TRestoreFormatSettings>;
[[nodiscard]] inline TKeptFormatSettings KeepFormatSettings() {
    return TKeptFormatSettings(TRestoreFormatSettings{FormatSettings()});
}

// Sets the short date format and puts the previous one back when the result goes out of scope.
[[nodiscard]] inline auto OverrideShortDateFormat(std::string format) {
    auto restore = TScopeExit(
        [saved = FormatSettings().ShortDateFormat] { FormatSettings().ShortDateFormat = saved; });
    FormatSettings().ShortDateFormat = std::move(format);
    return restore;
}

}  // namespace rtl
