/*
 * Logs the traffic between a host and a plugin as one JSON object per line. A logging method gets
 * a numbered, still open object from Begin, appends its fields through Key, and hands the line to
 * End, which closes and writes it. The sequence counter and the output stream are shared by all
 * entries, so the numbers give the order in which entries were begun. Strings are taken as
 * Windows-1252 and written as UTF-8.
 */
#include "host/CallLog.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// Windows-1252 0x80..0x9F; the rest of the code page is Latin-1. Unassigned slots keep their
// C1 control code so that every byte still maps to one character.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Three bytes are the most it writes, enough for code points up to 0xFFFF and so for the whole
// table above. 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Puts a comma first, so the object must already hold a field; Begin sees to that. The key is not
// escaped and has to be plain text.
void Key(std::string& line, const char* key) {
    line += ",\"";
    line += key;
    line += "\":";
}

void AppendVertices(std::string& line, const std::vector<TVertex2>& vertices) {
    line += '[';
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        if (i) line += ',';
        line += '[';
        line += FormatFloat32(vertices[i].X);
        line += ',';
        line += FormatFloat32(vertices[i].Y);
        line += ']';
    }
    line += ']';
}

// High half first: the byte 0x1F gives "1f", so the text has exactly two characters per byte.
std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

}  // namespace

// Finite values get the shortest text that reads back as the same float, so 0.1f gives 0.1. NaN
// and both infinities have all exponent bits set and become null.
std::string FormatFloat32(float value) {
    // JSON has no infinities. Told by the bits: comparing a signalling NaN would raise the
    // invalid-operation exception, which a host with unmasked exceptions does not survive.
    if ((std::bit_cast<std::uint32_t>(value) & 0x7F800000) == 0x7F800000) return "null";
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so result.ptr marks the end. The shortest form of a
    // float needs far fewer than 32 characters.
    return std::string(buffer, result.ptr);
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    // Read as unsigned so that bytes from 0x80 up stay positive for the comparisons and the table
    // index below. A byte 0x80 is looked up as 0x20AC, while 0xE9 is its own code point and
    // becomes C3 A9.
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else if (c >= 0x80 && c < 0xA0) {
                AppendUtf8(out, kCp1252High[c - 0x80]);
            } else {
                AppendUtf8(out, c);
            }
        }
    }
    out += '"';
    return out;
}

TCallLog::TCallLog(std::ostream& out) : out_(out) {}

// The number is used up here, so a line that is begun but does not reach End leaves a gap in the
// sequence. entry goes in unescaped and must hold no quote or backslash.
std::string TCallLog::Begin(const char* entry) {
    std::string line = "{\"seq\":" + std::to_string(++seq_) + ",\"entry\":\"" + entry + "\"";
    return line;
}

// The stream is touched only once the line is complete, so an exception while building an entry
// leaves no partial line. A flush also pushes out earlier lines that were written without one.
void TCallLog::End(std::string& line, bool flush) {
    line += "}\n";
    out_ << line;
    if (flush) out_.flush();
}

// EntryNumber decides which fields of the call are logged, while Entry only supplies the name. A
// field added for one kind of call belongs in its case.
void TCallLog::HostCall(const THostCall& call) {
    std::string line = Begin(call.Entry.c_str());
    switch (call.EntryNumber) {
    case kGetLandscapeInfo:
    case kEndRun: break;
    case kGetLayerInfo:
        Key(line, "index");
        line += std::to_string(call.Index);
        break;
    case kAddPoint:
        Key(line, "layer");
        line += std::to_string(call.Layer);
        Key(line, "x");
        line += FormatFloat32(call.X);
        Key(line, "y");
        line += FormatFloat32(call.Y);
        Key(line, "p1");
        line += FormatFloat32(call.P1);
        Key(line, "p2");
        line += FormatFloat32(call.P2);
        break;
    case kAddLine:
    case kAddPolygon:
        Key(line, "layer");
        line += std::to_string(call.Layer);
        Key(line, "count");
        line += std::to_string(call.Vertices.size());
        Key(line, "vertices");
        AppendVertices(line, call.Vertices);
        break;
    // An unknown number is still logged, under "error", so the call keeps its place in the
    // sequence.
    default:
        Key(line, "error");
        line += std::to_string(call.EntryNumber);
        break;
    }
    if (!call.RecordBytes.empty()) {
        Key(line, "record");
        line += '"' + Hex(call.RecordBytes) + '"';
    }
    // Shapes come in floods; everything else is rare and worth having on disk at once.
    End(line, call.EntryNumber != kAddPoint && call.EntryNumber != kAddLine &&
                  call.EntryNumber != kAddPolygon);
}

void TCallLog::DescribePlugin(const std::string& name, int kind) {
    std::string line = Begin("DescribePlugin");
    Key(line, "name");
    line += JsonString(name);
    Key(line, "kind");
    line += std::to_string(kind);
    End(line);
}

void TCallLog::InitPlugin() {
    std::string line = Begin("InitPlugin");
    End(line);
}

void TCallLog::RunPlugin(int result) {
    std::string line = Begin("RunPlugin");
    Key(line, "result");
    line += std::to_string(result);
    End(line);
}

void TCallLog::MessageBox(const std::string& text) {
    std::string line = Begin("MessageBox");
    Key(line, "text");
    line += JsonString(text);
    End(line);
}

// Writes one object per control, in the order given; an empty list gives "controls":[].
void TCallLog::Dialog(const std::vector<TControlState>& controls) {
    std::string line = Begin("Dialog");
    Key(line, "controls");
    line += '[';
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const TControlState& c = controls[i];
        if (i) line += ',';
        // The first key is written by hand because Key would put a comma right after the brace.
        line += "{\"name\":" + JsonString(c.Name) + ",\"text\":" + JsonString(c.Text);
        // Tells a control with an empty list, logged as "items":[] with its index, from one that
        // has no list and gets neither field.
        if (c.HasItems) {
            line += ",\"items\":[";
            for (std::size_t k = 0; k < c.Items.size(); ++k) {
                if (k) line += ',';
                line += JsonString(c.Items[k]);
            }
            line += "],\"index\":" + std::to_string(c.Index);
        }
        // The std::string makes + join text; two plain literals cannot be added.
        line += std::string(",\"enabled\":") + (c.Enabled ? "true" : "false") + '}';
    }
    line += ']';
    End(line);
}
