#pragma once
// A test run meant for a comma locale names the C library's decimal point it
// needs (TARVO_TEST_C_DECIMAL_POINT=","). Called once the application object
// has set the C library's locale from the environment: false, with the reason
// on standard error, when the C library did not take it (the locale is not
// installed), so such a run fails instead of passing in the wrong locale.
bool CLibraryLocaleAsExpected();
