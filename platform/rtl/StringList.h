#pragma once
// A sorted list of texts that drops an entry equal to one it already holds. Sorting and
// equality ignore letter case under the user's locale (rtl::AppendSortKey); the form added
// first is kept.
//
// Adding is a lookup of the text's sort key; the list sorts itself once, when it is read
// after an addition, by those keys. So filling it with n texts of which d are distinct costs
// n key lookups and one sort of d keys, whatever the order they come in.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Collation.h"

class TStringList {
public:
    TStringList();
    ~TStringList();
    TStringList(const TStringList&) = delete;
    TStringList& operator=(const TStringList&) = delete;

    // Adds the text unless an equal one is present.
    void Add(std::string_view text);
    std::size_t Count() const;
    const std::string& operator[](std::size_t i) const { return Strings()[i]; }
    const std::vector<std::string>& Strings() const;
    // The entries, sorted, handed over; the list is empty afterwards.
    std::vector<std::string> TakeStrings();
    void Clear();

private:
    class TKeys;

    void LookUpQueued() const;
    void Sort() const;

    // The entries, in the order they came in until the list is sorted.
    mutable std::vector<std::string> items_;
    // The sort key of every entry and a hash index over them; released once the list is
    // sorted, and made again from the entries when more are added after that.
    mutable std::unique_ptr<TKeys> keys_;
    mutable bool sorted_ = true;
};
