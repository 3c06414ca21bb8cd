// The hosts' text handling: the input is read as a script (against a driver that only records
// what it is asked) and, one argument a line, as a command line; and its bytes go through the
// call log's writers. The log must stay
// readable whatever the text: every string a valid JSON string of UTF-8 that reads back to the
// very bytes written, every finite float written so that it reads back to the same float32,
// and no float, a signalling NaN neither, raising a trap in the host's writer.
#include <iconv.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzTraps.h"
#include "host/CallLog.h"
#include "host/HostOptions.h"
#include "host/Script.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "fuzz_host: %s: %s\n", what, detail.c_str());
    std::abort();
}

// The byte of Windows-1252 for a character, by the C library's own table rather than the call
// log's, so that a wrong entry there shows; -1 when the code page has none. The five bytes that
// the code page leaves unassigned are written as the C1 controls of the same number.
int FromCodePoint(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return int(c);
    if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) return int(c);
    static const iconv_t toCp1252 = iconv_open("CP1252", "UTF-32LE");
    if (toCp1252 == iconv_t(-1)) Fail("iconv", "no CP1252");
    unsigned char in[4] = {static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 8),
                           static_cast<unsigned char>(c >> 16),
                           static_cast<unsigned char>(c >> 24)};
    char out[4];
    char* inPointer = reinterpret_cast<char*>(in);
    char* outPointer = out;
    std::size_t inLeft = sizeof in, outLeft = sizeof out;
    iconv(toCp1252, nullptr, nullptr, nullptr, nullptr);
    if (iconv(toCp1252, &inPointer, &inLeft, &outPointer, &outLeft) == std::size_t(-1) ||
        outPointer - out != 1)
        return -1;
    const int byte = static_cast<unsigned char>(out[0]);
    return byte >= 0x80 && byte <= 0x9F ? byte : -1;
}

// Reads a JSON string back into the single-byte text it was written from.
std::string ReadBack(const std::string& json) {
    if (json.size() < 2 || json.front() != '"' || json.back() != '"') Fail("not quoted", json);
    std::string text;
    for (std::size_t i = 1; i + 1 < json.size();) {
        unsigned char c = static_cast<unsigned char>(json[i]);
        char32_t point = 0;
        if (c == '"') Fail("bare quote", json);
        if (c < 0x20) Fail("bare control byte", json);
        if (c == '\\') {
            if (i + 2 >= json.size()) Fail("cut escape", json);
            char e = json[i + 1];
            i += 2;
            switch (e) {
            case '"': point = '"'; break;
            case '\\': point = '\\'; break;
            case '/': point = '/'; break;
            case 'b': point = '\b'; break;
            case 'f': point = '\f'; break;
            case 'n': point = '\n'; break;
            case 'r': point = '\r'; break;
            case 't': point = '\t'; break;
            case 'u': {
                if (i + 4 >= json.size()) Fail("cut \\u escape", json);
                point = char32_t(std::strtoul(json.substr(i, 4).c_str(), nullptr, 16));
                i += 4;
                break;
            }
            default: Fail("unknown escape", json);
            }
        } else if (c < 0x80) {
            point = c;
            ++i;
        } else {
            int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
            if (extra < 0 || i + std::size_t(extra) + 1 >= json.size())
                Fail("bad UTF-8 lead", json);
            point = c & (0x3F >> extra);
            for (int k = 1; k <= extra; ++k) {
                unsigned char t = static_cast<unsigned char>(json[i + std::size_t(k)]);
                if ((t & 0xC0) != 0x80) Fail("bad UTF-8 continuation", json);
                point = point << 6 | (t & 0x3F);
            }
            i += std::size_t(extra) + 1;
        }
        int byte = FromCodePoint(point);
        if (byte < 0) Fail("character outside the code page", json);
        text += char(byte);
    }
    return text;
}

void CheckFloat(float value) {
    std::string text = FormatFloat32(value);
    // By its bits: a comparison of a signalling NaN would trap.
    if ((std::bit_cast<std::uint32_t>(value) & 0x7F800000) == 0x7F800000) {
        if (text != "null") Fail("non-finite float not null", text);
        return;
    }
    float back = std::strtof(text.c_str(), nullptr);
    if (std::memcmp(&back, &value, sizeof value) != 0) Fail("float does not read back", text);
}

class TRecordingDriver : public TDialogDriver {
public:
    void Choose(const std::optional<std::string>&) override {}
    void Pick(const std::string&, int) override {}
    std::optional<int> EntryCount(const std::string& control) override {
        if (control.find("Combo") == std::string::npos) return std::nullopt;
        return int(kItems.size());
    }
    int FindEntry(const std::string&, const std::string& text) override {
        for (std::size_t i = 0; i < kItems.size(); ++i)
            if (kItems[i] == text) return int(i);
        return -1;
    }
    TImportSeen Import() override { return {}; }
    void Focus(const std::string&) override {}
    void Type(const std::string&) override {}
    void Key(TKey) override {}
    void Exit() override {}
    std::optional<TCallLog::TControlState> State(const std::string& control) override {
        TCallLog::TControlState state;
        state.Name = control;
        state.Text = "0.00000";
        state.HasItems = control.find("Combo") != std::string::npos;
        if (state.HasItems) state.Items = kItems;
        return state;
    }

private:
    static inline const std::vector<std::string> kItems{"Select All", "NAME", ""};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    // The script parser and runner.
    std::istringstream in(text);
    try {
        TScript script = ParseScript(in, "fuzz");
        TScript runnable;
        for (const TScriptStep& step : script)
            if (step.Kind != TStepKind::Wait) runnable.push_back(step);  // no sleeping here
        TRecordingDriver driver;
        RunScript(runnable, "fuzz", driver, [](const auto&) {});
    } catch (const EScriptError&) {}

    // The command line, with and without the plug-in option.
    std::vector<std::string> args;
    std::istringstream lines(text);
    for (std::string arg; std::getline(lines, arg);) args.push_back(arg);
    for (bool takesPlugin : {false, true}) {
        try {
            ParseHostOptions(args, takesPlugin);
        } catch (const EHostUsage&) {}
    }

    // The call log's text and floats, written inside the host's entries, where a host may
    // run with floating-point exceptions unmasked (the parsing above runs before it does).
    const fuzz::TTrappingHost trapping;
    if (ReadBack(JsonString(text)) != text) Fail("text does not read back", text);
    for (std::size_t i = 0; i + sizeof(float) <= size; i += sizeof(float)) {
        float value;
        std::memcpy(&value, data + i, sizeof value);
        CheckFloat(value);
    }
    std::ostringstream out;
    TCallLog log(out);
    log.MessageBox(text);
    TCallLog::TControlState control;
    control.Name = "SelectValueCombo";
    control.Text = text;
    control.HasItems = true;
    for (std::size_t at = 0; at < text.size(); at += 7) control.Items.push_back(text.substr(at, 7));
    log.Dialog({control});
    return 0;
}
