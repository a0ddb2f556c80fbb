#pragma once

// Included before every test source of a program that holds several (a batch).
// A test names its main() with the project's macros (TestSupport/TestMain.h:
// MIVO_TEST_WIDGETS, MIVO_TEST_GUILESS, MIVO_TEST_APPLESS, MIVO_TEST_MAIN);
// here MIVO_TEST_MAIN defines no main() but registers the function under the
// test's name. The batch's one main() (Startup/BatchedTestMain.cpp) runs the
// test named on its command line, so each test still runs alone in a process
// of its own, as it would as a program of its own.

namespace mivo::test {

using TestMainFunction = int (*)(int argc, char* argv[]);

// Registers the test whose source is `sourceFile` (its __FILE__); it runs as
// "<folder>_<source name>", the name a program of its own would have had.
bool registerBatchedTest(const char* sourceFile, TestMainFunction main);

} // namespace mivo::test

#define MIVO_TEST_MAIN(function)                                                                             \
    [[maybe_unused]] static const bool mivoBatchedTest_##function                                            \
        = ::mivo::test::registerBatchedTest(__FILE__, &function);
