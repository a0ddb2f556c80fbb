/*
 * Tests SettingsStore against a scripted helper client: reading the configuration, writing changes
 * followed by a re-read, and cases where replies are held, refused, lost or arrive out of order.
 * Helpers build a second configuration that differs from the sample in its proxy and output
 * folder, encode configurations in a ConfigResult, and load the sample with the sent list cleared
 * afterwards, so later checks count only new requests. The Write enum and perform map each data
 * row to one store call, reducing it to a bool task that is true when the change was saved.
 * TaskProbe lets a test start a coroutine, release replies one method at a time, and inspect
 * whether the task finished and what it returned.
 */
#include "State/SettingsStore.h"
#include "Support/SampleData.h"
#include "TestSupport/ScriptedHelperClient.h"
#include "TestSupport/TaskProbe.h"
#include "TestSupport/TestMain.h"
#include "Transport/ResultRecords.h"

#include <QSignalSpy>
#include <QtTest>

using namespace mivo;
using mivo::test::ScriptedHelperClient;
using mivo::test::TaskProbe;
using Outcome = ScriptedHelperClient::Outcome;

namespace {

// The lastError text the tests expect after a time-out. It is also the detail testProxy reports
// for a time-out.
const QString kTimedOut = QStringLiteral("The request to the helper timed out.");
// The timeout every write request is expected to carry: 15000 ms.
const std::optional<std::chrono::milliseconds> k15s = std::chrono::milliseconds(15000);

// Differs from the sample in its proxy, set to { true, true }, and its output folder.
// derivedValuesFollowTheConfiguration shows this makes proxyConfigured and proxyEnabled both true.
SafeConfig otherConfig()
{
    SafeConfig config = SampleData::sampleConfig();
    config.proxy = SafeConfig::Proxy { true, true };
    config.outputDir = QStringLiteral("/srv/music");
    return config;
}

Outcome wrapped(const SafeConfig& config)
{
    return Outcome::encoded(ConfigResult { config });
}

// Answers one getConfig with the sample and then clears the sent list, so a test's request counts
// start from zero with a loaded store.
void loadSample(SettingsStore& store, ScriptedHelperClient& client)
{
    client.enqueue(Method::getConfig, wrapped(SampleData::sampleConfig()));
    QCoro::waitFor(store.refresh());
    client.clearSent();
}

enum class Write { apply, setProxyEnabled, setProxySubscription, disconnectProxy };

// Turns a WriteOutcome into a bool: true only when the outcome is saved. Any other outcome, such
// as unconfirmed, gives false.
QCoro::Task<bool> saved(QCoro::Task<SettingsStore::WriteOutcome> write)
{
    const SettingsStore::WriteOutcome outcome = co_await std::move(write);
    co_return outcome.outcome == SettingsStore::Outcome::saved;
}

// apply and setProxyEnabled already return bool tasks. The two account writes return WriteOutcome
// and go through saved.
QCoro::Task<bool> perform(SettingsStore& store, Write write)
{
    switch (write) {
    case Write::apply: {
        ConfigPatch patch;
        patch.outputDir = QStringLiteral("/srv/music");
        return store.apply(patch);
    }
    case Write::setProxyEnabled:
        return store.setProxyEnabled(true);
    case Write::setProxySubscription:
        // The leading spaces and trailing newline are deliberate: the data row checks the store
        // sends the text exactly as given.
        return saved(store.setProxySubscription(QStringLiteral("  vpn://subscription/abc \n")));
    case Write::disconnectProxy:
        return saved(store.disconnectProxy());
    }
    // Reached only for a value outside the four cases, so every path returns a task.
    return store.setProxyEnabled(false);
}

ConfigPatch folderPatch(const QString& folder)
{
    ConfigPatch patch;
    patch.outputDir = folder;
    return patch;
}

// Copies the sample's whole quality block and changes only its floor, so the patch replaces
// quality while leaving every other field unset.
ConfigPatch floorPatch(QualityFloor floor)
{
    ConfigPatch patch;
    patch.quality = SampleData::sampleConfig().quality;
    patch.quality->floor = floor;
    return patch;
}

// Applies only the outputDir and quality fields of a patch. For example, patched(sample,
// folderPatch("/a")) differs from the sample in outputDir alone.
SafeConfig patched(SafeConfig config, const ConfigPatch& patch)
{
    if (patch.outputDir)
        config.outputDir = patch.outputDir;
    if (patch.quality)
        config.quality = *patch.quality;
    return config;
}

} // namespace

// Registering Write with the meta-type system lets it be used as a QTest data column.
Q_DECLARE_METATYPE(Write)

class TestSettingsStore : public QObject {
    Q_OBJECT

private slots:
    // A store that has read nothing reports every account and proxy flag as false and no client
    // id. One refresh with otherConfig sets the flags from that configuration and emits changed
    // once.
    void derivedValuesFollowTheConfiguration()
    {
        ScriptedHelperClient client;
        SettingsStore store(client);
        QVERIFY(!store.appleMusicConnected() && !store.spotifyConnected() && !store.soundcloudConnected());
        QVERIFY(!store.acoustidConfigured() && !store.proxyConfigured() && !store.proxyEnabled());
        QCOMPARE(store.effectiveSpotifyClientId(), std::nullopt);

        QSignalSpy changed(&store, &SettingsStore::changed);
        client.enqueue(Method::getConfig, wrapped(otherConfig()));
        QCoro::waitFor(store.refresh());

        QVERIFY(store.appleMusicConnected() && store.spotifyConnected() && !store.soundcloudConnected());
        QVERIFY(!store.acoustidConfigured() && store.proxyConfigured() && store.proxyEnabled());
        QCOMPARE(store.effectiveSpotifyClientId(), QStringLiteral("demo-client-id"));
        QTRY_COMPARE(changed.size(), 1);
    }

    // Requests needed per row: a wrapped answer takes 1; a bare answer is not taken the first time
    // and is read from a second request, so 2; a time-out followed by a wrapped answer also takes
    // 2.
    void refreshReadsWrappedOrBareConfiguration_data()
    {
        QTest::addColumn<QList<Outcome>>("answers");
        QTest::newRow("wrapped") << QList { wrapped(otherConfig()) };
        QTest::newRow("bare, second request")
            << QList { Outcome::encoded(otherConfig()), Outcome::encoded(otherConfig()) };
        QTest::newRow("time-out, then wrapped again") << QList { Outcome::timeout(), wrapped(otherConfig()) };
    }
    void refreshReadsWrappedOrBareConfiguration()
    {
        QFETCH(QList<Outcome>, answers);
        ScriptedHelperClient client;
        SettingsStore store(client);
        client.enqueue(Method::getConfig, answers);

        QCoro::waitFor(store.refresh());

        QCOMPARE(store.config(), otherConfig());
        // The request count equals the number of answers queued, so no row sends an extra request.
        QCOMPARE(client.sent().size(), answers.size());
        QCOMPARE(store.lastError(), std::nullopt);
    }

    void writeSucceedsAndRereads_data()
    {
        QTest::addColumn<Write>("write");
        QTest::addColumn<Request>("request");

        ConfigPatch outputDir;
        outputDir.outputDir = QStringLiteral("/srv/music");
        ConfigPatch proxyOnly;
        proxyOnly.proxyEnabled = true;
        QTest::newRow("apply") << Write::apply << Request::setConfig(outputDir);
        // The patch carries only proxyEnabled; no other field is sent.
        QTest::newRow("setProxyEnabled sends only that field")
            << Write::setProxyEnabled << Request::setConfig(proxyOnly);
        QTest::newRow("setProxySubscription sends the text untrimmed")
            << Write::setProxySubscription
            << Request::storeAccountToken(
                   AccountService::proxy, QStringLiteral("  vpn://subscription/abc \n"), std::nullopt);
        QTest::newRow("disconnectProxy")
            << Write::disconnectProxy << Request::disconnectAccount(AccountService::proxy);
    }
    void writeSucceedsAndRereads()
    {
        QFETCH(Write, write);
        QFETCH(Request, request);
        ScriptedHelperClient client;
        SettingsStore store(client);
        loadSample(store, client);
        // Any result body is accepted: the store does not read the write's reply but re-reads the
        // configuration.
        client.enqueue(request.method(), Outcome::result(R"({"whatever": 1})")); // the result is ignored
        client.enqueue(Method::getConfig, wrapped(otherConfig()));

        QVERIFY(QCoro::waitFor(perform(store, write)));

        QCOMPARE(client.sent().size(), 2);
        QCOMPARE(client.sent()[0].request, request);
        QCOMPARE(client.sent()[0].timeout, k15s);
        QCOMPARE(client.sent()[1].request, Request::getConfig());
        // otherConfig only reaches the store through the getConfig reply, which shows the re-read
        // wins.
        QCOMPARE(store.config(), otherConfig()); // taken from the re-read, never from the patch
        QCOMPARE(store.lastError(), std::nullopt);
    }

    // Reuses the same rows, so every write kind is also checked on failure.
    void writeFailsWithoutRereading_data() { writeSucceedsAndRereads_data(); }
    void writeFailsWithoutRereading()
    {
        QFETCH(Write, write);
        QFETCH(Request, request);
        ScriptedHelperClient client;
        SettingsStore store(client);
        loadSample(store, client);
        // The engine error's message becomes lastError. No re-read is sent, and the configuration
        // stays the sample.
        client.enqueue(
            request.method(), Outcome::engineError("invalid_params", "That folder cannot be used."));

        QVERIFY(!QCoro::waitFor(perform(store, write)));

        QCOMPARE(client.sent().size(), 1);
        QCOMPARE(store.lastError(), QStringLiteral("That folder cannot be used."));
        QCOMPARE(store.config(), SampleData::sampleConfig());
    }

    // Trace of lastErrorChanged: the failed save sets "Could not save." (1). The taken write whose
    // re-read times out sets kTimedOut (2). A refresh with the same time-out text emits nothing. A
    // successful refresh clears the error (3).
    void onlyASuccessfulRereadClearsTheError()
    {
        ScriptedHelperClient client;
        SettingsStore store(client);
        loadSample(store, client);
        QSignalSpy errors(&store, &SettingsStore::lastErrorChanged);

        client.enqueue(Method::setConfig, Outcome::engineError("internal", "Could not save."));
        QVERIFY(!QCoro::waitFor(store.apply(ConfigPatch {})));
        QCOMPARE(store.lastError(), QStringLiteral("Could not save."));

        // A write that succeeds but whose re-read fails shows the re-read's
        // text, and still counts as taken.
        client.enqueue(Method::setConfig, Outcome::absent());
        // The re-read tries twice: the first attempt fails with "first", the second times out, and
        // only the last text is kept.
        client.enqueue(Method::getConfig, { Outcome::engineError("internal", "first"), Outcome::timeout() });
        QVERIFY(QCoro::waitFor(store.apply(ConfigPatch {})));
        QCOMPARE(store.lastError(), kTimedOut);
        QCOMPARE(store.config(), SampleData::sampleConfig());

        // The same message again notifies nobody.
        client.enqueue(Method::getConfig, { Outcome::timeout(), Outcome::timeout() });
        QCoro::waitFor(store.refresh());
        QCOMPARE(errors.size(), 2);

        client.enqueue(Method::getConfig, wrapped(otherConfig()));
        QCoro::waitFor(store.refresh());
        QCOMPARE(store.lastError(), std::nullopt);
        QCOMPARE(errors.size(), 3);
    }

    // The write is sent before the refresh. After release, the write fails and the read succeeds.
    // The read's configuration is taken, but because it began before the failure, the write's
    // error stays.
    void aReadBegunBeforeAFailedWriteKeepsItsError()
    {
        ScriptedHelperClient client;
        SettingsStore store(client);
        loadSample(store, client);
        client.enqueue(Method::setConfig, Outcome::engineError("internal", "Could not save."));
        client.enqueue(Method::getConfig, wrapped(otherConfig()));

        client.setHoldReplies(true);
        auto write = store.apply(ConfigPatch {});
        auto read = store.refresh();
        client.release(); // the write fails, then the older read succeeds
        QCoro::waitFor(write);
        QCoro::waitFor(read);

        QCOMPARE(store.config(), otherConfig());
        QCOMPARE(store.lastError(), QStringLiteral("Could not save."));
    }

    void changesInFlightBuildOnEachOther()
    {
        ScriptedHelperClient client;
        SettingsStore store(client);
        loadSample(store, client);
        // The configuration with both changes: the sample with the folder "/a" and the floor
        // "any".
        const SafeConfig both
            = patched(patched(SampleData::sampleConfig(), folderPatch("/a")), floorPatch(QualityFloor::any));
        // Both writes are taken. Their re-reads answer first with only "/a", then with both
        // changes.
        client.enqueue(Method::setConfig, { Outcome::absent(), Outcome::absent() });
        // The re-read after the first change was answered before the helper
        // took the second; the one after the second sees both.
        client.enqueue(Method::getConfig,
            { wrapped(patched(SampleData::sampleConfig(), folderPatch("/a"))), wrapped(both) });
        client.setHoldReplies(true);

        TaskProbe<bool> first(store.apply(folderPatch("/a")));
        // apply shows its patch at once, before the helper has answered anything.
        QCOMPARE(store.config()->outputDir, QStringLiteral("/a")); // at once, before any answer
        QVERIFY(client.release(Method::setConfig));
        // Once the first write is answered, the store sends its re-read.
        QTRY_COMPARE(client.sentMethods(), (QList { Method::setConfig, Method::getConfig }));

        // The second change is shown at once on top of the first, so the configuration already
        // equals `both`.
        TaskProbe<bool> second(store.apply(floorPatch(QualityFloor::any)));
        QCOMPARE(store.config(), both);
        // This re-read brings only "/a". The store lays the floor change still in flight on top,
        // so what is shown stays `both`.
        QVERIFY(client.release(Method::getConfig));
        QTRY_VERIFY(first.isDone());
        QVERIFY(first.value());
        QCOMPARE(store.config(), both); // the older read's record has the change in flight on top

        // The second write is answered, and its re-read makes the fourth request.
        client.release(Method::setConfig);
        QTRY_COMPARE(client.sent().size(), 4);
        client.release();
        QTRY_VERIFY(second.isDone());
        QVERIFY(second.value());
        QCOMPARE(store.config(), both);
        // Each write carries just its own fields.
        QCOMPARE(client.sent()[0].request, Request::setConfig(folderPatch("/a")));
        QCOMPARE(client.sent()[2].request, Request::setConfig(floorPatch(QualityFloor::any)));
    }

    void aRefusedChangeGoesBackToWhatTheHelperHolds_data()
    {
        // Rows combine which of two concurrent writes is refused with whether the second writes
        // the same field as the first. expected is both what the single re-read returns and what
        // the store must show at the end.
        QTest::addColumn<bool>("firstRefused");
        QTest::addColumn<bool>("sameField"); // the second change writes the first one's field too
        QTest::addColumn<SafeConfig>("expected");

        const SafeConfig sample = SampleData::sampleConfig();
        QTest::newRow("older refused, other field")
            << true << false << patched(sample, floorPatch(QualityFloor::any));
        QTest::newRow("newer refused, other field") << false << false << patched(sample, folderPatch("/a"));
        QTest::newRow("older refused, same field: the newer change stays")
            << true << true << patched(sample, folderPatch("/b"));
        QTest::newRow("newer refused, same field: the confirmed one shows")
            << false << true << patched(sample, folderPatch("/a"));
    }
    // Both writes are sent while replies are held. One is refused and the other taken, and only
    // the taken one is followed by a re-read.
    void aRefusedChangeGoesBackToWhatTheHelperHolds()
    {
        QFETCH(bool, firstRefused);
        QFETCH(bool, sameField);
        QFETCH(SafeConfig, expected);
        ScriptedHelperClient client;
        SettingsStore store(client);
        loadSample(store, client);
        const Outcome refused = Outcome::engineError("invalid_params", "Refused.");
        client.enqueue(Method::setConfig,
            { firstRefused ? refused : Outcome::absent(), firstRefused ? Outcome::absent() : refused });
        client.enqueue(Method::getConfig, wrapped(expected)); // the one re-read, after the change taken
        client.setHoldReplies(true);

        TaskProbe<bool> first(store.apply(folderPatch("/a")));
        TaskProbe<bool> second(store.apply(sameField ? folderPatch("/b") : floorPatch(QualityFloor::any)));
        QVERIFY(client.release(Method::setConfig));
        // If the first is refused, wait for its task to finish. Otherwise wait until the re-read
        // after the taken first write has been sent, making three requests.
        QTRY_VERIFY(firstRefused ? first.isDone() : client.sent().size() == 3);
        // Before anything else is answered, the refused change is gone and the other one shows.
        if (firstRefused) {
            QCOMPARE(store.config(), expected);
            QCOMPARE(store.lastError(), QStringLiteral("Refused."));
        }
        client.setHoldReplies(false);
        QVERIFY(client.release(Method::setConfig));
        client.release();
        QTRY_VERIFY(first.isDone() && second.isDone());

        // Each write reports true exactly when it was the one taken.
        QCOMPARE(first.value(), !firstRefused);
        QCOMPARE(second.value(), firstRefused);
        QCOMPARE(store.config(), expected);
        // A read begun after the refusal clears its text, as any successful read does.
        QCOMPARE(store.lastError(), firstRefused ? std::nullopt : std::optional(QStringLiteral("Refused.")));
    }

    // A change whose answer was lost stays shown until a read begun after it
    // tells whether the helper holds it: at once after a time-out, once the
    // helper is ready again after a crash, never once it is gone for good.
    // Only a change the helper does not hold is reported, with why its
    // answer was lost; a field a later change set again is that change's.
    void aLostAnswerIsSettledByTheNextRead_data()
    {
        // Columns: how the write's answer is lost; whether the helper crashed, in which case the
        // settling read waits for helperReady, or timed out, in which case it is asked at once;
        // whether the helper ends up holding "/a"; and whether a later change to the same field is
        // taken before the read.
        QTest::addColumn<Outcome>("lost");
        QTest::addColumn<bool>("crashed"); // the helper comes back ready, else answered late
        QTest::addColumn<bool>("held");
        QTest::addColumn<bool>("laterChange"); // to the same field, taken before the read

        QTest::newRow("timed out, held") << Outcome::timeout() << false << true << false;
        QTest::newRow("timed out, not held") << Outcome::timeout() << false << false << false;
        QTest::newRow("crashed, held") << Outcome::crash() << true << true << false;
        QTest::newRow("crashed, not held") << Outcome::crash() << true << false << false;
        QTest::newRow("crashed, not held, a later change to it taken")
            << Outcome::crash() << true << false << true;
    }
    // After a time-out, the store reads again at once, so that getConfig answer must be queued
    // before apply. After a crash, the write returns with its outcome unknown, "/a" stays shown,
    // and no read is sent until helperReady, or until a later write's re-read settles it.
    void aLostAnswerIsSettledByTheNextRead()
    {
        QFETCH(Outcome, lost);
        QFETCH(bool, crashed);
        QFETCH(bool, held);
        QFETCH(bool, laterChange);
        ScriptedHelperClient client;
        SettingsStore store(client);
        loadSample(store, client);
        const SafeConfig sample = SampleData::sampleConfig();
        SafeConfig holds = held ? patched(sample, folderPatch("/a")) : sample;
        // Queued before setConfig so the read that follows the time-out finds its answer.
        if (!crashed)
            client.enqueue(Method::getConfig, wrapped(holds)); // asked at once
        client.enqueue(Method::setConfig, lost);

        TaskProbe<bool> write(store.apply(folderPatch("/a")));
        if (crashed) {
            // Answered, with its outcome not known.
            QTRY_VERIFY(!store.hasUnansweredWrites());
            QCOMPARE(store.fieldsInFlight(), QStringList { QStringLiteral("outputDir") });
            QCOMPARE(store.config(), patched(sample, folderPatch("/a"))); // shown while not known
            QVERIFY(!client.sentMethods().contains(Method::getConfig)); // the helper is not back yet
            if (laterChange) {
                // Its read settles the lost one: the field is the later change's now.
                client.enqueue(Method::setConfig, Outcome::absent());
                holds = patched(sample, folderPatch("/b"));
                client.enqueue(Method::getConfig, wrapped(holds));
                // The "/b" write is taken, and its re-read returns "/b", settling the lost "/a"
                // change as replaced rather than refused.
                QVERIFY(QCoro::waitFor(store.apply(folderPatch("/b"))));
            } else {
                client.enqueue(Method::getConfig, wrapped(holds));
                store.helperReady();
            }
        }
        QTRY_VERIFY(write.isDone());

        // The lost write counts as saved if the helper holds "/a" or a later change took over the
        // field.
        QCOMPARE(write.value(), held || laterChange);
        QCOMPARE(store.config(), holds);
        QVERIFY(store.fieldsInFlight().isEmpty());
        const QString reason = crashed ? QStringLiteral("The mivo helper stopped unexpectedly.") : kTimedOut;
        // The loss reason is reported only when the helper does not hold the change and no later
        // change set the field.
        QCOMPARE(store.lastError(), held || laterChange ? std::nullopt : std::optional(reason));
    }

    // A change of unknown outcome when the helper will not come back, whether
    // it went before or after the answer was lost, is not confirmed: nothing
    // says the helper does not hold it, so it stays shown, and no refusal is
    // recorded. It is still a change not known to be saved.
    void aLostAnswerIsNotConfirmedWhenTheHelperIsGone_data()
    {
        QTest::addColumn<bool>("goneFirst");
        QTest::newRow("gone after the answer was lost") << false;
        QTest::newRow("gone before") << true;
    }
    // The write crashes, and the store is told the helper is gone, either before or after the lost
    // answer. Both orders end alike.
    void aLostAnswerIsNotConfirmedWhenTheHelperIsGone()
    {
        QFETCH(bool, goneFirst);
        ScriptedHelperClient client;
        SettingsStore store(client);
        loadSample(store, client);
        client.enqueue(Method::setConfig, Outcome::crash());
        if (goneFirst)
            store.helperGone();
        TaskProbe<SettingsStore::WriteOutcome> write(store.applyChange(folderPatch("/a")));
        QTRY_VERIFY(!store.hasUnansweredWrites());
        if (!goneFirst) {
            // Without helperGone, the write still waits for a read to settle it.
            QVERIFY(!write.isDone());
            store.helperGone();
        }

        QTRY_VERIFY(write.isDone());
        // The outcome is unconfirmed and carries the crash error. "/a" stays shown, outputDir
        // stays in flight, no refusal text is set, and no re-read is sent.
        QCOMPARE(write.value().outcome, SettingsStore::Outcome::unconfirmed);
        QCOMPARE(write.value().error, HelperError::helperCrashed());
        QCOMPARE(store.config(), patched(SampleData::sampleConfig(), folderPatch("/a")));
        QCOMPARE(store.fieldsInFlight(), QStringList { QStringLiteral("outputDir") });
        QCOMPARE(store.lastError(), std::nullopt);
        QCOMPARE(client.sentMethods(), QList { Method::setConfig });
    }

    // The read is sent before the write, and its answer arrives while the write is held.
    void aReadReplyNeverUndoesAChangeInFlight()
    {
        ScriptedHelperClient client;
        SettingsStore store(client);
        loadSample(store, client);
        client.enqueue(
            Method::getConfig, wrapped(otherConfig())); // read before the change reached the helper
        client.enqueue(Method::setConfig, Outcome::engineError("internal", "Could not save."));
        client.setHoldReplies(true);

        TaskProbe<void> read(store.refresh());
        TaskProbe<bool> write(store.apply(folderPatch("/elsewhere")));
        QVERIFY(client.release(Method::getConfig));
        QTRY_VERIFY(read.isDone());
        // The read's answer is shown with the in-flight "/elsewhere" folder laid on top, and the
        // read counts as loaded.
        QCOMPARE(store.config(), patched(otherConfig(), folderPatch("/elsewhere")));
        QCOMPARE(store.readState(), SettingsStore::ReadState::loaded);

        // Refused: back to what that read brought.
        client.release();
        QTRY_VERIFY(write.isDone());
        QVERIFY(!write.value());
        // The refusal takes off only the refused change, leaving exactly what the read brought.
        QCOMPARE(store.config(), otherConfig());
        QCOMPARE(store.lastError(), QStringLiteral("Could not save."));
    }

    void aSupersededRefreshAwaitsTheNewestRead_data()
    {
        // Each row gives the answers for the newer of two refreshes and the configuration, read
        // state and read error expected after both end. The failing row's two answers are the
        // first attempt's time-out and the retry's engine error.
        QTest::addColumn<QList<Outcome>>("newest");
        QTest::addColumn<std::optional<SafeConfig>>("config");
        QTest::addColumn<SettingsStore::ReadState>("state");
        QTest::addColumn<std::optional<QString>>("readError");

        QTest::newRow("newest brings a configuration")
            << QList { wrapped(otherConfig()) } << std::optional(otherConfig())
            << SettingsStore::ReadState::loaded << std::optional<QString>();
        QTest::newRow("newest fails")
            << QList { Outcome::timeout(), Outcome::engineError("internal", "The file is locked.") }
            << std::optional<SafeConfig>() << SettingsStore::ReadState::failed
            << std::optional(QStringLiteral("The file is locked."));
    }
    // Two refreshes are started while replies are held. The older one's reply is dropped, and both
    // tasks end only when the newest read ends, taking its result.
    void aSupersededRefreshAwaitsTheNewestRead()
    {
        QFETCH(QList<Outcome>, newest);
        QFETCH(std::optional<SafeConfig>, config);
        QFETCH(SettingsStore::ReadState, state);
        QFETCH(std::optional<QString>, readError);
        ScriptedHelperClient client;
        SettingsStore store(client);
        QCOMPARE(store.readState(), SettingsStore::ReadState::unread);
        client.enqueue(Method::getConfig, wrapped(SampleData::sampleConfig()));
        client.enqueue(Method::getConfig, newest);
        client.setHoldReplies(true);

        TaskProbe<void> older(store.refresh()); // the start-up read, say
        TaskProbe<void> newer(store.refresh()); // Settings opened meanwhile
        QCOMPARE(store.readState(), SettingsStore::ReadState::reading);
        QVERIFY(client.release(Method::getConfig));
        QTRY_COMPARE(client.waiting(), 1);
        // Lets any queued handling of the first reply run before checking that the older refresh
        // is still waiting.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(!older.isDone()); // its reply was dropped, and no read has ended
        // Nothing is shown yet: the dropped reply with the sample was never applied.
        QCOMPARE(store.config(), std::nullopt);

        client.setHoldReplies(false);
        client.release();
        QTRY_VERIFY(older.isDone() && newer.isDone());
        QCOMPARE(store.config(), config);
        QCOMPARE(store.readState(), state);
        QCOMPARE(store.readError(), readError);

        // A read that succeeds clears what a failed one left.
        client.enqueue(Method::getConfig, wrapped(SampleData::sampleConfig()));
        // A successful read after a failed one returns the state to loaded and clears readError.
        QCoro::waitFor(store.refresh());
        QCOMPARE(store.readState(), SettingsStore::ReadState::loaded);
        QCOMPARE(store.readError(), std::nullopt);
    }

    // The store is deleted while its write's reply is held. Releasing it afterwards must finish
    // the task without sending a re-read.
    void storeGoneDuringAWrite()
    {
        ScriptedHelperClient client;
        auto* store = new SettingsStore(client);
        client.enqueue(Method::setConfig, Outcome::absent());
        client.setHoldReplies(true);
        auto task = store->apply(ConfigPatch {});
        delete store;
        client.release();
        QCoro::waitFor(task);
        QCOMPARE(client.sentMethods(), QList { Method::setConfig }); // no re-read for a store that is gone
    }

    // The older refresh is waiting on the newer one when the store is deleted. It must end anyway,
    // and neither task may end in failure.
    void storeGoneWhileASupersededRefreshWaits()
    {
        ScriptedHelperClient client;
        auto* store = new SettingsStore(client);
        client.enqueue(Method::getConfig, { wrapped(SampleData::sampleConfig()), wrapped(otherConfig()) });
        client.setHoldReplies(true);
        TaskProbe<void> older(store->refresh());
        TaskProbe<void> newer(store->refresh());
        QVERIFY(client.release(Method::getConfig));
        QTRY_COMPARE(client.waiting(), 1);
        QCoreApplication::processEvents();
        QVERIFY(!older.isDone()); // waiting for the newer read
        delete store;
        QTRY_VERIFY(older.isDone()); // not left waiting for a read that will never end
        client.release();
        QTRY_VERIFY(newer.isDone());
        QVERIFY(!older.failed() && !newer.failed());
    }

    // Rows: a result gives ok and its optional detail; an engine error's message becomes the
    // detail; a time-out gives the kTimedOut text.
    void testProxy_data()
    {
        QTest::addColumn<Outcome>("answer");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<std::optional<QString>>("detail");

        QTest::newRow("passed with detail") << Outcome::result(R"({"ok": true, "detail": "41 ms"})") << true
                                            << std::optional<QString>("41 ms");
        QTest::newRow("failed without detail")
            << Outcome::result(R"({"ok": false})") << false << std::optional<QString>();
        QTest::newRow("engine error: the helper's message")
            << Outcome::engineError("not_configured", "No VPN subscription is stored.") << false
            << std::optional<QString>("No VPN subscription is stored.");
        QTest::newRow("time-out") << Outcome::timeout() << false << std::optional<QString>(kTimedOut);
    }
    void testProxy()
    {
        QFETCH(Outcome, answer);
        QFETCH(bool, ok);
        QFETCH(std::optional<QString>, detail);
        ScriptedHelperClient client;
        SettingsStore store(client);
        client.enqueue(Method::testProxy, answer);

        const SettingsStore::ProxyTest result = QCoro::waitFor(store.testProxy());

        // testProxy sends exactly one request, whatever the answer, and leaves lastError and the
        // configuration untouched.
        QCOMPARE(result, (SettingsStore::ProxyTest { ok, detail }));
        QCOMPARE(client.sentMethods(), QList { Method::testProxy }); // one request only
        QCOMPARE(store.lastError(), std::nullopt);
        QCOMPARE(store.config(), std::nullopt);
    }

    // A count is returned only for an ok result that carries nodeCount. A result with ok false, an
    // engine error, or a missing count all give no value.
    void proxyNodeCount_data()
    {
        QTest::addColumn<Outcome>("answer");
        QTest::addColumn<std::optional<qint64>>("expected");

        QTest::newRow("ok") << Outcome::result(R"({"ok": true, "nodeCount": 7})") << std::optional<qint64>(7);
        QTest::newRow("not ok, whatever the count")
            << Outcome::result(R"({"ok": false, "nodeCount": 7})") << std::optional<qint64>();
        QTest::newRow("engine error") << Outcome::engineError("internal", "down") << std::optional<qint64>();
        QTest::newRow("count missing") << Outcome::result(R"({"ok": true})") << std::optional<qint64>();
    }
    void proxyNodeCount()
    {
        QFETCH(Outcome, answer);
        QFETCH(std::optional<qint64>, expected);
        ScriptedHelperClient client;
        SettingsStore store(client);
        client.enqueue(Method::proxyInfo, answer);

        // One proxyInfo request is sent, and lastError is left clear even on an engine error.
        QCOMPARE(QCoro::waitFor(store.proxyNodeCount()), expected);
        QCOMPARE(client.sentMethods(), QList { Method::proxyInfo });
        QCOMPARE(store.lastError(), std::nullopt);
    }
};

MIVO_TEST_GUILESS(TestSettingsStore)
#include "tst_settingsstore.moc"
