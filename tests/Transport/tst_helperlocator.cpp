/*
 * Checks how HelperLocator::locate picks a helper executable for a Bundle from an explicit
 * environment map, and how Bundle::forExecutable finds a bundle from an executable path. Each
 * locate row builds a fresh bundle in a temporary folder: a main executable plus chosen entries,
 * made by makeEntry, at the MIVO_HELPER_PATH target, Contents/Helpers/mivo and
 * Contents/MacOS/mivo. It then compares the returned path with the candidate the row names, or
 * expects HelperError::helperMissing for "missing". Two further tests cover a bundle without a
 * main executable and the bundle laid out by the build.
 */
#include "Base/Bundle.h"
#include "TestSupport/TestMain.h"
#include "TestSupport/TestPaths.h"
#include "Transport/HelperError.h"
#include "Transport/HelperLocator.h"

#include <QtTest>

using namespace mivo;

namespace {

// What sits at one candidate location.
enum class Entry {
    absent,
    executable,
    plainFile,
    folder,
    linkToExecutable,
    linkToFolder,
    danglingLink,
    linkToApplication
};

// Writes a two-line shell script that exits 0 and adds the owner execute bits; the result reflects
// only whether the file opened and whether the permissions could be set.
bool makeExecutable(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("#!/bin/sh\nexit 0\n");
    file.close();
    return file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser);
}

// The parent folder is created first so that any kind can be placed at any depth, even for absent.
// The link kinds put their target beside the path with a suffix (".target", ".dir", ".nowhere") so
// that path itself is the symbolic link; the dangling link's ".nowhere" target is never created.
// application is read only by linkToApplication.
bool makeEntry(const QString& path, Entry entry, const QString& application = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    switch (entry) {
    case Entry::absent:
        return true;
    case Entry::executable:
        return makeExecutable(path);
    case Entry::plainFile: {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("data") == 4;
    }
    case Entry::folder:
        return QDir().mkpath(path);
    case Entry::linkToExecutable:
        return makeExecutable(path + ".target") && QFile::link(path + ".target", path);
    case Entry::linkToFolder:
        return QDir().mkpath(path + ".dir") && QFile::link(path + ".dir", path);
    case Entry::danglingLink:
        return QFile::link(path + ".nowhere", path);
    case Entry::linkToApplication:
        return QFile::link(application, path);
    }
    // Reached only for a value outside the enumerators, which counts as a failed setup.
    return false;
}

} // namespace

class TestHelperLocator : public QObject {
    Q_OBJECT

private slots:
    // The three candidates in order: MIVO_HELPER_PATH, "Contents/Helpers/mivo",
    // the auxiliary executable "mivo". Only executable regular files count.
    void locate_data()
    {
        // expected is a key of the paths table built in locate ("variable", "helpers",
        // "auxiliary"), or "missing" when a HelperError is due.
        QTest::addColumn<QString>("bundleName");
        QTest::addColumn<bool>("setVariable");
        QTest::addColumn<Entry>("fromVariable");
        QTest::addColumn<Entry>("inHelpers");
        QTest::addColumn<Entry>("auxiliary");
        QTest::addColumn<QString>("expected");

        const QString app = "mivo.app"; // the auxiliary "mivo" is the application itself
        const QString other = "Other.app"; // the application is "Other"; "mivo" beside it is a helper

        QTest::newRow("variable wins")
            << app << true << Entry::executable << Entry::executable << Entry::absent << "variable";
        QTest::newRow("variable link to executable")
            << app << true << Entry::linkToExecutable << Entry::executable << Entry::absent << "variable";
        // With setVariable true and fromVariable absent, the key is inserted holding an empty
        // string, which must not count as a candidate.
        QTest::newRow("variable empty")
            << app << true << Entry::absent << Entry::executable << Entry::absent << "helpers";
        QTest::newRow("variable unset")
            << app << false << Entry::absent << Entry::executable << Entry::absent << "helpers";
        QTest::newRow("variable not executable")
            << app << true << Entry::plainFile << Entry::executable << Entry::absent << "helpers";
        QTest::newRow("variable is a folder")
            << app << true << Entry::folder << Entry::executable << Entry::absent << "helpers";
        QTest::newRow("variable dangling link")
            << app << true << Entry::danglingLink << Entry::executable << Entry::absent << "helpers";
        QTest::newRow("helpers link to executable")
            << app << false << Entry::absent << Entry::linkToExecutable << Entry::absent << "helpers";
        QTest::newRow("helpers folder named mivo")
            << other << false << Entry::absent << Entry::folder << Entry::executable << "auxiliary";
        QTest::newRow("helpers link to folder")
            << other << false << Entry::absent << Entry::linkToFolder << Entry::executable << "auxiliary";
        QTest::newRow("helpers not executable")
            << other << false << Entry::absent << Entry::plainFile << Entry::executable << "auxiliary";
        // For "mivo.app" the auxiliary path is the main executable itself, so locate never writes
        // that entry and the auxiliary column is ignored; the application must not be offered as
        // its own helper.
        QTest::newRow("auxiliary is the application")
            << app << false << Entry::absent << Entry::absent << Entry::absent << "missing";
        // The link at Contents/MacOS/mivo points at the main executable Contents/MacOS/Other, so
        // resolving links must not turn the application into its helper.
        QTest::newRow("auxiliary links to the application")
            << other << false << Entry::absent << Entry::absent << Entry::linkToApplication << "missing";
        QTest::newRow("auxiliary is a folder")
            << other << false << Entry::absent << Entry::absent << Entry::folder << "missing";
        QTest::newRow("auxiliary not executable")
            << other << false << Entry::absent << Entry::absent << Entry::plainFile << "missing";
        // Every candidate fails in a different way: a plain file from the variable, a folder in
        // Helpers and nothing beside the application.
        QTest::newRow("nothing anywhere")
            << other << true << Entry::plainFile << Entry::folder << Entry::absent << "missing";
    }
    void locate()
    {
        QFETCH(QString, bundleName);
        QFETCH(bool, setVariable);
        QFETCH(Entry, fromVariable);
        QFETCH(Entry, inHelpers);
        QFETCH(Entry, auxiliary);
        QFETCH(QString, expected);

        // Each row gets its own folder, removed when it goes out of scope, so entries never leak
        // between rows.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString bundlePath = dir.filePath(bundleName);
        // completeBaseName turns "mivo.app" into "mivo" and "Other.app" into "Other"; the main
        // executable goes at Contents/MacOS/<that name>.
        const QString appName = QFileInfo(bundleName).completeBaseName();
        const QString mainExecutable = bundlePath + "/Contents/MacOS/" + appName;
        QVERIFY(makeEntry(mainExecutable, Entry::executable));

        const QString variablePath = dir.filePath("elsewhere/mivo");
        const QString helpersPath = bundlePath + "/Contents/Helpers/mivo";
        const QString auxiliaryPath = bundlePath + "/Contents/MacOS/mivo";
        QVERIFY(makeEntry(variablePath, fromVariable));
        QVERIFY(makeEntry(helpersPath, inHelpers));
        // When the application is named "mivo", auxiliaryPath equals mainExecutable, and making an
        // entry there would replace the file just created.
        if (appName != "mivo")
            QVERIFY(makeEntry(auxiliaryPath, auxiliary, mainExecutable));

        // locate reads only this map, not the process environment, so each row controls exactly
        // which variables exist; HOME points into the temporary folder.
        QHash<QString, QString> environment { { "HOME", dir.path() } };
        if (setVariable)
            environment.insert("MIVO_HELPER_PATH", fromVariable == Entry::absent ? QString() : variablePath);

        const Bundle bundle(bundlePath);
        // Confirms the setup first, so a wrong main executable is not mistaken for a locate fault.
        QCOMPARE(bundle.mainExecutablePath(), std::optional<QString>(mainExecutable));
        try {
            const QString found = HelperLocator::locate(bundle, environment);
            const QHash<QString, QString> paths { { "variable", variablePath }, { "helpers", helpersPath },
                { "auxiliary", auxiliaryPath } };
            // An unknown key such as "missing" yields "(none)", so a row that expects failure but
            // gets a path fails here.
            QCOMPARE(found, paths.value(expected, "(none)"));
        } catch (const HelperError& error) {
            // Only HelperError is caught; any other exception escapes and fails the row.
            QCOMPARE(error, HelperError::helperMissing());
            QCOMPARE(QString("missing"), expected);
        }
    }

    // A bundle without a main executable still offers its auxiliary executable.
    void auxiliaryWithoutMainExecutable()
    {
        QTemporaryDir dir;
        const QString bundlePath = dir.filePath("Bare.app");
        // Only the file named mivo exists under MacOS; nothing is named after "Bare".
        QVERIFY(makeEntry(bundlePath + "/Contents/MacOS/mivo", Entry::executable));
        const Bundle bundle(bundlePath);
        QVERIFY(!bundle.mainExecutablePath());
        // The empty map means no variable is consulted.
        QCOMPARE(HelperLocator::locate(bundle, {}), bundlePath + "/Contents/MacOS/mivo");
    }

    void bundleFromExecutable_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("bundle");
        // The rows expect the bundle to be the folder three levels up only when it ends in ".app",
        // and otherwise the executable's own folder; ".." and "." are cleaned first, so the last
        // row resolves to /opt/y/mivo.app/Contents/MacOS/mivo.
        QTest::newRow("inside a bundle") << "/opt/x/mivo.app/Contents/MacOS/mivo"
                                         << "/opt/x/mivo.app";
        QTest::newRow("folder not named .app") << "/opt/x/mivo/Contents/MacOS/mivo"
                                               << "/opt/x/mivo/Contents/MacOS";
        QTest::newRow("plain folder") << "/usr/bin/mivo"
                                      << "/usr/bin";
        QTest::newRow("dots in the path") << "/opt/x/../y/mivo.app/Contents/./MacOS/mivo"
                                          << "/opt/y/mivo.app";
    }
    void bundleFromExecutable()
    {
        QFETCH(QString, executable);
        QFETCH(QString, bundle);
        const Bundle found = Bundle::forExecutable(executable);
        QCOMPARE(found.bundlePath(), bundle);
        // The main executable is expected in the cleaned form, not as passed in.
        QCOMPARE(found.mainExecutablePath(), std::optional<QString>(QDir::cleanPath(executable)));
    }

    // The build lays the application out as a bundle with the helper inside.
    void builtBundleHoldsTheHelper()
    {
        const QString helper = test::standInHelperPath();
        // Going two levels up from the helper's folder must land on a folder ending in "mivo.app".
        const Bundle bundle(QFileInfo(helper).absoluteDir().filePath("../.."));
        QVERIFY(bundle.bundlePath().endsWith("mivo.app"));
        // With an empty environment, the helper must be found from the bundle layout alone.
        QCOMPARE(HelperLocator::locate(bundle, {}), QDir::cleanPath(helper));
    }
};

MIVO_TEST_GUILESS(TestHelperLocator)
#include "tst_helperlocator.moc"
