/*
 * Table-driven tests of VPNStatus. decisions feeds VPNStatus::of with Inputs built by the helpers
 * below and compares four outputs: the menu text, the optional toolbar label, the symbol name and
 * the tint. leadingNumber checks the parser that takes a count from the front of the helper's
 * detail text. The rows fix how the cases rank. The switch being off hides any pushed status, but
 * failure feedback still shows with the switch off. A running test overrides a pushed connected
 * status, while the label still takes its number from the pushed detail.
 */
#include "TestSupport/TestMain.h"
#include "Views/Toolbar/VPNStatus.h"

#include <QtTest>

using namespace mivo;
using Feedback = VPNStatus::TestFeedback;

namespace {

// Defaults leave the pushed status off and both detail and node count unknown, so inputs(true) is
// exactly the "on, nothing known" case.
VPNStatus::Inputs inputs(bool enabled, ProxyStatusValue pushed = ProxyStatusValue::off,
    std::optional<QString> detail = std::nullopt, std::optional<qint64> nodes = std::nullopt)
{
    VPNStatus::Inputs in;
    in.enabled = enabled;
    in.pushedStatus = pushed;
    in.pushedDetail = std::move(detail);
    in.nodeCount = nodes;
    return in;
}

// Takes the Inputs by value and returns the changed copy, so it can wrap an inputs(...) call
// inline in a row.
VPNStatus::Inputs testing(VPNStatus::Inputs in)
{
    in.testing = true;
    return in;
}

// Same pattern as testing: marks a copy with the given feedback so a row can combine it with any
// pushed state.
VPNStatus::Inputs withFeedback(VPNStatus::Inputs in, Feedback feedback)
{
    in.feedback = feedback;
    return in;
}

} // namespace

class TestVPNStatus : public QObject {
    Q_OBJECT

private slots:
    // The four decisions (menu text, label, symbol, tint) over the switch, the
    // pushed status, a running test and its feedback.
    void decisions_data()
    {
        QTest::addColumn<VPNStatus::Inputs>("in");
        QTest::addColumn<QString>("status");
        // Optional because rows with the switch off expect no label at all, compared as nullopt
        // rather than as an empty string.
        QTest::addColumn<std::optional<QString>>("label");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<ThemeColor>("tint");
        const std::optional<QString> none;
        const auto label = [](const char* text) { return std::optional<QString>(text); };
        using S = ProxyStatusValue;

        QTest::newRow("off") << inputs(false) << "Corvane VPN is off" << none << "lock.shield"
                             << ThemeColor::secondary();
        // The switch wins: a connected status and detail pushed by the helper do not show while
        // the routing is off.
        QTest::newRow("off while the helper still reports connected")
            << inputs(false, S::connected, "12 servers") << "Corvane VPN is off" << none << "lock.shield"
            << ThemeColor::secondary();
        QTest::newRow("on, nothing known") << inputs(true) << "On" << label("On") << "lock.shield.fill"
                                           << ThemeColor::accent();
        // A count of 1 gives the singular wording and 0 the plural, so the text depends on the
        // exact count, not only on whether one is known.
        QTest::newRow("on, one node") << inputs(true, S::off, none, 1) << "On \u2014 1 node" << label("1 node")
                                      << "lock.shield.fill" << ThemeColor::accent();
        QTest::newRow("on, no nodes") << inputs(true, S::off, none, 0) << "On \u2014 0 nodes"
                                      << label("0 nodes") << "lock.shield.fill" << ThemeColor::accent();
        // The label's 12 comes from the leading number of the detail, not from nodeCount 3, while
        // the status repeats the whole detail in parentheses.
        QTest::newRow("connected, servers in the detail")
            << inputs(true, S::connected, "12 servers, fastest 40 ms", 3)
            << "Connected (12 servers, fastest 40 ms)" << label("12 nodes") << "lock.shield.fill"
            << ThemeColor::green();
        // The detail has no leading number, so the label falls back to nodeCount, giving 3.
        QTest::newRow("connected, detail without a number falls back to the node count")
            << inputs(true, S::connected, "via Frankfurt", 3) << "Connected (via Frankfurt)" << label("3 nodes")
            << "lock.shield.fill" << ThemeColor::green();
        QTest::newRow("connected, nothing known") << inputs(true, S::connected) << "Connected" << label("On")
                                                  << "lock.shield.fill" << ThemeColor::green();
        // A connecting status shows the same unfilled symbol, yellow tint and "Testing…" label as
        // a running test.
        QTest::newRow("helper connecting") << inputs(true, S::connecting) << "Connecting to Corvane VPN\u2026"
                                           << label("Testing\u2026") << "lock.shield" << ThemeColor::yellow();
        // Down and error share the warning symbol and red tint; the label still shows the node
        // count when known, else "On".
        QTest::newRow("down") << inputs(true, S::down, none, 5) << "Disconnected \u2014 Soulseek is paused"
                              << label("5 nodes") << "exclamationmark.shield.fill" << ThemeColor::red();
        QTest::newRow("error") << inputs(true, S::error) << "Connection error \u2014 Soulseek is paused"
                               << label("On") << "exclamationmark.shield.fill" << ThemeColor::red();
        QTest::newRow("testing") << testing(inputs(true, S::connected)) << "Testing connection\u2026"
                                 << label("Testing\u2026") << "lock.shield" << ThemeColor::yellow();
        // The running test replaces the status text and symbol, but the label still reads 7 from
        // the pushed detail "7 up".
        QTest::newRow("testing, the pushed servers still count")
            << testing(inputs(true, S::connected, "7 up")) << "Testing connection\u2026" << label("7 nodes")
            << "lock.shield" << ThemeColor::yellow();
        // Success feedback appends the node count to the status only when a count is known; the
        // next row drops the suffix.
        QTest::newRow("test passed with a count")
            << withFeedback(inputs(true, S::off, none, 8), Feedback::success)
            << "Connection test passed \u2014 8 nodes" << label("8 nodes") << "checkmark.shield.fill"
            << ThemeColor::green();
        QTest::newRow("test passed, nothing known") << withFeedback(inputs(true), Feedback::success)
                                                    << "Connection test passed" << label("On")
                                                    << "checkmark.shield.fill" << ThemeColor::green();
        // Failure feedback overrides the pushed detail and its number: the label is "Failed"
        // whatever servers were reported.
        QTest::newRow("test failed while enabled")
            << withFeedback(inputs(true, S::connected, "12 up"), Feedback::failure) << "Connection test failed"
            << label("Failed") << "xmark.shield.fill" << ThemeColor::red();
        // Failure feedback shows even with the switch off, where the "off" row would otherwise
        // apply.
        QTest::newRow("test failed after switching off")
            << withFeedback(inputs(false), Feedback::failure) << "Connection test failed" << label("Failed")
            << "xmark.shield.fill" << ThemeColor::red();
    }
    void decisions()
    {
        QFETCH(VPNStatus::Inputs, in);
        QFETCH(QString, status);
        QFETCH(std::optional<QString>, label);
        QFETCH(QString, icon);
        QFETCH(ThemeColor, tint);

        const VPNStatus s = VPNStatus::of(in);
        QCOMPARE(s.statusText, status);
        QCOMPARE(s.labelText, label);
        QCOMPARE(s.icon, icon);
        // The tint is checked with QVERIFY on ==, so a mismatch reports only the expression, not
        // the two colours.
        QVERIFY(s.tint == tint);
    }

    // Only ASCII digits at the very start count. Text first, a sign, non-ASCII digits, or a value
    // past qint64's maximum all give nullopt. Leading zeros are read as decimal, so 007x gives 7.
    void leadingNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("number");
        const std::optional<qint64> none;
        QTest::newRow("digits then text") << "12 servers" << std::optional<qint64>(12);
        QTest::newRow("digits only") << "8" << std::optional<qint64>(8);
        QTest::newRow("leading zeros") << "007x" << std::optional<qint64>(7);
        QTest::newRow("text first") << "servers: 12" << none;
        QTest::newRow("empty") << "" << none;
        QTest::newRow("a sign is not numeric") << "-3" << none;
        // This is the largest qint64; the next row, one more, overflows and expects nullopt rather
        // than a clamped value.
        QTest::newRow("largest 64-bit") << "9223372036854775807" << std::optional<qint64>(9223372036854775807);
        QTest::newRow("overflow") << "9223372036854775808 nodes" << none;
        QTest::newRow("arabic-indic digits") << "\u0661\u0662" << none;
        QTest::newRow("ascii digits then a fraction sign") << "3\u00bd" << none;
        // U+0301 is a combining acute accent on the 2; the expected 1 shows that a marked digit is
        // not taken and reading stops after the 1.
        QTest::newRow("a digit with a combining mark ends the number") << "12\u03013" << std::optional<qint64>(1);
        // A code point above U+FFFF is held as a surrogate pair in QString; it is not read as a
        // digit.
        QTest::newRow("mathematical digit outside the basic plane") << "\U0001D7CF" << none;
    }
    void leadingNumber()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, number);
        QCOMPARE(VPNStatus::leadingNumber(text), number);
    }
};

MIVO_TEST_GUILESS(TestVPNStatus)
#include "tst_vpnstatus.moc"
