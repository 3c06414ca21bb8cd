#pragma once
// A sorted list of texts that drops an entry equal to one it already holds. Sorting and
// equality ignore letter case under the user's locale; the form added first is kept.
#include <cstddef>
#include <string>
#include <vector>

class TStringList {
public:
    // Adds the text unless an equal one is present; returns its index.
    std::size_t Add(const std::string& text);
    std::size_t Count() const { return items_.size(); }
    const std::string& operator[](std::size_t i) const { return items_[i]; }
    const std::vector<std::string>& Strings() const { return items_; }
    void Clear() { items_.clear(); }

private:
    std::vector<std::string> items_;
};

namespace rtl {
// Compares without regard to letter case under the user's locale: <0, 0 or >0.
int AnsiCompareText(const std::string& a, const std::string& b);
}  // namespace rtl
