/*
 * Drives VPNToolbarControl against an AppModel whose helper client is scripted. Each test queues
 * replies, lets the control send its requests, and checks the label, actions and tooltip that
 * follow. A ManualClock passed through AppModel::Options moves the feedback timer forward by exact
 * amounts. Holding replies lets a test look at the control between a request and its answer. The
 * tests fix four rules: the node count is fetched while routing is on, the switch waits for a read
 * configuration, feedback lasts the set duration and belongs to the newest test, and late answers
 * after destruction do nothing.
 */
#include "App/AppModel.h"
#include "Support/SampleData.h"
#include "TestSupport/ManualClock.h"
#include "TestSupport/ScriptedHelperClient.h"
#include "TestSupport/TestMain.h"
#include "Transport/ResultRecords.h"
#include "Views/Toolbar/VPNToolbarControl.h"

#include <QAction>
#include <QtTest>

using namespace mivo;
using namespace std::chrono_literals;
using Outcome = test::ScriptedHelperClient::Outcome;

namespace {

// A model on a scripted helper whose configuration has a VPN subscription.
struct VPNFixture {
    // The model's time source; advancing it is what ends a feedback period in these tests.
    test::ManualClock clock;
    // A non-owning pointer kept so the test can script and inspect the client after the model has
    // taken ownership.
    test::ScriptedHelperClient* client = nullptr;
    std::unique_ptr<AppModel> model;

    // The raw pointer is taken before the unique_ptr moves into AppModel, since owned is empty
    // afterwards.
    VPNFixture()
    {
        auto owned = std::make_unique<test::ScriptedHelperClient>();
        client = owned.get();
        AppModel::Options options;
        options.clock = &clock;
        model = std::make_unique<AppModel>(std::move(owned), options);
    }

    // Queues one getConfig reply and waits for the settings refresh to consume it. A failed
    // QVERIFY2 returns only from configure, printing the settings' last error.
    void configure(bool enabled)
    {
        SafeConfig config = SampleData::sampleConfig();
        config.proxy = SafeConfig::Proxy { enabled, true };
        client->enqueue(Method::getConfig, Outcome::encoded(ConfigResult { config }));
        QCoro::waitFor(model->settings()->refresh());
        QVERIFY2(model->settings()->proxyEnabled() == enabled,
            qPrintable(model->settings()->lastError().value_or("no error")));
    }

    // A nullopt count becomes {false, 0}, so the reply says no count is known rather than zero
    // nodes.
    void nodes(std::optional<qint64> count)
    {
        client->enqueue(
            Method::proxyInfo, Outcome::encoded(ProxyInfoResult { count.has_value(), count.value_or(0) }));
    }
};

// With the switch off there is no label, which maps here to an empty QString so rows can compare
// plain strings.
QString label(const VPNToolbarControl& control)
{
    return control.status().labelText.value_or(QString());
}

} // namespace

class TestVPNToolbarControl : public QObject {
    Q_OBJECT

private slots:
    // The server count is asked for while the routing is on and forgotten when
    // it goes off; the menu follows the switch.
    void followsTheSwitch()
    {
        VPNFixture f;
        f.configure(true);
        f.nodes(3);
        VPNToolbarControl control(*f.model);
        // QTRY_COMPARE waits because the count arrives through the queued proxyInfo reply after
        // the control is built.
        QTRY_COMPARE(label(control), QStringLiteral("3 nodes"));
        QCOMPARE(control.statusAction()->text(), QStringLiteral("On \u2014 3 nodes"));
        QCOMPARE(control.switchAction()->text(), QStringLiteral("Turn Corvane VPN Off"));
        QVERIFY(control.testAction()->isEnabled());
        QCOMPARE(control.toolTip(), QStringLiteral("On \u2014 3 nodes"));
        QCOMPARE(control.accessibleName(), QStringLiteral("Corvane VPN"));

        // Switching routing off drops the count and the label, leaves the button icon-only and
        // disables the test action.
        f.configure(false);
        QCOMPARE(control.nodeCount(), std::nullopt);
        QCOMPARE(control.status().labelText, std::nullopt);
        QCOMPARE(control.toolButtonStyle(), Qt::ToolButtonIconOnly);
        QCOMPARE(control.statusAction()->text(), QStringLiteral("Corvane VPN is off"));
        QCOMPARE(control.switchAction()->text(), QStringLiteral("Turn Corvane VPN On"));
        QVERIFY(!control.testAction()->isEnabled());

        // The switch asks for the opposite of what the configuration holds.
        f.client->clearSent();
        f.client->enqueue(Method::setConfig, Outcome::absent());
        control.switchAction()->trigger();
        QTRY_VERIFY(!f.client->sent().isEmpty());
        ConfigPatch on;
        on.proxyEnabled = true;
        // The configuration now holds off, so the triggered switch must send a patch setting
        // proxyEnabled to true.
        QCOMPARE(f.client->sent().first().request, Request::setConfig(on));
    }

    // Before the configuration is read the switch is off limits and sends nothing.
    void switchWaitsForTheConfiguration()
    {
        VPNFixture f;
        // No configure call has been made, so the model has not read a configuration yet.
        VPNToolbarControl control(*f.model);
        QVERIFY(!control.switchAction()->isEnabled());
        control.switchAction()->trigger();
        // A zero wait lets queued work run, so a request sent by the trigger would show in sent().
        QTest::qWait(0);
        QVERIFY(f.client->sent().isEmpty());
        f.configure(false);
        QTRY_VERIFY(control.switchAction()->isEnabled());
    }

    void testFeedback_data()
    {
        QTest::addColumn<Outcome>("reply");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("after");
        // status and shown are expected right after the answer, and after once the feedback ends.
        // A passing answer's leading number stays as the node count, while a refusal or timeout
        // leaves "On".
        QTest::newRow("passed with a count") << Outcome::encoded(TestProxyResult { true, "8 reachable" })
                                             << "Connection test passed \u2014 8 nodes"
                                             << "8 nodes"
                                             << "8 nodes";
        QTest::newRow("passed, no count")
            << Outcome::encoded(TestProxyResult { true, std::nullopt }) << "Connection test passed"
            << "On"
            << "On";
        QTest::newRow("refused") << Outcome::encoded(TestProxyResult { false, "no route" })
                                 << "Connection test failed"
                                 << "Failed"
                                 << "On";
        QTest::newRow("request failed") << Outcome::timeout() << "Connection test failed"
                                        << "Failed"
                                        << "On";
    }
    void testFeedback()
    {
        QFETCH(Outcome, reply);
        QFETCH(QString, status);
        QFETCH(QString, shown);
        QFETCH(QString, after);

        VPNFixture f;
        f.configure(true);
        f.nodes(std::nullopt);
        VPNToolbarControl control(*f.model);
        // A 100ms period lets the clock steps below land on either side of its end.
        control.setFeedbackDuration(100ms);
        // The server count has been asked for and answered.
        QTRY_COMPARE(f.client->waiting(), 0);

        // Held replies keep the test pending so its "Testing…" state can be checked before
        // release.
        f.client->setHoldReplies(true);
        f.client->enqueue(Method::testProxy, reply);
        control.testAction()->trigger();
        QVERIFY(control.isTesting());
        QCOMPARE(label(control), QStringLiteral("Testing\u2026"));
        QCOMPARE(control.statusAction()->text(), QStringLiteral("Testing connection\u2026"));
        QVERIFY(!control.testAction()->isEnabled());

        f.client->release();
        QTRY_VERIFY(!control.isTesting());
        QCOMPARE(control.statusAction()->text(), status);
        QCOMPARE(label(control), shown);
        // At 99ms the feedback still shows; the next 1ms reaches exactly 100ms, clears it and
        // restores the plain enabled symbol.
        f.clock.advance(99ms);
        QCOMPARE(label(control), shown);
        f.clock.advance(1ms);
        QCOMPARE(control.status().icon, QStringLiteral("lock.shield.fill"));
        QCOMPARE(label(control), after);
    }

    // Only the newest test clears the feedback: the first test's timer runs out
    // while the second test's feedback shows, and leaves it.
    void newerTestOwnsTheFeedback()
    {
        VPNFixture f;
        f.configure(true);
        f.nodes(std::nullopt);
        VPNToolbarControl control(*f.model);
        control.setFeedbackDuration(1000ms);
        // Both replies are queued for testProxy and answered in order: the first passes with "5",
        // the second fails.
        f.client->enqueue(Method::testProxy,
            { Outcome::encoded(TestProxyResult { true, "5" }),
                Outcome::encoded(TestProxyResult { false, {} }) });

        control.runTest();
        QTRY_COMPARE(control.status().icon, QStringLiteral("checkmark.shield.fill"));
        // The first feedback would end at 1000ms; the second test starts at 500ms, so its feedback
        // ends at 1500ms.
        f.clock.advance(500ms);
        control.runTest();
        QTRY_COMPARE(label(control), QStringLiteral("Failed"));
        // Past the first test's time, before the second's.
        f.clock.advance(700ms);
        QCOMPARE(label(control), QStringLiteral("Failed"));
        // At 1500ms the second feedback ends, and the label returns to the count of 5 learned from
        // the first, passing test.
        f.clock.advance(300ms);
        QCOMPARE(label(control), QStringLiteral("5 nodes"));
    }

    // Answers that arrive after the control is gone touch nothing.
    void lateAnswersAfterTheControlIsGone()
    {
        VPNFixture f;
        f.configure(true);
        // Replies are held so both the proxyInfo and testProxy requests are still waiting when the
        // control is destroyed.
        f.client->setHoldReplies(true);
        f.nodes(4);
        f.client->enqueue(Method::testProxy, Outcome::encoded(TestProxyResult { true, "9" }));
        auto control = std::make_unique<VPNToolbarControl>(*f.model);
        control->runTest();
        QTRY_COMPARE(f.client->waiting(), 2);
        control.reset();
        f.client->release();
        QTRY_COMPARE(f.client->waiting(), 0);
        // A short real wait lets any queued delivery run after the held replies went out to the
        // destroyed control.
        QTest::qWait(10);

        // And a feedback timer outlived by its control fires into nothing.
        f.client->setHoldReplies(false);
        f.nodes(4);
        f.client->enqueue(Method::testProxy, Outcome::encoded(TestProxyResult { true, "9" }));
        control = std::make_unique<VPNToolbarControl>(*f.model);
        control->setFeedbackDuration(20ms);
        control->runTest();
        // A nodeCount of 9 shows the test's answer has arrived, overriding the 4 from proxyInfo,
        // so its feedback timer is running.
        QTRY_COMPARE(control->nodeCount(), std::optional<qint64>(9));
        control.reset();
        // This expires the timer of a control already destroyed; the test passes only if that
        // touches nothing.
        f.clock.advance(20ms);
    }
};

MIVO_TEST_WIDGETS(TestVPNToolbarControl)
#include "tst_vpntoolbarcontrol.moc"
