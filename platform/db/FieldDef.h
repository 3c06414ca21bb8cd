#pragma once
// The description of one column as a table component reads it from its file; the dataset
// creates its field objects from these.
#include <string>
#include <vector>

#include "platform/db/FieldType.h"

class TFieldDef {
public:
    TFieldDef(std::string name, TFieldType dataType, int size, bool required, int fieldNo)
        : name_(std::move(name)),
          dataType_(dataType),
          size_(size),
          required_(required),
          fieldNo_(fieldNo) {}

    const std::string& Name() const { return name_; }
    TFieldType DataType() const { return dataType_; }
    int Size() const { return size_; }
    bool Required() const { return required_; }
    int FieldNo() const { return fieldNo_; }  // 1-based position in the record

private:
    std::string name_;
    TFieldType dataType_;
    int size_;
    bool required_;
    int fieldNo_;
};

class TFieldDefs {
public:
    int Count() const { return int(defs_.size()); }
    const TFieldDef& operator[](int i) const { return defs_.at(std::size_t(i)); }
    void Add(std::string name, TFieldType dataType, int size, bool required, int fieldNo) {
        defs_.emplace_back(std::move(name), dataType, size, required, fieldNo);
    }
    void Clear() { defs_.clear(); }
    // Index of the definition with that name, letter case ignored; -1 when there is none.
    int IndexOf(const std::string& name) const;

private:
    std::vector<TFieldDef> defs_;
};
