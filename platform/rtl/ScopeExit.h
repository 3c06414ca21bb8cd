#pragma once
// The one scope guard: runs a clean-up step when the scope ends, on every path, unless
// released. Shapes of try/finally become one of these, never copies of the clean-up code. A
// guard that is not held in a variable would run its step at once, hence [[nodiscard]] on the
// class and on its constructor (some compilers look at only one of them).
#include <utility>

namespace rtl {

template <class F>
class [[nodiscard]] TScopeExit {
public:
    [[nodiscard]] explicit TScopeExit(F step) : step_(std::move(step)) {}
    ~TScopeExit() {
        if (armed_) step_();
    }
    // The step is not needed after all (the work it would undo succeeded).
    void Release() { armed_ = false; }
    // Handed on, the step runs once, at the end of the receiver's scope.
    TScopeExit(TScopeExit&& other) : step_(std::move(other.step_)), armed_(other.armed_) {
        other.armed_ = false;
    }
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;
    TScopeExit& operator=(TScopeExit&&) = delete;

private:
    F step_;
    bool armed_ = true;
};

}  // namespace rtl
