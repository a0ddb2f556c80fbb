/*
 * Checks `PkexecAdminRunner` against executable shell scripts written into a fresh temporary
 * folder for each test function. The granting script saves its arguments as NUL-terminated strings
 * in a file and then execs them, so `recordedArgv` can read back exactly what the runner passed.
 * The tests check that the runner hands the script to `/bin/sh -c` with each value as a separate
 * positional parameter. They also check how output and refusals become results or `InstallError`s
 * of kind `escalationFailed`.
 */
#include "Services/InstallError.h"
#include "Services/PkexecAdminRunner.h"
#include "TestSupport/TestMain.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace mivo;

// The runner against stand-ins for pkexec: one that grants (records the
// command line it was given, then runs it) and ones that refuse.
class TestPkexecAdminRunner : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;

    QString argvFile() const { return m_dir->filePath("argv"); }

    QString writeStandIn(const QString& name, const QByteArray& body)
    {
        const QString file = m_dir->filePath(name);
        QFile out(file);
        // When the script cannot be written, the empty path returned sends the runner to no
        // program at all.
        if (!out.open(QIODevice::WriteOnly))
            return {};
        out.write("#!/bin/sh\n" + body);
        out.close();
        // `ExeOwner` lets the runner exec the file directly; the `#!/bin/sh` line chooses the
        // interpreter.
        out.setPermissions(out.permissions() | QFile::ExeOwner);
        return file;
    }

    QString grantingStandIn()
    {
        // `printf '%s\0'` ends each argument with a NUL, so values with quotes or newlines are
        // recorded intact; `exec "$@"` then runs the command it was given.
        return writeStandIn("pkexec-grants",
            QStringLiteral("for a in \"$@\"; do printf '%s\\0' \"$a\"; done > '%1'\nexec \"$@\"\n")
                .arg(argvFile())
                .toUtf8());
    }

    QStringList recordedArgv() const
    {
        QFile in(argvFile());
        if (!in.open(QIODevice::ReadOnly))
            return {};
        QStringList argv;
        for (const QByteArray& arg : in.readAll().split('\0'))
            argv.append(QString::fromUtf8(arg));
        // Splitting "a\0b\0" on NUL yields "a", "b" and a trailing empty entry, which is dropped.
        argv.removeLast(); // after the last terminator
        return argv;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // Whatever a value contains, it reaches the script as one positional
    // parameter and is never run.
    void argumentsStayData_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("quotes and spaces") << R"(/Apps/DJ's "Best" mivo.app)";
        QTest::newRow("command substitution") << "/tmp/$(touch pwned)/mivo";
        QTest::newRow("backticks") << "/tmp/`touch pwned`/mivo";
        QTest::newRow("separators") << "/tmp/x'; touch pwned; echo '/mivo";
        QTest::newRow("newline") << "/tmp/a\ntouch pwned\n/mivo";
        QTest::newRow("leading dash") << "-rf";
        QTest::newRow("empty") << "";
    }
    void argumentsStayData()
    {
        QFETCH(QString, value);
        const QString previous = QDir::currentPath();
        // Working inside the temporary folder means any injected relative `touch pwned` would
        // create the file that the last check looks for.
        QVERIFY(QDir::setCurrent(m_dir->path()));
        // The guard restores the previous working folder even when a `QCOMPARE` returns early.
        const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
        const QString script = R"(printf '%s|%s' "$1" "$2")";

        PkexecAdminRunner runner(grantingStandIn());
        QCOMPARE(runner.run(script, { value, "second" }), value + "|second");
        // "mivo" fills `$0`, which is why `value` arrives as `$1` and "second" as `$2`.
        QCOMPARE(recordedArgv(), (QStringList { "/bin/sh", "-c", script, "mivo", value, "second" }));
        QVERIFY(!QFileInfo::exists("pwned"));
    }

    void outcomes_data()
    {
        QTest::addColumn<QByteArray>("standIn");
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QString>("text");

        const QByteArray grants = "exec \"$@\"\n";
        // Successful output is passed through untrimmed, while the failure texts below are
        // trimmed.
        QTest::newRow("granted") << grants << "printf ' done \\n'" << true << " done \n";
        // Output that is not valid UTF-8 yields an empty string rather than a failure.
        QTest::newRow("granted, output not UTF-8") << grants << R"(printf '\377\376')" << true << "";
        QTest::newRow("dismissed") << QByteArray(
            "echo 'Error executing command as another user: Request dismissed' >&2\nexit 126\n")
                                   << "true" << false
                                   << "Administrator authorization failed: Error executing command as "
                                      "another user: Request dismissed";
        // A refusal whose error text is not UTF-8 is reported with "unknown" as its reason.
        QTest::newRow("refused, message not UTF-8")
            << QByteArray("printf '\\377\\376' >&2\nexit 127\n") << "true" << false
            << "Administrator authorization failed: unknown";
        // A script that fails under a granted run is reported the same way as a refused grant,
        // with its stderr trimmed.
        QTest::newRow("script fails")
            << grants << "echo '  ln: cannot overwrite directory  ' >&2; exit 1" << false
            << "Administrator authorization failed: ln: cannot overwrite directory";
    }
    void outcomes()
    {
        QFETCH(QByteArray, standIn);
        QFETCH(QString, script);
        QFETCH(bool, succeeds);
        QFETCH(QString, text);

        PkexecAdminRunner runner(writeStandIn("pkexec", standIn));
        try {
            const QString output = runner.run(script, {});
            QVERIFY(succeeds);
            QCOMPARE(output, text);
        } catch (const InstallError& error) {
            // `QVERIFY2` prints the error's text when a row expected to succeed throws.
            QVERIFY2(!succeeds, qPrintable(error.userText()));
            QCOMPARE(error.kind(), InstallError::Kind::escalationFailed);
            QCOMPARE(error.userText(), text);
        }
    }

    void missingProgramIsAnEscalationFailure()
    {
        PkexecAdminRunner runner(m_dir->filePath("no-such-pkexec"));
        QVERIFY_THROWS_EXCEPTION(InstallError, runner.run("true", {}));
    }
};

MIVO_TEST_GUILESS(TestPkexecAdminRunner)
#include "tst_pkexecadminrunner.moc"
