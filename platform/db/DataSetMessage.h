#pragma once
// The dataset layer lies below the toolkit, so it cannot show a message box itself. The few
// messages it must show go through this hook; the default shows a message box on Windows and
// nothing on Linux. An application or a test may install its own.
#include <string>

namespace db {

using TDataSetMessageHandler = void (*)(const std::string& text);

// Installs a handler (nullptr restores the default) and returns the previous one.
TDataSetMessageHandler SetDataSetMessageHandler(TDataSetMessageHandler handler);
void ShowDataSetMessage(const std::string& text);

}  // namespace db
