#pragma once
// The two fixed-size records at the start of a dBASE file. They are kept as the bytes the
// file holds, so that a header written back carries every byte it was read with; the
// accessors decode the few fields the table uses.
#include <array>
#include <cstdint>

#include "platform/rtl/ByteReader.h"

constexpr int DBFHeaderSize = 32;
constexpr int DBFDescriptorSize = 32;
constexpr unsigned char DBFDeletedFlag = '*';
constexpr unsigned char DBFPresentFlag = ' ';
constexpr unsigned char DBFTerminator = 0x0D;  // ends the field descriptors
constexpr unsigned char DBFEndOfFile = 0x1A;    // after the last record

struct TDBFHeader {
    static constexpr int RecordCountOffset = 4;
    static constexpr int HeaderLengthOffset = 8;
    static constexpr int RecordLengthOffset = 10;

    std::array<unsigned char, DBFHeaderSize> Bytes{};

    std::int32_t RecordCount() const { return rtl::LoadI32LE(&Bytes[RecordCountOffset]); }
    void SetRecordCount(std::int32_t v) { rtl::StoreI32LE(&Bytes[RecordCountOffset], v); }
    std::int16_t HeaderLength() const { return rtl::LoadI16LE(&Bytes[HeaderLengthOffset]); }
    std::int16_t RecordLength() const { return rtl::LoadI16LE(&Bytes[RecordLengthOffset]); }
    void SetRecordLength(std::int16_t v) { rtl::StoreI16LE(&Bytes[RecordLengthOffset], v); }
};

struct TDBFFieldDescriptor {
    static constexpr int NameLength = 11;
    static constexpr int TypeOffset = 11;
    static constexpr int WidthOffset = 16;
    static constexpr int DecimalsOffset = 17;

    std::array<unsigned char, DBFDescriptorSize> Bytes{};

    unsigned char TypeLetter() const { return Bytes[TypeOffset]; }
    int Width() const { return Bytes[WidthOffset]; }
    int Decimals() const { return Bytes[DecimalsOffset]; }
};
