#pragma once

// For a test that sets up more before it runs than QtTest's main macros do:
// MIVO_TEST_MAIN(run) makes `int run(int argc, char* argv[])` the test's main().
// In a program that holds several tests (TestSupport/BatchedTest.h), the
// macro is already defined, and registers `run` under the test's name instead.
#ifndef MIVO_TEST_MAIN
#define MIVO_TEST_MAIN(function)                                                                             \
    int main(int argc, char* argv[])                                                                         \
    {                                                                                                        \
        return function(argc, argv);                                                                         \
    }
#endif
