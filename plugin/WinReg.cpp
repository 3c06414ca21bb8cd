/*
 * Creates or opens a key under HKEY_CURRENT_USER for the object's lifetime; on failure key_ stays
 * null and the destructor closes nothing.
 */
#include "plugin/WinReg.h"

#ifdef _WIN32
#include <windows.h>
#endif

TWinRegistry::TWinRegistry(std::string keyPath) : keyPath_(std::move(keyPath)) {
#ifdef _WIN32
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS)
        key_ = key;
#endif
}

TWinRegistry::~TWinRegistry() {
#ifdef _WIN32
    if (key_) RegCloseKey(static_cast<HKEY>(key_));
#endif
}
