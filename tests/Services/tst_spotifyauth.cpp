/*
 * Drives `SpotifyAuthService::shared().connect` on an `AppModel` whose helper client replies from
 * a script queued in advance. The test then compares the methods actually sent, the first
 * request's timeout and whether the sync banner shows.
 */
#include "App/AppModel.h"
#include "Services/SpotifyAuthService.h"
#include "Support/SampleData.h"
#include "TestSupport/ScriptedHelperClient.h"
#include "TestSupport/TaskProbe.h"
#include "TestSupport/TestMain.h"
#include "Transport/ResultRecords.h"

#include <QtTest>
#include <memory>

using namespace mivo;
using mivo::test::ScriptedHelperClient;
using Outcome = ScriptedHelperClient::Outcome;

class SpotifyAuthTest : public QObject {
    Q_OBJECT

private slots:
    void handsTheSignInToTheModel_data();
    void handsTheSignInToTheModel();
};

void SpotifyAuthTest::handsTheSignInToTheModel_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QList<Method>>("methods");
    QTest::addColumn<bool>("banner");

    QTest::newRow("signed in") << true
                               << QList<Method> { Method::connectSpotify, Method::getConfig,
                                      Method::listPlaylists }
                               << false;
    // When sign-in fails, only `connectSpotify` is sent: the queued config and playlist replies go
    // unused, and a banner appears.
    QTest::newRow("sign-in failed") << false << QList<Method> { Method::connectSpotify } << true;
}

void SpotifyAuthTest::handsTheSignInToTheModel()
{
    QFETCH(bool, signedIn);
    QFETCH(QList<Method>, methods);
    QFETCH(bool, banner);

    auto owned = std::make_unique<ScriptedHelperClient>();
    // The raw pointer is kept before ownership moves into the model, so the test can still script
    // and inspect the client.
    ScriptedHelperClient* client = owned.get();
    AppModel model(std::move(owned));
    client->enqueue(Method::connectSpotify,
        signedIn ? Outcome::result("{}")
                 : Outcome::engineError(QStringLiteral("auth"), QStringLiteral("Denied.")));
    client->enqueue(Method::getConfig, Outcome::encoded(ConfigResult { SampleData::sampleConfig() }));
    client->enqueue(Method::listPlaylists, Outcome::encoded(ListPlaylistsResult { SampleData::playlists() }));

    test::TaskProbe<void> connecting(SpotifyAuthService::shared().connect(model));
    // `QTRY_VERIFY` runs the event loop until the task completes.
    QTRY_VERIFY(connecting.isDone());
    // A denied sign-in still completes the task without failure and is reported only through the
    // banner.
    QVERIFY(!connecting.failed());

    QCOMPARE(client->sentMethods(), methods);
    // 300'000 ms is five minutes, the timeout given to the first request, `connectSpotify`.
    QCOMPARE(client->sent().first().timeout, std::optional(std::chrono::milliseconds(300'000)));
    QCOMPARE(model.sync().banner().has_value(), banner);
}

MIVO_TEST_GUILESS(SpotifyAuthTest)
#include "tst_spotifyauth.moc"
