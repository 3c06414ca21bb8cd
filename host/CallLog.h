#pragma once
// The call log: one JSON object per line, in call order, keys "seq" and "entry" first. Floats
// are written in the shortest text that reads back to the same float32; text is written as
// UTF-8, read from the library's single-byte (Windows-1252) code page.
#include <ostream>
#include <string>
#include <vector>

#include "host/RecordingHost.h"

class TCallLog {
public:
    explicit TCallLog(std::ostream& out);

    void HostCall(const THostCall& call);  // one line per host entry call
    void DescribePlugin(const std::string& name, int kind);
    void InitPlugin();
    void RunPlugin(int result);
    void MessageBox(const std::string& text);

    struct TControlState {
        std::string Name, Text;
        bool HasItems = false;
        std::vector<std::string> Items;
        int Index = -1;
        bool Enabled = true;
    };
    void Dialog(const std::vector<TControlState>& controls);

    long long Lines() const { return seq_; }

private:
    std::string Begin(const char* entry);
    void End(std::string& line, bool flush = true);

    std::ostream& out_;
    long long seq_ = 0;
};

std::string FormatFloat32(float value);           // shortest round-trip form
std::string JsonString(const std::string& text);  // quoted, escaped, 1252 read as UTF-8
