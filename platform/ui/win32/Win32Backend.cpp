#include "platform/ui/win32/Win32Backend.h"

#include <windows.h>

#include "platform/ui/Form.h"

namespace ui::detail {
namespace {

class TWin32Backend : public TBackend {
public:
    void RunModal(TForm& form) override { form.Close(); }
    void ShowMessageBox(const std::string& text, const std::string& caption) override {
        MessageBoxA(GetActiveWindow(), text.c_str(), caption.c_str(), MB_OK);
    }
    std::optional<std::string> OpenFile(const TOpenDialog&) override { return std::nullopt; }
    void SetCursor(TCursor) override {}
    void ProcessMessages() override {}
};

}  // namespace

TBackend& Win32Backend() {
    static TWin32Backend backend;
    return backend;
}

}  // namespace ui::detail
