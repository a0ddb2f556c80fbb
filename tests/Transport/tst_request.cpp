/*
 * Checks that each Request factory produces a request tagged with the matching Method, and that
 * encodedLine renders that request as one exact JSON text line. Each row in encodedLine_data pairs
 * a factory call with its expected Method and its expected bytes. encodedLine fetches each row,
 * checks method() and then compares the encoded line byte for byte, always using the id r1. Two
 * separate tests check that an id is written as given, and that a configuration value JSON cannot
 * hold throws EncodeError instead of producing a line.
 */
#include "TestSupport/TestMain.h"
#include "TestSupport/WireTesting.h"
#include "Transport/Request.h"

#include <QtTest>

using namespace mivo;
using namespace mivo::test;

class TestRequest : public QObject {
    Q_OBJECT

private slots:
    // The exact line of every method: keys id, method, params in that order;
    // no "params" for the methods without parameters (nor for listPlaylists
    // without a source or cancelSync without a run id); optional parameters
    // left out; slashes and non-ASCII text written as they are.
    void encodedLine_data()
    {
        // encodedLine fetches these three columns by name and type, so they must keep exactly
        // these names and types.
        QTest::addColumn<Request>("request");
        QTest::addColumn<Method>("method");
        QTest::addColumn<QByteArray>("line");

        QTest::newRow("getConfig") << Request::getConfig() << Method::getConfig
                                   << jsonLine("{'id':'r1','method':'getConfig'}");
        // A false value is still written under patch, so being set to false is not treated like
        // being left out.
        QTest::newRow("setConfig, one setting")
            << Request::setConfig(ConfigPatch { .proxyEnabled = false }) << Method::setConfig
            << jsonLine("{'id':'r1','method':'setConfig','params':{'patch':{'proxyEnabled':false}}}");
        // An empty patch still sends params holding an empty patch object, unlike the
        // parameterless methods, whose lines have no params at all.
        QTest::newRow("setConfig, empty patch") << Request::setConfig(
            {}) << Method::setConfig << jsonLine("{'id':'r1','method':'setConfig','params':{'patch':{}}}");
        // The five Run values map in order to searchCount 8, concurrency 3, toleranceSec 2.5,
        // searchTimeoutSec 20 and cooloffHours 0.5. Whole numbers are written without a decimal
        // point, and the tilde path is written unexpanded.
        QTest::newRow("setConfig, several settings")
            << Request::setConfig(ConfigPatch { .run = SafeConfig::Run { 8, 3, 2.5, 20, 0.5 },
                   .outputDir = QStringLiteral("~/Music/DJ Imports/") })
            << Method::setConfig
            << jsonLine("{'id':'r1','method':'setConfig','params':{'patch':{'run':{'searchCount':8,'"
                        "concurrency':3,"
                        "'toleranceSec':2.5,'searchTimeoutSec':20,'cooloffHours':0.5},"
                        "'outputDir':'~/Music/DJ Imports/'}}}");
        // The plus and equals signs in the token reach the line unchanged, and the service enum is
        // written by its lowercase name.
        QTest::newRow("storeAccountToken with client id")
            << Request::storeAccountToken(AccountService::spotify, "tok/en+=", QStringLiteral("client-1"))
            << Method::storeAccountToken
            << jsonLine(
                   "{'id':'r1','method':'storeAccountToken','params':{'service':'spotify','token':'tok/en+=',"
                   "'clientId':'client-1'}}");
        // Without the third argument, clientId is left out entirely rather than written as null or
        // as an empty string.
        QTest::newRow("storeAccountToken without client id")
            << Request::storeAccountToken(AccountService::applemusic, "t") << Method::storeAccountToken
            << jsonLine(
                   "{'id':'r1','method':'storeAccountToken','params':{'service':'applemusic','token':'t'}}");
        QTest::newRow("getSpotifyAuthParams")
            << Request::getSpotifyAuthParams() << Method::getSpotifyAuthParams
            << jsonLine("{'id':'r1','method':'getSpotifyAuthParams'}");
        QTest::newRow("disconnectAccount")
            << Request::disconnectAccount(AccountService::proxy) << Method::disconnectAccount
            << jsonLine("{'id':'r1','method':'disconnectAccount','params':{'service':'proxy'}}");
        QTest::newRow("connectSpotify") << Request::connectSpotify() << Method::connectSpotify
                                        << jsonLine("{'id':'r1','method':'connectSpotify'}");
        // With no source argument the line carries no params at all, and the row name reads this
        // as every source.
        QTest::newRow("listPlaylists, every source") << Request::listPlaylists() << Method::listPlaylists
                                                     << jsonLine("{'id':'r1','method':'listPlaylists'}");
        QTest::newRow("listPlaylists, one source")
            << Request::listPlaylists(PlaylistSourceId::spotify) << Method::listPlaylists
            << jsonLine("{'id':'r1','method':'listPlaylists','params':{'source':'spotify'}}");
        QTest::newRow("getPlaylistTracks with name")
            << Request::getPlaylistTracks(PlaylistSourceId::apple, "pl.u-1", QStringLiteral("Warm-up / Deep"))
            << Method::getPlaylistTracks
            << jsonLine("{'id':'r1','method':'getPlaylistTracks','params':{'source':'apple','id':'pl.u-1',"
                        "'name':'Warm-up / Deep'}}");
        QTest::newRow("getPlaylistTracks without name")
            << Request::getPlaylistTracks(PlaylistSourceId::spotify, "37i9") << Method::getPlaylistTracks
            << jsonLine("{'id':'r1','method':'getPlaylistTracks','params':{'source':'spotify','id':'37i9'}}");
        // The second selection entry has no name, so only its object lacks the name key. Its
        // sibling keeps Änd as literal UTF-8, and options is left out because none were passed.
        QTest::newRow("startSync without options")
            << Request::startSync({ { PlaylistSourceId::apple, "a", QStringLiteral("Änd") },
                   { PlaylistSourceId::spotify, "b" } })
            << Method::startSync
            << jsonLine("{'id':'r1','method':'startSync','params':{'selection':[{'source':'apple','id':'a',"
                        "'name':'Änd'},{'source':'spotify','id':'b'}]}}");
        // An empty selection is still written as an empty array. Passing SyncOptions adds an
        // options object that holds only the review flag that was set.
        QTest::newRow("startSync with options")
            << Request::startSync({}, SyncOptions { .review = true }) << Method::startSync
            << jsonLine(
                   "{'id':'r1','method':'startSync','params':{'selection':[],'options':{'review':true}}}");
        QTest::newRow("cancelSync without run id")
            << Request::cancelSync() << Method::cancelSync << jsonLine("{'id':'r1','method':'cancelSync'}");
        QTest::newRow("cancelSync with run id")
            << Request::cancelSync(QStringLiteral("run-7")) << Method::cancelSync
            << jsonLine("{'id':'r1','method':'cancelSync','params':{'runId':'run-7'}}");
        // std::nullopt for the run id drops the runId key, while trackId and decision remain.
        // ReviewDecision::accept yields a decision object holding only kind.
        QTest::newRow("reviewDecision without run id")
            << Request::reviewDecision(std::nullopt, "p#3", ReviewDecision::accept())
            << Method::reviewDecision
            << jsonLine("{'id':'r1','method':'reviewDecision','params':{'trackId':'p#3','decision':{'kind':'"
                        "accept'}}}");
        // The url kind adds a url key after kind, and the query's ? and = characters pass through
        // unchanged.
        QTest::newRow("reviewDecision with run id")
            << Request::reviewDecision(
                   QStringLiteral("run-7"), "p#3", ReviewDecision::url("https://x.example/v?a=1"))
            << Method::reviewDecision
            << jsonLine("{'id':'r1','method':'reviewDecision','params':{'runId':'run-7','trackId':'p#3',"
                        "'decision':{'kind':'url','url':'https://x.example/v?a=1'}}}");
        QTest::newRow("listOrphans")
            << Request::listOrphans({ { PlaylistSourceId::apple, "a" } }) << Method::listOrphans
            << jsonLine(
                   "{'id':'r1','method':'listOrphans','params':{'selection':[{'source':'apple','id':'a'}]}}");
        // One path holds a double quote and another holds a tab character. Both must come out as
        // JSON escape sequences, so the expected text carries backslashes for them.
        QTest::newRow("trashOrphans")
            << Request::trashOrphans({ "/home/dj/Music/A \"B\".mp3", "/home/dj/Music/tab\there.flac" })
            << Method::trashOrphans
            << jsonLine(
                   "{'id':'r1','method':'trashOrphans','params':{'paths':['/home/dj/Music/A \\'B\\'.mp3',"
                   "'/home/dj/Music/tab\\there.flac']}}");
        QTest::newRow("runDoctor") << Request::runDoctor() << Method::runDoctor
                                   << jsonLine("{'id':'r1','method':'runDoctor'}");
        QTest::newRow("doctorFix") << Request::doctorFix("ffmpeg") << Method::doctorFix
                                   << jsonLine(
                                          "{'id':'r1','method':'doctorFix','params':{'checkId':'ffmpeg'}}");
        QTest::newRow("provisionTools") << Request::provisionTools() << Method::provisionTools
                                        << jsonLine("{'id':'r1','method':'provisionTools'}");
        QTest::newRow("testProxy") << Request::testProxy() << Method::testProxy
                                   << jsonLine("{'id':'r1','method':'testProxy'}");
        QTest::newRow("proxyInfo") << Request::proxyInfo() << Method::proxyInfo
                                   << jsonLine("{'id':'r1','method':'proxyInfo'}");
    }
    void encodedLine()
    {
        QFETCH(Request, request);
        QFETCH(Method, method);
        QFETCH(QByteArray, line);
        // The Method tag is checked apart from the text, so a factory wired to the wrong Method
        // fails here even if its line happens to match.
        QCOMPARE(request.method(), method);
        // Every row encodes with the id r1, which is why each expected line begins with that id.
        QCOMPARE(request.encodedLine(QStringLiteral("r1")), line);
    }

    void idIsWrittenAsGiven()
    {
        // The id comes only from the argument: this ten-character id is copied into the line
        // verbatim.
        QCOMPARE(Request::getConfig().encodedLine(QStringLiteral("r123456789")),
            jsonLine("{'id':'r123456789','method':'getConfig'}"));
    }

    void nonFiniteNumberFailsTheLine()
    {
        // qInf sits in the third Run slot, toleranceSec; JSON numbers have no way to express
        // infinity.
        const Request request
            = Request::setConfig(ConfigPatch { .run = SafeConfig::Run { 8, 3, qInf(), 20, 24 } });
        // encodedLine must throw EncodeError here rather than return text that is not valid JSON.
        QVERIFY_THROWS_EXCEPTION(EncodeError, request.encodedLine(QStringLiteral("r1")));
    }
};

MIVO_TEST_GUILESS(TestRequest)
#include "tst_request.moc"
