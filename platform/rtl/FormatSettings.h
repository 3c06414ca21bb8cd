#pragma once
// The process-wide locale settings that number and date conversions follow. On Windows they
// are read from the user's locale at start-up; on Linux they start as the en_GB defaults
// (".", "/", "dd/MM/yyyy"), the same as Wine under LC_ALL=en_GB.UTF-8. Tests may set them.
#include <string>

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

// Restores FormatSettings() when it goes out of scope; for tests and for code that changes a
// setting for the duration of one operation.
class FormatSettingsGuard {
public:
    FormatSettingsGuard() : saved_(FormatSettings()) {}
    ~FormatSettingsGuard() { FormatSettings() = saved_; }
    FormatSettingsGuard(const FormatSettingsGuard&) = delete;
    FormatSettingsGuard& operator=(const FormatSettingsGuard&) = delete;

private:
    TFormatSettings saved_;
};

// Sets the short date format and puts the previous one back on every path.
class ShortDateFormatOverride {
public:
    explicit ShortDateFormatOverride(std::string format)
        : saved_(FormatSettings().ShortDateFormat) {
        FormatSettings().ShortDateFormat = std::move(format);
    }
    ~ShortDateFormatOverride() { FormatSettings().ShortDateFormat = saved_; }
    ShortDateFormatOverride(const ShortDateFormatOverride&) = delete;
    ShortDateFormatOverride& operator=(const ShortDateFormatOverride&) = delete;

private:
    std::string saved_;
};

}  // namespace rtl
