// The filter test of TDBF: one comparison of one column with one constant, worked out afresh
// on the bytes of every record that the cursor fetches, read as the table stores them.
#include <algorithm>
#include <optional>

#include "dbf/DBF.h"
#include "dbf/DBFText.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumberText.h"

namespace {

using dbf::detail::StoredDate;
using dbf::detail::StoredNumber;
using dbf::detail::Trim;

// A read behind the end of the filter text; it rejects the record like any other failure.
struct EMissingCharacter {};

// 1-based character access and substring, as the filter text's positions count from 1.
char At(const std::string& text, std::size_t position) {
    if (position < 1 || position > text.size()) throw EMissingCharacter{};
    return text[position - 1];
}

std::string Copy(const std::string& text, std::size_t from, std::size_t to) {
    if (from < 1) from = 1;
    if (to > text.size()) to = text.size();
    if (from > to) return {};
    return text.substr(from - 1, to - from + 1);
}

int CompareBytes(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// A number of the filter's own text, as the user writes it: with the locale's separator, or
// with the "." of the stored numbers.
std::optional<double> ParseNumber(std::string text) {
    const char separator = FormatSettings().DecimalSeparator;
    if (auto dot = text.find('.'); dot != std::string::npos) text[dot] = separator;
    double value;
    if (!rtl::TryStrToFloat(text, value)) return std::nullopt;
    return value;
}

// The comparison that the operator at p names, given the sign of R compared with V.
bool Holds(const std::string& filter, std::size_t p, int order) {
    if (At(filter, p) == '=') return order == 0;
    const bool orEqual = At(filter, p + 1) == '=';
    if (At(filter, p) == '>') return orEqual ? order >= 0 : order > 0;
    return orEqual ? order <= 0 : order < 0;
}

template <class T>
int Order(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

bool TDBF::RecordMatchesFilter(TRecordBuffer buffer) {
    try {
        const std::string filter = Filter();
        std::size_t p = filter.find('>');
        if (p == std::string::npos) p = filter.find('<');
        if (p == std::string::npos) p = filter.find('=');
        if (p == std::string::npos) return true;
        ++p;  // 1-based from here on
        const std::size_t length = filter.size();

        const int column = FieldDefs().IndexOf(Trim(Copy(filter, 1, p - 1)));
        if (column < 0) return true;
        const auto c = std::size_t(column);
        if (!fieldWidths_ || c >= fieldWidths_->size()) return true;

        const auto* data = buffer + deletionFlagWidth_ + (*fieldOffsets_)[c];
        const auto* end = std::find(data, data + (*fieldWidths_)[c], 0);
        const std::string r = Trim(std::string(data, end));

        // Behind "=" (numbers, dates) or behind a two-character operator the value starts one
        // character later.
        auto valueText = [&] {
            std::size_t from = At(filter, p + 1) == '=' ? p + 2 : p + 1;
            return Trim(Copy(filter, from, length));
        };

        switch (FieldDefs()[column].DataType()) {
        case ftString: {
            std::string v = Trim(Copy(filter, p + 2, length - 1));
            if (At(filter, p) != '=' && At(filter, p + 1) == '=' && !v.empty()) v.erase(0, 1);
            return Holds(filter, p, CompareBytes(r, v));
        }
        case ftFloat: {
            auto rv = StoredNumber(r);
            auto vv = ParseNumber(valueText());
            if (!rv || !vv) return false;
            return Holds(filter, p, Order(*rv, *vv));
        }
        case ftDate: {
            // The value is written as the table stores dates.
            auto rv = StoredDate(r);
            auto vv = StoredDate(valueText());
            if (!rv || !vv) return false;
            return Holds(filter, p, Order(*rv, *vv));
        }
        default: return false;
        }
    } catch (...) {
        // Whatever goes wrong inside the test passes over the record; nothing reaches the
        // cursor.
        return false;
    }
}
