#include "platform/db/DataSetMessage.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace db {
namespace {

void DefaultHandler(const std::string& text) {
#ifdef _WIN32
    MessageBoxA(nullptr, text.c_str(), "Error", MB_OK | MB_ICONERROR);
#else
    (void)text;  // no toolkit below the dataset layer on Linux: nothing to show it with
#endif
}

TDataSetMessageHandler currentHandler = &DefaultHandler;

}  // namespace

TDataSetMessageHandler SetDataSetMessageHandler(TDataSetMessageHandler handler) {
    TDataSetMessageHandler previous = currentHandler;
    currentHandler = handler ? handler : &DefaultHandler;
    return previous;
}

void ShowDataSetMessage(const std::string& text) { currentHandler(text); }

}  // namespace db
