#include <gtest/gtest.h>

#include <cstdint>

#include "platform/rtl/ByteCursor.h"

namespace {

using rtl::TByteCursor;

TEST(ByteCursor, ReadsEachFieldInTheByteOrderItNames) {
    const unsigned char bytes[] = {
        0x00, 0x00, 0x27, 0x0A,                          // 9994 big-endian
        0x0A, 0x27, 0x00, 0x00,                          // 9994 little-endian
        0xFE, 0xFF, 0xFF, 0xFF,                          // -2 little-endian
        0xFF, 0xFF, 0xFF, 0xFE,                          // 0xFFFFFFFE big-endian
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0xBF,  // -1.5 little-endian
        0x12, 0x34, 0x56, 0x78,
    };
    TByteCursor cursor(bytes, sizeof bytes);
    EXPECT_EQ(cursor.I32BE(), 9994);
    EXPECT_EQ(cursor.I32LE(), 9994);
    EXPECT_EQ(cursor.I32LE(), -2);
    EXPECT_EQ(cursor.U32BE(), 0xFFFFFFFEu);
    EXPECT_EQ(cursor.F64LE(), -1.5);
    EXPECT_EQ(cursor.Offset(), 24u);
    EXPECT_EQ(cursor.Left(), 4u);
    EXPECT_EQ(cursor.U32LE(), 0x78563412u);
    EXPECT_EQ(cursor.Left(), 0u);
    EXPECT_TRUE(cursor.Ok());

    cursor.Seek(4);  // back, and on past a field
    cursor.Skip(4);
    EXPECT_EQ(cursor.U32LE(), 0xFFFFFFFEu);
    std::int32_t run[3] = {7, 7, 7};
    cursor.Seek(4);
    cursor.I32LE(run, 2);
    EXPECT_EQ(run[0], 9994);
    EXPECT_EQ(run[1], -2);
    EXPECT_EQ(run[2], 7);
    EXPECT_EQ(cursor.Offset(), 12u);
    cursor.Seek(sizeof bytes);  // the end itself is a place to stand
    EXPECT_TRUE(cursor.Ok());
}

// The first read that does not fit fails the run: it and every read after it give 0 and read
// nothing, even one that would fit in what is left, and the failure stays the first one.
TEST(ByteCursor, CarriesTheFirstFailureThroughTheReadsAfterIt) {
    const unsigned char bytes[] = {0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00};
    struct TCase {
        const char* name;
        void (*fail)(TByteCursor&);  // after the first field
    };
    const TCase cases[] = {
        {"a float past the end", [](TByteCursor& c) { c.F64LE(); }},
        {"a skip past the end", [](TByteCursor& c) { c.Skip(7); }},
        {"a seek past the end", [](TByteCursor& c) { c.Seek(11); }},
        {"a run of fields past the end",
         [](TByteCursor& c) {
             std::int32_t run[2] = {7, 7};
             c.I32LE(run, 2);
             EXPECT_EQ(run[0], 7);  // none of the run, not the part that fits
             EXPECT_EQ(run[1], 7);
         }},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        TByteCursor cursor(bytes, sizeof bytes);
        EXPECT_EQ(cursor.I32LE(), 1);
        test.fail(cursor);
        EXPECT_FALSE(cursor.Ok());
        EXPECT_EQ(cursor.I32LE(), 0);  // four bytes are left, but the run has failed
        EXPECT_EQ(cursor.U32BE(), 0u);
        cursor.Seek(0);
        cursor.Skip(1);
        EXPECT_EQ(cursor.Offset(), 4u);  // where the first failure was, six bytes left
        EXPECT_EQ(cursor.Left(), 6u);
    }
}

TEST(ByteCursor, NothingToReadFailsTheFirstRead) {
    TByteCursor empty(nullptr, 0);
    EXPECT_TRUE(empty.Ok());
    EXPECT_EQ(empty.F64LE(), 0.0);
    EXPECT_FALSE(empty.Ok());
    EXPECT_EQ(empty.Offset(), 0u);

    // A count larger than the address space has is refused, not wrapped around.
    const unsigned char one = 1;
    TByteCursor cursor(&one, 1);
    cursor.Skip(std::size_t(-1));
    EXPECT_FALSE(cursor.Ok());
    EXPECT_EQ(cursor.Offset(), 0u);
    TByteCursor again(&one, 1);
    std::int32_t none = 7;
    again.I32LE(&none, (std::size_t(-1) >> 2) + 2);  // four times that wraps around to 4
    EXPECT_FALSE(again.Ok());
    EXPECT_EQ(none, 7);
}

}  // namespace
