#pragma once

namespace tavelon::test {

// Makes every toolkit assertion fail the running test at once, with its place, condition,
// message and stack, instead of the toolkit's modal box, which nobody in a test would close.
void failTestsOnToolkitAsserts();

// True when an assertion fired while no test was running (before or after them): the program
// must then end with a failure, as no test carries it.
bool toolkitAssertedOutsideTests();

} // namespace tavelon::test
