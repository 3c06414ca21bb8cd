#pragma once
// The registry key a run holds open under the current user. Constructing it opens the key,
// creating it when missing, with full access; nothing is read or stored in it, and whether the
// open worked is not looked at. The destructor closes the key.
//
// Where there is no registry (Linux), the class only remembers the path: there is no key to
// create, and a run does not depend on one.
#include <string>

class TWinRegistry {
public:
    explicit TWinRegistry(std::string keyPath);
    ~TWinRegistry();
    TWinRegistry(const TWinRegistry&) = delete;
    TWinRegistry& operator=(const TWinRegistry&) = delete;

    const std::string& KeyPath() const { return keyPath_; }
    bool KeyOpen() const { return key_ != nullptr; }

private:
    std::string keyPath_;
    void* key_ = nullptr;  // the open HKEY
};
