#include "host/orvane-host/Win32Performer.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/ScopeExit.h"
#include "platform/ui/WindowNames.h"

namespace {

constexpr const char* kDialogCaption = "ArcView Interface";
constexpr int kOpenDialogFileName = 0x47C;  // the file name field of the common open dialog
constexpr int kMessageBoxText = 0xFFFF;     // the text of a message box
constexpr auto kPoll = std::chrono::milliseconds(1);
constexpr auto kEventPoll = std::chrono::milliseconds(20);
constexpr auto kStepTimeout = std::chrono::seconds(60);

// A step that cannot complete: the script fails with this message.
class EDriverTimeout : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::string TextOf(HWND window) {
    // Sent, so it works across threads while the other thread runs any message loop.
    LRESULT length = SendMessageA(window, WM_GETTEXTLENGTH, 0, 0);
    std::string text(std::size_t(length) + 1, '\0');
    LRESULT got = SendMessageA(window, WM_GETTEXT, WPARAM(text.size()), LPARAM(text.data()));
    text.resize(std::size_t(got));
    return text;
}

// A window's text as UTF-8, for the windows that hold text in any language (a path edit).
std::string Utf8TextOf(HWND window) {
    LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(std::size_t(length) + 1, L'\0');
    LRESULT got = SendMessageW(window, WM_GETTEXT, WPARAM(text.size()), LPARAM(text.data()));
    if (got <= 0) return {};
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(got), nullptr, 0, nullptr, nullptr);
    std::string utf8(std::size_t(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(got), utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

// A path as the open dialog's Unicode window takes it. Scripts are UTF-8; a path from the
// command line comes in the ANSI code page, whose text above ASCII is hardly ever valid UTF-8.
std::wstring WidePathOf(const std::string& path) {
    for (UINT codePage : {UINT(CP_UTF8), UINT(CP_ACP)}) {
        const DWORD flags = codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
        const int length =
            MultiByteToWideChar(codePage, flags, path.data(), int(path.size()), nullptr, 0);
        if (length <= 0) continue;
        std::wstring wide(std::size_t(length), L'\0');
        MultiByteToWideChar(codePage, flags, path.data(), int(path.size()), wide.data(), length);
        return wide;
    }
    return {};
}

std::vector<HWND> ThreadWindows(DWORD thread) {
    std::vector<HWND> windows;
    EnumThreadWindows(
        thread,
        [](HWND window, LPARAM list) WINAPI -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
            return TRUE;
        },
        LPARAM(&windows));
    return windows;
}

// What the dialog's thread does to two windows during one import, seen from inside that thread:
// the count's texts (read there, while the text is still the one just set) and the Import
// button's disabling and enabling, which mark the import's start and its return. The two
// windows' procedures are wrapped for the time of the import, so only messages to them pass
// through here, and each change that ends a wait sets the event the driver waits on instead of
// polling the windows. A message that arrives after the import still finds the procedures it
// wrapped, which are kept for the life of the program.
class TImportWatch {
public:
    TImportWatch(HWND button, HWND count)
        : button_(button), count_(count), changed_(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {
        current_.store(this);
        buttonWindow_.store(button_);
        countWindow_.store(count_);
        Wrap(button_, buttonProc_);
        Wrap(count_, countProc_);
    }
    ~TImportWatch() {
        Unwrap(button_, buttonProc_.load());
        Unwrap(count_, countProc_.load());
        current_.store(nullptr);
        CloseHandle(changed_);
    }
    TImportWatch(const TImportWatch&) = delete;
    TImportWatch& operator=(const TImportWatch&) = delete;

    // False when the windows could not be wrapped: the driver then watches them itself.
    bool Watching() const { return buttonProc_.load() && countProc_.load(); }
    HANDLE Changed() const { return changed_; }
    bool Started() const { return started_.load(); }
    // The moment the button came back after the import had disabled it.
    std::optional<std::chrono::steady_clock::time_point> Returned() {
        std::lock_guard<std::mutex> hold(lock_);
        return returned_;
    }
    long long Records() {
        std::lock_guard<std::mutex> hold(lock_);
        return shown_.Records();
    }

private:
    // The window's own procedure is kept before the wrapper is in place, so no message ever
    // finds the wrapper without it.
    static void Wrap(HWND window, std::atomic<WNDPROC>& own) {
        own.store(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC)));
        if (!own.load() ||
            !SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Wrapped)))
            own.store(nullptr);
    }
    static void Unwrap(HWND window, WNDPROC proc) {
        if (proc) SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
    }
    static LRESULT CALLBACK Wrapped(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        TImportWatch* watch = current_.load();
        const WNDPROC proc =
            window == buttonWindow_.load() ? buttonProc_.load() : countProc_.load();
        const LRESULT result = CallWindowProcA(proc, window, message, wParam, lParam);
        if (watch) watch->Take(window, message, wParam);
        return result;
    }
    void Take(HWND window, UINT message, WPARAM wParam) {
        if (window == count_ && message == WM_SETTEXT) {
            char text[32] = {};
            GetWindowTextA(count_, text, sizeof text);
            std::lock_guard<std::mutex> hold(lock_);
            shown_.See(text);
        } else if (window == button_ && message == WM_ENABLE) {
            if (!wParam) {
                started_.store(true);
            } else if (started_.load()) {
                std::lock_guard<std::mutex> hold(lock_);
                if (!returned_) returned_ = std::chrono::steady_clock::now();
            }
            SetEvent(changed_);
        }
    }

    static inline std::atomic<TImportWatch*> current_{nullptr};
    static inline std::atomic<WNDPROC> buttonProc_{nullptr}, countProc_{nullptr};
    static inline std::atomic<HWND> buttonWindow_{nullptr}, countWindow_{nullptr};
    HWND button_, count_;
    HANDLE changed_;
    std::atomic<bool> started_{false};
    std::mutex lock_;
    std::optional<std::chrono::steady_clock::time_point> returned_;
    TShownCount shown_;
};

}  // namespace

class TWin32Driver : public TDialogDriver {
public:
    TWin32Driver(TWin32Performer& performer, TRecordedRun& session)
        : performer_(performer), session_(session) {}

    // The dialog of the run, waiting for it to appear; nullptr when the run returned without one.
    HWND WaitForDialog() {
        return WaitFor(
            "the dialog",
            [&]() -> HWND {
                HandleMessageBoxes();
                if (HWND dialog = FindDialog()) return dialog;
                return nullptr;
            },
            true);
    }
    void SetDialog(HWND dialog) { dialog_ = dialog; }

    // After the script: close the dialog as its close box does, answer what it still shows.
    void CloseAndDrain() {
        if (dialog_ && IsWindow(dialog_)) PostMessageA(dialog_, WM_CLOSE, 0, 0);
        while (!performer_.runReturned_) {
            HandleMessageBoxes();
            Sleep(10);
        }
    }

    // A person cannot press a disabled button or pick from a disabled list: such a step does
    // nothing, as on the headless toolkit.
    void Choose(const std::optional<std::string>& path) override {
        HWND button = Control("SHPFileButton");
        if (!IsWindowEnabled(button)) return Settle();
        PostMessageA(button, BM_CLICK, 0, 0);
        HWND open = WaitFor("the open dialog", [&] { return FindOpenDialog(); });
        if (path) {
            const std::wstring wide = WidePathOf(*path);
            SendMessageW(GetDlgItem(open, kOpenDialogFileName), WM_SETTEXT, 0,
                         LPARAM(wide.c_str()));
            PostMessageA(GetDlgItem(open, IDOK), BM_CLICK, 0, 0);
        } else {
            PostMessageA(GetDlgItem(open, IDCANCEL), BM_CLICK, 0, 0);
        }
        WaitFor("the open dialog to close",
                [&]() -> HWND { return IsWindow(open) ? nullptr : open; });
        Settle();
    }

    void Pick(const std::string& name, int index) override {
        HWND list = Control(name);
        if (!IsWindowEnabled(list)) return Settle();
        SendMessageA(list, CB_SETCURSEL, WPARAM(index), 0);
        PostMessageA(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), CBN_SELCHANGE),
                     LPARAM(list));
        Settle();
    }

    std::optional<int> EntryCount(const std::string& name) override {
        HWND list = FindControl(name);
        if (!list || ClassOf(list) != "ComboBox") return std::nullopt;
        return int(SendMessageA(list, CB_GETCOUNT, 0, 0));
    }

    // The list searches itself, on its own thread, in one message; its search ignores case,
    // so each entry it finds is read to see whether it is the one, and the search goes on
    // after it until it comes round again.
    int FindEntry(const std::string& name, const std::string& text) override {
        HWND list = Control(name);
        LRESULT found = SendMessageA(list, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(text.c_str()));
        while (found != CB_ERR) {
            if (EntryText(list, int(found)) == text) return int(found);
            const LRESULT next =
                SendMessageA(list, CB_FINDSTRINGEXACT, WPARAM(found), LPARAM(text.c_str()));
            if (next == CB_ERR || next <= found) break;
            found = next;
        }
        // Not every list's search matches an empty entry: then the entries are read, which
        // costs a message each but finds what a person sees.
        if (!text.empty()) return -1;
        const int count = int(SendMessageA(list, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i)
            if (EntryText(list, i).empty()) return i;
        return -1;
    }

    // The import handles messages only now and then, so a sync alone does not show its end.
    // It disables the Import button while it runs; the button's coming back marks its return,
    // which the watch sees inside the dialog's thread, so the time is stretched neither by the
    // import's refresh interval nor by a poll. Without a watch the driver looks at the windows:
    // the import has ended when the button is usable again and it has shown "Completed" or a
    // message.
    TImportSeen Import() override {
        HWND button = Control("ImportButton");
        HWND count = Control("ImportCountEdit");
        if (!IsWindowEnabled(button)) {
            Settle();
            return {};
        }
        TImportWatch watch(button, count);
        const auto start = std::chrono::steady_clock::now();
        auto end = start;
        PostMessageA(button, BM_CLICK, 0, 0);
        bool answered = false, seenDisabled = false;
        std::string shown;
        // A long import may take more than a step's time; it is waited for as long as its
        // count keeps moving.
        // Reading the count waits for the dialog's thread, so it is read once a second only.
        auto lastLook = start;
        auto counting = [&] {
            const auto now = std::chrono::steady_clock::now();
            if (now - lastLook < std::chrono::seconds(1)) return false;
            lastLook = now;
            std::string text = TextOf(count);
            return std::exchange(shown, text) != text;
        };
        auto returned = [&]() -> HWND {
            if (HandleMessageBoxes()) answered = true;
            if (auto at = watch.Returned()) {
                end = *at;
                return button;
            }
            const bool enabled = IsWindowEnabled(button);
            end = std::chrono::steady_clock::now();
            if (!enabled || watch.Started()) {
                seenDisabled = true;
                return nullptr;
            }
            if (seenDisabled && !watch.Watching()) return button;
            // No import has started: the click may not have been taken yet, or it ended
            // before one began (a host entry that raised).
            Sync();
            if (watch.Started()) return nullptr;
            if (IsWindowEnabled(button) && (answered || TextOf(count) == "Completed"))
                return button;
            return nullptr;
        };
        if (watch.Watching())
            WaitFor("the import to end", returned, false, counting, watch.Changed());
        else
            WaitFor("the import to end", returned, false, counting);
        Settle();
        return {std::chrono::duration<double>(end - start).count(), watch.Records()};
    }

    void Focus(const std::string& name) override {
        HWND control = Control(name);
        {
            TAttachedInput attach(performer_.uiThread_);
            SetFocus(control);
        }
        // An edit reached from the keyboard shows its whole text selected, as after a Tab.
        if (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
            SendMessageA(control, EM_SETSEL, 0, -1);
        Settle();
    }

    void Type(const std::string& text) override {
        HWND target = FocusWindow();
        for (char c : text) PostMessageA(target, WM_CHAR, WPARAM((unsigned char)c), 1);
        Settle();
    }

    void Key(TKey key) override {
        static constexpr struct {
            TKey Key;
            WORD Code;
        } kCodes[] = {{TKey::Escape, VK_ESCAPE},
                      {TKey::Tab, VK_TAB},
                      {TKey::Backspace, VK_BACK},
                      {TKey::Enter, VK_RETURN}};
        WORD code = 0;
        for (auto& k : kCodes)
            if (k.Key == key) code = k.Code;
        HWND target = FocusWindow();
        const LPARAM scan = LPARAM(MapVirtualKeyA(code, MAPVK_VK_TO_VSC)) << 16;
        // The loop translates the key into its character, as it does for a real key press.
        PostMessageA(target, WM_KEYDOWN, code, 1 | scan);
        PostMessageA(target, WM_KEYUP, code, 1 | scan | (LPARAM(3) << 30));
        Settle();
    }

    void Exit() override {
        PostMessageA(Control("CancelBtn"), BM_CLICK, 0, 0);
        WaitFor("the dialog to close", [&]() -> HWND {
            HandleMessageBoxes();
            return IsWindow(dialog_) ? nullptr : dialog_;
        });
    }

    std::optional<TCallLog::TControlState> State(const std::string& name) override {
        HWND control = FindControl(name);
        if (!control) return std::nullopt;
        TCallLog::TControlState state;
        state.Name = name;
        state.Enabled = IsWindowEnabled(control) != FALSE;
        if (ClassOf(control) == "ComboBox") {
            state.HasItems = true;
            const int count = int(SendMessageA(control, CB_GETCOUNT, 0, 0));
            for (int i = 0; i < count; ++i) state.Items.push_back(EntryText(control, i));
            state.Index = int(SendMessageA(control, CB_GETCURSEL, 0, 0));
            if (state.Index < 0 || state.Index >= count)
                state.Index = -1;
            else
                state.Text = state.Items[std::size_t(state.Index)];
        } else {
            state.Text = IsWindowUnicode(control) ? Utf8TextOf(control) : TextOf(control);
        }
        return state;
    }

private:
    static std::string EntryText(HWND list, int index) {
        const LRESULT length = SendMessageA(list, CB_GETLBTEXTLEN, WPARAM(index), 0);
        if (length == CB_ERR) return {};
        std::string item(std::size_t(length) + 1, '\0');
        const LRESULT got = SendMessageA(list, CB_GETLBTEXT, WPARAM(index), LPARAM(item.data()));
        item.resize(got == CB_ERR ? 0 : std::size_t(got));
        return item;
    }

    // Lets this thread move the focus of the dialog's thread, as a click would.
    class TAttachedInput {
    public:
        explicit TAttachedInput(DWORD thread) : thread_(thread) {
            AttachThreadInput(GetCurrentThreadId(), thread_, TRUE);
        }
        ~TAttachedInput() { AttachThreadInput(GetCurrentThreadId(), thread_, FALSE); }

    private:
        DWORD thread_;
    };

    HWND FocusWindow() {
        TAttachedInput attach(performer_.uiThread_);
        HWND focus = GetFocus();
        return focus ? focus : dialog_;
    }

    // Waits until the dialog's thread has taken a message posted now, which it does only in a
    // message loop: the modal loop once a handler has returned, or the loop of a box the
    // handler shows.
    void Sync() {
        const long number = ++performer_.posted_;
        PostMessageA(performer_.syncWindow_, TWin32Performer::kSyncMessage, 0, LPARAM(number));
        // Once the run has returned there is nothing left to respond: a step that closed the
        // dialog (Escape, Exit) has done its work.
        WaitFor(
            "the dialog to respond",
            [&]() -> HWND {
                return performer_.synced_.load() >= number ? performer_.syncWindow_ : nullptr;
            },
            true);
    }

    // Until the dialog's thread is back in the modal loop with no box open.
    void Settle() {
        do Sync();
        while (HandleMessageBoxes());
    }

    // Logs and answers every message box that is open; true when there was one.
    bool HandleMessageBoxes() {
        bool any = false;
        while (HWND box = FindMessageBox()) {
            // Its text is set when its loop starts; a sync is answered from that loop.
            Sync();
            session_.LogMessageBox(TextOf(GetDlgItem(box, kMessageBoxText)));
            PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         LPARAM(GetDlgItem(box, IDOK)));
            WaitFor("the message box to close",
                    [&]() -> HWND { return IsWindow(box) ? nullptr : box; });
            any = true;
        }
        return any;
    }

    HWND FindDialog() {
        for (HWND w : ThreadWindows(performer_.uiThread_)) {
            char caption[64] = {};
            GetWindowTextA(w, caption, sizeof caption);
            if (IsWindowVisible(w) && std::string(caption) == kDialogCaption) return w;
        }
        return nullptr;
    }

    // Boxes are not yet visible when their loop first runs, so they are found by their text
    // control, not by their visibility.
    HWND FindMessageBox() {
        for (HWND w : ThreadWindows(performer_.uiThread_))
            if (w != dialog_ && ClassOf(w) == "#32770" && GetDlgItem(w, kMessageBoxText) &&
                !GetDlgItem(w, kOpenDialogFileName))
                return w;
        return nullptr;
    }

    HWND FindOpenDialog() {
        for (HWND w : ThreadWindows(performer_.uiThread_))
            if (IsWindowVisible(w) && ClassOf(w) == "#32770" && GetDlgItem(w, kOpenDialogFileName))
                return w;
        return nullptr;
    }

    HWND FindControl(const std::string& name) {
        struct TSearch {
            const std::string* Name;
            HWND Found;
        } search{&name, nullptr};
        EnumChildWindows(
            dialog_,
            [](HWND window, LPARAM p) WINAPI -> BOOL {
                auto* s = reinterpret_cast<TSearch*>(p);
                auto atom = ATOM(UINT_PTR(GetPropA(window, ui::kControlNameProperty)));
                char text[128] = {};
                if (atom && GlobalGetAtomNameA(atom, text, sizeof text) && *s->Name == text) {
                    s->Found = window;
                    return FALSE;
                }
                return TRUE;
            },
            LPARAM(&search));
        return search.Found;
    }

    HWND Control(const std::string& name) {
        HWND control = FindControl(name);
        if (!control) throw EDriverTimeout("the dialog has no control " + name);
        return control;
    }

    // Polls found() until it gives a window; stops early (with nullptr) when the run has
    // returned and mayEnd is set, and fails the step after the timeout, which starts again
    // whenever progressed() says the step is still moving.
    // Between two looks it sleeps for kPoll, or, given an event, waits for that event and
    // looks again at least every kEventPoll.
    static bool NoProgress() { return false; }
    template <class F, class P = bool (*)()>
    HWND WaitFor(const char* what, F&& found, bool mayEnd = false, P progressed = &NoProgress,
                 HANDLE changed = nullptr) {
        auto deadline = std::chrono::steady_clock::now() + kStepTimeout;
        for (;;) {
            if (progressed()) deadline = std::chrono::steady_clock::now() + kStepTimeout;
            if (HWND w = found()) return w;
            if (performer_.runReturned_ && (mayEnd || !IsWindow(dialog_))) {
                if (mayEnd) return nullptr;
                throw EDriverTimeout(std::string("the run ended while waiting for ") + what);
            }
            if (std::chrono::steady_clock::now() > deadline)
                throw EDriverTimeout(std::string("timed out waiting for ") + what);
            if (changed)
                WaitForSingleObject(changed, DWORD(kEventPoll.count()));
            else
                Sleep(DWORD(kPoll.count()));
        }
    }

    TWin32Performer& performer_;
    TRecordedRun& session_;
    HWND dialog_ = nullptr;
};

TWin32Performer::TWin32Performer(HWND syncWindow) : syncWindow_(syncWindow) {}

TWin32Performer::~TWin32Performer() {
    if (thread_.joinable()) thread_.join();
}

void TWin32Performer::Start(const TScript& script, const std::string& name, TRecordedRun& session) {
    uiThread_ = GetCurrentThreadId();
    runReturned_ = false;
    outcome_ = {};
    driverDone_ = false;
    thread_ = std::thread([this, script, name, &session] {
        rtl::TScopeExit done([this] { driverDone_ = true; });
        TWin32Driver driver(*this, session);
        try {
            HWND dialog = driver.WaitForDialog();
            if (!dialog) return;
            driver.SetDialog(dialog);
            outcome_ = RunScript(script, name, driver,
                                 [&session](const auto& controls) { session.LogDialog(controls); });
        } catch (const std::exception& e) {
            outcome_ = {true, name + ": " + e.what(), {}};
        }
        try {
            driver.CloseAndDrain();
        } catch (const std::exception& e) {
            if (!outcome_.Failed) outcome_ = {true, name + ": " + e.what(), {}};
        }
    });
}

TScriptOutcome TWin32Performer::Finish() {
    runReturned_ = true;
    // The driver may be sending a message to a window of this thread; keep answering until
    // it is done.
    while (thread_.joinable() && !driverDone_) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Sleep(5);
    }
    if (thread_.joinable()) thread_.join();
    return outcome_;
}
