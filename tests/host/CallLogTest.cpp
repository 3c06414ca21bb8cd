// The call log's lines, which both hosts write and tests compare line by line.
#include <gmock/gmock.h>

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <sstream>

#include "host/CallLog.h"

namespace {

// Drives one TCallLog through a fixed run of events and compares its whole output with the
// expected JSON lines, then checks FormatFloat32 and JsonString on their own. Lines cuts the text
// at the line ends, so a missing or extra line fails the comparison just as a changed one does.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(CallLog, WritesOneObjectPerLineWithSeqAndEntryFirst) {
    std::ostringstream out;
    TCallLog log(out);
    // The events all go to this one log and share its count, so seq runs from 1 to 9 across
    // plug-in calls, host calls and dialog events.
    log.DescribePlugin("Arcview SHP import", 2);
    log.InitPlugin();
    THostCall layer;
    layer.Entry = "GetLayerInfo";
    layer.EntryNumber = 11;
    layer.Index = 1;
    log.HostCall(layer);
    THostCall point;
    point.Entry = "AddPoint";
    point.EntryNumber = 30;
    point.Layer = 1;
    point.X = 0.1f;
    point.Y = -2;
    point.P1 = 1e10f;
    point.P2 = 0;
    point.RecordBytes = {0, 0xAB};
    log.HostCall(point);
    // Layer is left at its default, which the expected line shows as 0; the count of 2 comes from
    // the vertices.
    THostCall line;
    line.Entry = "AddLine";
    line.EntryNumber = 28;
    line.Vertices = {{1, 2}, {3.5f, 4}};
    log.HostCall(line);
    THostCall unused;
    unused.Entry = "Unused";
    // Of the entry numbers set here, this is the one that reaches the log, as the error.
    unused.EntryNumber = 7;
    log.HostCall(unused);
    log.MessageBox("E0117 \"x\"\\\n");
    // The edit has no items and index -1, and its object carries neither field; the combo's
    // carries both.
    log.Dialog({{"SHPSourceEdit", "C:\\a.shp", false, {}, -1, true},
                {"TerrainCombo", "Roads", true, {"Terrain", "Roads"}, 1, false}});
    log.RunPlugin(1);

    EXPECT_THAT(
        Lines(out.str()),
        ::testing::ElementsAre(
            R"({"seq":1,"entry":"DescribePlugin","name":"Arcview SHP import","kind":2})",
            R"({"seq":2,"entry":"InitPlugin"})", R"({"seq":3,"entry":"GetLayerInfo","index":1})",
            R"({"seq":4,"entry":"AddPoint","layer":1,"x":0.1,"y":-2,"p1":1e+10,"p2":0,"record":"00ab"})",
            R"({"seq":5,"entry":"AddLine","layer":0,"count":2,"vertices":[[1,2],[3.5,4]]})",
            R"({"seq":6,"entry":"Unused","error":7})",
            R"({"seq":7,"entry":"MessageBox","text":"E0117 \"x\"\\\n"})",
            R"({"seq":8,"entry":"Dialog","controls":[{"name":"SHPSourceEdit","text":"C:\\a.shp","enabled":true},{"name":"TerrainCombo","text":"Roads","items":["Terrain","Roads"],"index":1,"enabled":false}]})",
            R"({"seq":9,"entry":"RunPlugin","result":1})"));
}

TEST(CallLog, FloatsUseTheShortestTextThatReadsBackToTheSameFloat) {
    const float values[] = {0.1f,    1.0f / 3, FLT_MIN, FLT_TRUE_MIN, FLT_MAX, -16777216.0f,
                            1234.5f, 0.0f,     -0.0f,   1e-7f,        3e38f};
    for (float v : values) {
        std::string text = FormatFloat32(v);
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), v) << text;
        // One significant digit fewer would not do.
        std::string digits = text.substr(0, text.find('e'));
        digits.erase(
            std::remove_if(digits.begin(), digits.end(), [](char c) { return c < '0' || c > '9'; }),
            digits.end());
        // 0.1 leaves 01 and then 1, and a plain 0 leaves nothing; neither has a shorter form to
        // try.
        digits.erase(0, digits.find_first_not_of('0'));
        if (digits.size() > 1) {
            char shorter[32];
            // The format puts one digit before the point, so for the 8 digits of 3.4028235e+38 a
            // precision of 6 prints 7.
            std::snprintf(shorter, sizeof shorter, "%.*e", int(digits.size()) - 2, v);
            EXPECT_NE(std::strtof(shorter, nullptr), v) << text << " vs " << shorter;
        }
    }
    EXPECT_EQ(FormatFloat32(0.1f), "0.1");
    EXPECT_EQ(FormatFloat32(FLT_MAX), "3.4028235e+38");
}

TEST(CallLog, TextIsWrittenAsUtf8FromTheSingleByteCodePage) {
    // The literals break after \xDF and \x9F because the e that follows is a hex digit and would
    // join the escape.
    EXPECT_EQ(JsonString("Stra\xDF"
                         "e \x80 \x01"),
              "\"Stra\xC3\x9F"
              "e \xE2\x82\xAC \\u0001\"");
}

}  // namespace
