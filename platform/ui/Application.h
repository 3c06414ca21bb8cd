#pragma once
// The services of the running program: message boxes, the busy cursor, pending messages and
// the handling of an error that escapes an event handler.
#include <exception>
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

    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);

    // The caption of message boxes.
    const std::string& Title() const;
    void SetTitle(std::string title) { title_ = std::move(title); }

private:
    TCursor cursor_ = crDefault;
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
