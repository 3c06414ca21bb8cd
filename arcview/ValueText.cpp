#include "arcview/ValueText.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "dbf/ColumnScan.h"
#include "dbf/DBF.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/StringList.h"

namespace {

// As many texts as a value list holds before the cache keeps no more: a column of more
// distinct values costs a conversion of the bytes for each further row, and no more memory.
constexpr std::size_t kRememberedTexts = 4096;
// Slots of the cache up to which it is kept sparse.
constexpr std::size_t kSparseSlots = 8192;
// Rows a walk takes from the scan at once.
constexpr std::size_t kScanRows = 4096;

std::string TextOf(const TFieldValue& value) {
    return value.IsNull() ? std::string() : value.ToText();
}

std::uint64_t Word(const unsigned char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

std::uint64_t Mix(std::uint64_t hash, std::uint64_t word) {
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDULL;
    return hash ^ (hash >> 32);
}

// Of two words at once: their products are independent, so neither waits for the other.
std::uint64_t Mix2(std::uint64_t seed, std::uint64_t first, std::uint64_t last) {
    const std::uint64_t hash = ((seed ^ first) * 0xFF51AFD7ED558CCDULL) ^
                               ((std::rotl(last, 31) ^ seed) * 0xC4CEB9FE1A85EC53ULL);
    return hash ^ (hash >> 29);
}

}  // namespace

std::string ValueText(TDataSet& table, const std::string& column) {
    TField& field = table.FieldByName(column);  // an unknown column raises even when empty
    if (table.IsEmpty()) return std::string();
    return TextOf(field.Value());
}

TColumnText::TColumnText(TDBF& table, std::string column)
    : table_(table), column_(std::move(column)) {}

TColumnText::~TColumnText() = default;

const TField& TColumnText::Field() {
    if (!field_) {
        field_ = &table_.FieldByName(column_);  // raises for an unknown column, every time
        width_ = table_.FieldSpan(*field_).second;
    }
    return *field_;
}

// Looked up at every row of a walk: kept beside their caller.
inline TColumnText::TKey TColumnText::KeyOf(const unsigned char* bytes) const {
    TKey key;
    if (width_ >= 8) {
        key.First = Word(bytes);
        key.Last = Word(bytes + width_ - 8);
    } else if (width_ > 0) {
        std::memcpy(&key.First, bytes, width_);
    }
    std::uint64_t hash = Mix2(0x9E3779B97F4A7C15ULL ^ width_, key.First, key.Last);
    for (std::size_t i = 8; i + 8 < width_; i += 8) hash = Mix(hash, Word(bytes + i));
    key.Hash = hash;
    return key;
}

inline const std::string* TColumnText::Find(const TKey& key, const unsigned char* bytes) const {
    if (slots_.empty()) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = std::size_t(key.Hash) & mask;; i = (i + 1) & mask) {
        const TSlot& slot = slots_[i];
        if (slot.Index == 0) return nullptr;
        if (slot.Key.Hash == key.Hash && slot.Key.First == key.First && slot.Key.Last == key.Last &&
            (width_ <= 16 ||
             std::memcmp(long_.data() + std::size_t(slot.Index - 1) * width_, bytes, width_) == 0))
            return &texts_[slot.Index - 1];
    }
}

const std::string& TColumnText::Current(bool* metBefore) {
    if (metBefore) *metBefore = false;
    if (table_.IsEmpty()) {
        uncached_ = ValueText(table_, column_);  // raises for an unknown column
        return uncached_;
    }
    return Of(table_.FieldBytes(Field()), metBefore);
}

const std::string& TColumnText::Of(std::string_view bytes, bool* metBefore) {
    if (metBefore) *metBefore = false;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (field_ && bytes.size() == width_) {
        const TKey key = KeyOf(data);
        if (const std::string* text = Find(key, data)) {
            if (metBefore) *metBefore = true;
            return *text;
        }
        return Convert(bytes, &key);
    }
    if (!field_) {
        Field();  // raises for an unknown column
        return Of(bytes, metBefore);
    }
    return Convert(bytes, nullptr);
}

const std::string& TColumnText::Convert(std::string_view bytes, const TKey* key) {
    std::string text = TextOf(table_.FieldValueOf(*field_, bytes));
    if (!key || texts_.size() >= kRememberedTexts) {
        uncached_ = std::move(text);
        return uncached_;
    }
    return Add(*key, reinterpret_cast<const unsigned char*>(bytes.data()), std::move(text));
}

const std::string& TColumnText::Add(const TKey& key, const unsigned char* bytes, std::string text) {
    // At most half the slots in use, so that a search soon ends at an empty one; while the
    // table is small, an eighth, so that nearly every search ends at its first slot and a
    // column of a few values, met in any order, takes the same path at every row.
    const std::size_t load = slots_.size() < kSparseSlots ? 8 : 2;
    if (load * (texts_.size() + 1) > slots_.size())
        Rehash(std::max<std::size_t>(16, 2 * slots_.size()));
    if (width_ > 16) long_.insert(long_.end(), bytes, bytes + width_);
    texts_.push_back(std::move(text));
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = std::size_t(key.Hash) & mask;
    while (slots_[i].Index != 0) i = (i + 1) & mask;
    slots_[i] = {key, std::uint32_t(texts_.size())};
    return texts_.back();
}

void TColumnText::Rehash(std::size_t count) {
    std::vector<TSlot> old(count);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const TSlot& slot : old) {
        if (slot.Index == 0) continue;
        std::size_t i = std::size_t(slot.Key.Hash) & mask;
        while (slots_[i].Index != 0) i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

const std::string* TColumnText::New(const unsigned char* bytes) {
    if (!field_) Field();
    const TKey key = KeyOf(bytes);
    if (Find(key, bytes)) return nullptr;
    return &Convert(std::string_view(reinterpret_cast<const char*>(bytes), width_), &key);
}

void ListColumnValues(TDBF& table, const std::string& column, TStringList& values) {
    TColumnText text(table, column);
    auto add = [&](const std::string& value, bool metBefore) {
        // Bytes met before gave a text that the list already holds.
        if (!metBefore) values.Add(value);
    };
    const TField* field = table.FindField(column);
    if (table.Filtered() || !field) {
        // Only the cursor knows which records a filter lets through; an unknown column raises
        // at the walk's first record, as ValueText would, and not in a walk without one.
        for (table.First(); !table.Eof(); table.Next()) {
            bool metBefore = false;
            const std::string& value = text.Current(&metBefore);
            add(value, metBefore);
        }
        return;
    }
    const bool includeDeleted = table.IncludeDeleted();
    TColumnScan scan(table, *field);
    const std::size_t length = scan.RecordLength(), offset = scan.FieldOffset();
    const unsigned char* records = nullptr;
    while (const std::size_t count = scan.NextRows(kScanRows, records)) {
        for (const unsigned char* record = records; record != records + count * length;
             record += length) {
            if (!includeDeleted && TColumnScan::Deleted(record)) continue;
            if (const std::string* value = text.New(record + offset)) values.Add(*value);
        }
    }
}
