#pragma once
// The two fixed-size records at the start of a dBASE file. They are kept as the bytes the
// file holds, so that a header written back carries every byte it was read with; the
// accessors decode the few fields the table uses.
#include <array>
#include <cstdint>

#include "platform/rtl/ByteReader.h"

constexpr int kDBFHeaderSize = 32;
constexpr int kDBFDescriptorSize = 32;
constexpr unsigned char kDBFDeletedFlag = '*';
constexpr unsigned char kDBFPresentFlag = ' ';
constexpr unsigned char kDBFTerminator = 0x0D;  // ends the field descriptors
constexpr unsigned char kDBFEndOfFile = 0x1A;   // after the last record

struct TDBFHeader {
    static constexpr int kRecordCountOffset = 4;
    static constexpr int kHeaderLengthOffset = 8;
    static constexpr int kRecordLengthOffset = 10;

    std::array<unsigned char, kDBFHeaderSize> Bytes{};

    std::int32_t RecordCount() const { return rtl::LoadI32LE(&Bytes[kRecordCountOffset]); }
    void SetRecordCount(std::int32_t v) { rtl::StoreI32LE(&Bytes[kRecordCountOffset], v); }
    // Unsigned, as other readers take it: a table of more than 1022 fields has a header of
    // more than 32767 bytes.
    std::uint16_t HeaderLength() const { return rtl::LoadU16LE(&Bytes[kHeaderLengthOffset]); }
    std::int16_t RecordLength() const { return rtl::LoadI16LE(&Bytes[kRecordLengthOffset]); }
    void SetRecordLength(std::int16_t v) { rtl::StoreI16LE(&Bytes[kRecordLengthOffset], v); }
};

struct TDBFFieldDescriptor {
    static constexpr int kNameLength = 11;
    static constexpr int kTypeOffset = 11;
    static constexpr int kWidthOffset = 16;
    static constexpr int kDecimalsOffset = 17;

    std::array<unsigned char, kDBFDescriptorSize> Bytes{};

    unsigned char TypeLetter() const { return Bytes[kTypeOffset]; }
    int Width() const { return Bytes[kWidthOffset]; }
    int Decimals() const { return Bytes[kDecimalsOffset]; }
};
