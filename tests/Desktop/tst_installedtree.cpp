/*
 * Installs the build into a temporary prefix with cmake --install and checks the tree as a package
 * would ship it. The checks cover the expected files and their executable bits, the icon in every
 * hicolor size, and the desktop entry and metainfo passing their validators. They also cover the
 * installed application finding its helper and help pages from its own location, and it really
 * spawning that helper, which is seen through Linux's /proc. initTestCase must succeed first,
 * because every other slot reads files under m_prefix. run() and childrenRunning() wrap external
 * processes and the process table.
 */
#include "Base/Bundle.h"
#include "Services/CLIInstaller.h"
#include "TestSupport/TestMain.h"
#include "Transport/HelperLocator.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <qcoro/qcorotask.h>

using namespace mivo;

namespace {

// Both come from build-time macros, so the checks follow whatever application id and command name
// the build uses.
const QString kAppId = QStringLiteral(MIVO_TEST_APP_ID);
const QString kCommand = QStringLiteral(MIVO_TEST_COMMAND);

// Runs `program` to its end; its exit code, -1 when it did not run, and what it printed.
std::pair<int, QString> run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // Merged channels, so the returned text holds both standard output and standard error, which
    // callers print on failure.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // If the process fails to start or runs past two minutes, the code is -1 and the text is
    // QProcess's error string.
    if (!process.waitForStarted() || !process.waitForFinished(120000))
        return { -1, process.errorString() };
    // A crash also gives -1, so callers only need to test for 0.
    const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return { code, QString::fromUtf8(process.readAll()) };
}

// The children of process `parent` that run the executable `path`.
int childrenRunning(qint64 parent, const QString& path)
{
    int count = 0;
    // Canonical paths on both sides, so a symlinked or relative path still matches the
    // /proc/<pid>/exe link.
    const QString wanted = QFileInfo(path).canonicalFilePath();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // Entries whose stat cannot be opened, such as processes that have just exited, are
        // skipped.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (name) state ppid ...: the name may hold spaces, so from its closing parenthesis.
        const QByteArray line = stat.readAll();
        // Example: for "1234 (my app) S 99 ...", lastIndexOf(')') + 2 skips ") ", giving fields
        // "S", "99", ..., so fields[1] is the parent pid even when the name holds spaces or
        // parentheses.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2 || fields.at(1).toLongLong() != parent)
            continue;
        // /proc/<pid>/exe links to the binary the process runs, so only children of that exact
        // executable are counted.
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).canonicalFilePath() == wanted)
            ++count;
    }
    return count;
}

} // namespace

class TestInstalledTree : public QObject {
    Q_OBJECT

private:
    // With its default auto-removal, it takes everything installed into it along when the test
    // object is destroyed.
    QTemporaryDir m_prefix;

    QString installed(const QString& relative) const { return m_prefix.filePath(relative); }
    QString application() const { return installed(QStringLiteral("bin/") + kCommand); }
    // The helper's place is fixed at libexec/mivo/mivo under the prefix; the layout check and the
    // locator checks both use it.
    QString helper() const { return installed(QStringLiteral("libexec/mivo/mivo")); }

    // Returns the tool's full path, or an empty string with a warning naming the package to
    // install; callers then fail their QVERIFY on the empty path.
    static QString tool(const QString& name, const QString& package)
    {
        const QString path = QStandardPaths::findExecutable(name);
        if (path.isEmpty())
            qWarning("%s is missing (Debian package %s)", qPrintable(name), qPrintable(package));
        return path;
    }

private slots:
    // The build installed into a temporary prefix, as a package lays it out.
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid());
        // The same install step a package build runs, into this test's prefix instead of the
        // system.
        const auto [code, output] = run(QStringLiteral(MIVO_TEST_CMAKE),
            { QStringLiteral("--install"), QStringLiteral(MIVO_TEST_BINARY_DIR), QStringLiteral("--prefix"),
                m_prefix.path() });
        // On failure, cmake's own output becomes the message.
        QVERIFY2(code == 0, qPrintable(output));
    }

    void laysOutTheUsualTree_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("executable");
        QTest::newRow("application") << QStringLiteral("bin/") + kCommand << true;
        QTest::newRow("helper") << QStringLiteral("libexec/mivo/mivo") << true;
        QTest::newRow("help page") << QStringLiteral("share/mivo/Help/index.html") << false;
        QTest::newRow("desktop entry")
            << QStringLiteral("share/applications/%1.desktop").arg(kAppId) << false;
        QTest::newRow("metainfo") << QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kAppId) << false;
        QTest::newRow("scalable icon")
            << QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(kAppId) << false;
        // Nothing named for the command-line tool lands on the search path.
        QTest::newRow("no mivo in bin") << QStringLiteral("!bin/mivo") << false;
    }
    void laysOutTheUsualTree()
    {
        QFETCH(QString, path);
        QFETCH(bool, executable);
        // A leading '!' marks a path that must not exist; the rest of the string is checked for
        // absence.
        if (path.startsWith(u'!')) {
            QVERIFY2(!QFileInfo::exists(installed(path.mid(1))), qPrintable(path.mid(1)));
            return;
        }
        const QFileInfo file(installed(path));
        QVERIFY2(file.isFile(), qPrintable(path));
        // Compared in both directions: programs must be executable and data files must not be.
        QCOMPARE(file.isExecutable(), executable);
    }

    // Every size the icon theme keeps, each a PNG image of its size.
    void installsTheIconInEverySize()
    {
        // Each size gets its own hicolor folder named NxN.
        const QList<int> sizes { 16, 24, 32, 48, 64, 128, 256, 512 };
        for (const int size : sizes) {
            const QString path
                = installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId));
            const QImage image(path);
            QVERIFY2(!image.isNull(), qPrintable(path));
            // A PNG of the wrong size fails here even though it loads.
            QCOMPARE(image.size(), QSize(size, size));
        }
    }

    // What the desktop reads: both files pass the desktop's own checks, and
    // the entry starts the installed command under the application id's icon.
    void theDesktopFilesAreValid()
    {
        const QString entry = installed(QStringLiteral("share/applications/%1.desktop").arg(kAppId));
        const QString validator
            = tool(QStringLiteral("desktop-file-validate"), QStringLiteral("desktop-file-utils"));
        QVERIFY(!validator.isEmpty());
        const auto [entryCode, entryOutput] = run(validator, { entry });
        // The validator can exit 0 while still printing hints, so silence is required as well as a
        // zero code.
        QVERIFY2(entryCode == 0 && entryOutput.trimmed().isEmpty(), qPrintable(entryOutput));

        const QString appstream = tool(QStringLiteral("appstreamcli"), QStringLiteral("appstream"));
        QVERIFY(!appstream.isEmpty());
        const auto [infoCode, infoOutput] = run(appstream,
            { QStringLiteral("validate"), QStringLiteral("--no-net"),
                installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kAppId)) });
        // appstreamcli runs with --no-net, so the check does not depend on network access.
        QVERIFY2(infoCode == 0, qPrintable(infoOutput));

        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Splitting into lines makes Exec= and Icon= each match a whole line, not the start of a
        // longer value.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        QVERIFY(lines.contains(QStringLiteral("Exec=") + kCommand));
        QVERIFY(lines.contains(QStringLiteral("Icon=") + kAppId));
    }

    // The installed application finds its helper and its files from where it
    // lies, and the command-line tool links that helper.
    void theInstalledApplicationFindsItsHelper()
    {
        // The bundle is built from the installed executable's path, so the helper and the help
        // page must be found from that location alone.
        const Bundle bundle = Bundle::forExecutable(application());
        QCOMPARE(HelperLocator::locate(bundle, {}), helper());
        QCOMPARE(bundle.resourcePath(QStringLiteral("Help/index.html")),
            std::optional<QString>(installed(QStringLiteral("share/mivo/Help/index.html"))));

        QTemporaryDir folders;
        CLIInstaller::Context context;
        // Both folders lie in a throwaway directory, so the installer never touches the real
        // system folder or home.
        context.systemBinFolder = folders.filePath(QStringLiteral("usr/local/bin"));
        context.homeFolder = folders.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(context.systemBinFolder));
        context.locateHelper = [bundle] { return HelperLocator::locate(bundle, {}); };
        // Every folder reports writable, which lets the install use the system folder that the
        // checks below expect.
        context.isWritable = [](const QString&) { return true; };
        const CLIInstaller installer(context);
        // waitFor drives the install coroutine to its end on this thread.
        const CLIInstaller::Installation installation = QCoro::waitFor(installer.install());
        QCOMPARE(installation.link.toLocalFile(), installer.systemLinkPath());
        // The link must point at the installed helper itself.
        QCOMPARE(QFileInfo(installer.systemLinkPath()).symLinkTarget(), helper());
    }

    // Run from the prefix with nothing pointing it at a helper, the
    // application starts the installed one.
    void theInstalledApplicationRunsItsHelper()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removing MIVO_HELPER_PATH from the inherited environment leaves the application only the
        // installed helper to start.
        environment.remove(QStringLiteral("MIVO_HELPER_PATH"));
        QProcess app;
        app.setProcessEnvironment(environment);
        app.start(application(), {});
        QVERIFY2(app.waitForStarted(), qPrintable(app.errorString()));
        // Polls the process table for up to 20 s until exactly one child of the application runs
        // the installed helper binary.
        QTRY_COMPARE_WITH_TIMEOUT(childrenRunning(app.processId(), helper()), 1, 20000);
        app.kill();
        QVERIFY(app.waitForFinished());
    }
};

MIVO_TEST_GUILESS(TestInstalledTree)
#include "tst_installedtree.moc"
