#pragma once

// Included before every test source of a program that holds several (a batch).
// QtTest's main macros (QTEST_MAIN, QTEST_GUILESS_MAIN, QTEST_APPLESS_MAIN) all
// expand QTEST_MAIN_WRAPPER where a test uses them; here it defines no main()
// but the same body as a function of its own, registered under the test's
// name. The batch's one main() (Startup/BatchedTestMain.cpp) runs the test
// named on its command line, so each test still runs alone in a process of
// its own, as it would as a program of its own.
#include <QtTest/qtest.h>

namespace mivo::test {

using TestMainFunction = int (*)(int argc, char* argv[]);

// Registers the test whose source is `sourceFile` (its __FILE__); it runs as
// "<folder>_<source name>", the name a program of its own would have had.
bool registerBatchedTest(const char* sourceFile, TestMainFunction main);

} // namespace mivo::test

#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                                  \
    static int mivoBatchedMain_##TestObject(int argc, char* argv[])                                          \
    {                                                                                                        \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                   \
        __VA_ARGS__                                                                                          \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }                                                                                                        \
    [[maybe_unused]] static const bool mivoBatchedTest_##TestObject                                          \
        = ::mivo::test::registerBatchedTest(__FILE__, &mivoBatchedMain_##TestObject);

// A test with a main() of its own (TestSupport/TestMain.h) registers it alike.
#define MIVO_TEST_MAIN(function)                                                                             \
    [[maybe_unused]] static const bool mivoBatchedTest_##function                                            \
        = ::mivo::test::registerBatchedTest(__FILE__, &function);
