#pragma once
// The failure hierarchy of the whole system. Units raise these; only the event dispatch
// (Application.HandleException) and the exported functions catch everything.
#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }
    // The text that a message box shows for this error.
    virtual std::string ShownText() const { return message_; }

private:
    std::string message_;
};

// An unexpected failure of a routine, reported with the routine's name, its unit and a line.
class EAssertionFailed : public Exception {
public:
    EAssertionFailed(std::string message, std::string unit, int line)
        : Exception(std::move(message)), unit_(std::move(unit)), line_(line) {}
    const std::string& Unit() const noexcept { return unit_; }
    int Line() const noexcept { return line_; }
    // "%s (%s, line %d)"
    std::string ShownText() const override {
        return Message() + " (" + unit_ + ", line " + std::to_string(line_) + ")";
    }

private:
    std::string unit_;
    int line_;
};

class EConvertError : public Exception {
    using Exception::Exception;
};
class EStreamError : public Exception {
    using Exception::Exception;
};
class EFOpenError : public EStreamError {
    using EStreamError::EStreamError;
};
class EReadError : public EStreamError {
    using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
    using EStreamError::EStreamError;
};
class EDatabaseError : public Exception {
    using Exception::Exception;
};

// Raised when a field value cannot become the kind asked for (null to text, for one).
class EVariantError : public Exception {
public:
    EVariantError() : Exception("Invalid variant type conversion") {}
};
