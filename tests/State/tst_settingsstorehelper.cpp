/*
 * Runs SettingsStore against a real helper process over pipes, with the configuration kept in a
 * file inside a temporary folder. Each test first calls startHelper, which sets the environment
 * variables naming the helper program, its configuration file and any behaviour switches, then
 * creates a HelperClient for a "serve" process and waits for it to start. The round-trip test
 * reads, patches and reads back settings for both the wrapped and the bare form of the
 * configuration answer. The failure test makes every write fail and checks that the earlier
 * configuration stays and the helper's message is shown. cleanup stops the process and clears the
 * variables so each test starts fresh.
 */
#include "State/SettingsStore.h"
#include "TestSupport/TaskProbe.h"
#include "TestSupport/TestMain.h"
#include "TestSupport/TestPaths.h"
#include "Transport/HelperClient.h"
#include "Transport/HelperProcess.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace mivo;

// The settings store against the stand-in helper, through real pipes: the
// configuration lives in a file of a temporary folder.
class TestSettingsStoreHelper : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<HelperClient> m_client;

    // Starts the stand-in helper, found as the application finds it, with the
    // given behaviour switches.
    bool startHelper(const QStringList& switches)
    {
        // All variables are set before HelperProcess::create and start run, so the process is
        // created with them already in the environment.
        qputenv("MIVO_HELPER_PATH", test::standInHelperPath().toLocal8Bit());
        qputenv("MIVO_STANDIN_CONFIG", m_dir.filePath(QStringLiteral("config.json")).toLocal8Bit());
        // Each switch is "NAME=value", split at the first '=' only:
        // "MIVO_STANDIN_FAIL=setConfig=internal" sets MIVO_STANDIN_FAIL to "setConfig=internal".
        for (const QString& entry : switches)
            qputenv(entry.section('=', 0, 0).toLocal8Bit(), entry.section('=', 1).toLocal8Bit());
        m_client = std::make_unique<HelperClient>(HelperProcess::create({ QStringLiteral("serve") }));
        test::TaskProbe<void> started(m_client->start());
        // qWaitFor returns false if the start task is still pending after its default wait; a
        // timed-out start and a failed start both make this false, which the calling QVERIFY
        // reports.
        return QTest::qWaitFor([&started] { return started.isDone(); }) && !started.failed();
    }

private slots:
    void init() { QVERIFY(m_dir.isValid()); }

    void cleanup()
    {
        // A client lets its helper run on; this one ends here, before the next test.
        if (m_client)
            m_client->process().stop(HelperProcess::kStopGrace, HelperProcess::kTerminateGrace);
        // The list below has to name every variable that startHelper or a data row can set; a name
        // missing from it would stay set for the following tests.
        m_client.reset();
        for (const char* name :
            { "MIVO_HELPER_PATH", "MIVO_STANDIN_CONFIG", "MIVO_STANDIN_BARE", "MIVO_STANDIN_FAIL" })
            qunsetenv(name);
    }

    void changesAreReadBack_data()
    {
        QTest::addColumn<QStringList>("switches");
        QTest::newRow("wrapped configuration") << QStringList {};
        // The switch makes the helper answer getConfig without the wrapper, so the same checks run
        // against both answer forms.
        QTest::newRow("bare configuration") << QStringList { "MIVO_STANDIN_BARE=getConfig" };
    }
    void changesAreReadBack()
    {
        QFETCH(QStringList, switches);
        QVERIFY(startHelper(switches));
        SettingsStore store(*m_client);

        // refresh must finish before config() is read; the checks below require it to be filled
        // and free of errors.
        QCoro::waitFor(store.refresh());
        QVERIFY(store.config());
        QCOMPARE(store.lastError(), std::nullopt);

        const QString music = m_dir.filePath(QStringLiteral("Music"));
        ConfigPatch patch;
        patch.outputDir = music;
        QCoro::waitFor(store.apply(patch));
        QCOMPARE(store.config()->outputDir, music);

        // The proxy calls run in order: a subscription makes it configured, enabling turns it on,
        // and disconnecting clears the configuration again.
        QCoro::waitFor(store.setProxySubscription(QStringLiteral("vpn://subscription/abc")));
        QVERIFY(store.proxyConfigured());
        QCoro::waitFor(store.setProxyEnabled(true));
        QVERIFY(store.proxyEnabled());
        QCoro::waitFor(store.disconnectProxy());
        QVERIFY(!store.proxyConfigured());

        // After the proxy round trip the output folder set earlier is still in place, so the proxy
        // calls left the rest of the configuration alone.
        QCOMPARE(store.lastError(), std::nullopt);
        QCOMPARE(store.config()->outputDir, music);
    }

    void failedWriteShowsTheHelperMessage()
    {
        QVERIFY(startHelper({ "MIVO_STANDIN_FAIL=setConfig=internal" }));
        SettingsStore store(*m_client);
        QCoro::waitFor(store.refresh());
        // Snapshot taken before the failing write, for comparison after it.
        const std::optional<SafeConfig> before = store.config();
        QVERIFY(before);

        ConfigPatch patch;
        patch.outputDir = m_dir.filePath(QStringLiteral("Elsewhere"));
        QCoro::waitFor(store.apply(patch));

        // Only setConfig is made to fail, so apply reports the helper's message and keeps the old
        // configuration, and the next refresh succeeds and clears the error.
        QCOMPARE(store.lastError(), QStringLiteral("Simulated failure of setConfig"));
        QCOMPARE(store.config(), before);
        QCoro::waitFor(store.refresh());
        QCOMPARE(store.lastError(), std::nullopt);
        QCOMPARE(store.config(), before);
    }
};

MIVO_TEST_GUILESS(TestSettingsStoreHelper)
#include "tst_settingsstorehelper.moc"
