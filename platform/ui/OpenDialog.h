/*
 * Carries the filter and options to the backend, which gets the whole dialog object, and keeps the
 * path that comes back. Set both before Execute, and use FileName() only after it has returned
 * true.
 */
#pragma once
// The system's dialog for choosing an existing file.
#include <initializer_list>
#include <set>
#include <string>

#include "platform/ui/Object.h"

class TOpenDialog : public TObject {
public:
    enum TOpenOption {
        ofHideReadOnly,
        ofPathMustExist,
        ofFileMustExist,
        ofEnableSizing,
        ofNoChangeDir
    };

    // "Description|pattern|Description|pattern..."
    const std::string& Filter() const { return filter_; }
    void SetFilter(std::string filter) { filter_ = std::move(filter); }
    const std::set<TOpenOption>& Options() const { return options_; }
    // Replaces the whole set; options from an earlier call do not stay.
    void SetOptions(std::initializer_list<TOpenOption> options) { options_ = options; }
    bool HasOption(TOpenOption option) const { return options_.count(option) != 0; }

    bool Execute();                                            // true when a file was chosen
    // Empty until a first success.
    const std::string& FileName() const { return fileName_; }  // its full path

private:
    std::string filter_;
    std::set<TOpenOption> options_;
    std::string fileName_;
};
