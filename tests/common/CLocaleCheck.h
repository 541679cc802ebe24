#pragma once
// The C library's locale in tests: the program's start takes it from the
// environment, and a comma locale there must change no text we write.
#include <gtest/gtest.h>

#include <string>

// A test run meant for a comma locale names the C library's decimal point it
// needs (TARVO_TEST_C_DECIMAL_POINT=","). Called once the application object
// has set the C library's locale from the environment: false, with the reason
// on standard error, when the C library did not take it (the locale is not
// installed), so such a run fails instead of passing in the wrong locale.
bool CLibraryLocaleAsExpected();

// The locales the test command installs: one with '.', two with ','
// (hu_HU also groups with a space).
inline const char* const kTestCLocales[] = { "en_US.UTF-8", "de_DE.UTF-8", "hu_HU.UTF-8" };

// Switches the C library's whole locale for a scope and puts the old one back.
class TCLocaleScope {
public:
    explicit TCLocaleScope(const char* name);
    ~TCLocaleScope();
    TCLocaleScope(const TCLocaleScope&) = delete;
    TCLocaleScope& operator=(const TCLocaleScope&) = delete;
    // False when the C library lacks the locale; the test must fail then, the
    // test command installs every locale it uses.
    bool Ok() const { return FOk; }

private:
    std::string FOld;
    bool FOk;
};

// For ASSERT_TRUE: the scope took its locale, else why not.
::testing::AssertionResult CLocaleTaken(const TCLocaleScope& scope, const char* name);
