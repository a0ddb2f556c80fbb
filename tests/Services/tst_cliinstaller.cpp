/*
 * Tests CLIInstaller, which links the bundled helper into a system bin folder or into the home
 * folder's .local/bin, and removes that link again. Each test works in a fresh QTemporaryDir made
 * by init(). context() points the installer's folders, helper lookup, writability check and admin
 * runner into that folder. place() puts a Thing at a link path beforehand, and inspect()
 * classifies what lies there afterwards. Coroutines are run to the end by awaitBlocking and
 * reduced by outcomeOf to an InstallOutcome, so that data rows state the outcome, both paths' end
 * states and the number of administrator calls.
 */
#include "Services/CLIInstaller.h"
#include "Services/PkexecAdminRunner.h"
#include "TestSupport/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>
#include <qcoro/qcorotask.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace mivo;
using namespace std::chrono_literals;

namespace {

// What a test puts at a tool path, and what it finds there afterwards.
enum class Thing {
    // The path has no entry at all; inspect() returns this whenever lstat fails.
    nothing,
    helperLink, // a link to this application's helper
    staleLink, // a link to the helper of another, existing copy
    danglingLink, // a link to a helper that was deleted
    linkToFolder, // a link to one of the user's folders
    programLink, // a link to some other program of the user's
    ownFile, // the user's own file, with its content
    ownFolder, // the user's own folder, with a file in it
    somethingElse, // anything not listed above (a damaged file, say)
};

// systemLink and fallbackLink say where install() put its link; done means a finished uninstall or
// an unexpected link; the others mirror the InstallError kinds.
enum class InstallOutcome { systemLink, fallbackLink, ioFailed, escalationFailed, noHelper, abandoned, done };

// Marker content that identifies the user's own files; any rewrite of them shows up as
// somethingElse in inspect() or fails hasOnlyOwnNotes().
const QByteArray kOwnContent = "the user's own mivo\n";

// Stands in for the administrator: records each call and then either refuses
// or runs the script as the current user, as a granted authorization would.
class FakeAdminRunner : public AdminRunner {
public:
    explicit FakeAdminRunner(bool grants)
        : m_grants(grants)
    {
    }

    // Appends the call before anything else, so refused attempts count in the adminCalls columns
    // too.
    QString run(const QString& script, const QStringList& arguments) override
    {
        calls.append({ script, arguments });
        // The refusal message is the one the "refused" install rows expect back as the fallback
        // reason, with a full stop added.
        if (!m_grants)
            throw InstallError::escalationFailed(QStringLiteral("Request dismissed"));
        // env stands in for the pkexec program, so the script and its arguments run directly under
        // the current user.
        return PkexecAdminRunner(QStringLiteral("env")).run(script, arguments);
    }

    struct Call {
        QString script;
        QStringList arguments;
    };
    QList<Call> calls;

private:
    bool m_grants;
};

// readlink returns the stored link text without resolving it; it does not nul-terminate, so only
// the returned length is decoded. An empty string means the path is not a link or could not be
// read.
QString linkTarget(const QString& path)
{
    QByteArray buffer(8192, '\0');
    // lstat-style raw read: the result is compared literally against the helper paths, so the
    // installer must store absolute targets exactly as given.
    const auto length = ::readlink(QFile::encodeName(path).constData(), buffer.data(), buffer.size());
    return length < 0 ? QString() : QFile::decodeName(buffer.left(length));
}

// Awaits `task` in a nested event loop and rethrows what it threw.
// (QCoro::waitFor alone never returns from a task that throws.)
template <class T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::optional<T>& result, std::exception_ptr& error)
{
    try {
        result = co_await std::move(task);
    } catch (...) {
        // The exception is kept here instead of escaping the coroutine, so the outer task always
        // completes and waitFor returns.
        error = std::current_exception();
    }
}

QCoro::Task<void> capture(QCoro::Task<void> task, std::exception_ptr& error)
{
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
}

// Runs the task to its end in a nested event loop, then rethrows any stored exception on the
// caller's stack, where a test's try/catch can see it.
template <class T> T awaitBlocking(QCoro::Task<T> task)
{
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor(capture(std::move(task), error));
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> result;
        // When no error is stored, result is set, because capture assigns it only after the
        // co_await has returned a value.
        QCoro::waitFor(capture(std::move(task), result, error));
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}

// Reads /proc/<pid>/stat, where the state letter comes two characters after the closing
// parenthesis of the command name. The last ')' is used because the name itself may contain one;
// for "123 (sleep) S …", end+2 is 'S'. A missing file or the zombie state 'Z' both count as not
// running.
bool isRunning(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const auto end = line.lastIndexOf(')');
    return end >= 0 && end + 2 < line.size() && line.at(end + 2) != 'Z';
}

} // namespace

// Lets both enums serve as QTest data columns and as QCOMPARE values.
Q_DECLARE_METATYPE(Thing)
Q_DECLARE_METATYPE(InstallOutcome)

class TestCLIInstaller : public QObject {
    Q_OBJECT

private:
    // Replaced in init() before each test function, so every case starts from an empty tree; the
    // previous folder is removed with its QTemporaryDir.
    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const QString& relative) const { return m_dir->filePath(relative); }
    QString systemBin() const { return path("usr/local/bin"); }
    QString home() const { return path("home"); }
    // Two bundles with helpers; a link to oldHelper models a link from another copy that still
    // exists on disk.
    QString helper() const { return path("mivo.app/Contents/Helpers/mivo"); }
    QString oldHelper() const { return path("Old mivo.app/Contents/Helpers/mivo"); }
    QString records() const { return path("records"); }
    QString otherProgram() const { return path("tools/bin/mivo"); }
    // The two places install() may link to; outcomeOf compares the returned link against exactly
    // these strings.
    QString systemLink() const { return systemBin() + "/mivo"; }
    QString fallbackLink() const { return home() + "/.local/bin/mivo"; }

    // Creates parent folders first. A failing QVERIFY here returns only from this helper: the test
    // is marked failed, but the caller carries on.
    static void writeFile(const QString& file, const QByteArray& content, bool executable = false)
    {
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
        out.close();
        if (executable)
            QVERIFY(
                out.setPermissions(out.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
    }

    static void symlinkTo(const QString& target, const QString& link)
    {
        QVERIFY(QDir().mkpath(QFileInfo(link).absolutePath()));
        // symlink returns 0 on success; the target is stored as given and need not exist, which is
        // how danglingLink is made.
        QCOMPARE(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    }

    // Always creates the parent folder, even for nothing and somethingElse, so the path's folder
    // exists in every case.
    void place(Thing thing, const QString& at)
    {
        QVERIFY(QDir().mkpath(QFileInfo(at).absolutePath()));
        switch (thing) {
        case Thing::nothing:
        case Thing::somethingElse:
            break;
        case Thing::helperLink:
            symlinkTo(helper(), at);
            break;
        case Thing::staleLink:
            symlinkTo(oldHelper(), at);
            break;
        case Thing::danglingLink:
            symlinkTo(path("Deleted.app/Contents/Helpers/mivo"), at);
            break;
        case Thing::linkToFolder:
            symlinkTo(records(), at);
            break;
        case Thing::programLink:
            symlinkTo(otherProgram(), at);
            break;
        case Thing::ownFile:
            writeFile(at, kOwnContent, true);
            break;
        // A folder at the path, holding only notes.txt with the marker content.
        case Thing::ownFolder:
            writeFile(at + "/notes.txt", kOwnContent);
            break;
        }
    }

    // Uses lstat so that a link is classified itself, not whatever it points to. Links are matched
    // on their literal target string. An unknown target that exists is somethingElse, and one that
    // is missing is danglingLink.
    Thing inspect(const QString& at) const
    {
        struct stat status { };
        if (::lstat(QFile::encodeName(at).constData(), &status) != 0)
            return Thing::nothing;
        if (S_ISLNK(status.st_mode)) {
            const QString target = linkTarget(at);
            if (target == helper())
                return Thing::helperLink;
            if (target == oldHelper())
                return Thing::staleLink;
            if (target == records())
                return Thing::linkToFolder;
            if (target == otherProgram())
                return Thing::programLink;
            // A target that is neither a known path nor an existing file is dangling, whatever its
            // name.
            return QFileInfo::exists(target) ? Thing::somethingElse : Thing::danglingLink;
        }
        if (S_ISDIR(status.st_mode))
            return hasOnlyOwnNotes(at) ? Thing::ownFolder : Thing::somethingElse;
        QFile file(at);
        // A regular file counts as ownFile only if its whole content equals kOwnContent; a helper
        // script or a rewritten file gives somethingElse.
        return file.open(QIODevice::ReadOnly) && file.readAll() == kOwnContent ? Thing::ownFile
                                                                               : Thing::somethingElse;
    }

    // Tests call this on records() so that no operation can have written into the user's folder
    // through a linkToFolder link.
    static bool hasOnlyOwnNotes(const QString& folder)
    {
        // QDir::System also lists broken links and special files, so only an untouched notes.txt
        // passes.
        const QStringList entries
            = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        QFile notes(folder + "/notes.txt");
        return entries == QStringList { "notes.txt" } && notes.open(QIODevice::ReadOnly)
            && notes.readAll() == kOwnContent;
    }

    // Only the system bin folder's writability comes from the row; every other folder, the
    // fallback included, reports writable.
    CLIInstaller::Context context(bool systemWritable, std::shared_ptr<AdminRunner> runner) const
    {
        CLIInstaller::Context context;
        context.systemBinFolder = systemBin();
        context.homeFolder = home();
        context.locateHelper = [helper = helper()] { return helper; };
        // The lambdas capture the paths by value, so the context does not depend on this test
        // object staying unchanged.
        context.isWritable = [systemBin = systemBin(), systemWritable](const QString& folder) {
            return folder == systemBin ? systemWritable : true;
        };
        context.adminRunner = std::move(runner);
        context.versionTimeout = 300ms;
        return context;
    }

    // Awaits `task` and says how it ended; the returned link's place for
    // install(), whose reason for a fallback goes to `reason`.
    InstallOutcome outcomeOf(
        QCoro::Task<CLIInstaller::Installation> task, std::optional<QString>* reason = nullptr)
    {
        // reason receives fallbackReason only when install returns; when it throws, the caller's
        // optional stays nullopt.
        try {
            const CLIInstaller::Installation installation = awaitBlocking(std::move(task));
            if (reason)
                *reason = installation.fallbackReason;
            const QString link = installation.link.toLocalFile();
            if (link == systemLink())
                return InstallOutcome::systemLink;
            if (link == fallbackLink())
                return InstallOutcome::fallbackLink;
            // No install row expects done, so an unexpected link fails the comparison after this
            // warning.
            qWarning() << "unexpected link" << link;
            return InstallOutcome::done;
        } catch (const InstallError& error) {
            return outcomeOf(error);
        }
    }

    InstallOutcome outcomeOf(QCoro::Task<void> task)
    {
        try {
            awaitBlocking(std::move(task));
            return InstallOutcome::done;
        } catch (const InstallError& error) {
            return outcomeOf(error);
        }
    }

    // Maps an InstallError's kind to an outcome, for both install and uninstall failures.
    static InstallOutcome outcomeOf(const InstallError& error)
    {
        switch (error.kind()) {
        case InstallError::Kind::escalationFailed:
            return InstallOutcome::escalationFailed;
        case InstallError::Kind::ioFailed:
            return InstallOutcome::ioFailed;
        case InstallError::Kind::noHelper:
            return InstallOutcome::noHelper;
        case InstallError::Kind::abandoned:
            return InstallOutcome::abandoned;
        }
        // Reached only for a kind outside the four cases handled above.
        return InstallOutcome::done;
    }

private slots:
    // Runs before each test function. It makes the two helpers executable scripts, the user's
    // records folder, and another program that prints a version; the link kinds of Thing point at
    // these.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        writeFile(helper(), "#!/bin/sh\n", true);
        writeFile(oldHelper(), "#!/bin/sh\n", true);
        writeFile(records() + "/notes.txt", kOwnContent);
        writeFile(otherProgram(), "#!/bin/sh\necho other 1.0\n", true);
    }

    void errorTexts_data()
    {
        QTest::addColumn<InstallError>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("escalation") << InstallError::escalationFailed("Request dismissed")
                                    << "Administrator authorization failed: Request dismissed";
        QTest::newRow("io") << InstallError::ioFailed("/x/mivo: Permission denied")
                            << "Could not install the CLI: /x/mivo: Permission denied";
        QTest::newRow("no helper") << InstallError::noHelper()
                                   << "The bundled mivo helper could not be located.";
    }
    void errorTexts()
    {
        QFETCH(InstallError, error);
        QFETCH(QString, text);
        QCOMPARE(error.userText(), text);
        // what() must carry the same sentence as userText(), byte for byte in UTF-8.
        QCOMPARE(QString::fromUtf8(error.what()), text);
    }

    // Rows first place Things at both link paths, then run install and check where each path ends
    // up and how often the administrator was asked.
    void install_data()
    {
        QTest::addColumn<Thing>("systemBefore");
        QTest::addColumn<Thing>("fallbackBefore");
        QTest::addColumn<bool>("systemFolderExists");
        QTest::addColumn<bool>("systemWritable");
        QTest::addColumn<bool>("adminGrants");
        QTest::addColumn<InstallOutcome>("outcome");
        QTest::addColumn<Thing>("systemAfter");
        QTest::addColumn<Thing>("fallbackAfter");
        QTest::addColumn<int>("adminCalls");
        // Why the link went to the fallback folder: "" none, "own" the user's
        // file at the system path, "refused" the administrator's refusal.
        QTest::addColumn<QString>("reason");

        using T = Thing;

        // Writable system folder: the link is made directly.
        QTest::newRow("empty") << T::nothing << T::nothing << true << true << true
                               << InstallOutcome::systemLink << T::helperLink << T::nothing << 0 << "";
        // A stale link points to another copy's helper and is replaced in place without any
        // administrator.
        QTest::newRow("stale link replaced")
            << T::staleLink << T::nothing << true << true << true << InstallOutcome::systemLink
            << T::helperLink << T::nothing << 0 << "";
        QTest::newRow("dangling link replaced")
            << T::danglingLink << T::nothing << true << true << true << InstallOutcome::systemLink
            << T::helperLink << T::nothing << 0 << "";
        // The user's own file or folder at the system path stays; the link
        // goes to the fallback folder, saying why.
        QTest::newRow("own file kept, fallback link")
            << T::ownFile << T::nothing << true << true << true << InstallOutcome::fallbackLink << T::ownFile
            << T::helperLink << 0 << "own";
        QTest::newRow("own folder kept, fallback link")
            << T::ownFolder << T::nothing << true << true << true << InstallOutcome::fallbackLink
            << T::ownFolder << T::helperLink << 0 << "own";
        // Even with an unwritable system folder, the user's file means the administrator is never
        // asked; the link goes straight to the fallback.
        QTest::newRow("own file kept, no administrator asked")
            << T::ownFile << T::nothing << true << false << true << InstallOutcome::fallbackLink << T::ownFile
            << T::helperLink << 0 << "own";
        QTest::newRow("own file kept, stale fallback link replaced")
            << T::ownFile << T::staleLink << true << true << true << InstallOutcome::fallbackLink
            << T::ownFile << T::helperLink << 0 << "own";
        // A link to anything but a helper is the user's too: it is neither
        // replaced nor handed to the administrator.
        QTest::newRow("link to a folder kept, fallback link")
            << T::linkToFolder << T::nothing << true << true << true << InstallOutcome::fallbackLink
            << T::linkToFolder << T::helperLink << 0 << "own";
        QTest::newRow("link to another program kept, no administrator asked")
            << T::programLink << T::nothing << true << false << true << InstallOutcome::fallbackLink
            << T::programLink << T::helperLink << 0 << "own";
        // With the user's entries at both places there is nowhere left to link, so install fails
        // with ioFailed and touches neither path.
        QTest::newRow("links to other programs at both places kept")
            << T::programLink << T::programLink << true << true << true << InstallOutcome::ioFailed
            << T::programLink << T::programLink << 0 << "";
        QTest::newRow("own files at both places kept")
            << T::ownFile << T::ownFile << true << true << true << InstallOutcome::ioFailed << T::ownFile
            << T::ownFile << 0 << "";

        // System folder not writable: the administrator makes the link.
        QTest::newRow("administrator links")
            << T::nothing << T::nothing << true << false << true << InstallOutcome::systemLink
            << T::helperLink << T::nothing << 1 << "";
        QTest::newRow("administrator replaces a dangling link")
            << T::danglingLink << T::nothing << true << false << true << InstallOutcome::systemLink
            << T::helperLink << T::nothing << 1 << "";
        // isWritable reports true here, yet the missing folder still sends the install to the
        // administrator, who creates it.
        QTest::newRow("administrator creates the missing folder")
            << T::nothing << T::nothing << false << true << true << InstallOutcome::systemLink
            << T::helperLink << T::nothing << 1 << "";

        // Authorization refused: the fallback folder in the home folder.
        QTest::newRow("refused") << T::nothing << T::nothing << true << false << false
                                 << InstallOutcome::fallbackLink << T::nothing << T::helperLink << 1
                                 << "refused";
        // A refusal is turned into a fallback link, not an error, and its message becomes the
        // reason.
        QTest::newRow("refused, missing system folder")
            << T::nothing << T::nothing << false << false << false << InstallOutcome::fallbackLink
            << T::nothing << T::helperLink << 1 << "refused";
        // After a refusal the stale system link stays as it was, while the stale fallback link is
        // replaced.
        QTest::newRow("refused, stale links")
            << T::staleLink << T::staleLink << true << false << false << InstallOutcome::fallbackLink
            << T::staleLink << T::helperLink << 1 << "refused";
        QTest::newRow("refused, dangling fallback link replaced")
            << T::nothing << T::danglingLink << true << false << false << InstallOutcome::fallbackLink
            << T::nothing << T::helperLink << 1 << "refused";
        // A refusal plus the user's file at the fallback gives ioFailed; no Installation is
        // returned, so the reason stays nullopt.
        QTest::newRow("refused, own file at the fallback kept")
            << T::nothing << T::ownFile << true << false << false << InstallOutcome::ioFailed << T::nothing
            << T::ownFile << 1 << "";
        QTest::newRow("refused, own folder at the fallback kept")
            << T::nothing << T::ownFolder << true << false << false << InstallOutcome::ioFailed << T::nothing
            << T::ownFolder << 1 << "";
        QTest::newRow("refused, link to another program at the fallback kept")
            << T::nothing << T::programLink << true << false << false << InstallOutcome::ioFailed
            << T::nothing << T::programLink << 1 << "";
    }
    void install()
    {
        QFETCH(Thing, systemBefore);
        QFETCH(Thing, fallbackBefore);
        QFETCH(bool, systemFolderExists);
        QFETCH(bool, systemWritable);
        QFETCH(bool, adminGrants);
        QFETCH(InstallOutcome, outcome);
        QFETCH(Thing, systemAfter);
        QFETCH(Thing, fallbackAfter);
        QFETCH(int, adminCalls);
        QFETCH(QString, reason);

        // Without the system folder nothing is placed there, so the installer finds no folder at
        // all.
        if (systemFolderExists)
            place(systemBefore, systemLink());
        place(fallbackBefore, fallbackLink());
        auto runner = std::make_shared<FakeAdminRunner>(adminGrants);
        const CLIInstaller installer(context(systemWritable, runner));

        std::optional<QString> fallbackReason;
        // A throwing install leaves fallbackReason as nullopt, which the rows with an empty reason
        // expect.
        QCOMPARE(outcomeOf(installer.install(), &fallbackReason), outcome);
        QCOMPARE(inspect(systemLink()), systemAfter);
        QCOMPARE(inspect(fallbackLink()), fallbackAfter);
        QCOMPARE(runner->calls.size(), adminCalls);
        // Checked in every row, so no case wrote through a linkToFolder link into records().
        QVERIFY(hasOnlyOwnNotes(records()));
        if (reason == "own")
            QCOMPARE(fallbackReason, systemLink() + " is someone else's file and was left as it is.");
        else if (reason == "refused")
            // A sentence of its own, after "Installed at … instead."
            QCOMPARE(
                fallbackReason, QStringLiteral("Administrator authorization failed: Request dismissed."));
        else
            QCOMPARE(fallbackReason, std::nullopt);
    }

    // locateHelper throws, so install fails with noHelper before writing anything, even though the
    // unwritable system folder would otherwise call the administrator.
    void installWithoutHelper()
    {
        auto runner = std::make_shared<FakeAdminRunner>(true);
        auto context = this->context(false, runner);
        context.locateHelper = []() -> QString { throw std::runtime_error("helper missing"); };
        const CLIInstaller installer(context);

        QCOMPARE(outcomeOf(installer.install()), InstallOutcome::noHelper);
        QCOMPARE(inspect(systemLink()), Thing::nothing);
        QCOMPARE(inspect(fallbackLink()), Thing::nothing);
        QVERIFY(runner->calls.isEmpty());
    }

    // In a writable system folder a failing symlink call is reported as an error, instead of
    // falling back to .local/bin or to the administrator.
    void linkFailureInWritableFolderDoesNotFallBack()
    {
        auto runner = std::make_shared<FakeAdminRunner>(true);
        auto context = this->context(true, runner);
        // Longer than any link target may be.
        context.locateHelper = [] { return "/" + QString(5000, u'x'); };
        // The folder exists and is writable, so the failure can only come from making the link
        // itself.
        QVERIFY(QDir().mkpath(systemBin()));
        const CLIInstaller installer(context);

        try {
            awaitBlocking(installer.install());
            QFAIL("install succeeded");
        } catch (const InstallError& error) {
            QCOMPARE(error.kind(), InstallError::Kind::ioFailed);
            // The detail starts with the link path and ": ", the same shape as the io row in
            // errorTexts.
            QVERIFY2(error.detail().startsWith(systemLink() + ": "), qPrintable(error.detail()));
        }
        // No fallback link was attempted, and the administrator was never called.
        QCOMPARE(inspect(fallbackLink()), Thing::nothing);
        QVERIFY(runner->calls.isEmpty());
    }

    // Paths reach the administrator's shell as data: whatever they contain,
    // the script text stays the same and nothing in them is run.
    void administratorGetsPathsAsArguments_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("quotes and spaces") << R"(DJ's "Best" Apps)";
        QTest::newRow("command substitution") << "$(touch pwned)";
        QTest::newRow("backticks") << "`touch pwned`";
        QTest::newRow("separators") << "x'; touch pwned; echo '";
        QTest::newRow("newline") << "line\ntouch pwned";
    }
    void administratorGetsPathsAsArguments()
    {
        QFETCH(QString, name);
        const QString previous = QDir::currentPath();
        // Moves into the temporary folder, so that any file a name's shell syntax would create
        // lands where the last check looks; the scope guard restores the old directory even after
        // a failing check.
        QVERIFY(QDir::setCurrent(m_dir->path()));
        const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });

        const QString helper = path(name + "/mivo.app/Contents/Helpers/mivo");
        writeFile(helper, "#!/bin/sh\n", true);
        auto runner = std::make_shared<FakeAdminRunner>(true);
        auto context = this->context(false, runner);
        context.systemBinFolder = path(name + "/bin");
        // Only the bin folder that carries the name is unwritable, so both install and uninstall
        // go through the administrator, making two calls.
        context.isWritable = [bin = context.systemBinFolder](const QString& folder) { return folder != bin; };
        context.locateHelper = [helper] { return helper; };
        const CLIInstaller installer(context);
        // The link path includes the row's name, so it can only reach the shell through the
        // arguments.
        const QString link = installer.systemLinkPath();

        QCOMPARE(awaitBlocking(installer.install()).link.toLocalFile(), link);
        QCOMPARE(linkTarget(link), helper);
        awaitBlocking(installer.uninstall());
        QVERIFY(!QFileInfo(link).isSymLink());

        QCOMPARE(runner->calls.size(), 2);
        for (const auto& call : runner->calls) {
            // The script text never contains the name, and each call receives the link path as an
            // argument.
            QVERIFY(!call.script.contains(name));
            QVERIFY(call.arguments.contains(link));
        }
        QVERIFY(runner->calls[0].arguments.contains(helper));
        // A relative path, checked in the working directory set above.
        QVERIFY(!QFileInfo::exists("pwned"));
    }

    void uninstall_data()
    {
        QTest::addColumn<Thing>("systemBefore");
        QTest::addColumn<Thing>("fallbackBefore");
        QTest::addColumn<bool>("systemWritable");
        QTest::addColumn<bool>("adminGrants");
        QTest::addColumn<InstallOutcome>("outcome");
        QTest::addColumn<Thing>("systemAfter");
        QTest::addColumn<Thing>("fallbackAfter");
        QTest::addColumn<int>("adminCalls");

        using T = Thing;
        QTest::newRow("links in both folders") << T::helperLink << T::helperLink << true << true
                                               << InstallOutcome::done << T::nothing << T::nothing << 0;
        QTest::newRow("dangling links") << T::danglingLink << T::danglingLink << true << true
                                        << InstallOutcome::done << T::nothing << T::nothing << 0;
        QTest::newRow("stale link") << T::staleLink << T::nothing << true << true << InstallOutcome::done
                                    << T::nothing << T::nothing << 0;
        // Only links to a helper (current, stale or dangling) are removed; a link to the user's
        // folder stays.
        QTest::newRow("link to a folder left alone")
            << T::linkToFolder << T::helperLink << true << true << InstallOutcome::done << T::linkToFolder
            << T::nothing << 0;
        // The system path holds no link of ours, so the unwritable folder needs no administrator,
        // and the fallback helper link is removed directly.
        QTest::newRow("link to another program needs no administrator")
            << T::programLink << T::helperLink << false << false << InstallOutcome::done << T::programLink
            << T::nothing << 0;
        QTest::newRow("own file and folder left alone")
            << T::ownFile << T::ownFolder << true << true << InstallOutcome::done << T::ownFile
            << T::ownFolder << 0;
        QTest::newRow("nothing installed") << T::nothing << T::nothing << true << true << InstallOutcome::done
                                           << T::nothing << T::nothing << 0;
        QTest::newRow("administrator removes the link")
            << T::helperLink << T::nothing << false << true << InstallOutcome::done << T::nothing
            << T::nothing << 1;
        QTest::newRow("administrator removes a dangling link")
            << T::danglingLink << T::nothing << false << true << InstallOutcome::done << T::nothing
            << T::nothing << 1;
        // A refusal stops uninstall before the fallback folder is visited: both links remain, and
        // the error is escalationFailed.
        QTest::newRow("refused, fallback not visited")
            << T::helperLink << T::helperLink << false << false << InstallOutcome::escalationFailed
            << T::helperLink << T::helperLink << 1;
        // The user's file at the unwritable system path is left alone without asking anyone, and
        // the fallback link is still removed.
        QTest::newRow("own file needs no administrator")
            << T::ownFile << T::helperLink << false << false << InstallOutcome::done << T::ownFile
            << T::nothing << 0;
    }
    void uninstall()
    {
        QFETCH(Thing, systemBefore);
        QFETCH(Thing, fallbackBefore);
        QFETCH(bool, systemWritable);
        QFETCH(bool, adminGrants);
        QFETCH(InstallOutcome, outcome);
        QFETCH(Thing, systemAfter);
        QFETCH(Thing, fallbackAfter);
        QFETCH(int, adminCalls);

        // Unlike install, the system folder always exists here, because place() creates the parent
        // folder.
        place(systemBefore, systemLink());
        place(fallbackBefore, fallbackLink());
        auto runner = std::make_shared<FakeAdminRunner>(adminGrants);
        const CLIInstaller installer(context(systemWritable, runner));

        // An uninstall that finishes reports done; errors map through the same outcomeOf switch.
        QCOMPARE(outcomeOf(installer.uninstall()), outcome);
        QCOMPARE(inspect(systemLink()), systemAfter);
        QCOMPARE(inspect(fallbackLink()), fallbackAfter);
        QCOMPARE(runner->calls.size(), adminCalls);
        QVERIFY(hasOnlyOwnNotes(records()));
    }

    void detectedVersion_data()
    {
        QTest::addColumn<QString>("systemTool");
        QTest::addColumn<QString>("fallbackTool");
        // The expected text is the tool's output trimmed. The script prints two leading spaces,
        // the argument it got and a blank line, so "mivo 1.0 (--version)" also shows that the tool
        // runs with --version.
        QTest::addColumn<QString>("version");

        // Tools: "1.0"/"2.0" print that version, "silent" prints nothing,
        // "hangs" prints a version and never ends, "bytes" prints non-UTF-8,
        // "plain" is not executable, "dangling" is a link to nothing.
        QTest::newRow("system tool") << "1.0"
                                     << "2.0"
                                     << "mivo 1.0 (--version)";
        // The system tool is preferred when it answers; otherwise the fallback tool's version is
        // used.
        QTest::newRow("fallback tool") << ""
                                       << "2.0"
                                       << "mivo 2.0 (--version)";
        // An empty output counts as no answer, so the fallback tool is asked.
        QTest::newRow("silent system tool") << "silent"
                                            << "2.0"
                                            << "mivo 2.0 (--version)";
        QTest::newRow("hanging system tool") << "hangs"
                                             << "2.0"
                                             << "mivo 2.0 (--version)";
        QTest::newRow("dangling system link") << "dangling"
                                              << "2.0"
                                              << "mivo 2.0 (--version)";
        // A tool that cannot be run, or whose output is not UTF-8, gives no version; with no
        // fallback tool the result is empty.
        QTest::newRow("not executable") << "plain"
                                        << "" << QString();
        QTest::newRow("not UTF-8") << "bytes"
                                   << "" << QString();
        QTest::newRow("no tool") << ""
                                 << "" << QString();
    }
    void detectedVersion()
    {
        QFETCH(QString, systemTool);
        QFETCH(QString, fallbackTool);
        QFETCH(QString, version);

        placeTool(systemTool, systemLink());
        placeTool(fallbackTool, fallbackLink());
        const CLIInstaller installer(context(true, std::make_shared<FakeAdminRunner>(false)));

        // An absent version becomes a null QString, matching the QString() rows.
        QCOMPARE(awaitBlocking(installer.detectedVersion()).value_or(QString()), version);
    }

    // The hanging tool writes its own pid and the pid of the sleep it started; after the timeout
    // both processes must be gone.
    void detectedVersionKillsAHangingTool()
    {
        placeTool("hangs", systemLink());
        const CLIInstaller installer(context(true, std::make_shared<FakeAdminRunner>(false)));

        // The tool printed "mivo 9.9" before hanging, yet a run that times out gives no version at
        // all.
        QCOMPARE(awaitBlocking(installer.detectedVersion()), std::nullopt);
        bool ok = false;
        const qint64 toolPid = readFile(path("tool.pid")).trimmed().toLongLong(&ok);
        QVERIFY(ok);
        const qint64 childPid = readFile(path("child.pid")).trimmed().toLongLong(&ok);
        QVERIFY(ok);
        // Polled, because the processes may end shortly after the call returns; a zombie already
        // counts as ended in isRunning.
        QTRY_VERIFY(!isRunning(toolPid));
        QTRY_VERIFY(!isRunning(childPid));
    }

    // The application quits while pkexec waits for a password nobody gives, or
    // after it has quit an install starts: pkexec is ended, the install fails as
    // given up, and nothing is written, neither the system link nor the link in
    // the user's own folder it would otherwise fall back to.
    void abandonedInstallWritesNothing_data()
    {
        QTest::addColumn<bool>("prompting");
        QTest::newRow("while the password is asked") << true;
        QTest::newRow("after the quit") << false;
    }
    void abandonedInstallWritesNothing()
    {
        QFETCH(bool, prompting);
        // pkexec asking for the password: it notes its process id and waits.
        writeFile(path("pkexec"),
            QStringLiteral("#!/bin/sh\necho $$ > '%1.tmp' && mv '%1.tmp' '%1'\nexec sleep 600\n")
                .arg(path("pkexec.pid"))
                .toUtf8(),
            true);
        // The fake pkexec writes its pid to a temporary name and renames it, so pkexec.pid only
        // ever appears complete. exec makes the sleep keep that pid. The system folder is
        // unwritable, so install has to go through this runner.
        const CLIInstaller installer(context(false, std::make_shared<PkexecAdminRunner>(path("pkexec"))));
        // Abandoning before install starts means no process is ever launched, which the missing
        // pid file checks later.
        if (!prompting)
            installer.abandon();

        std::optional<CLIInstaller::Installation> installed;
        std::exception_ptr error;
        // The task starts here and runs until it first suspends; it is awaited only after
        // abandon().
        QCoro::Task<void> install = capture(installer.install(), installed, error);
        if (prompting) {
            // Waits until the fake pkexec has started, then abandons while it is still waiting.
            QTRY_VERIFY(QFileInfo::exists(path("pkexec.pid")));
            installer.abandon();
        }
        // After abandon() the task must still complete; capture keeps its error for the checks
        // below.
        QCoro::waitFor(std::move(install));

        QVERIFY(!installed);
        QVERIFY(error);
        try {
            std::rethrow_exception(error);
        } catch (const InstallError& failure) {
            QCOMPARE(outcomeOf(failure), InstallOutcome::abandoned);
        }
        // The pid file exists only when pkexec had actually started.
        QCOMPARE(QFileInfo::exists(path("pkexec.pid")), prompting);
        if (prompting) {
            bool ok = false;
            const qint64 pkexecPid = readFile(path("pkexec.pid")).trimmed().toLongLong(&ok);
            QVERIFY(ok);
            QVERIFY(!isRunning(pkexecPid));
        }
        QCOMPARE(inspect(systemLink()), Thing::nothing);
        QCOMPARE(inspect(fallbackLink()), Thing::nothing);
        // Not even the .local/bin folder is created for the fallback.
        QVERIFY(!QFileInfo::exists(home() + "/.local/bin"));
    }

    // Only an entry exactly equal to home/.local/bin counts: a trailing slash or a tilde does not
    // match, and an unset PATH counts as absent.
    void localBinOnPath_data()
    {
        QTest::addColumn<QString>("pathValue");
        QTest::addColumn<bool>("onPath");
        QTest::newRow("among others") << "/usr/bin:%home/.local/bin:/bin" << true;
        QTest::newRow("alone") << "%home/.local/bin" << true;
        QTest::newRow("trailing slash") << "/usr/bin:%home/.local/bin/" << false;
        QTest::newRow("written with a tilde") << "/usr/bin:~/.local/bin" << false;
        QTest::newRow("unset") << QString() << false;
    }
    void localBinOnPath()
    {
        QFETCH(QString, pathValue);
        QFETCH(bool, onPath);
        auto context = this->context(true, nullptr);
        // A null row leaves PATH out of the context's environment; %home is replaced by the test's
        // home folder.
        if (!pathValue.isNull())
            context.environment.insert("PATH", QString(pathValue).replace("%home", home()));
        QCOMPARE(CLIInstaller(context).localBinOnPath(), onPath);
    }

    void addLocalBinToPath_data()
    {
        QTest::addColumn<QString>("shell");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");

        // The line starts with a newline, so it never joins an existing last line; adding it again
        // appends a second copy.
        const QByteArray line = "\nexport PATH=\"$HOME/.local/bin:$PATH\"\n";
        QTest::newRow("zsh, new profile") << "/usr/bin/zsh"
                                          << ".zshrc" << QByteArray() << line;
        // Without SHELL the zsh profile is chosen.
        QTest::newRow("no shell set") << QString() << ".zshrc" << QByteArray() << line;
        QTest::newRow("bash, existing profile kept")
            << "/bin/bash"
            << ".bashrc" << QByteArray("alias ll='ls -l'\n") << "alias ll='ls -l'\n" + line;
        // The line is appended once more even when it is already present.
        QTest::newRow("added again") << "/bin/zsh"
                                     << ".zshrc" << line << line + line;
    }
    void addLocalBinToPath()
    {
        QFETCH(QString, shell);
        QFETCH(QString, profile);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        auto context = this->context(true, nullptr);
        if (!shell.isNull())
            context.environment.insert("SHELL", shell);
        // The home folder must exist so the profile can be created in it.
        QVERIFY(QDir().mkpath(home()));
        if (!before.isNull())
            writeFile(home() + "/" + profile, before);

        CLIInstaller(context).addLocalBinToPath();
        QCOMPARE(readFile(home() + "/" + profile), after);
    }

    void addLocalBinToPathNeverReplacesAProfile()
    {
        // A profile that cannot be opened for appending (here a folder) stays as it is.
        auto context = this->context(true, nullptr);
        context.environment.insert("SHELL", "/bin/zsh");
        place(Thing::ownFolder, home() + "/.zshrc");

        // A profile that cannot be opened for appending is reported as InstallError, not ignored.
        QVERIFY_THROWS_EXCEPTION(InstallError, CLIInstaller(context).addLocalBinToPath());
        QCOMPARE(inspect(home() + "/.zshrc"), Thing::ownFolder);
    }

private:
    // A missing or unreadable file reads as empty.
    static QByteArray readFile(const QString& file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // An empty name places nothing, and "dangling" places a broken link. Every other name becomes
    // a script under tools/ with a link to it at the given place.
    void placeTool(const QString& tool, const QString& link)
    {
        if (tool.isEmpty())
            return;
        if (tool == "dangling") {
            place(Thing::danglingLink, link);
            return;
        }
        const QString script = path("tools/" + tool);
        // silent exits with no output. hangs prints a version, records its pid and its background
        // sleep's pid, then waits. bytes prints bytes that are not UTF-8. plain is written without
        // exec bits. Any other name prints its own name as the version, followed by the argument
        // it got.
        if (tool == "silent")
            writeFile(script, "#!/bin/sh\nexit 0\n", true);
        else if (tool == "hangs")
            writeFile(script,
                QStringLiteral(
                    "#!/bin/sh\necho 'mivo 9.9'\necho $$ > '%1'\nsleep 300 &\necho $! > '%2'\nwait\n")
                    .arg(path("tool.pid"), path("child.pid"))
                    .toUtf8(),
                true);
        else if (tool == "bytes")
            writeFile(script, "#!/bin/sh\nprintf 'mivo \\377\\376\\n'\n", true);
        else if (tool == "plain")
            writeFile(script, "#!/bin/sh\necho 'mivo 3.0'\n", false);
        else
            writeFile(script,
                QStringLiteral("#!/bin/sh\nprintf '  mivo %1 (%s)\\n\\n' \"$1\"\n").arg(tool).toUtf8(), true);
        // The link is absolute and points into tools/, so inspect() would classify it as
        // somethingElse.
        symlinkTo(script, link);
    }
};

MIVO_TEST_GUILESS(TestCLIInstaller)
#include "tst_cliinstaller.moc"
