/*
 * Tests CLIToolStore, which the cases show classifying what lies at a system tool path and a home
 * tool path, measured against the helper's own path, and also following a background version
 * question and an operation's note. Each case gets a fresh temporary root and a working directory
 * deep inside it. Files, folders and symlinks are laid out there with place() and makeFile().
 * context() points the store's tool paths and preferred target into that root. The case then
 * drives detect(), beginWork() and endWork() and compares state, kept paths, version and note,
 * with withRoot() adding the root to expected paths.
 */
#include "State/CLIToolStore.h"
#include "TestSupport/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <qcoro/qcorofuture.h>
#include <unistd.h>

using namespace mivo;
using State = CLIToolStore::State;

namespace {

// What a case puts at one tool path: nothing (empty), "file", "folder", or
// "link:<destination>" with "{root}" standing for the temporary folder.
void place(const QString& path, const QString& what, const QString& root)
{
    // The parent folders are made even for an empty fixture, so a later file or link at this path
    // never fails on a missing folder.
    QDir().mkpath(QFileInfo(path).path());
    // An empty fixture leaves the path absent, which the "nothing anywhere" row expects to read as
    // notInstalled.
    if (what.isEmpty())
        return;
    if (what == QLatin1String("file")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Only the file's existence matters: a regular file at a tool path stands for a copy the
        // store does not own.
        file.write("#!/bin/sh\necho someone else's mivo\n");
    } else if (what == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (what.startsWith(QLatin1String("link:"))) {
        // mid(5) drops the five characters of "link:", so "link:{root}/tools/other" becomes
        // "{root}/tools/other" before the root is put in.
        QString destination = what.mid(5);
        destination.replace(QLatin1String("{root}"), root);
        // Written with symlink(2): the destination must stay exactly as given.
        QVERIFY(
            ::symlink(QFile::encodeName(destination).constData(), QFile::encodeName(path).constData()) == 0);
    } else {
        // A misspelt fixture name fails the case instead of silently leaving the path empty.
        QFAIL(qPrintable(QStringLiteral("unknown fixture ") + what));
    }
}

// Creates a regular file, parent folders included, for a helper copy or another program that links
// can point at.
void makeFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
}

using PendingAnswer = QPromise<std::optional<QString>>;

// Turns a future into the task type the readVersion hook returns, so a case can answer each
// version question by hand through its promise.
QCoro::Task<std::optional<QString>> awaitAnswer(QFuture<std::optional<QString>> future)
{
    co_return co_await future;
}

// One result, then finish(): the future completes and the awaiting task resumes on the event loop.
void give(PendingAnswer& answer, const std::optional<QString>& version)
{
    answer.addResult(version);
    answer.finish();
}

} // namespace

// Every slot runs between init() and cleanup(), so each case gets its own temporary root and a
// working directory inside it.
class TestCLIToolStore : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // emplace() makes a new temporary folder per case; reset() in cleanup() deletes it with
        // every fixture in it.
        QVERIFY(m_root.emplace().isValid());
        // Kept so cleanup() can restore the working directory before the temporary folder goes.
        m_previousDir = QDir::currentPath();
        // Work from an unrelated folder: nothing may be resolved against it.
        const QString elsewhere = m_root->filePath(QStringLiteral("elsewhere/a/b/c/d"));
        QVERIFY(QDir().mkpath(elsewhere));
        // From root/elsewhere/a/b/c/d, "../../../old/..." resolves to root/elsewhere/a/old/...,
        // which does not exist, so a store that resolved links against the working directory would
        // fail the relative-link rows.
        QVERIFY(QDir::setCurrent(elsewhere));
    }

    void cleanup()
    {
        // The working directory goes back before reset() removes the folder it points into.
        QDir::setCurrent(m_previousDir);
        m_root.reset();
    }

    void startsUnknown()
    {
        // Before any detect() the store is expected to report unknown and no version.
        CLIToolStore store(context(true));
        QCOMPARE(store.state(), State::unknown());
        QCOMPARE(store.detectedVersion(), std::nullopt);
    }

    void detect_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("home");
        // Chooses whether context()'s preferredTarget yields the helper path or nothing.
        QTest::addColumn<bool>("helperLocatable");
        // Expected states carry paths relative to the root; detect() adds the root through
        // withRoot().
        QTest::addColumn<State>("expected");
        // The paths left as they are, as someone else's: "system", "home", both or none.
        QTest::addColumn<QString>("kept");

        // Fixtures for place(): helper is the preferred copy, older another copy with the same
        // file name, gone a destination never created, other a program with another name.
        const QString helper = QStringLiteral("link:{root}/app/Contents/Helpers/mivo");
        const QString older = QStringLiteral("link:{root}/old/Contents/Helpers/mivo");
        const QString gone = QStringLiteral("link:{root}/gone/mivo");
        const QString other = QStringLiteral("link:{root}/tools/other");
        // Both paths empty and nothing kept: the store is expected to report notInstalled.
        QTest::newRow("nothing anywhere") << ""
                                          << "" << true << State::notInstalled() << "";
        QTest::newRow("link to this helper")
            << helper << "" << true << State::installedSymlink(kHelper) << "";
        QTest::newRow("link in the home folder")
            << "" << helper << true << State::installedSymlink(kHelper) << "";
        QTest::newRow("link to another copy") << older << "" << true << State::installedSymlinkStale() << "";
        // The system path is judged first: a stale link there decides the state even when the home
        // link is correct.
        QTest::newRow("system link wins over a correct home link")
            << older << helper << true << State::installedSymlinkStale() << "";
        // Someone else's file at the system path does not end the search: a correct home link
        // gives fallbackInstalled with the home path, and the system path is reported as kept.
        QTest::newRow("user's own file, helper linked in the home folder")
            << "file" << helper << true << State::fallbackInstalled(kHomeLink) << "system";
        // When the home link is not to this helper, the foreign file at the system path is what
        // gets reported.
        QTest::newRow("user's own file, another copy linked in the home folder")
            << "file" << older << true << State::foreignCopy(kSystemLink) << "system";
        // Without a locatable helper the home link cannot count as ours, so the foreign file at
        // the system path is reported.
        QTest::newRow("user's own file, helper not locatable")
            << "file" << helper << false << State::foreignCopy(kSystemLink) << "system";
        QTest::newRow("user's own folder") << "folder"
                                           << "" << true << State::foreignCopy(kSystemLink) << "system";
        QTest::newRow("own file in the home folder")
            << ""
            << "file" << true << State::foreignCopy(kHomeLink) << "home";
        // With foreign files at both paths the state names the system path, while both paths are
        // kept in system-then-home order.
        QTest::newRow("user's own files at both paths")
            << "file"
            << "file" << true << State::foreignCopy(kSystemLink) << "system home";
        // A link to nothing is a broken link of ours, wherever it is; one in
        // the system folder wins over a working one at home, as any link there does.
        QTest::newRow("link whose destination was deleted") << gone << "" << true << State::dangling() << "";
        QTest::newRow("link at home whose destination was deleted")
            << "" << gone << true << State::dangling() << "";
        QTest::newRow("broken system link wins over a correct home link")
            << gone << helper << true << State::dangling() << "";
        QTest::newRow("broken link, helper not locatable") << gone << "" << false << State::dangling() << "";
        // A broken home link does not rescue the case: the foreign file at the system path
        // decides, and only it is kept.
        QTest::newRow("user's own file, broken link at home")
            << "file" << gone << true << State::foreignCopy(kSystemLink) << "system";
        // The helper's own path, but nothing there any more.
        QTest::newRow("link to this helper's path, helper gone") << "link:{root}/app/Contents/Helpers/gone"
                                                                 << "" << true << State::dangling() << "";
        // The double slash makes the link's text differ from the preferred target. The expected
        // stale state shows the destination must match it as written, not merely resolve to the
        // same file.
        QTest::newRow("helper path spelt differently") << "link:{root}/app//Contents/Helpers/mivo"
                                                       << "" << true << State::installedSymlinkStale() << "";
        // Relative to the link's folder {root}/usr/local/bin, not to the
        // working directory, where "../../../old/..." names nothing.
        QTest::newRow("relative link to another copy") << "link:../../../old/Contents/Helpers/mivo"
                                                       << "" << true << State::installedSymlinkStale() << "";
        // The home path's folder is just as deep as the system one's, so the same relative text
        // reaches the older copy from either.
        QTest::newRow("relative link in the home folder")
            << ""
            << "link:../../../old/Contents/Helpers/mivo" << true << State::installedSymlinkStale() << "";
        // With no preferred target to compare with, even a link to the helper is expected to read
        // as stale.
        QTest::newRow("helper not locatable")
            << helper << "" << false << State::installedSymlinkStale() << "";
        // A link to the helper written another way is still a copy of it.
        QTest::newRow("link to the helper through another link")
            << "link:{root}/alias/mivo"
            << "" << true << State::installedSymlinkStale() << "";
        // A link to anything but a helper is someone else's, like a file: never run, never replaced.
        QTest::newRow("link to another program")
            << other << "" << true << State::foreignCopy(kSystemLink) << "system";
        // A link to another program, like a foreign file, is kept and lets a correct home link
        // give fallbackInstalled.
        QTest::newRow("link to another program, helper linked in the home folder")
            << other << helper << true << State::fallbackInstalled(kHomeLink) << "system";
        QTest::newRow("link to another program in the home folder")
            << "" << other << true << State::foreignCopy(kHomeLink) << "home";
        QTest::newRow("links to another program at both paths")
            << other << other << true << State::foreignCopy(kSystemLink) << "system home";
        // A link to a folder, here {root}/tools, counts as someone else's rather than as a stale
        // or broken link of ours.
        QTest::newRow("link to a folder") << "link:{root}/tools"
                                          << "" << true << State::foreignCopy(kSystemLink) << "system";
    }

    void detect()
    {
        QFETCH(QString, system);
        QFETCH(QString, home);
        QFETCH(bool, helperLocatable);
        QFETCH(State, expected);
        QFETCH(QString, kept);

        const QString root = m_root->path();
        // Fixed fixtures every row may link to; alias/mivo is itself a link to the helper, for the
        // row that reaches it through a second link.
        makeFile(root + QStringLiteral("/app/Contents/Helpers/mivo"));
        makeFile(root + QStringLiteral("/old/Contents/Helpers/mivo"));
        makeFile(root + QStringLiteral("/tools/other"));
        place(root + QStringLiteral("/alias/mivo"), QStringLiteral("link:{root}/app/Contents/Helpers/mivo"),
            root);
        place(root + kSystemLink, system, root);
        place(root + kHomeLink, home, root);
        // QVERIFY and QFAIL inside place() return only from place(), so the case has to stop here
        // itself when laying out the fixtures failed.
        if (QTest::currentTestFailed())
            return;

        CLIToolStore store(context(helperLocatable));
        // Made before the first detect() so the change from unknown to the detected state is
        // counted, exactly once.
        QSignalSpy changed(&store, &CLIToolStore::stateChanged);
        store.detect();
        QCOMPARE(store.state(), withRoot(expected));
        QCOMPARE(changed.count(), 1);
        QStringList keptPaths;
        // Words map to full paths in order; "system home" becomes {root}/usr/local/bin/mivo then
        // {root}/home/.local/bin/mivo, and the list must match the store's order.
        for (const QString& which : kept.split(u' ', Qt::SkipEmptyParts))
            keptPaths.append(root + (which == u"system" ? kSystemLink : kHomeLink));
        QCOMPARE(store.keptPaths(), keptPaths);

        // Detecting the same again is no change.
        store.detect();
        QCOMPARE(changed.count(), 1);
    }

    // One store is detected again after each change on disk; each result follows the files as they
    // are at that call.
    void followsChangesOnDisk()
    {
        const QString root = m_root->path();
        makeFile(root + QStringLiteral("/app/Contents/Helpers/mivo"));
        CLIToolStore store(context(true));
        store.detect();
        QCOMPARE(store.state(), State::notInstalled());

        place(root + kSystemLink, QStringLiteral("link:{root}/app/Contents/Helpers/mivo"), root);
        store.detect();
        // installedSymlink carries the full target, so the root is added by hand here rather than
        // through withRoot().
        QCOMPARE(store.state(), State::installedSymlink(root + kHelper));

        // The application moved away: the link is left broken.
        QVERIFY(QFile::remove(root + kHelper));
        store.detect();
        // With the helper file removed, the same link is expected to read as dangling.
        QCOMPARE(store.state(), State::dangling());

        QVERIFY(QFile::remove(root + kSystemLink));
        store.detect();
        QCOMPARE(store.state(), State::notInstalled());
    }

    // The version is asked for in the background after each detection; only
    // the newest question's answer is kept, and nothing installed means none.
    void detectedVersionFollowsTheNewestDetection()
    {
        const QString root = m_root->path();
        makeFile(root + QStringLiteral("/app/Contents/Helpers/mivo"));
        place(root + kSystemLink, QStringLiteral("link:{root}/app/Contents/Helpers/mivo"), root);
        // Each readVersion call records a started promise; the case then answers the questions in
        // any order through give().
        QList<std::shared_ptr<PendingAnswer>> questions;
        CLIToolStore::Context context = this->context(true);
        // Captured by reference: store is declared after questions, so it is destroyed before the
        // list the hook appends to.
        context.readVersion = [&questions](const QString&) {
            auto answer = std::make_shared<PendingAnswer>();
            answer->start();
            questions.append(answer);
            return awaitAnswer(answer->future());
        };
        CLIToolStore store(context);
        QSignalSpy changed(&store, &CLIToolStore::detectedVersionChanged);

        store.detect();
        // One detection that finds a link asks exactly one question.
        QCOMPARE(questions.size(), 1);
        give(*questions[0], QStringLiteral("mivo 2.4.1"));
        // QTRY_COMPARE turns the event loop so the task resumed by give() can store its answer.
        QTRY_COMPARE(store.detectedVersion(), QStringLiteral("mivo 2.4.1"));

        // The answer to a question superseded by a newer detection is dropped.
        store.detect();
        store.detect();
        QCOMPARE(questions.size(), 3);
        // The superseded question is answered first, yet only the third question's answer is
        // expected to be kept.
        give(*questions[1], QStringLiteral("stale"));
        give(*questions[2], QStringLiteral("mivo 2.5.0"));
        QTRY_COMPARE(store.detectedVersion(), QStringLiteral("mivo 2.5.0"));
        // Two changes in all, from none to 2.4.1 and from 2.4.1 to 2.5.0: neither the
        // re-detections nor the dropped answer emit one.
        QCOMPARE(changed.count(), 2);

        // Nothing installed: no question, no version.
        QVERIFY(QFile::remove(root + kSystemLink));
        store.detect();
        // Still three: a detection that finds nothing installed asks no question.
        QCOMPARE(questions.size(), 3);
        QCOMPARE(store.detectedVersion(), std::nullopt);
        // Clearing the version is the third change.
        QCOMPARE(changed.count(), 3);
    }

    // An operation's note stays until the next operation begins; a second
    // operation refused while one runs clears nothing.
    void noteLastsUntilTheNextOperationBegins()
    {
        CLIToolStore store(context(true));
        QSignalSpy noted(&store, &CLIToolStore::lastNoteChanged);
        const CLIToolStore::Note failed { QStringLiteral("Administrator authorization failed: no"), true };

        // beginWork() is expected to succeed only while no operation is open; the next call is
        // refused.
        QVERIFY(store.beginWork());
        QCOMPARE(noted.count(), 0);
        // The refusal touches nothing: no note signal until endWork() gives a note.
        QVERIFY(!store.beginWork());
        store.endWork(failed);
        QCOMPARE(store.lastNote(), failed);
        QCOMPARE(noted.count(), 1);
        QVERIFY(!store.isBusy());
        // No detect() ran, yet the state is notInstalled rather than the unknown a new store
        // starts with, so ending work is expected to detect again.
        QCOMPARE(store.state(), State::notInstalled());

        // Beginning the next operation clears the previous note, the second notification.
        QVERIFY(store.beginWork());
        QCOMPARE(store.lastNote(), std::nullopt);
        QCOMPARE(noted.count(), 2);
        // Ending without a note leaves none, so no further signal.
        store.endWork();
        QCOMPARE(store.lastNote(), std::nullopt);
        QCOMPARE(noted.count(), 2);
    }

    // The note of an operation speaks of the state it left: it stays while
    // later detections find that state (whatever the version says), and goes
    // with the first one that finds another.
    void noteGoesWithTheStateItSpokeOf_data()
    {
        // What is at the system path and at home when the operation ends, and
        // when the pane looks again.
        QTest::addColumn<QString>("left");
        // leftHome and laterHome are the home path's fixtures at those two moments, beside left
        // and later for the system path.
        QTest::addColumn<QString>("leftHome");
        QTest::addColumn<QString>("later");
        QTest::addColumn<QString>("laterHome");
        QTest::addColumn<bool>("noteStays");

        const QString helper = QStringLiteral("link:{root}/app/Contents/Helpers/mivo");
        const QString other = QStringLiteral("link:{root}/tools/other");
        QTest::newRow("still nothing") << ""
                                       << ""
                                       << ""
                                       << "" << true;
        // Each detection reads another version ("mivo 1.1", "mivo 1.2"), yet the note stays
        // because the state is the same.
        QTest::newRow("still the link, another version") << helper << "" << helper << "" << true;
        QTest::newRow("the link appeared") << ""
                                           << "" << helper << "" << false;
        QTest::newRow("the link went") << helper << ""
                                       << ""
                                       << "" << false;
        QTest::newRow("the link broke") << helper << ""
                                        << "link:{root}/gone/mivo"
                                        << "" << false;
        QTest::newRow("someone else's file took its place") << helper << ""
                                                            << "file"
                                                            << "" << false;
        // The same state, but the refusal spoke of a file at home that is gone.
        QTest::newRow("someone else's file at home went") << other << "file" << other << "" << false;
        // With the home file still there, both the state and the kept paths match, so the note
        // stays.
        QTest::newRow("someone else's files stay") << other << "file" << other << "file" << true;
    }
    void noteGoesWithTheStateItSpokeOf()
    {
        QFETCH(QString, left);
        QFETCH(QString, leftHome);
        QFETCH(QString, later);
        QFETCH(QString, laterHome);
        QFETCH(bool, noteStays);

        const QString root = m_root->path();
        makeFile(root + kHelper);
        makeFile(root + QStringLiteral("/tools/other"));
        // Both paths are removed before placing, so each layout starts from nothing at either
        // path.
        const auto lay = [&root](const QString& system, const QString& home) {
            QFile::remove(root + kSystemLink);
            QFile::remove(root + kHomeLink);
            place(root + kSystemLink, system, root);
            place(root + kHomeLink, home, root);
        };
        lay(left, leftHome);
        CLIToolStore::Context context = this->context(true);
        int asked = 0;
        // Answers at once with a new text per question, "mivo 1.1" then "mivo 1.2", so any version
        // change between detections shows.
        context.readVersion = [&asked](const QString&) {
            PendingAnswer answer;
            answer.start();
            give(answer, QStringLiteral("mivo 1.%1").arg(++asked));
            return awaitAnswer(answer.future());
        };
        CLIToolStore store(context);
        // Detected before the operation, so the note is given against the state found at this
        // moment.
        store.detect();
        const CLIToolStore::Note note { QStringLiteral("Could not install the CLI: no"), true };
        QVERIFY(store.beginWork());
        store.endWork(note);
        QCOMPARE(store.lastNote(), note);
        // Made after the note was set, so it counts only what the later detections do.
        QSignalSpy noted(&store, &CLIToolStore::lastNoteChanged);

        lay(later, laterHome);
        store.detect();
        // Only an installed link gets a version; waiting for it lets the version change land
        // before the note is checked.
        if (std::holds_alternative<State::InstalledSymlink>(store.state().value))
            QTRY_COMPARE(store.detectedVersion(), QStringLiteral("mivo 1.%1").arg(asked));
        QCOMPARE(store.lastNote(), noteStays ? std::optional(note) : std::nullopt);
        QCOMPARE(noted.count(), noteStays ? 0 : 1);
        // Once gone, it does not come back with the state it spoke of.
        lay(left, leftHome);
        store.detect();
        QCOMPARE(store.lastNote(), noteStays ? std::optional(note) : std::nullopt);
    }

private:
    // Paths relative to the temporary root; context() and withRoot() put the root in front.
    static inline const QString kSystemLink = QStringLiteral("/usr/local/bin/mivo");
    static inline const QString kHomeLink = QStringLiteral("/home/.local/bin/mivo");
    static inline const QString kHelper = QStringLiteral("/app/Contents/Helpers/mivo");

    // System path first, then home, the order the detect rows rely on when the system path
    // decides.
    CLIToolStore::Context context(bool helperLocatable) const
    {
        const QString root = m_root->path();
        CLIToolStore::Context context;
        context.toolPaths = { root + kSystemLink, root + kHomeLink };
        // root is captured by value because the function is called by the store long after
        // context() returns.
        context.preferredTarget = [root, helperLocatable]() -> std::optional<QString> {
            if (!helperLocatable)
                return std::nullopt;
            return root + kHelper;
        };
        return context;
    }

    // The expected state with the temporary folder put in front of its path.
    State withRoot(State state) const
    {
        const QString root = m_root->path();
        // Only the alternatives that carry a path get the root; states such as notInstalled or
        // dangling come back unchanged.
        if (auto* link = std::get_if<State::InstalledSymlink>(&state.value))
            link->target.prepend(root);
        if (auto* copy = std::get_if<State::ForeignCopy>(&state.value))
            copy->path.prepend(root);
        if (auto* fallback = std::get_if<State::FallbackInstalled>(&state.value))
            fallback->path.prepend(root);
        return state;
    }

    // optional so init() can make and cleanup() can remove a new temporary folder for every case.
    std::optional<QTemporaryDir> m_root;
    QString m_previousDir;
};

MIVO_TEST_GUILESS(TestCLIToolStore)
#include "tst_clitoolstore.moc"
