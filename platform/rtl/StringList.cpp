#include "platform/rtl/StringList.h"

#include <algorithm>
#include <cstring>

namespace {

std::uint64_t Load64(const char* at) {
    std::uint64_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

std::uint64_t HashOf(std::string_view bytes) {
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = bytes.size() * kMultiplier;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        h = (h ^ Load64(bytes.data() + i)) * kMultiplier;
        h ^= h >> 29;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
    h = (h ^ tail) * kMultiplier;
    return h ^ (h >> 32);
}

// Eight bytes of a key from `at` on as a number that orders as the bytes do; a shorter key is
// padded with zeros, which keeps it at or before every key it starts.
std::uint64_t PrefixOf(std::string_view key, std::size_t at) {
    std::uint64_t prefix = 0;
    for (std::size_t i = at; i < at + 8; ++i)
        prefix = prefix << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    return prefix;
}

}  // namespace

// The entries' sort keys, back to back in blocks that never move, an open-addressing index of
// entry numbers by key, and the texts added but not yet looked up.
//
// A lookup in an index of a million keys mostly waits for memory. So texts are looked up a
// batch at a time: each text's slot is fetched ahead when the text comes in, and is there
// when the batch is looked up.
class TStringList::TKeys {
public:
    static constexpr std::size_t kBatch = 16;

    // Takes in the text, to be looked up with the batch it is in.
    void Queue(std::string_view text) {
        TQueued& q = queue_[queued_++];
        q.Text.assign(text);
        q.Key.clear();
        rtl::AppendSortKey(text, q.Key);
        q.Hash = HashOf(q.Key);
#if defined(__GNUC__)
        if (!slots_.empty()) __builtin_prefetch(&slots_[HomeOf(q.Hash)]);
#endif
    }
    bool BatchFull() const { return queued_ == kBatch; }

    // Looks up the texts queued, in the order they came, and appends those whose key no entry
    // has to `items`; true when any was appended.
    bool Drain(std::vector<std::string>& items) {
        bool added = false;
        for (std::size_t i = 0; i < queued_; ++i) {
            TQueued& q = queue_[i];
            if (!Insert(q.Key, q.Hash, static_cast<std::uint32_t>(items.size()))) continue;
            items.push_back(std::move(q.Text));
            added = true;
        }
        queued_ = 0;
        return added;
    }

    // Stores the key as entry `index`'s unless an entry has that key already.
    bool Insert(std::string_view key, std::uint64_t hash, std::uint32_t index) {
        if (2 * (count_ + 1) > slots_.size()) Grow();
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t s = HomeOf(hash);; s = (s + 1) & mask) {
            if (slots_[s] == 0) {
                Store(key, index);
                slots_[s] = SlotOf(hash, index);
                ++count_;
                return true;
            }
            // The hash's upper half in the slot spares most looks at a key held.
            if ((slots_[s] ^ hash) >> 32 == 0 && Key(IndexIn(slots_[s])) == key) return false;
        }
    }

    std::string_view Key(std::uint32_t index) const { return {starts_[index], lengths_[index]}; }

    // The index is needed only while entries are added.
    void ReleaseIndex() { std::vector<std::uint64_t>().swap(slots_); }

private:
    struct TQueued {
        std::string Text, Key;
        std::uint64_t Hash = 0;
    };

    static constexpr std::size_t kBlockBytes = 1 << 20;

    void Store(std::string_view key, std::uint32_t index) {
        if (key.size() > blockRoom_) {
            const std::size_t size = std::max(kBlockBytes, key.size());
            blocks_.push_back(std::make_unique<char[]>(size));
            blockAt_ = blocks_.back().get();
            blockRoom_ = size;
        }
        std::memcpy(blockAt_, key.data(), key.size());
        if (starts_.size() <= index) {
            starts_.resize(index + 1);
            lengths_.resize(index + 1);
        }
        starts_[index] = blockAt_;
        lengths_[index] = static_cast<std::uint32_t>(key.size());
        blockAt_ += key.size();
        blockRoom_ -= key.size();
    }

    // A slot holds the upper half of the key's hash and the entry number + 1; 0 is free. A
    // key's first slot to try is taken from the upper bits too, so growing the index moves
    // the slots without a look at the keys.
    std::size_t HomeOf(std::uint64_t hash) const { return hash >> (64 - bits_); }
    static std::uint64_t SlotOf(std::uint64_t hash, std::uint32_t index) {
        return (hash & ~0xFFFFFFFFull) | (std::uint64_t{index} + 1);
    }
    static std::uint32_t IndexIn(std::uint64_t slot) {
        return static_cast<std::uint32_t>(slot & 0xFFFFFFFF) - 1;
    }

    void Grow() {
        std::vector<std::uint64_t> old = std::move(slots_);
        bits_ = old.empty() ? 6 : bits_ + 1;
        slots_.assign(std::size_t{1} << bits_, 0);
        const std::size_t mask = slots_.size() - 1;
        for (std::uint64_t held : old) {
            if (held == 0) continue;
            std::size_t s = HomeOf(held);
            while (slots_[s] != 0) s = (s + 1) & mask;
            slots_[s] = held;
        }
    }

    std::vector<std::unique_ptr<char[]>> blocks_;
    char* blockAt_ = nullptr;
    std::size_t blockRoom_ = 0;
    std::vector<const char*> starts_;
    std::vector<std::uint32_t> lengths_;
    std::vector<std::uint64_t> slots_;
    int bits_ = 0;  // slots_ holds 2 to that power
    std::size_t count_ = 0;
    TQueued queue_[kBatch];
    std::size_t queued_ = 0;
};

TStringList::TStringList() = default;
TStringList::~TStringList() = default;

void TStringList::Add(std::string_view text) {
    if (!keys_) {
        // Sorting released the keys of the entries held.
        keys_ = std::make_unique<TKeys>();
        std::string key;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            key.clear();
            rtl::AppendSortKey(items_[i], key);
            keys_->Insert(key, HashOf(key), static_cast<std::uint32_t>(i));
        }
    }
    keys_->Queue(text);
    if (keys_->BatchFull()) LookUpQueued();
}

std::size_t TStringList::Count() const {
    LookUpQueued();
    return items_.size();
}

void TStringList::LookUpQueued() const {
    if (keys_ && keys_->Drain(items_)) sorted_ = false;
}

const std::vector<std::string>& TStringList::Strings() const {
    LookUpQueued();
    if (!sorted_) Sort();
    return items_;
}

std::vector<std::string> TStringList::TakeStrings() {
    Strings();
    std::vector<std::string> taken = std::move(items_);
    Clear();
    return taken;
}

void TStringList::Clear() {
    items_.clear();
    keys_.reset();
    sorted_ = true;
}

void TStringList::Sort() const {
    keys_->ReleaseIndex();
    // The keys' first sixteen bytes decide most comparisons without a look at the keys.
    struct TPlace {
        std::uint64_t Prefix[2];
        std::uint32_t Index;
    };
    std::vector<TPlace> order(items_.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto index = static_cast<std::uint32_t>(i);
        const std::string_view key = keys_->Key(index);
        order[i] = {{PrefixOf(key, 0), PrefixOf(key, 8)}, index};
    }
    // No two keys are equal: the index let no duplicate in.
    std::sort(order.begin(), order.end(), [this](const TPlace& a, const TPlace& b) {
        if (a.Prefix[0] != b.Prefix[0]) return a.Prefix[0] < b.Prefix[0];
        if (a.Prefix[1] != b.Prefix[1]) return a.Prefix[1] < b.Prefix[1];
        return keys_->Key(a.Index) < keys_->Key(b.Index);
    });
    keys_.reset();
    // Every entry moved to its place along the cycles of the permutation, so no second
    // vector of entries is needed.
    std::vector<std::uint32_t> from(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) from[i] = order[i].Index;
    std::vector<TPlace>().swap(order);
    for (std::size_t i = 0; i < from.size(); ++i) {
        if (from[i] == i) continue;
        std::string held = std::move(items_[i]);
        std::size_t at = i;
        for (;;) {
            const std::size_t next = from[at];
            from[at] = static_cast<std::uint32_t>(at);
            if (next == i) {
                items_[at] = std::move(held);
                break;
            }
            items_[at] = std::move(items_[next]);
            at = next;
        }
    }
    sorted_ = true;
}
