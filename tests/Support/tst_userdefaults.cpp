/*
 * Tests the user defaults kept in a settings file. The cases cover what an empty store reads as,
 * that values written by one instance are read by a fresh one, and how hand-written or unknown
 * text in the file is read. They also check that change signals fire only on real changes, and
 * that a failed write is reported with its cause and cleared once a later write succeeds. Each
 * case gets a new temporary folder from init(), and each writer is scoped so it is destroyed
 * before another instance opens the same path. The failure cases change folder permissions, the
 * file-size resource limit and the SIGXFSZ disposition, and a scope guard puts all three back.
 */
#include "Support/UserDefaults.h"
#include "TestSupport/TestMain.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <cstring>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace mivo;

namespace {

// What keeps the preferences file from being written.
enum class Cause { readOnlyFolder, folderInPlace, fullDisk };

} // namespace

// Registering Cause lets a QTest data column hold it, as the data function of the failed-write
// case does.
Q_DECLARE_METATYPE(Cause)

class TestUserDefaults : public QObject {
    Q_OBJECT

private:
    // Relies on init() having filled m_dir; before that the optional is empty.
    QString iniPath() const { return m_dir->filePath(QStringLiteral("defaults.ini")); }

    // A new folder for every case: QSettings caches files by path, and a file
    // rewritten within the same second with the same size looks unchanged.
    std::optional<QTemporaryDir> m_dir;

private slots:
    // emplace() destroys the previous case's temporary folder, which removes it, before creating a
    // new one; isValid() fails the case if the folder could not be made.
    void init() { QVERIFY(m_dir.emplace().isValid()); }

    void defaultsOfAnEmptyStore()
    {
        // A path to a file that does not exist yet gives each key its default.
        QSettingsUserDefaults defaults(iniPath());
        QCOMPARE(defaults.didOnboard(), false);
        QCOMPARE(defaults.reduceGlassEffects(), false);
        QCOMPARE(defaults.appAppearance(), AppAppearance::system);
    }

    // What one instance writes, a fresh one reading the same file finds.
    void roundTrip_data()
    {
        QTest::addColumn<bool>("didOnboard");
        QTest::addColumn<bool>("reduceGlass");
        QTest::addColumn<AppAppearance>("appearance");
        // The rows cover each appearance and both values of each flag.
        QTest::newRow("all set") << true << true << AppAppearance::dark;
        QTest::newRow("light") << true << false << AppAppearance::light;
        QTest::newRow("back to system") << false << true << AppAppearance::system;
    }

    void roundTrip()
    {
        QFETCH(bool, didOnboard);
        QFETCH(bool, reduceGlass);
        QFETCH(AppAppearance, appearance);

        {
            // The braces end the writer before the reader is built over the same path, so the
            // reader sees the file as the writer left it.
            QSettingsUserDefaults writer(iniPath());
            // Start from the opposite of the row so every setter really writes.
            writer.setDidOnboard(!didOnboard);
            writer.setReduceGlassEffects(!reduceGlass);
            // For dark the opposite is light, and for light or system it is dark, so the final
            // appearance setter always changes the value.
            writer.setAppAppearance(
                appearance == AppAppearance::dark ? AppAppearance::light : AppAppearance::dark);
            writer.setDidOnboard(didOnboard);
            writer.setReduceGlassEffects(reduceGlass);
            writer.setAppAppearance(appearance);
        }
        QSettingsUserDefaults reader(iniPath());
        QCOMPARE(reader.didOnboard(), didOnboard);
        QCOMPARE(reader.reduceGlassEffects(), reduceGlass);
        QCOMPARE(reader.appAppearance(), appearance);
    }

    // Values that someone else wrote into the file: words the store knows are
    // read; anything else reads as the key's default.
    void storedText_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("didOnboard");
        QTest::addColumn<bool>("reduceGlass");
        QTest::addColumn<AppAppearance>("appearance");
        // Each row writes one key only; the other two stay absent, so their expected values are
        // the defaults false and system.
        QTest::newRow("onboarded") << "didOnboard"
                                   << "true" << true << false << AppAppearance::system;
        QTest::newRow("onboarded as 1") << "didOnboard"
                                        << "1" << true << false << AppAppearance::system;
        QTest::newRow("onboard garbage") << "didOnboard"
                                         << "banana" << false << false << AppAppearance::system;
        // For a boolean, upper-case TRUE reads as true, while for the appearance the wrong-case
        // Dark falls back to system, as a later row shows.
        QTest::newRow("glass reduced") << "reduceGlassEffects"
                                       << "TRUE" << false << true << AppAppearance::system;
        QTest::newRow("glass garbage") << "reduceGlassEffects"
                                       << "maybe" << false << false << AppAppearance::system;
        QTest::newRow("dark") << "appAppearance"
                              << "dark" << false << false << AppAppearance::dark;
        QTest::newRow("light") << "appAppearance"
                               << "light" << false << false << AppAppearance::light;
        QTest::newRow("wrong case") << "appAppearance"
                                    << "Dark" << false << false << AppAppearance::system;
        QTest::newRow("unknown word") << "appAppearance"
                                      << "sepia" << false << false << AppAppearance::system;
    }

    void storedText()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(bool, didOnboard);
        QFETCH(bool, reduceGlass);
        QFETCH(AppAppearance, appearance);

        {
            // A plain QSettings writes the text as a string, as another program editing the file
            // would. It is destroyed at the brace, which writes the file out before the store
            // opens it.
            QSettings raw(iniPath(), QSettings::IniFormat);
            raw.setValue(key, text);
        }
        QSettingsUserDefaults defaults(iniPath());
        QCOMPARE(defaults.didOnboard(), didOnboard);
        QCOMPARE(defaults.reduceGlassEffects(), reduceGlass);
        QCOMPARE(defaults.appAppearance(), appearance);
    }

    // Booleans written by hand into the file count only when they read as one.
    void readsBooleans_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("expected");
        // An empty line leaves only the section header in the file, so the key is absent.
        QTest::newRow("absent") << QByteArray() << false;
        QTest::newRow("true") << QByteArray("reduceGlassEffects=true") << true;
        QTest::newRow("false") << QByteArray("reduceGlassEffects=false") << false;
        QTest::newRow("one") << QByteArray("reduceGlassEffects=1") << true;
        QTest::newRow("zero") << QByteArray("reduceGlassEffects=0") << false;
        QTest::newRow("yes") << QByteArray("reduceGlassEffects=yes") << true;
        QTest::newRow("garbage keeps default") << QByteArray("reduceGlassEffects=maybe") << false;
        QTest::newRow("empty keeps default") << QByteArray("reduceGlassEffects=") << false;
    }

    void readsBooleans()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, expected);
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The General header is written by hand because that is the section where QSettings keeps
        // keys that have no group.
        file.write("[General]\n" + line + "\n");
        file.close();
        const QSettingsUserDefaults defaults(iniPath());
        QCOMPARE(defaults.reduceGlassEffects(), expected);
    }

    void notifiesOnlyOnChangeAndPersists()
    {
        {
            QSettingsUserDefaults defaults(iniPath());
            // Setting didOnboard to true twice must emit once. After the store is destroyed, a
            // reopened one reads both set values back, and the untouched key still reads its
            // default.
            QSignalSpy onboard(&defaults, &UserDefaults::didOnboardChanged);
            QSignalSpy appearance(&defaults, &UserDefaults::appAppearanceChanged);
            defaults.setDidOnboard(true);
            defaults.setDidOnboard(true);
            QCOMPARE(onboard.count(), 1);
            defaults.setAppAppearance(AppAppearance::dark);
            QCOMPARE(appearance.count(), 1);
        }
        const QSettingsUserDefaults reopened(iniPath());
        QCOMPARE(reopened.didOnboard(), true);
        QCOMPARE(reopened.appAppearance(), AppAppearance::dark);
        QCOMPARE(reopened.reduceGlassEffects(), false);
    }

    void notifiesOnlyOnChange()
    {
        QSettingsUserDefaults defaults(iniPath());
        QSignalSpy onboard(&defaults, &UserDefaults::didOnboardChanged);
        QSignalSpy glass(&defaults, &UserDefaults::reduceGlassEffectsChanged);
        QSignalSpy appearance(&defaults, &UserDefaults::appAppearanceChanged);

        // Equal to the defaults: nothing changes.
        defaults.setDidOnboard(false);
        defaults.setReduceGlassEffects(false);
        defaults.setAppAppearance(AppAppearance::system);
        QCOMPARE(onboard.count() + glass.count() + appearance.count(), 0);

        // Each value is set twice but counts as one signal; the glass setter runs once, so a
        // single change gives a single signal.
        defaults.setDidOnboard(true);
        defaults.setDidOnboard(true);
        defaults.setReduceGlassEffects(true);
        defaults.setAppAppearance(AppAppearance::dark);
        defaults.setAppAppearance(AppAppearance::dark);
        QCOMPARE(onboard.count(), 1);
        QCOMPARE(glass.count(), 1);
        QCOMPARE(appearance.count(), 1);
        // Reading through the Qt property system checks that appAppearance is exposed as a
        // property and returns the value just set.
        QCOMPARE(defaults.property("appAppearance").value<AppAppearance>(), AppAppearance::dark);
    }

    // The file cannot be written: its folder is read-only, a folder stands in
    // its place (which also keeps it from being read), or the disk fills up
    // while it is written (a limit on the size of the files this process
    // writes stands in for the full disk). The choice holds for the process
    // and the problem says why it is not stored; once the cause is gone, the
    // next write stores it together with the new value and the problem goes.
    void aFailedWriteIsSaidWithItsCause_data()
    {
        QTest::addColumn<Cause>("cause");
        QTest::newRow("a read-only folder") << Cause::readOnlyFolder;
        QTest::newRow("a folder in the file's place") << Cause::folderInPlace;
        QTest::newRow("a full disk") << Cause::fullDisk;
    }
    void aFailedWriteIsSaidWithItsCause()
    {
        QFETCH(Cause, cause);
        // The superuser ignores a folder's write permission, so for it the read-only case could
        // not make the write fail.
        if (cause == Cause::readOnlyFolder && ::geteuid() == 0)
            QSKIP("the superuser writes into read-only folders");
        const QString folder = m_dir->filePath(QStringLiteral("prefs"));
        // The file sits in its own subfolder, so the cause can be applied to that folder alone and
        // its entries checked at the end.
        const QString ini = folder + QStringLiteral("/mivo.conf");
        QVERIFY(QDir().mkpath(folder));
        if (cause == Cause::folderInPlace) {
            // mkpath on the file's own path makes a directory where the file should be.
            QVERIFY(QDir().mkpath(ini));
        } else {
            // The other causes start from a file already holding content; a QSettings writes the
            // file when it goes out of scope at the brace.
            QSettings earlier(ini, QSettings::IniFormat);
            earlier.setValue(UserDefaults::kAppAppearance, QStringLiteral("dark"));
            // Long enough that no write of the file fits under the limit below.
            earlier.setValue(UserDefaults::kMainWindowGeometry, QByteArray(2048, 'g'));
        }

        const QByteArray folderName = QFile::encodeName(folder);
        // The current file-size limit is saved so removeCause can put it back.
        struct rlimit sizeLimit { };
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &sizeLimit), 0);
        // Ignoring SIGXFSZ turns a write past the size limit into a failed write with EFBIG,
        // instead of the signal's default action, which ends the process.
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        // removeCause runs midway, so the next write succeeds, and again from the guard. A second
        // run only sets the same mode and limit again, and the folder in the file's place is
        // already gone.
        const auto removeCause = [&] {
            ::chmod(folderName.constData(), 0700);
            ::setrlimit(RLIMIT_FSIZE, &sizeLimit);
            if (cause == Cause::folderInPlace)
                QDir(ini).removeRecursively();
        };
        // The guard runs on every exit, including the early return of a failed QCOMPARE. The
        // folder then stays removable, and the limit and signal disposition come back for later
        // cases.
        const auto restore = qScopeGuard([&] {
            removeCause();
            std::signal(SIGXFSZ, oldSignal);
        });
        QString reason;
        switch (cause) {
        case Cause::readOnlyFolder:
            // Mode 0500 keeps read and search for the owner but removes write, so nothing can be
            // created or renamed inside the folder.
            QCOMPARE(::chmod(folderName.constData(), 0500), 0);
            reason = QStringLiteral("the folder %1 is read-only").arg(folder);
            break;
        case Cause::folderInPlace:
            reason = QStringLiteral("%1 is a folder, not a file").arg(ini);
            break;
        case Cause::fullDisk: {
            struct rlimit small = sizeLimit;
            // Room for the lock file written beside it, not for the file itself.
            small.rlim_cur = 256;
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
            // The expected text is the C library's own message for EFBIG, which the reported
            // problem must contain.
            reason = QString::fromLocal8Bit(std::strerror(EFBIG));
            break;
        }
        }

        // Opening the store reads the file. A folder in its place already gives a read problem; in
        // the other cases the earlier dark appearance is read.
        QSettingsUserDefaults defaults(ini);
        if (cause == Cause::folderInPlace) {
            QVERIFY(defaults.storageProblem());
            QVERIFY2(defaults.storageProblem()->startsWith(QStringLiteral("Preferences could not be read: ")),
                qPrintable(*defaults.storageProblem()));
        } else {
            QCOMPARE(defaults.storageProblem(), std::nullopt);
            QCOMPARE(defaults.appAppearance(), AppAppearance::dark);
        }
        QSignalSpy problemChanged(&defaults, &UserDefaults::storageProblemChanged);
        // The new value is kept in memory even though it cannot be stored, so the getter returns
        // light while the problem says why it was not stored.
        defaults.setAppAppearance(AppAppearance::light);
        QCOMPARE(defaults.appAppearance(), AppAppearance::light);
        QVERIFY(defaults.storageProblem());
        QVERIFY2(defaults.storageProblem()->contains(reason), qPrintable(*defaults.storageProblem()));
        QVERIFY2(defaults.storageProblem()->startsWith(QStringLiteral("Preferences could not be stored: ")),
            qPrintable(*defaults.storageProblem()));
        // At least one storageProblemChanged is required; the exact count is not pinned, since the
        // folder case already had a read problem before the spy existed.
        QVERIFY(!problemChanged.isEmpty());
        // What the file held before is left whole.
        if (cause != Cause::folderInPlace) {
            QFile unchanged(ini);
            QVERIFY(unchanged.open(QIODevice::ReadOnly));
            const QByteArray before = unchanged.readAll();
            QVERIFY2(before.contains("appAppearance=dark") && before.contains(QByteArray(2048, 'g')),
                before.constData());
        }

        // With the cause gone, writing an unrelated key must also store the light appearance kept
        // from the failed write, and must clear the problem.
        removeCause();
        defaults.setReduceGlassEffects(true);
        QCOMPARE(defaults.storageProblem(), std::nullopt);
        QFile stored(ini);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        const QByteArray text = stored.readAll();
        // Both the value from the failed write and the new one must be in the file. The listing
        // that follows includes hidden entries, so a leftover lock or temporary file beside
        // mivo.conf fails the test.
        QVERIFY2(text.contains("appAppearance=light") && text.contains("reduceGlassEffects=true"),
            text.constData());
        // Nothing of the look at the folder is left in it.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList { QStringLiteral("mivo.conf") });
    }
};

MIVO_TEST_GUILESS(TestUserDefaults)
#include "tst_userdefaults.moc"
