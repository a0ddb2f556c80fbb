#pragma once

#include "TestSupport/TestShard.h"

#include <QApplication>
#include <QCoreApplication>
#include <QtTest/qtest.h>

// A test's main(), registered with MIVO_TEST_MAIN(run): `int run(int argc,
// char* argv[])` becomes the test's main(). In a program that holds several
// tests (TestSupport/BatchedTest.h), the macro is already defined, and
// registers `run` under the test's name instead.
#ifndef MIVO_TEST_MAIN
#define MIVO_TEST_MAIN(function)                                                                             \
    int main(int argc, char* argv[])                                                                         \
    {                                                                                                        \
        return function(argc, argv);                                                                         \
    }
#endif

// The main() of a QtTest class, through MIVO_TEST_MAIN: with a QApplication
// (MIVO_TEST_WIDGETS) or a QCoreApplication (MIVO_TEST_GUILESS), each at 96
// dots per inch, or with no application object (MIVO_TEST_APPLESS). With
// MIVO_TEST_SHARD set, it runs only that share of its test functions
// (TestSupport/TestShard.h).
#define MIVO_TEST_RUN_WITH(TestObject, ...)                                                                  \
    static int mivoRun_##TestObject(int argc, char* argv[])                                                  \
    {                                                                                                        \
        __VA_ARGS__                                                                                          \
        TestObject test;                                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        ::mivo::test::ShardArguments arguments(test, argc, argv);                                            \
        return arguments.isValid() ? QTest::qExec(&test, arguments.argc(), arguments.argv()) : 1;            \
    }                                                                                                        \
    MIVO_TEST_MAIN(mivoRun_##TestObject)

#define MIVO_TEST_WIDGETS(TestObject)                                                                        \
    MIVO_TEST_RUN_WITH(TestObject, QApplication app(argc, argv); app.setAttribute(Qt::AA_Use96Dpi, true);)
#define MIVO_TEST_GUILESS(TestObject)                                                                        \
    MIVO_TEST_RUN_WITH(TestObject, QCoreApplication app(argc, argv); app.setAttribute(Qt::AA_Use96Dpi, true);)
#define MIVO_TEST_APPLESS(TestObject) MIVO_TEST_RUN_WITH(TestObject, )
