#pragma once
// Checks that a call fails with one kind of exception and a given text:
//   EXPECT_TRUE(Raises<EDBFError>([&] { t.SetActive(true); }, "Open: Table file not found"));
// Another kind of exception, or none, fails the check and says what happened instead.
#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <typeinfo>

namespace testsupport {

// How much of the exception's text the expected text has to match.
enum class TMatch { Whole, Prefix, Part };

template <typename E, typename F>
::testing::AssertionResult Raises(F&& call, const std::string& text, TMatch match = TMatch::Whole) {
    try {
        call();
    } catch (const E& e) {
        const std::string what = e.what();
        const bool matches = match == TMatch::Whole    ? what == text
                             : match == TMatch::Prefix ? what.compare(0, text.size(), text) == 0
                                                       : what.find(text) != std::string::npos;
        if (matches) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "raised \"" << what << "\", expected "
               << (match == TMatch::Whole ? "" : "a text with ") << "\"" << text << "\"";
    } catch (const std::exception& e) {
        return ::testing::AssertionFailure() << "raised " << typeid(e).name() << " \"" << e.what()
                                             << "\" instead of " << typeid(E).name();
    }
    return ::testing::AssertionFailure()
           << "raised nothing, expected " << typeid(E).name() << " \"" << text << "\"";
}

}  // namespace testsupport
