/*
 * Drives the helper process at standInHelperPath() through its protocol of one JSON object per
 * line and checks what it answers. The checks cover configuration reads and patches, persistence
 * across restarts, and keeping unreadable, corrupt or partly unusable config files intact. They
 * also cover the request-line limit, sync runs with review and cancel, library listings, doctor
 * and tool provisioning, and the MIVO_STANDIN_* switches that make the helper stay silent,
 * misreply, fail, crash or emit noise. Session owns one process: send, ask and request write
 * lines, while rawLine, next, replyTo and until read them and sort them into the reply, events and
 * others.
 */
#include "BuildConfig.h"
#include "TestSupport/TestMain.h"
#include "TestSupport/TestPaths.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <unistd.h>
#include <vector>

using nlohmann::json;

namespace {

// Every wait on the process for start, reads, writes and exit is capped at 10 s, so a helper that
// goes quiet fails the test instead of hanging it.
constexpr int kWaitMs = 10000;

// One run of the stand-in helper, driven line by line through its standard streams.
class Session {
public:
    // `environment` holds "NAME=value" entries on top of a private config file and the fastest pace.
    Session(const QString& configPath, const QStringList& environment = {},
        const QStringList& arguments = { QStringLiteral("serve") })
    {
        // Starts from this process's environment, points the helper at the test's config file and
        // sets the event rate to 0; the caller's entries go on top, so a test can override either.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MIVO_STANDIN_CONFIG"), configPath);
        env.insert(QStringLiteral("MIVO_STANDIN_EVENT_RATE"), QStringLiteral("0"));
        for (const QString& entry : environment) {
            // Splits at the first '='. For example, "MIVO_STANDIN_DELAY=testProxy=5;getConfig=300"
            // sets MIVO_STANDIN_DELAY to "testProxy=5;getConfig=300".
            const qsizetype eq = entry.indexOf(QLatin1Char('='));
            env.insert(entry.left(eq), entry.mid(eq + 1));
        }
        m_process.setProcessEnvironment(env);
        // Not waited for here: crashSwitches and commandLine wait for start or exit themselves,
        // and the other tests rely on the waits in their reads.
        m_process.start(mivo::test::standInHelperPath(), arguments);
    }

    ~Session()
    {
        // Kills a helper that is still running so a failed test does not leave it behind; in
        // passing tests finish() has normally ended it already.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kWaitMs);
        }
    }

    // dump() without indentation writes no line breaks, so the object ends exactly at the added
    // line feed.
    void send(const json& object) { sendRaw(QByteArray::fromStdString(object.dump()) + '\n'); }
    // Bytes go out as given, which lets tests send malformed, CRLF-terminated, split or oversized
    // lines.
    void sendRaw(const QByteArray& bytes) { m_process.write(bytes); }

    // Sends a request under a fresh id and returns that id.
    std::string ask(const std::string& method, const json& params = nullptr)
    {
        // Ids run t1, t2, ... in the order of asking; crashSwitches and noise rely on that
        // numbering.
        const std::string id = "t" + std::to_string(++m_counter);
        json line = { { "id", id }, { "method", method } };
        // A null params is left out of the request rather than sent as null.
        if (!params.is_null())
            line["params"] = params;
        send(line);
        return id;
    }

    // The next raw line with its terminator, or nothing when none comes in time.
    std::optional<QByteArray> rawLine()
    {
        // Waits in slices of up to kWaitMs until a whole line is buffered, so a line that arrives
        // in chunks comes back whole; a gap longer than kWaitMs, or a process that has ended with
        // nothing left, gives up.
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(kWaitMs))
                return std::nullopt;
        }
        const QByteArray line = m_process.readLine();
        // Every line read, events and replies alike, is appended here;
        // configAndAccountsSurviveRestart searches it for the secret.
        transcript += line;
        return line;
    }

    // The next line parsed as JSON (discarded when it is not JSON); null when none comes.
    json next()
    {
        const auto line = rawLine();
        if (!line)
            return nullptr;
        // Null is kept for "no line came", so callers can tell silence from a line that merely
        // fails to parse.
        return json::parse(line->toStdString(), nullptr, false);
    }

    // Reads until the reply with this id; events met on the way are kept in `events`.
    json replyTo(const std::string& id)
    {
        while (true) {
            json line = next();
            // Null means the helper stayed silent for kWaitMs; the caller's checks on the null
            // reply then fail.
            if (line.is_null())
                return nullptr;
            // A line with an "event" key counts as an event even if it also holds an id.
            if (line.contains("event"))
                events.push_back(line);
            else if (line.value("id", std::string()) == id)
                return line;
            else
                others.push_back(line);
        }
    }

    json request(const std::string& method, const json& params = nullptr)
    {
        // Asks and waits for that one reply, collecting any events and other replies that come
        // first.
        return replyTo(ask(method, params));
    }

    // Reads events until one of this kind (kept in `events` too); null when none comes.
    json until(const std::string& kind)
    {
        // Unlike replyTo, the wanted event is stored in events too, and any reply met on the way
        // goes to others.
        while (true) {
            json line = next();
            if (line.is_null())
                return nullptr;
            if (line.contains("event"))
                events.push_back(line);
            else
                others.push_back(line);
            // A reply has no "event" key, so value() gives an empty string, which never equals a
            // kind.
            if (line.value("event", std::string()) == kind)
                return line;
        }
    }

    // Closes standard input and waits for the exit.
    bool finish()
    {
        // End of input is the helper's cue to finish; closeWriteChannel closes the pipe once the
        // pending writes are flushed.
        m_process.closeWriteChannel();
        // True only if the helper exited within kWaitMs; callers check the exit code separately.
        return m_process.waitForFinished(kWaitMs);
    }
    // For runs that end on their own, such as crash switches and command-line modes, without
    // waiting on end of input.
    bool waitForExit() { return m_process.waitForFinished(kWaitMs); }

    QProcess& process() { return m_process; }

    // Every event met by replyTo or until, in arrival order.
    std::vector<json> events;
    // Lines without an "event" key that until() reads past go here too.
    std::vector<json> others; // replies to other ids
    QByteArray transcript; // every line read

private:
    QProcess m_process;
    // The counter behind the t<n> ids; it starts at 0, so the first id is t1.
    int m_counter = 0;
};

// Builds the {"selection": [{"source", "id"}]} params that startSync and listOrphans take, for a
// single playlist.
json playlistSelection(const std::string& source, const std::string& id)
{
    return { { "selection", json::array({ { { "source", source }, { "id", id } } }) } };
}

// What each track of a run came to, read from its events alone.
struct RunTally {
    std::map<std::string, std::int64_t> counts; // keyed like the summary
    std::map<std::string, json> finished; // track id -> trackFinished data
};

// Takes the events by value because operator[] on non-const json objects inserts missing keys,
// which must not alter the caller's events.
RunTally tally(std::vector<json> events)
{
    RunTally t;
    std::set<std::string> presentOnDisk, worked;
    for (auto& e : events) {
        const std::string kind = e["event"];
        json& d = e["data"];
        // Tracks a diskCheck found present; together with worked, this tells a plain ok from
        // present and upgraded.
        if (kind == "diskCheck" && d["result"] == "present")
            presentOnDisk.insert(d["trackId"].get<std::string>());
        if (kind == "step" || kind == "downloadProgress")
            worked.insert(d["trackId"].get<std::string>());
        if (kind == "trackFinished")
            t.finished[d["trackId"].get<std::string>()] = d;
    }
    // Worked case for status ok: a track on disk that also had step or downloadProgress events
    // counts as upgraded; on disk without them, present; not on disk, ok. low-confidence counts as
    // flagged, and any other status, such as failed or skipped, counts under its own name.
    for (auto& [id, d] : t.finished) {
        const std::string status = d["status"];
        if (status == "ok")
            ++t.counts[presentOnDisk.contains(id) ? (worked.contains(id) ? "upgraded" : "present") : "ok"];
        else if (status == "low-confidence")
            ++t.counts["flagged"];
        else
            ++t.counts[status];
    }
    return t;
}

// One call of each method that reads or writes the configuration.
std::vector<std::pair<std::string, json>> configurationCalls()
{
    // Each of the four reads or writes the config file; unreadableConfigurationIsNeverWritten
    // expects every one to fail with code internal.
    return {
        { "getConfig", nullptr },
        { "setConfig", { { "patch", { { "ui", { { "theme", "dark" } } } } } } },
        { "storeAccountToken", { { "service", "acoustid" }, { "token", "t" } } },
        { "disconnectAccount", { { "service", "spotify" } } },
    };
}

// Whether the value in use agrees with the stored one: equal, or for a record, each of
// its keys equal to the stored record's (which may hold more).
bool agrees(const json& inUse, const json& stored)
{
    // Non-records compare whole. Example: in use {"enabled":true} agrees with stored
    // {"enabled":true,"region":"eu"}, but stored {"enabled":true} does not agree with in use
    // {"enabled":true,"region":"eu"}, because "region" is missing there.
    if (!inUse.is_object() || !stored.is_object())
        return inUse == stored;
    for (const auto& [key, value] : inUse.items())
        if (!stored.contains(key) || stored[key] != value)
            return false;
    return true;
}

} // namespace

class TestStandInHelper : public QObject {
    Q_OBJECT

private:
    // One temporary folder for the whole class; init() deletes config.json before every slot, so
    // each starts with no file.
    QTemporaryDir m_dir;
    QString configPath() const { return m_dir.filePath(QStringLiteral("config.json")); }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // Removing a file that is not there just returns false, so the first slot starts the same
        // way.
        QFile::remove(configPath());
    }

    void setConfigChangesOnlyPatchedKeys_data()
    {
        QTest::addColumn<QString>("patch");
        QTest::addColumn<QString>("changes"); // JSON merge of what must differ afterwards; empty: unchanged
        QTest::addColumn<QString>("errorCode");

        // proxyEnabled is a flat key in the patch, yet it lands in the nested proxy.enabled.
        QTest::newRow("proxyEnabled sets proxy.enabled") << R"({"proxyEnabled":true})"
                                                         << R"({"proxy":{"enabled":true}})"
                                                         << "";
        QTest::newRow("whole nested record")
            << R"({"quality":{"floor":"flac","losslessOnly":true,"bestQuality":false,"upgradeEnabled":false}})"
            << R"({"quality":{"floor":"flac","losslessOnly":true,"bestQuality":false,"upgradeEnabled":false}})"
            << "";
        QTest::newRow("several keys at once")
            << R"({"sources":["youtube","soulseek"],"ui":{"theme":"light"},"outputDir":"/music/out"})"
            << R"({"sources":["youtube","soulseek"],"ui":{"theme":"light"},"outputDir":"/music/out"})"
            << "";
        // Whole numbers given for toleranceSec and cooloffHours come back as 3.0 and 1.0, while
        // the counts stay integers; the comparison is on dumped text, where 3 and 3.0 differ.
        QTest::newRow("run record keeps doubles")
            << R"({"run":{"searchCount":9,"concurrency":2,"toleranceSec":3,"searchTimeoutSec":12.5,"cooloffHours":1}})"
            << R"({"run":{"searchCount":9,"concurrency":2,"toleranceSec":3.0,"searchTimeoutSec":12.5,"cooloffHours":1.0}})"
            << "";
        // Null in a patch here means "leave as is", not merge-patch removal: the config stays
        // unchanged.
        QTest::newRow("null counts as absent") << R"({"outputDir":null,"ui":null})"
                                               << ""
                                               << "";
        QTest::newRow("unknown key ignored") << R"({"colour":"red"})"
                                             << ""
                                             << "";
        QTest::newRow("empty patch") << R"({})"
                                     << ""
                                     << "";
        // One bad value rejects the whole patch, so outputDir, valid on its own, must not change
        // either.
        QTest::newRow("theme outside vocabulary") << R"({"ui":{"theme":"blue"},"outputDir":"/elsewhere"})"
                                                  << ""
                                                  << "invalid_params";
        // A nested record must be given whole; a lone member is rejected.
        QTest::newRow("partial nested record") << R"({"quality":{"floor":"flac"}})"
                                               << ""
                                               << "invalid_params";
        QTest::newRow("unknown source") << R"({"sources":["napster"]})"
                                        << ""
                                        << "invalid_params";
        QTest::newRow("proxyEnabled not a bool") << R"({"proxyEnabled":"yes"})"
                                                 << ""
                                                 << "invalid_params";
        // configured is ignored rather than rejected: ok, with no change.
        QTest::newRow("configured is not patchable") << R"({"proxy":{"enabled":true,"configured":true}})"
                                                     << ""
                                                     << "";
    }
    void setConfigChangesOnlyPatchedKeys()
    {
        QFETCH(QString, patch);
        QFETCH(QString, changes);
        QFETCH(QString, errorCode);

        Session session(configPath());
        json before = session.request("getConfig");
        QVERIFY(before.value("ok", false));
        json reply = session.request("setConfig", { { "patch", json::parse(patch.toStdString()) } });
        QVERIFY(reply.is_object());
        // ok must be true exactly when no error code is expected.
        QCOMPARE(reply["ok"].get<bool>(), errorCode.isEmpty());
        if (!errorCode.isEmpty())
            QCOMPARE(QString::fromStdString(reply["error"]["code"]), errorCode);

        // The expected config is the one before, with the row's changes applied as a JSON merge
        // patch; with no changes it must be identical.
        json expected = before["result"]["config"];
        if (!changes.isEmpty())
            expected.merge_patch(json::parse(changes.toStdString()));
        json after = session.request("getConfig");
        // Compared as dumped strings so a mismatch prints readable JSON; json sorts object keys,
        // so the text is deterministic.
        QCOMPARE(QString::fromStdString(after["result"]["config"].dump()),
            QString::fromStdString(expected.dump()));
        // A clean exit on end of input is part of every test that calls finish().
        QVERIFY(session.finish());
    }

    void configAndAccountsSurviveRestart()
    {
        // A recognisable token, so the transcript and the file can be searched for it.
        const std::string secret = "s3cret-token-value";
        json changed;
        {
            Session session(configPath());
            json patch = { { "ui", { { "theme", "light" } } }, { "proxyEnabled", true } };
            QVERIFY(session.request("setConfig", { { "patch", patch } }).value("ok", false));
            // The same token for all three services; one of them also needs a clientId.
            for (const char* service : { "spotify", "acoustid", "proxy" }) {
                json params = { { "service", service }, { "token", secret } };
                if (std::string(service) == "spotify")
                    params["clientId"] = "my-client";
                QVERIFY(session.request("storeAccountToken", params).value("ok", false));
            }
            // One account is disconnected afterwards, so the reloaded state must reflect both
            // connects and a disconnect.
            QVERIFY(session.request("disconnectAccount", { { "service", "acoustid" } }).value("ok", false));
            changed = session.request("getConfig")["result"]["config"];
            QVERIFY(session.finish());
            QCOMPARE(session.process().exitCode(), 0);
            // The token must never come back in any reply or event line.
            QVERIFY(!session.transcript.contains(QByteArray::fromStdString(secret)));
        }
        // Stored tokens show only as flags and the client id, never as the token itself.
        QCOMPARE(changed["spotifyConnected"], json(true));
        QCOMPARE(changed["effectiveSpotifyClientId"], json("my-client"));
        QCOMPARE(changed["acoustidConfigured"], json(false));
        // Storing the proxy token marks it configured, and the patch's proxyEnabled set enabled.
        QCOMPARE(changed["proxy"], json({ { "enabled", true }, { "configured", true } }));

        QFile file(configPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The token is not written into config.json in plain form either.
        QVERIFY(!file.readAll().contains(QByteArray::fromStdString(secret)));

        // A second helper on the same file must answer exactly what the first one last reported.
        Session again(configPath());
        QCOMPARE(QString::fromStdString(again.request("getConfig")["result"]["config"].dump()),
            QString::fromStdString(changed.dump()));
        QVERIFY(again.finish());
    }

    // A configuration the helper may not read is not "no file yet": reading and every
    // change fail with the reason, and the file is never written over; once it can be
    // read again, it is what getConfig answers.
    void unreadableConfigurationIsNeverWritten_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no read permission") << "mode 000";
        QTest::newRow("a folder at that path") << "folder";
    }
    void unreadableConfigurationIsNeverWritten()
    {
        QFETCH(QString, kind);
        // Its own folder rather than m_dir, so the permission change and the folder at
        // config.json's path cannot affect other slots.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("config.json"));
        const QByteArray stored = R"({"sources":["soulseek"],"ui":{"theme":"light"},"outputDir":"~/MyDJ"})";
        QFile file(path);
        if (kind == u"folder") {
            // A directory at the config path cannot be read as a file, even by root.
            QVERIFY(QDir().mkpath(path));
        } else {
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(stored);
            file.close();
            // Mode 000 stops an ordinary user from reading; root is not stopped, hence the
            // access() check.
            QVERIFY(file.setPermissions({}));
            if (::access(QFile::encodeName(path).constData(), R_OK) == 0)
                QSKIP("Running with rights that read a file of mode 000 (as root); "
                      "the folder case covers an unreadable configuration here.");
        }
        // Listed before the helper runs, hidden entries included, so any temporary or backup file
        // the helper leaves behind shows as a difference.
        const QStringList before
            = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

        Session session(path);
        for (const auto& [method, params] : configurationCalls()) {
            const json reply = session.request(method, params);
            // ok defaults to true when missing, so a reply without ok also fails the check.
            QVERIFY2(reply.is_object() && !reply.value("ok", true), method.c_str());
            QCOMPARE(reply["error"]["code"], json("internal"));
            // The message names the path so the user can find the file.
            QVERIFY2(QString::fromStdString(reply["error"]["message"]).contains(path), reply.dump().c_str());
        }
        // No file was created, renamed or left beside the config.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);

        // Readable again: the stored settings, not the defaults.
        if (kind == u"folder") {
            // The file becomes readable within the same session, so a failure the helper met
            // earlier must not stick.
            QVERIFY(QDir(path).removeRecursively());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(stored);
            file.close();
        } else {
            // Owner read and write restore an ordinary file's access for the test user.
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        }
        const json config = session.request("getConfig")["result"]["config"];
        QCOMPARE(config["sources"], json::array({ "soulseek" }));
        QCOMPARE(config["outputDir"], json("~/MyDJ"));
        QVERIFY(session.finish());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // After the helper has exited, the file still holds exactly the bytes written, so the read
        // did not rewrite it.
        QCOMPARE(file.readAll(), stored);
    }

    // A configuration that is not a JSON object is kept next to it before anything new
    // is written, and the next getConfig says so once, as a warning in the log.
    void corruptConfigurationIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Cut off in the middle of a key, so it is not valid JSON.
        QTest::newRow("cut short") << QByteArray("{\"sources\":[\"soulseek\"],\"ui\":{\"th");
        QTest::newRow("not an object") << QByteArray(R"(["soulseek"])");
        // An empty file counts as corrupt too, not as no file yet.
        QTest::newRow("empty") << QByteArray();
    }
    void corruptConfigurationIsKeptAside()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("config.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // Kept copies are found by the pattern config.json.corrupt-*; the rest of the name is up
        // to the helper.
        const auto kept = [&dir] {
            return QDir(dir.path()).entryList({ QStringLiteral("config.json.corrupt-*") }, QDir::Files);
        };

        Session session(path);
        const json first = session.request("getConfig");
        QVERIFY(first.value("ok", false));
        // Defaults are answered in place of the corrupt content.
        QVERIFY(!first["result"]["config"].is_null());
        QCOMPARE(kept().size(), 1);
        QFile aside(dir.filePath(kept().constFirst()));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), content);
        aside.close();
        // So far exactly one event: the warning, which names the kept copy.
        QCOMPARE(session.events.size(), size_t(1));
        QCOMPARE(session.events[0]["event"], json("log"));
        QCOMPARE(session.events[0]["data"]["level"], json("warn"));
        QVERIFY2(QString::fromStdString(session.events[0]["data"]["message"]).contains(kept().constFirst()),
            session.events[0].dump().c_str());

        // Later reads and a write bring no second warning and no second copy.
        QVERIFY(session.request("getConfig").value("ok", false));
        QVERIFY(session.request("setConfig", { { "patch", { { "ui", { { "theme", "light" } } } } } })
                    .value("ok", false));
        QCOMPARE(session.request("getConfig")["result"]["config"]["ui"]["theme"], json("light"));
        QCOMPARE(session.events.size(), size_t(1));
        QVERIFY(session.finish());
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), content);
        QCOMPARE(kept().size(), 1);
        // setConfig wrote a new config.json while the kept copy still holds the original bytes.
        QVERIFY(QFile::exists(path));
    }

    // What the helper cannot use stays in the file: a key it does not know, a value it
    // rejects (its default answers for it, for a record only the member rejected, and the
    // log says why, once). A write changes
    // only the settings it names; every other key and value, and their order, stay.
    void whatTheHelperCannotUseIsKept_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("params");
        // JSON merge patch from the stored file to what it holds afterwards.
        QTest::addColumn<QString>("written");
        // The settings answered with their defaults, because the file's value is rejected.
        QTest::addColumn<QStringList>("defaulted");

        // futureKey is unknown, ui.theme "purple" is a rejected value, and sources is usable; most
        // rows start from this file.
        const QByteArray unknownAndRejected
            = R"({"futureKey":{"nested":[1,"two",null]},"ui":{"theme":"purple"},"sources":["soulseek"]})";
        // Only outputDir is written; futureKey and the rejected theme stay in the file as they
        // are, while ui.theme is answered with its default.
        QTest::newRow("unrelated setConfig") << unknownAndRejected << "setConfig"
                                             << R"({"patch":{"outputDir":"/music/out"}})"
                                             << R"({"outputDir":"/music/out"})" << QStringList { "ui.theme" };
        QTest::newRow("unrelated account") << unknownAndRejected << "storeAccountToken"
                                           << R"({"service":"acoustid","token":"t"})"
                                           << R"({"acoustidConfigured":true})" << QStringList { "ui.theme" };
        // Disconnecting the proxy sets enabled and configured to false but keeps region and
        // futureKey, which the helper does not know.
        QTest::newRow("proxy subscription forgotten")
            << QByteArray(R"({"proxy":{"enabled":true,"configured":true,"region":"eu"},"futureKey":1})")
            << "disconnectAccount"
            << R"({"service":"proxy"})"
            << R"({"proxy":{"enabled":false,"configured":false}})" << QStringList {};
        // The rejected value is the one the user now sets: it is written over.
        QTest::newRow("the rejected setting itself")
            << unknownAndRejected << "setConfig"
            << R"({"patch":{"ui":{"theme":"light"}}})"
            << R"({"ui":{"theme":"light"}})" << QStringList { "ui.theme" };
        // Writing the default value itself still replaces "purple" in the file, even though
        // getConfig already answered the default.
        QTest::newRow("the rejected setting, to its default")
            << unknownAndRejected << "setConfig"
            << R"({"patch":{"ui":{"theme":"dark"}}})"
            << R"({"ui":{"theme":"dark"}})" << QStringList { "ui.theme" };
        // A record keeps the keys of its own the helper does not know.
        QTest::newRow("a record with a key of its own")
            << QByteArray(R"({"ui":{"theme":"light","accent":"teal"}})") << "setConfig"
            << R"({"patch":{"ui":{"theme":"dark"}}})"
            << R"({"ui":{"theme":"dark"}})" << QStringList {};
        QTest::newRow("proxyEnabled in a record with a key of its own")
            << QByteArray(R"({"proxy":{"region":"eu","enabled":false,"configured":true}})") << "setConfig"
            << R"({"patch":{"proxyEnabled":true}})"
            << R"({"proxy":{"enabled":true}})" << QStringList {};
        // Each wrong-typed value is answered with its default and named in the warning; the patch
        // writes identity alone.
        QTest::newRow("values of the wrong type")
            << QByteArray(R"({"outputDir":42,"run":{"searchCount":"five"},"spotifyConnected":"yes"})")
            << "setConfig"
            << R"({"patch":{"identity":{"enabled":false,"strict":true}}})"
            << R"({"identity":{"enabled":false,"strict":true}})"
            << QStringList { "outputDir", "run.searchCount", "spotifyConnected" };
        // One member a record cannot use answers its default alone; the record's other
        // members, and one it does not hold, answer as stored and by default. The record
        // sent back whole, as the application sends it, keeps them.
        QTest::newRow("one unusable member of a record")
            << QByteArray(R"({"run":{"searchCount":"nine","concurrency":2,"toleranceSec":3,)"
                          R"("searchTimeoutSec":45,"cooloffHours":48},)"
                          R"("quality":{"floor":"ogg","losslessOnly":true,"bestQuality":false,)"
                          R"("upgradeEnabled":false},"identity":{"strict":true}})")
            << "setConfig"
            << R"({"patch":{"run":{"searchCount":5,"concurrency":2,"toleranceSec":3.0,)"
               R"("searchTimeoutSec":50.0,"cooloffHours":48.0}}})"
            << R"({"run":{"searchCount":5,"concurrency":2,"toleranceSec":3.0,"searchTimeoutSec":50.0,)"
               R"("cooloffHours":48.0}})"
            << QStringList { "run.searchCount", "quality.floor" };
        // The unknown source fails the whole patch, so outputDir is not written either and the
        // file stays byte for byte the same.
        QTest::newRow("a failed write writes nothing")
            << unknownAndRejected << "setConfig"
            << R"({"patch":{"outputDir":"/out","sources":["napster"]}})"
            << "" << QStringList { "ui.theme" };
    }
    void whatTheHelperCannotUseIsKept()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, method);
        QFETCH(QString, params);
        QFETCH(QString, written);
        QFETCH(QStringList, defaulted);
        using ordered = nlohmann::ordered_json;

        // Defaults come from a helper started with no file at all, in a throwaway folder.
        json defaults;
        {
            QTemporaryDir empty;
            Session fresh(empty.filePath(QStringLiteral("config.json")));
            defaults = fresh.request("getConfig")["result"]["config"];
            QVERIFY(fresh.finish());
        }
        QFile file(configPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(stored);
        file.close();

        Session session(configPath());
        const json config = session.request("getConfig")["result"]["config"];
        const json storedJson = json::parse(stored.toStdString());
        // Only settings the helper knows are checked; unknown keys such as futureKey are skipped.
        for (const auto& [key, value] : storedJson.items()) {
            if (!defaults.contains(key))
                continue;
            const bool rejected = defaulted.contains(QString::fromStdString(key));
            // Worked case for run with searchCount rejected: run.searchCount answers its default,
            // concurrency answers 2 from the file, and a member missing from the file answers its
            // default.
            if (!rejected && value.is_object() && defaults[key].is_object()) {
                // Member by member: a rejected or missing one is the default.
                for (const auto& [member, fallback] : defaults[key].items()) {
                    const QString name = QString::fromStdString(key + "." + member);
                    const json expected
                        = defaulted.contains(name) || !value.contains(member) ? fallback : value[member];
                    QVERIFY2(config[key][member] == expected, qPrintable(name));
                }
                continue;
            }
            // A wholly rejected setting answers its default; a usable one must agree with the
            // file, loosely for records.
            QVERIFY2(rejected ? config[key] == defaults[key] : agrees(config[key], value),
                (key + ": " + config[key].dump()).c_str());
        }
        // Said once, before the first reply, naming each rejected setting.
        QCOMPARE(session.events.size(), size_t(defaulted.isEmpty() ? 0 : 1));
        // The message names each rejected setting followed by " (".
        if (!defaulted.isEmpty()) {
            QCOMPARE(session.events[0]["data"]["level"], json("warn"));
            const QString message = QString::fromStdString(session.events[0]["data"]["message"]);
            for (const QString& key : defaulted)
                QVERIFY2(message.contains(key + QStringLiteral(" (")), qPrintable(message));
        }

        const json reply = session.request(method.toStdString(), json::parse(params.toStdString()));
        // An empty written column marks a request that must fail.
        QCOMPARE(reply.value("ok", false), !written.isEmpty());
        QVERIFY(session.request("getConfig").value("ok", false));
        QVERIFY(session.finish());
        // Still just the one warning: neither the write nor the second getConfig repeats it.
        QCOMPARE(session.events.size(), size_t(defaulted.isEmpty() ? 0 : 1));

        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray after = file.readAll();
        file.close();
        // A failed write leaves the file byte-identical.
        if (written.isEmpty()) {
            QCOMPARE(after, stored);
            return;
        }
        // ordered_json keeps key order, so the expected file is the stored one with the written
        // merge applied in place, and any new key is appended at the end.
        ordered expected = ordered::parse(stored.toStdString());
        expected.merge_patch(ordered::parse(written.toStdString()));
        // Parsed without exceptions, so a broken file fails the QVERIFY below with its content as
        // the message.
        const ordered now = ordered::parse(after.toStdString(), nullptr, false);
        QVERIFY2(now.is_object(), after.constData());
        // The stored keys first, in their order and with their values; then whatever
        // settings the file did not hold, as they are in use.
        ordered front = ordered::object();
        // Example: stored futureKey, ui, sources with outputDir written: front takes the keys of
        // now that expected holds, in now's order, and must dump the same as expected, so stored
        // keys kept their places and values, and outputDir follows them.
        for (const auto& [key, value] : now.items())
            if (expected.contains(key))
                front[key] = value;
        QCOMPARE(QString::fromStdString(front.dump()), QString::fromStdString(expected.dump()));
        // chopped(1) drops front's closing brace, so now must begin with front's keys and may add
        // only settings the file did not hold, after them.
        QCOMPARE(
            QString::fromStdString(now.dump()).startsWith(QString::fromStdString(front.dump()).chopped(1)),
            true);

        // A new session reads the same: the kept values are still kept, the written one holds.
        Session again(configPath());
        const json reread = again.request("getConfig")["result"]["config"];
        const json writtenJson = json::parse(written.toStdString());
        // Only the written keys are checked again, loosely, since the file may hold extra keys
        // inside those records.
        for (const auto& [key, value] : writtenJson.items())
            if (defaults.contains(key))
                QVERIFY2(agrees(reread[key], json(expected[key])), (key + ": " + reread[key].dump()).c_str());
        QVERIFY(again.finish());
    }

    // A request line longer than the helper reads (here a small maximum in place of the
    // application's 256 MiB) gets one bad_request without an id, none of it is kept,
    // and the next request is answered. A line of the maximum, its carriage return
    // counted, is read.
    void overLongRequestLines_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<qint64>("length"); // bytes of the line before its line feed
        QTest::addColumn<bool>("withCR"); // the last of those bytes a carriage return
        QTest::addColumn<bool>("tooLong");

        QTest::newRow("the maximum") << 64 << qint64(64) << false << false;
        QTest::newRow("the maximum, with a carriage return") << 64 << qint64(64) << true << false;
        QTest::newRow("one byte more") << 64 << qint64(65) << false << true;
        QTest::newRow("one byte more, with a carriage return") << 64 << qint64(65) << true << true;
        // A 1 MiB limit against a 64 MiB line: the peak-memory check below shows the helper drops
        // the excess instead of buffering it.
        QTest::newRow("64 MiB past 1 MiB") << 1024 * 1024 << qint64(64) * 1024 * 1024 << false << true;
    }
    void overLongRequestLines()
    {
        QFETCH(int, maximum);
        QFETCH(qint64, length);
        QFETCH(bool, withCR);
        QFETCH(bool, tooLong);

        // MIVO_STANDIN_MAX_LINE lowers the limit so the edge cases cost little.
        Session session(configPath(), { QStringLiteral("MIVO_STANDIN_MAX_LINE=%1").arg(maximum) });
        // A first request, so the helper is up and its baseline memory includes its normal working
        // set.
        QVERIFY(session.request("proxyInfo").value("ok", false));
        // VmHWM is the process's peak resident size in kB; -1 when it cannot be read, and then the
        // memory check is skipped.
        const auto peakMemory = [&session] {
            QFile status(QStringLiteral("/proc/%1/status").arg(session.process().processId()));
            if (!status.open(QIODevice::ReadOnly))
                return qint64(-1);
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("VmHWM:"))
                    return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
            return qint64(-1);
        };
        const qint64 peakBefore = peakMemory();

        // A request padded with spaces to its length, sent in pieces.
        const QByteArray start = "{\"id\":\"long\",\"method\":\"proxyInfo\",\"params\":{\"pad\":\"";
        const QByteArray end = QByteArray("\"}}") + (withCR ? "\r" : "");
        // The start is 51 bytes and the end 3, or 4 with the carriage return. For length 64
        // without one, that leaves 10 spaces of padding; with one, 9.
        QVERIFY(length >= start.size() + end.size());
        session.sendRaw(start);
        constexpr qint64 kPiece = 1024 * 1024;
        const QByteArray piece(kPiece, ' ');
        // Pads with left spaces in 1 MiB pieces, the last one cut to what remains.
        for (qint64 left = length - start.size() - end.size(); left > 0; left -= kPiece) {
            session.sendRaw(left >= kPiece ? piece : piece.left(left));
            // Keeps at most about 4 MiB waiting in this process's write buffer while the helper
            // reads.
            while (session.process().bytesToWrite() > 4 * kPiece)
                QVERIFY(session.process().waitForBytesWritten(kWaitMs));
        }
        // The carriage return, when present, is inside the counted length; only the line feed is
        // extra.
        session.sendRaw(end + '\n');

        // The answer to this next request shows that the helper kept serving after the long line.
        const json next = session.request("proxyInfo");
        QVERIFY2(next.value("ok", false), next.dump().c_str());
        if (tooLong) {
            QCOMPARE(session.others.size(), size_t(1));
            // The id inside the oversized line is not read, so the error comes with an empty id.
            QCOMPARE(session.others[0]["id"], json(""));
            QCOMPARE(session.others[0]["error"]["code"], json("bad_request"));
            // The message names the limit in bytes.
            QVERIFY(session.others[0]["error"]["message"].get<std::string>().find(std::to_string(maximum))
                != std::string::npos);
        } else {
            QCOMPARE(session.others.size(), size_t(1));
            QCOMPARE(session.others[0]["id"], json("long"));
            QCOMPARE(session.others[0]["ok"], json(true));
        }
        const qint64 peakAfter = peakMemory();
        // Growth must stay below four times the limit plus 16 MiB; for the 64 MiB line that is 4 +
        // 16 = 20 MiB, well short of the line's own size.
        if (peakBefore >= 0 && peakAfter >= 0)
            QVERIFY2(peakAfter - peakBefore < 4 * qint64(maximum) + 16 * kPiece,
                qPrintable(
                    QStringLiteral("the helper's peak memory grew by %1 bytes").arg(peakAfter - peakBefore)));
        QVERIFY(session.finish());
        QCOMPARE(session.process().exitCode(), 0);
    }

    void syncWithReviewEndsInConsistentSummary_data()
    {
        QTest::addColumn<QString>("decision");
        QTest::addColumn<QString>("reviewedStatus");

        QTest::newRow("accept") << R"({"kind":"accept"})"
                                << "ok";
        QTest::newRow("skip") << R"({"kind":"skip"})"
                              << "skipped";
        QTest::newRow("candidate") << R"({"kind":"candidate","candidateId":"c2"})"
                                   << "ok";
        // A candidate id that was not offered fails that track.
        QTest::newRow("unknown candidate") << R"({"kind":"candidate","candidateId":"c99"})"
                                           << "failed";
        QTest::newRow("url") << R"({"kind":"url","url":"https://bandcamp.invalid/track/x"})"
                             << "ok";
    }
    void syncWithReviewEndsInConsistentSummary()
    {
        QFETCH(QString, decision);
        QFETCH(QString, reviewedStatus);
        const std::string playlistId = "spotify:pl-late-night-drive";

        Session session(configPath());
        json reply = session.request("startSync", playlistSelection("spotify", playlistId));
        QVERIFY(reply.value("ok", false));
        // The startSync reply arrives before any event of the run.
        QVERIFY2(session.events.empty(), "the reply comes before the run's first event");

        json review = session.until("needsReview");
        QVERIFY(review.is_object());
        // The run id is the correlation id that the run's events carry.
        const std::string runId = review["correlationId"];
        const std::string reviewed = review["data"]["trackId"];
        QVERIFY(review["data"]["candidates"].size() >= 2);

        // The run waits for the decision: nothing of it arrives before the next reply.
        const size_t eventsBefore = session.events.size();
        // An unrelated request during the wait shows the run is paused: no event of it arrives
        // before this reply.
        QVERIFY(session.request("getConfig").value("ok", false));
        QCOMPARE(session.events.size(), eventsBefore);

        // Sent with send() rather than request(), because the test then reads on to syncDone and
        // checks others afterwards.
        session.send({ { "id", "t-review" }, { "method", "reviewDecision" },
            { "params",
                { { "runId", runId }, { "trackId", reviewed },
                    { "decision", json::parse(decision.toStdString()) } } } });
        json done = session.until("syncDone");
        QVERIFY(done.is_object());
        QVERIFY2(session.others.empty(), "notifications are not answered");

        std::set<std::string> kinds;
        std::vector<std::string> trackIds;
        for (auto& e : session.events) {
            const std::string kind = e["event"];
            kinds.insert(kind);
            // Tool progress and proxy status events belong to no run and carry no correlation id;
            // every other kind carries this run's id.
            const bool correlated = kind != "toolProgress" && kind != "proxyStatus";
            QCOMPARE(e.contains("correlationId"), correlated);
            if (correlated)
                QCOMPARE(e["correlationId"], json(runId));
            if (kind == "playlistStarted")
                for (auto& t : e["data"]["tracks"])
                    trackIds.push_back(t["id"].get<std::string>());
        }
        // The run must show fifteen different event kinds.
        QCOMPARE(kinds.size(), size_t(15));
        QCOMPARE(session.events.front()["event"], json("syncStarted"));
        QCOMPARE(session.events.front()["data"]["runId"], json(runId));
        // Track ids are the playlist id, '#', and the row index from 0.
        for (size_t row = 0; row < trackIds.size(); ++row)
            QCOMPARE(trackIds[row], playlistId + "#" + std::to_string(row));

        const RunTally t = tally(session.events);
        // Every track of the playlist finishes exactly once.
        QCOMPARE(t.finished.size(), trackIds.size());
        QCOMPARE(QString::fromStdString(t.finished.at(reviewed)["status"]), reviewedStatus);
        json& summary = done["data"]["summary"];
        std::int64_t total = 0;
        // The summary's six counts must equal the tally built from events and add up to the track
        // count, and removed must be 0.
        for (const char* key : { "present", "ok", "flagged", "failed", "skipped", "upgraded" }) {
            const std::int64_t counted = t.counts.contains(key) ? t.counts.at(key) : 0;
            QVERIFY2(summary[key] == counted, key);
            total += counted;
        }
        QCOMPARE(total, std::int64_t(trackIds.size()));
        QCOMPARE(summary["removed"], json(0));
        QVERIFY(session.finish());
        QCOMPARE(session.process().exitCode(), 0);
    }

    void cancelStopsTheRun_data()
    {
        QTest::addColumn<bool>("giveRunId");
        QTest::addColumn<bool>("otherRunId");
        QTest::addColumn<bool>("stops");

        QTest::newRow("with the run id") << true << false << true;
        QTest::newRow("without a run id") << false << false << true;
        // A cancel that names another run is ignored, so the next startSync still finds a run in
        // progress.
        QTest::newRow("another run's id") << true << true << false;
    }
    void cancelStopsTheRun()
    {
        QFETCH(bool, giveRunId);
        QFETCH(bool, otherRunId);
        QFETCH(bool, stops);

        Session session(configPath());
        json selection = playlistSelection("apple", "apple:pl-crate-digging");
        QVERIFY(session.request("startSync", selection).value("ok", false));
        json review = session.until("needsReview");
        QVERIFY(review.is_object());
        const std::string runId = review["correlationId"];

        // While the first run waits for review, a second start is refused.
        json busy = session.request("startSync", selection);
        QCOMPARE(busy["error"]["code"], json("sync_in_progress"));

        json cancel = { { "id", "t-cancel" }, { "method", "cancelSync" } };
        if (giveRunId)
            cancel["params"] = { { "runId", otherRunId ? "run-elsewhere" : runId } };
        // The cancel is sent without waiting for its reply; the startSync right after shows
        // whether it took effect.
        session.send(cancel);
        const size_t eventsBefore = session.events.size();
        json again = session.request("startSync", selection);
        QCOMPARE(again.value("ok", false), stops);
        if (!stops)
            return;
        std::vector<std::string> tail;
        for (size_t i = eventsBefore; i < session.events.size(); ++i)
            tail.push_back(session.events[i]["event"].get<std::string>());
        // Between the cancel and the new start's reply come exactly a log event and a proxy status
        // event.
        QCOMPARE(tail, (std::vector<std::string> { "log", "proxyStatus" }));
        QCOMPARE(session.events[eventsBefore]["data"]["message"], json("Sync cancelled"));
        QCOMPARE(session.events[eventsBefore + 1]["data"]["status"], json("off"));
        // The new run starts afresh with a new id.
        json started = session.until("syncStarted");
        QVERIFY(started.is_object());
        QVERIFY(started["correlationId"] != json(runId));
    }

    void closingInputEndsAWaitingRun()
    {
        Session session(configPath());
        QVERIFY(session.request("startSync", playlistSelection("apple", "apple:pl-vinyl-rips"))
                    .value("ok", false));
        QVERIFY(session.until("needsReview").is_object());
        // End of input while the run waits for a review decision must still end the process
        // normally with code 0.
        QVERIFY(session.finish());
        QCOMPARE(session.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(session.process().exitCode(), 0);
    }

    void badRequests_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("code");

        // An unparsable line gets an empty id, since none can be read from it.
        QTest::newRow("not json") << QByteArray("hello") << ""
                                  << "bad_request";
        QTest::newRow("no method") << QByteArray(R"({"id":"b1"})") << "b1"
                                   << "bad_request";
        // Method names are case sensitive.
        QTest::newRow("unknown method") << QByteArray(R"({"id":"b1","method":"GetConfig"})") << "b1"
                                        << "unknown_method";
        QTest::newRow("params not an object")
            << QByteArray(R"({"id":"b1","method":"getConfig","params":[1]})") << "b1"
            << "invalid_params";
        QTest::newRow("tracks without id")
            << QByteArray(R"({"id":"b1","method":"getPlaylistTracks","params":{"source":"apple"}})") << "b1"
            << "invalid_params";
        QTest::newRow("tracks of another source") << QByteArray(
            R"({"id":"b1","method":"getPlaylistTracks","params":{"source":"spotify","id":"apple:pl-vinyl-rips"}})")
                                                  << "b1"
                                                  << "invalid_params";
        // The selection names a folder, not a playlist, so it cannot be synced.
        QTest::newRow("sync of a folder") << QByteArray(
            R"({"id":"b1","method":"startSync","params":{"selection":[{"source":"apple","id":"apple:pl-radio"}]}})")
                                          << "b1"
                                          << "invalid_params";
        QTest::newRow("empty token") << QByteArray(
            R"({"id":"b1","method":"storeAccountToken","params":{"service":"spotify","token":""}})")
                                     << "b1"
                                     << "invalid_params";
        QTest::newRow("unknown service")
            << QByteArray(R"({"id":"b1","method":"disconnectAccount","params":{"service":"Spotify"}})")
            << "b1"
            << "invalid_params";
        QTest::newRow("unknown check")
            << QByteArray(R"({"id":"b1","method":"doctorFix","params":{"checkId":"x"}})") << "b1"
            << "invalid_params";
    }
    void badRequests()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, id);
        QFETCH(QString, code);

        Session session(configPath());
        // Each line ends in CRLF, so a carriage return before the line feed must be accepted.
        session.sendRaw(line + "\r\n");
        json reply = session.replyTo(id.toStdString());
        QVERIFY(reply.is_object());
        QCOMPARE(reply["ok"], json(false));
        QCOMPARE(QString::fromStdString(reply["error"]["code"]), code);
        QVERIFY(reply["error"]["message"].is_string());
        // The session goes on.
        QVERIFY(session.request("proxyInfo").value("ok", false));
    }

    void libraryShapes()
    {
        Session session(configPath());
        json all = session.request("listPlaylists")["result"]["playlists"];
        std::set<std::string> sources, artworkKinds, ids;
        int folders = 0, nested = 0;
        for (auto& p : all) {
            ids.insert(p["id"].get<std::string>());
            sources.insert(p["source"].get<std::string>());
            artworkKinds.insert(p["artwork"]["kind"].get<std::string>());
            // A bool adds 0 or 1.
            folders += p["isFolder"].get<bool>();
            if (p.contains("parentId")) {
                ++nested;
                // Order matters: a child's parentId must already be in ids when the child is read.
                QVERIFY2(
                    ids.contains(p["parentId"].get<std::string>()), "a parent is listed before its children");
            }
            // Playlists carry trackCount and folders never do.
            QCOMPARE(p.contains("trackCount"), !p["isFolder"].get<bool>());
        }
        QVERIFY(all.size() >= 24);
        QCOMPARE(sources, (std::set<std::string> { "apple", "spotify" }));
        QCOMPARE(artworkKinds, (std::set<std::string> { "url", "appleMusic", "mosaic", "none" }));
        QVERIFY(folders >= 3 && nested >= 10);

        json apple = session.request("listPlaylists", { { "source", "apple" } })["result"]["playlists"];
        QVERIFY(!apple.empty() && apple.size() < all.size());
        for (auto& p : apple)
            QCOMPARE(p["source"], json("apple"));

        json tracks = session.request("getPlaylistTracks",
            { { "source", "apple" }, { "id", "apple:pl-acid-tools" },
                { "name", "Acid Tools" } })["result"]["tracks"];
        QCOMPARE(tracks.size(), size_t(14));
        std::set<std::string> onDisk;
        for (size_t row = 0; row < tracks.size(); ++row) {
            QCOMPARE(tracks[row]["id"], json("apple:pl-acid-tools#" + std::to_string(row)));
            onDisk.insert(tracks[row]["onDisk"].get<std::string>());
            // Tracks missing on disk carry no meta.
            if (tracks[row]["onDisk"] == "missing")
                QVERIFY(!tracks[row].contains("meta"));
        }
        QCOMPARE(onDisk, (std::set<std::string> { "present", "missing" }));
    }

    void generatedLibraryServesLargePlaylists()
    {
        // MIVO_STANDIN_LIBRARY=3x10000 serves 3 playlists of 10000 tracks each in place of the
        // built-in library.
        Session session(configPath(), { QStringLiteral("MIVO_STANDIN_LIBRARY=3x10000") });
        json playlists = session.request("listPlaylists")["result"]["playlists"];
        QCOMPARE(playlists.size(), size_t(3));
        for (auto& p : playlists)
            QCOMPARE(p["trackCount"], json(10000));
        json first = playlists[0];
        json tracks = session.request("getPlaylistTracks",
            { { "source", first["source"] }, { "id", first["id"] } })["result"]["tracks"];
        QCOMPARE(tracks.size(), size_t(10000));
        // The last row's id is the playlist id with #9999.
        QCOMPARE(tracks[9999]["id"], json(first["id"].get<std::string>() + "#9999"));
    }

    void provisionToolsReportsProgressBeforeItsResult()
    {
        Session session(configPath());
        // Doctor output before provisioning, to show a tool's check turns from fail to ok.
        json doctorBefore = session.request("runDoctor")["result"]["checks"];
        json reply = session.request("provisionTools");
        QCOMPARE(reply["result"]["ok"], json(true));
        std::map<std::string, std::vector<std::string>> phases;
        // Every event so far is tool progress without a correlation id; repeated phases are
        // collapsed, so each tool's list is its sequence of phases.
        for (auto& e : session.events) {
            QCOMPARE(e["event"], json("toolProgress"));
            QVERIFY(!e.contains("correlationId"));
            auto& list = phases[e["data"]["tool"].get<std::string>()];
            if (list.empty() || list.back() != e["data"]["phase"])
                list.push_back(e["data"]["phase"].get<std::string>());
        }
        const std::vector<std::string> expected { "download", "verify", "install", "done" };
        QCOMPARE(phases["yt-dlp"], expected);
        QCOMPARE(phases["ffmpeg"], expected);
        for (auto& tool : reply["result"]["tools"])
            QCOMPARE(tool["status"], json("ok"));

        auto statusOf = [](json checks, const std::string& id) {
            for (auto& c : checks)
                if (c["id"] == id)
                    return c["status"].get<std::string>();
            return std::string();
        };
        QCOMPARE(statusOf(doctorBefore, "yt-dlp"), std::string("fail"));
        QCOMPARE(statusOf(session.request("runDoctor")["result"]["checks"], "yt-dlp"), std::string("ok"));
    }

    void doctorFixRepairsOneCheck()
    {
        Session session(configPath());
        json before = session.request("runDoctor")["result"]["checks"];
        json fixable;
        // Takes the last check that is fixable and not ok.
        for (auto& c : before)
            if (c.value("fixable", false) && c["status"] != "ok")
                fixable = c;
        QVERIFY(fixable.is_object());
        QVERIFY(session.request("doctorFix", { { "checkId", fixable["id"] } }).value("ok", false));
        json after = session.request("runDoctor")["result"]["checks"];
        QCOMPARE(after.size(), before.size());
        int changed = 0;
        // Compared index by index: exactly one check, the fixed one, changes, and it becomes ok.
        for (size_t i = 0; i < after.size(); ++i) {
            if (after[i] == before[i])
                continue;
            ++changed;
            QCOMPARE(after[i]["id"], fixable["id"]);
            QCOMPARE(after[i]["status"], json("ok"));
        }
        QCOMPARE(changed, 1);
    }

    void trashedOrphansAreNoLongerListed()
    {
        Session session(configPath());
        json selection = playlistSelection("spotify", "spotify:pl-late-night-drive");
        json paths = session.request("listOrphans", selection)["result"]["paths"];
        QVERIFY(paths.size() > 10);
        // Trashing the first and the fourth path leaves the rest listed.
        QVERIFY(session.request("trashOrphans", { { "paths", { paths[0], paths[3] } } }).value("ok", false));
        json rest = session.request("listOrphans", selection)["result"]["paths"];
        QCOMPARE(rest.size(), paths.size() - 2);
        for (auto& p : rest)
            QVERIFY(p != paths[0] && p != paths[3]);
    }

    void connectSpotifyConnectsTheAccount()
    {
        Session session(configPath());
        QCOMPARE(session.request("getConfig")["result"]["config"]["spotifyConnected"], json(false));
        QVERIFY(session.request("connectSpotify").value("ok", false));
        QCOMPARE(session.request("getConfig")["result"]["config"]["spotifyConnected"], json(true));
    }

    void replySwitches_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QStringList>(
            "replyOrder"); // ids in arrival order; "a" = the method, "b" = a later proxyInfo
        QTest::addColumn<QString>("errorCode");
        QTest::addColumn<bool>("bare");

        const QStringList ab { "a", "b" };
        // runDoctor is silenced, so only b's reply ever comes.
        QTest::newRow("silent") << "MIVO_STANDIN_SILENT=testProxy,runDoctor"
                                << "runDoctor" << QStringList { "b" } << "" << false;
        QTest::newRow("double reply") << "MIVO_STANDIN_DOUBLE_REPLY=getConfig"
                                      << "getConfig" << QStringList { "a", "a", "b" } << "" << false;
        // The reply to a arrives under id x-unknown instead.
        QTest::newRow("wrong id") << "MIVO_STANDIN_WRONG_ID=getConfig"
                                  << "getConfig" << QStringList { "x-unknown", "b" } << "" << false;
        // Delaying getConfig lets the later proxyInfo reply arrive first.
        QTest::newRow("delay") << "MIVO_STANDIN_DELAY=testProxy=5;getConfig=300"
                               << "getConfig" << QStringList { "b", "a" } << "" << false;
        QTest::newRow("fail") << "MIVO_STANDIN_FAIL=runDoctor=not_configured;getConfig=internal"
                              << "runDoctor" << ab << "not_configured" << false;
        QTest::newRow("fail startSync") << "MIVO_STANDIN_FAIL=startSync=sync_in_progress"
                                        << "startSync" << ab << "sync_in_progress" << false;
        QTest::newRow("bare config") << "MIVO_STANDIN_BARE=getConfig"
                                     << "getConfig" << ab << "" << true;
        QTest::newRow("bare playlists") << "MIVO_STANDIN_BARE=listPlaylists,runDoctor"
                                        << "listPlaylists" << ab << "" << true;
        QTest::newRow("bare checks") << "MIVO_STANDIN_BARE=runDoctor"
                                     << "runDoctor" << ab << "" << true;
        QTest::newRow("bare orphans") << "MIVO_STANDIN_BARE=listOrphans"
                                      << "listOrphans" << ab << "" << true;
        QTest::newRow("bare tracks") << "MIVO_STANDIN_BARE=getPlaylistTracks"
                                     << "getPlaylistTracks" << ab << "" << true;
        QTest::newRow("bare leaves others wrapped") << "MIVO_STANDIN_BARE=listPlaylists"
                                                    << "runDoctor" << ab << "" << false;
    }
    void replySwitches()
    {
        QFETCH(QString, variable);
        QFETCH(QString, method);
        QFETCH(QStringList, replyOrder);
        QFETCH(QString, errorCode);
        QFETCH(bool, bare);

        static const std::map<std::string, json> kParams {
            { "startSync", playlistSelection("apple", "apple:pl-vinyl-rips") },
            { "listOrphans", playlistSelection("apple", "apple:pl-vinyl-rips") },
            { "getPlaylistTracks", { { "source", "apple" }, { "id", "apple:pl-vinyl-rips" } } },
        };
        Session session(configPath(), { variable });
        const std::string m = method.toStdString();
        session.send({ { "id", "a" }, { "method", m },
            { "params", kParams.contains(m) ? kParams.at(m) : json::object() } });
        session.send({ { "id", "b" }, { "method", "proxyInfo" } });

        QStringList order;
        json answer;
        // Reads until b has arrived and at least as many replies as expected, skipping events. For
        // "double reply", that is a, a, b.
        while (!order.contains(QStringLiteral("b")) || order.size() < replyOrder.size()) {
            json line = session.next();
            QVERIFY(!line.is_null());
            if (line.contains("event"))
                continue;
            order << QString::fromStdString(line["id"].get<std::string>());
            // answer keeps the last reply that was not to b.
            if (line["id"] != "b")
                answer = line;
        }
        QCOMPARE(order, replyOrder);
        // When only b was expected, there is no answer to check.
        if (replyOrder.contains(QStringLiteral("b")) && replyOrder.size() == 1)
            return;
        QCOMPARE(answer["ok"], json(errorCode.isEmpty()));
        if (!errorCode.isEmpty()) {
            QCOMPARE(QString::fromStdString(answer["error"]["code"]), errorCode);
            QVERIFY(answer["error"]["message"].is_string());
            return;
        }
        json& result = answer["result"];
        if (!bare) {
            QVERIFY(result.is_object());
            return;
        }
        // A bare reply drops the wrapping object: the config itself for getConfig, and the list
        // itself for the other methods.
        if (m == "getConfig")
            QVERIFY(result.is_object() && result.contains("sources") && !result.contains("config"));
        else
            QVERIFY(result.is_array() && !result.empty());
    }

    void crashSwitches_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<int>(
            "replies"); // answers before the end, of getConfig, listPlaylists, runDoctor, proxyInfo
        QTest::addColumn<bool>("crashed");
        QTest::addColumn<int>("code"); // exit status or signal

        QTest::newRow("at start, exit") << "MIVO_STANDIN_CRASH_AT_START=exit:7" << 0 << false << 7;
        QTest::newRow("at start, signal") << "MIVO_STANDIN_CRASH_AT_START=signal:9" << 0 << true << 9;
        // The default crash exits with code 3.
        QTest::newRow("after 2, default") << "MIVO_STANDIN_CRASH_AFTER=2" << 2 << false << 3;
        QTest::newRow("after 3, signal") << "MIVO_STANDIN_CRASH_AFTER=3,signal:15" << 3 << true << 15;
        // Crashing on the third request leaves getConfig and listPlaylists answered.
        QTest::newRow("on runDoctor") << "MIVO_STANDIN_CRASH_ON=runDoctor" << 2 << false << 3;
        QTest::newRow("on listPlaylists, exit 0")
            << "MIVO_STANDIN_CRASH_ON=listPlaylists,exit:0" << 1 << false << 0;
    }
    void crashSwitches()
    {
        QFETCH(QString, variable);
        QFETCH(int, replies);
        QFETCH(bool, crashed);
        QFETCH(int, code);

        Session session(configPath(), { variable });
        QVERIFY(session.process().waitForStarted(kWaitMs));
        for (const char* method : { "getConfig", "listPlaylists", "runDoctor", "proxyInfo" })
            session.ask(method);
        QVERIFY(session.waitForExit());
        QCOMPARE(session.process().exitStatus(), crashed ? QProcess::CrashExit : QProcess::NormalExit);
        QCOMPARE(session.process().exitCode(), code);
        int answered = 0;
        // Output buffered before the exit is still read; rawLine returns nothing once it runs out.
        while (const auto line = session.rawLine()) {
            json reply = json::parse(line->toStdString());
            // Replies come in request order t1, t2, ..., so the count is how many requests were
            // answered before the end.
            QCOMPARE(reply["id"], json("t" + std::to_string(++answered)));
        }
        QCOMPARE(answered, replies);
    }

    void noise_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("nonjson") << "nonjson";
        QTest::newRow("badutf8") << "badutf8";
        QTest::newRow("crlf") << "crlf";
        QTest::newRow("lonecr") << "lonecr";
        QTest::newRow("split") << "split";
        QTest::newRow("huge") << "huge";
        QTest::newRow("empty") << "empty";
    }
    void noise()
    {
        QFETCH(QString, kind);
        Session session(configPath(), { "MIVO_STANDIN_NOISE=" + kind });
        session.ask("getConfig");
        // The noise comes as the first line, ahead of the reply.
        const auto line = session.rawLine();
        QVERIFY(line);
        const std::string text = line->toStdString();
        json parsed = json::parse(text, nullptr, false);
        if (kind == "nonjson" || kind == "badutf8") {
            // These lines do not parse but still end in a line feed; the badutf8 one starts like a
            // log event.
            QVERIFY(parsed.is_discarded());
            QVERIFY(line->endsWith('\n'));
            if (kind == "badutf8")
                QVERIFY(line->startsWith("{\"event\":\"log\""));
        } else if (kind == "lonecr") {
            // lonecr is a bare carriage return before the line feed.
            QCOMPARE(*line, QByteArray("\r\n"));
        } else if (kind == "empty") {
            QCOMPARE(*line, QByteArray("\n"));
        } else {
            // crlf, split and huge are log events; only crlf ends in CRLF, and huge is longer than
            // 4 MiB.
            QVERIFY(line->endsWith(kind == "crlf" ? "}\r\n" : "}\n"));
            QCOMPARE(parsed["event"], json("log"));
            if (kind == "huge")
                QVERIFY(line->size() > 4 * 1024 * 1024);
        }
        // Nothing else comes before the reply.
        QCOMPARE(session.next()["id"], json("t1"));
    }

    void noiseKindsComeInTheGivenOrder()
    {
        Session session(configPath(), { QStringLiteral("MIVO_STANDIN_NOISE=empty,crlf,nonjson") });
        session.ask("getConfig");
        // Kinds are given comma-separated and come out in that order.
        QCOMPARE(session.rawLine().value_or(""), QByteArray("\n"));
        QVERIFY(session.rawLine().value_or("").endsWith("}\r\n"));
        QVERIFY(json::parse(session.rawLine().value_or("").toStdString(), nullptr, false).is_discarded());
        QCOMPARE(session.next()["id"], json("t1"));
    }

    void floodComesBeforeService()
    {
        Session session(configPath(), { QStringLiteral("MIVO_STANDIN_FLOOD=600") });
        session.ask("getConfig");
        std::set<std::string> kinds;
        for (int i = 0; i < 600; ++i) {
            json line = session.next();
            QVERIFY(line.is_object());
            kinds.insert(line["event"].get<std::string>());
            // All 600 flooded lines belong to a run, then a "flood done" message, then the reply.
            QVERIFY(line.contains("correlationId"));
        }
        QCOMPARE(kinds, (std::set<std::string> { "downloadProgress", "step", "log" }));
        json done = session.next();
        QCOMPARE(done["data"]["message"], json("flood done"));
        QCOMPARE(session.next()["id"], json("t1"));
    }

    void diagnosticsGoToStandardError()
    {
        Session session(configPath(), { QStringLiteral("MIVO_STANDIN_STDERR=1") });
        QVERIFY(session.request("getConfig").value("ok", false));
        QVERIFY(session.finish());
        const QByteArray diagnostics = session.process().readAllStandardError();
        QVERIFY(diagnostics.contains("getConfig"));
        // Standard error holds at least two lines, one of them naming getConfig.
        QVERIFY(diagnostics.count('\n') >= 2);
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("output");

        // --version prints one line with the build version and exits with 0; no argument or an
        // unknown one exits with 2.
        QTest::newRow("version") << QStringList { "--version" } << 0
                                 << QByteArray("mivo ") + mivo::build::kVersion + " (stand-in)\n";
        QTest::newRow("no argument") << QStringList {} << 2 << QByteArray();
        QTest::newRow("unknown argument") << QStringList { "sync" } << 2 << QByteArray();
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, output);

        Session session(configPath(), {}, arguments);
        QVERIFY(session.waitForExit());
        QCOMPARE(session.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(session.process().exitCode(), exitCode);
        QCOMPARE(session.process().readAllStandardOutput(), output);
        // "usage" appears on standard error exactly when the exit code is 2.
        QCOMPARE(session.process().readAllStandardError().contains("usage"), exitCode == 2);
    }
};

MIVO_TEST_GUILESS(TestStandInHelper)
#include "tst_standinhelper.moc"
