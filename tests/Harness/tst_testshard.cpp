/*
 * Tests ShardArguments, which takes a test object and its command line and, when MIVO_TEST_SHARD
 * names a share as "index/count", adds that share's test function names after the given arguments.
 * Sample has every kind of slot, so the tests can check which ones count as test functions.
 * shareOf runs ShardArguments under a scoped environment, checks that the given arguments were
 * kept, and returns only the names that were added.
 */
#include "TestSupport/ScopedEnvironment.h"
#include "TestSupport/TestMain.h"

#include <QtTest>

// A slow test's shares, which CTest runs side by side: together they run each
// of its test functions once, and a share that is no share runs nothing.

using namespace mivo;
using test::ShardArguments;

namespace {

// A test class with each kind of slot QtTest does and does not run.
class Sample : public QObject {
    Q_OBJECT

public slots:
    // Public slots are not test functions.
    void aPublicSlot() { }

private slots:
    // initTestCase, init, cleanup, cleanupTestCase and the _data slots are fixtures, not test
    // functions.
    void initTestCase() { }
    void init() { }
    void first_data() { }
    void first() { }
    void second() { }
    // A slot with an argument or a result is not run as a test function, so it must not be
    // counted.
    void withAnArgument(int) { }
    bool withAResult() { return true; }
    void third() { }
    void fourth() { }
    void fifth() { }
    void cleanup() { }
    void cleanupTestCase() { }
};

// The functions a share adds to the command line "program -silent".
QByteArrayList shareOf(const QByteArray& shard, bool* valid = nullptr)
{
    // The variable is set only while this call runs.
    const test::ScopedEnvironment environment { { "MIVO_TEST_SHARD", shard } };
    Sample sample;
    QByteArray program("program"), option("-silent");
    // argv ends in nullptr, as a C main's does; the check below expects ShardArguments to keep
    // that terminator after the names it adds.
    char* argv[] = { program.data(), option.data(), nullptr };
    ShardArguments arguments(sample, 2, argv);
    if (valid)
        *valid = arguments.isValid();
    if (arguments.argv()[arguments.argc()] != nullptr || arguments.argc() < 2
        || arguments.argv()[0] != program || arguments.argv()[1] != option)
        return { "(the given arguments were not kept)" };
    QByteArrayList names;
    // Added names start at index 2, after "program" and "-silent".
    for (int i = 2; i < arguments.argc(); ++i)
        names << arguments.argv()[i];
    return names;
}

} // namespace

class TestTestShard : public QObject {
    Q_OBJECT

private slots:
    void theTestFunctionsAreThoseQtTestRuns()
    {
        Sample sample;
        // Only the private, argument-free slots with no result count, in declaration order.
        QCOMPARE(ShardArguments::testFunctions(sample),
            (QByteArrayList { "first", "second", "third", "fourth", "fifth" }));
    }

    void theSharesRunEachFunctionOnce_data()
    {
        QTest::addColumn<int>("count");
        for (int count : { 1, 2, 3, 5 })
            QTest::addRow("%d shares", count) << count;
    }
    void theSharesRunEachFunctionOnce()
    {
        QFETCH(int, count);
        QByteArrayList all;
        // Shares are numbered from 1 up to the count.
        for (int index = 1; index <= count; ++index) {
            bool valid = false;
            const QByteArrayList share
                = shareOf(QByteArray::number(index) + '/' + QByteArray::number(count), &valid);
            QVERIFY(valid);
            QVERIFY(!share.isEmpty());
            all += share;
        }
        // Sorting makes the check ignore which share got which function, while a duplicate or a
        // gap still shows.
        std::sort(all.begin(), all.end());
        QCOMPARE(all, (QByteArrayList { "fifth", "first", "fourth", "second", "third" }));
        // Worked case: with functions indexed first 0, second 1, third 2, fourth 3 and fifth 4,
        // share 2 of 2 takes indices 1 and 3.
        QCOMPARE(shareOf("2/2"), (QByteArrayList { "second", "fourth" }));
    }

    void withoutAShareTheCommandLineIsKept()
    {
        bool valid = false;
        // An empty variable is valid and adds nothing, so the command line stays as given.
        QCOMPARE(shareOf(QByteArray(), &valid), QByteArrayList());
        QVERIFY(valid);
    }

    // Run as it stands, such a share would run every function.
    void aShareThatIsNoShareRunsNothing_data()
    {
        QTest::addColumn<QByteArray>("shard");
        QTest::newRow("beyond the count") << QByteArray("4/3");
        QTest::newRow("the zeroth") << QByteArray("0/3");
        QTest::newRow("of none") << QByteArray("1/0");
        // Five functions and six shares would leave one share empty, so this is rejected too.
        QTest::newRow("more shares than functions") << QByteArray("6/6");
        QTest::newRow("no count") << QByteArray("2");
        QTest::newRow("not a number") << QByteArray("a/b");
        QTest::newRow("trailing text") << QByteArray("1/2 ");
    }
    void aShareThatIsNoShareRunsNothing()
    {
        QFETCH(QByteArray, shard);
        bool valid = true;
        shareOf(shard, &valid);
        QVERIFY(!valid);
    }
};

MIVO_TEST_APPLESS(TestTestShard)
#include "tst_testshard.moc"
