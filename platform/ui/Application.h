#pragma once
// The services of the running program: message boxes, the busy cursor, pending messages and
// the handling of an error that escapes an event handler.
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>

// windows.h turns MessageBox into a macro; the member keeps its name whatever the order of
// includes: a call that the macro renamed reaches MessageBoxA, which forwards.
#ifdef MessageBox
#undef MessageBox
#endif

enum TCursor { crDefault, crHourGlass };

class TApplication {
public:
    // Modal, with one OK button, owned by the active form.
    void MessageBox(const std::string& text);
    void MessageBoxA(const std::string& text) { MessageBox(text); }
    // Handles the messages that are waiting, then returns.
    void ProcessMessages();
    // Shows the error's text in a message box: Exception::ShownText() for our own errors,
    // what() for any other.
    void HandleException(const std::exception& e);
    void HandleUnknownException();

    // Runs an event handler; whatever escapes it is shown, and the program goes on.
    template <class F>
    void Dispatch(F&& handler) {
        try {
            std::forward<F>(handler)();
        } catch (const std::exception& e) {
            HandleException(e);
        } catch (...) {
            HandleUnknownException();
        }
    }

    // Milliseconds from a monotonic clock that is cheap enough to read once per record
    // (GetTickCount64 on Windows): long work shows its progress and lets the dialog breathe
    // when enough time has passed, not at every step. Tests may put a clock of their own in
    // place; an empty one restores the system's.
    std::uint64_t TickCount() const { return tickSource_ ? tickSource_() : SystemTickCount(); }
    void SetTickSource(std::function<std::uint64_t()> source) { tickSource_ = std::move(source); }

    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);

    // The caption of message boxes.
    const std::string& Title() const;
    void SetTitle(std::string title) { title_ = std::move(title); }

private:
    static std::uint64_t SystemTickCount();

    TCursor cursor_ = crDefault;
    std::function<std::uint64_t()> tickSource_;
    mutable std::string title_;
};

TApplication& Application();

// The busy cursor for one scope.
class TBusyCursor {
public:
    TBusyCursor() { Application().SetCursor(crHourGlass); }
    ~TBusyCursor() { Application().SetCursor(crDefault); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};
