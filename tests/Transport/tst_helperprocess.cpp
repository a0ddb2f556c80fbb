/*
 * Exercises HelperProcess: starting a child, handing on its standard output through
 * outputReceived, logging its standard error, writing to its input, reporting how it ended through
 * the callback given to start, stopping it in steps, and keeping crash and back-off bookkeeping.
 * Children are /bin/sh scripts made by shellChild. Recorder connects to the output before
 * starting, so nothing printed early is missed, and notes how much output had arrived when the end
 * was reported. ManualClock drives launch time limits, crash windows and run lengths without
 * waiting, and LogCapture checks messages in the helper category.
 */
#include "Base/Log.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ManualClock.h"
#include "TestSupport/TaskProbe.h"
#include "TestSupport/TestMain.h"
#include "TestSupport/TestPaths.h"
#include "Transport/HelperError.h"
#include "Transport/HelperProcess.h"

#include <QtTest>

using namespace mivo;
using namespace std::chrono_literals;
using Termination = HelperProcess::Termination;

namespace {

// A child that runs a shell script.
std::unique_ptr<HelperProcess> shellChild(
    const QString& script, MonotonicClock& clock = MonotonicClock::system())
{
    // The script is run as the "-c" command string; tests that need control over time pass a
    // ManualClock instead of the system clock.
    return std::make_unique<HelperProcess>("/bin/sh", QStringList { "-c", script }, clock);
}

// Starts the process and records what it hands on, in order.
struct Recorder {
    // Every chunk from outputReceived, appended in the order it arrived.
    QByteArray output;
    // Set once, when the callback given to start runs.
    std::optional<Termination> termination;
    // Stays -1 until the end is reported, then holds output.size() at that moment; if it equals
    // the final size, no output arrived after the end.
    qsizetype outputAtTermination = -1;

    // True once the child runs.
    bool start(HelperProcess& process)
    {
        // Connected before start so the first chunk is caught; the check inside records a failure
        // if any chunk arrives after the end was reported.
        QObject::connect(&process, &HelperProcess::outputReceived, &process, [this](const QByteArray& chunk) {
            QVERIFY(!termination);
            output += chunk;
        });
        // The task returned by start completes when the launch succeeds or fails; the callback
        // passed to it receives the child's end later.
        test::TaskProbe<void> launched(process.start([this](const Termination& t) {
            termination = t;
            outputAtTermination = output.size();
        }));
        // Spins the event loop until the launch task finishes; false if the wait times out or the
        // launch failed.
        return QTest::qWaitFor([&] { return launched.isDone(); }) && !launched.failed();
    }
};

} // namespace

class TestHelperProcess : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Info, warning and critical messages are captured for every test; debug is enabled only
        // where it is under test.
        test::LogCapture::enable(lcHelper(), QtInfoMsg);
        test::LogCapture::enable(lcHelper(), QtWarningMsg);
        test::LogCapture::enable(lcHelper(), QtCriticalMsg);
    }

    void exitClassification_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<Termination>("expected");
        QTest::addColumn<QString>("logged");

        // A crash carries the exit status or the signal number as its status, with the reason
        // "exit N" or "signal N"; $$ is the shell's own pid, so kill ends the child itself.
        QTest::newRow("exit 0") << "exit 0" << Termination::clean() << "helper terminated: clean";
        QTest::newRow("exit 3") << "exit 3" << Termination::crash(3, "exit 3")
                                << "helper terminated: crash(status: 3, reason: \"exit 3\")";
        QTest::newRow("SIGKILL") << "kill -9 $$" << Termination::crash(9, "signal 9")
                                 << "helper terminated: crash(status: 9, reason: \"signal 9\")";
        QTest::newRow("SIGTERM") << "kill -TERM $$" << Termination::crash(15, "signal 15")
                                 << "helper terminated: crash(status: 15, reason: \"signal 15\")";
    }
    void exitClassification()
    {
        QFETCH(QString, script);
        QFETCH(Termination, expected);
        QFETCH(QString, logged);

        test::LogCapture log;
        auto process = shellChild(script);
        Recorder recorder;
        QVERIFY(recorder.start(*process));
        QTRY_VERIFY(recorder.termination);
        QCOMPARE(*recorder.termination, expected);
        QVERIFY(!process->isRunning());
        QVERIFY(log.contains(".helper", QtInfoMsg, logged));
        // Besides the end, a launch message carrying the pid must have been logged at info level.
        QVERIFY(std::any_of(log.messages().begin(), log.messages().end(),
            [](const auto& m) { return m.type == QtInfoMsg && m.text.startsWith("helper launched (pid "); }));
    }

    // Everything the child printed before it ended is handed on before the end
    // is reported, however abruptly it ended.
    void outputBeforeTheEndIsKept_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("clean exit") << "exit 0";
        QTest::newRow("exit 3") << "exit 3";
        QTest::newRow("SIGKILL") << "kill -9 $$";
    }
    void outputBeforeTheEndIsKept()
    {
        QFETCH(QString, ending);
        // About 600 KiB in many writes, then the end right away.
        auto process = shellChild(
            "i=0; while [ $i -lt 20000 ]; do echo \"line $i 0123456789abcdef\"; i=$((i+1)); done; " + ending);
        Recorder recorder;
        QVERIFY(recorder.start(*process));
        QTRY_VERIFY_WITH_TIMEOUT(recorder.termination, 30000);
        // Equal sizes prove that all output was handed on before the end was reported.
        QCOMPARE(recorder.outputAtTermination, recorder.output.size());
        const QList<QByteArray> lines = recorder.output.split('\n');
        // The trailing newline makes split yield 20001 pieces, the last one empty, so index 19999
        // is the last printed line.
        QCOMPARE(lines.size(), 20001);
        QCOMPARE(lines[19999], QByteArray("line 19999 0123456789abcdef"));
    }

    void launchFailure_data()
    {
        QTest::addColumn<bool>("createFile");
        QTest::newRow("no such file") << false;
        QTest::newRow("not executable") << true;
    }
    void launchFailure()
    {
        QFETCH(bool, createFile);
        QTemporaryDir dir;
        // The "not executable" row writes a script without setting any execute bit; the other row
        // creates nothing at that path.
        const QString path = dir.filePath("mivo");
        if (createFile) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n");
        }
        test::LogCapture log;
        HelperProcess process(path, { "serve" });
        bool terminated = false;
        test::TaskProbe<void> launched(process.start([&](const Termination&) { terminated = true; }));
        QTRY_VERIFY(launched.isDone());
        // Both rows fail the same way and log exactly one warning.
        QCOMPARE(launched.error<HelperError>(), HelperError::helperUnavailable());
        QVERIFY(!process.isRunning());
        QVERIFY(!process.isLaunching());
        const QStringList warnings = log.texts(".helper", QtWarningMsg);
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings.first().startsWith("helper failed to launch: "));

        // A failed launch leaves the process ready for another attempt.
        test::TaskProbe<void> write(process.write("x\n"));
        QTRY_VERIFY(write.isDone());
        QCOMPARE(write.error<HelperError>(), HelperError::helperUnavailable());
        // The end callback never runs, since no child ever ran.
        QVERIFY(!terminated);
    }

    // A launch that is given up before the child runs fails, and the child
    // neither runs on as the helper nor reports an end.
    void launchAbandoned_data()
    {
        QTest::addColumn<bool>("release");
        QTest::newRow("process released") << true;
        QTest::newRow("launch time limit") << false;
    }
    void launchAbandoned()
    {
        QFETCH(bool, release);
        test::ManualClock clock;
        // The child would sleep 30 s; with ManualClock, the time limit is reached only through
        // advance.
        auto process = shellChild("sleep 30", clock);
        bool terminated = false;
        test::TaskProbe<void> launched(process->start([&](const Termination&) { terminated = true; }));
        // One row destroys the process while the launch is still pending; the other advances the
        // clock by exactly the launch time limit.
        if (release)
            process.reset();
        else
            clock.advance(HelperProcess::kLaunchTimeout);
        QTRY_VERIFY(launched.isDone());
        QCOMPARE(launched.error<HelperError>(), HelperError::helperUnavailable());
        // The process is null only in the release row.
        if (process) {
            QVERIFY(!process->isRunning());
            QVERIFY(!process->isLaunching());
        }
        QVERIFY(!terminated);
    }

    void writeReachesTheChild()
    {
        // The child needs two lines before it prints, then waits for a third; the lone "\n"
        // written later ends that read, so it exits 0.
        auto process = shellChild("read first; read second; echo \"got $first $second\"; read end");
        Recorder recorder;
        QVERIFY(recorder.start(*process));
        test::TaskProbe<void> first(process->write("one\n"));
        test::TaskProbe<void> second(process->write("two\n"));
        // Both writes complete before the child answers, and their order shows in the echoed text.
        QTRY_VERIFY(first.isDone() && second.isDone());
        QVERIFY(!first.failed() && !second.failed());
        QTRY_COMPARE(recorder.output, QByteArray("got one two\n"));
        test::TaskProbe<void> last(process->write("\n"));
        QTRY_VERIFY(recorder.termination);
        QCOMPARE(*recorder.termination, Termination::clean());
    }

    void writeFailures_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("waitForEnd");
        QTest::addColumn<HelperError>("expected");
        QTest::newRow("child has exited") << "exit 0" << true << HelperError::helperUnavailable();
        // "exec 0<&-" closes the child's input while it keeps running, so a write meets a closed
        // pipe and fails as helperCrashed, not as helperUnavailable.
        QTest::newRow("child closed its standard input")
            << "exec 0<&-; echo closed; while :; do sleep 1; done" << false << HelperError::helperCrashed();
    }
    void writeFailures()
    {
        QFETCH(QString, script);
        QFETCH(bool, waitForEnd);
        QFETCH(HelperError, expected);

        auto process = shellChild(script);
        Recorder recorder;
        QVERIFY(recorder.start(*process));
        // The first row waits for the end; the second waits for "closed" so that input is surely
        // closed before the write.
        if (waitForEnd)
            QTRY_VERIFY(recorder.termination);
        else
            QTRY_COMPARE(recorder.output, QByteArray("closed\n"));
        test::TaskProbe<void> write(process->write("hello\n"));
        QTRY_VERIFY(write.isDone());
        QCOMPARE(write.error<HelperError>(), std::optional<HelperError>(expected));
        // The message meant for the user must match as well as the error value.
        QCOMPARE(write.error<HelperError>()->userText(), expected.userText());
        // Once the pipe is broken, later writes fail at once too.
        test::TaskProbe<void> later(process->write("again\n"));
        QTRY_VERIFY(later.isDone());
        QCOMPARE(later.error<HelperError>(), std::optional<HelperError>(expected));
        // Ends the child that loops forever in the second row.
        process->kill();
    }

    void standardErrorIsLogged_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("logged");
        // The empty line between "one" and "two" produces no message; each other line is logged at
        // debug level with the prefix "helper stderr: ".
        QTest::newRow("lines, empty pieces dropped")
            << "printf 'one\\n\\ntwo\\n' >&2" << QStringList { "helper stderr: one", "helper stderr: two" };
        // Bytes that are not valid UTF-8 produce no debug message at all.
        QTest::newRow("not UTF-8") << "printf '\\377\\376 bad\\n' >&2" << QStringList {};
    }
    void standardErrorIsLogged()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, logged);
        // The test runner turns debug messages off; this test is about them.
        test::LogCapture::enable(lcHelper(), QtDebugMsg);
        test::LogCapture log;
        auto process = shellChild(script);
        Recorder recorder;
        QVERIFY(recorder.start(*process));
        QTRY_VERIFY(recorder.termination);
        QCOMPARE(log.texts(".helper", QtDebugMsg), logged);
        // Standard error never reaches the output handed on.
        QVERIFY(recorder.output.isEmpty());
    }

    // The application's own process is made for the helper it locates; the
    // test program sits in no bundle, so only MIVO_HELPER_PATH can name one.
    void processForTheRunningApplication()
    {
        // create takes no environment, so the variable is set on this process itself; the test
        // program lies in no bundle.
        qputenv("MIVO_HELPER_PATH", test::standInHelperPath().toUtf8());
        const std::unique_ptr<HelperProcess> process = HelperProcess::create({ "serve" });
        QCOMPARE(process->executablePath(), test::standInHelperPath());
        QCOMPARE(process->arguments(), QStringList { "serve" });

        // With the variable gone, create must throw helperMissing; QFAIL runs only if it returns.
        qunsetenv("MIVO_HELPER_PATH");
        try {
            HelperProcess::create({ "serve" });
            QFAIL("no helper should have been found");
        } catch (const HelperError& error) {
            QCOMPARE(error, HelperError::helperMissing());
        }
    }

    // Releasing the process does not stop the child: it sees its standard
    // input close and ends on its own terms, and what it prints meanwhile is
    // read, so that it never blocks on a full pipe.
    void releaseLeavesTheChildAlone_data()
    {
        QTest::addColumn<QString>("afterInput");
        QTest::newRow("ends at once") << ":";
        // 4194304 bytes is 4 MiB of zeros on standard output, printed only after input has ended.
        QTest::newRow("prints 4 MiB first") << "head -c 4194304 /dev/zero";
    }
    void releaseLeavesTheChildAlone()
    {
        QFETCH(QString, afterInput);
        QTemporaryDir dir;
        const QString marker = dir.filePath("ended");
        // A signal writes "signalled" to the marker; reaching end of input, running afterInput and
        // writing "eof" shows the child ended by itself and its output kept being read after
        // release.
        auto process = shellChild(QString("trap 'echo signalled > %1; exit 1' TERM INT HUP; "
                                          "while read line; do :; done; %2; echo eof > %1")
                                      .arg(marker, afterInput));
        Recorder recorder;
        QVERIFY(recorder.start(*process));
        test::TaskProbe<void> write(process->write("hello\n"));
        QTRY_VERIFY(write.isDone());
        // Released only after the write has completed, so the child has already received a line.
        process.reset();
        const auto ending = [&marker] {
            QFile file(marker);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QTRY_COMPARE(ending(), QByteArray("eof\n"));
    }

    // The way out: the child gets its end of input and a bounded time to end by
    // itself, then is asked to terminate, and only then killed. Its end is not
    // reported, so nothing relaunches it.
    void stopEndsTheChildStepByStep_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<HelperProcess::Stop::Way>("way");
        QTest::addColumn<Termination>("termination");
        // In order: reading until end of input ends it cleanly; exec sleep ignores input and dies
        // by SIGTERM (15); a trap that ignores TERM leaves only SIGKILL (9).
        QTest::newRow("ends with its input") << "while read line; do :; done; exit 0"
                                             << HelperProcess::Stop::Way::byItself << Termination::clean();
        QTest::newRow("ignores its input") << "exec sleep 30" << HelperProcess::Stop::Way::terminated
                                           << Termination::crash(15, "signal 15");
        QTest::newRow("ignores terminate")
            << "trap '' TERM; while :; do sleep 0.05; done" << HelperProcess::Stop::Way::killed
            << Termination::crash(9, "signal 9");
    }
    void stopEndsTheChildStepByStep()
    {
        QFETCH(QString, script);
        QFETCH(HelperProcess::Stop::Way, way);
        QFETCH(Termination, termination);

        auto process = shellChild(script);
        Recorder recorder;
        QVERIFY(recorder.start(*process));
        test::TaskProbe<void> write(process->write("hello\n"));
        QTRY_VERIFY(write.isDone());
        // Each 300 ms limit bounds one wait before the next, harsher step; stop returns only after
        // the child has ended, with the way it ended.
        const auto stop = process->stop(std::chrono::milliseconds(300), std::chrono::milliseconds(300));
        QVERIFY(stop);
        QCOMPARE(stop->way, way);
        QCOMPARE(stop->termination, termination);
        QVERIFY(!process->isRunning());
        // Lets any queued end report run; the recorder must still hold nothing.
        QCoreApplication::processEvents();
        QVERIFY(!recorder.termination);
        // A second stop finds no child and returns nullopt even with zero limits.
        QCOMPARE(process->stop(std::chrono::milliseconds(0), std::chrono::milliseconds(0)), std::nullopt);
    }

    // A write still on its way when the process is released fails; it is not
    // left waiting for bytes that will never be counted.
    void releasedWithAWriteOnItsWay()
    {
        auto process = shellChild("sleep 5");
        Recorder recorder;
        QVERIFY(recorder.start(*process));
        // 1 MiB to a child that never reads cannot all be taken in, so the write stays pending.
        test::TaskProbe<void> write(process->write(QByteArray(1 << 20, 'x')));
        QCoreApplication::processEvents();
        QVERIFY(!write.isDone());
        process.reset();
        QTRY_VERIFY(write.isDone());
        // Releasing fails the pending write rather than leaving it waiting.
        QCOMPARE(write.error<HelperError>(), HelperError::helperUnavailable());
    }

    // Crash stamps at these offsets (ms) and what each registration returns.
    void crashBookkeeping_data()
    {
        // Offsets are absolute milliseconds; results give what each registration must return in
        // turn.
        QTest::addColumn<QList<int>>("offsets");
        QTest::addColumn<QList<bool>>("results");
        QTest::newRow("five within 10 s")
            << QList<int> { 0, 100, 200, 300, 400 } << QList<bool> { true, true, true, true, true };
        // Five crashes inside 10 s are allowed; the sixth at 9999 ms is refused, and so is the
        // seventh.
        QTest::newRow("sixth within 10 s gives up, and so does the seventh") << QList<int> { 0, 1000, 2000,
            3000, 4000, 9999, 9999 } << QList<bool> { true, true, true, true, true, false, false };
        // The first stamp at 0 still counts for the sixth at 10000, so a gap of exactly 10 s stays
        // inside the window.
        QTest::newRow("exactly 10 s apart still counts") << QList<int> { 0, 2000, 4000, 6000, 8000,
            10000 } << QList<bool> { true, true, true, true, true, false };
        QTest::newRow("oldest stamp leaves the window") << QList<int> { 0, 2000, 4000, 6000, 8000, 10001 }
                                                        << QList<bool> { true, true, true, true, true, true };
        // Refusals at 5 and 9000 ms; by 10003 ms the stamps at 0, 1 and 2 are more than 10 s old
        // and a restart is allowed again.
        QTest::newRow("window slides after giving up") << QList<int> { 0, 1, 2, 3, 4, 5, 9000,
            10003 } << QList<bool> { true, true, true, true, true, false, false, true };
    }
    void crashBookkeeping()
    {
        QFETCH(QList<int>, offsets);
        QFETCH(QList<bool>, results);
        test::ManualClock clock;
        HelperProcess process("/bin/true", {}, clock);
        int at = 0;
        QList<bool> got;
        test::LogCapture log;
        for (int offset : offsets) {
            // Advancing by the difference puts the clock at exactly each offset.
            clock.advance(std::chrono::milliseconds(offset - at));
            at = offset;
            got.append(process.registerCrashAndShouldRestart());
        }
        QCOMPARE(got, results);
        const qsizetype refusals = got.count(false);
        const QStringList faults = log.texts(".helper", QtCriticalMsg);
        // Each refusal logs one critical message; the first states the count and window.
        QCOMPARE(faults.size(), refusals);
        if (refusals > 0)
            QCOMPARE(faults.first(), QString("helper crashed 6 times in 10s; giving up"));
    }

    void backoffDoublesUpToFourSeconds()
    {
        HelperProcess process("/bin/true", {});
        QList<double> delays;
        // The back-off starts at 0.25 s and doubles per call up to a 4 s cap: 0.25, 0.5, 1, 2, 4,
        // 4.
        for (int i = 0; i < 6; ++i)
            delays.append(process.nextBackoffDelay());
        QCOMPARE(delays, (QList<double> { 0.25, 0.5, 1, 2, 4, 4 }));
    }

    // The back-off starts over once the helper ran 30 s or more before crashing.
    void backoffResetsAfterAHealthyRun_data()
    {
        QTest::addColumn<bool>("launched");
        QTest::addColumn<int>("runMs");
        QTest::addColumn<double>("backoff");
        QTest::newRow("30 s") << true << 30000 << 0.25;
        QTest::newRow("just under 30 s") << true << 29999 << 4.0;
        QTest::newRow("never launched") << false << 60000 << 4.0;
    }
    void backoffResetsAfterAHealthyRun()
    {
        QFETCH(bool, launched);
        QFETCH(int, runMs);
        QFETCH(double, backoff);
        test::ManualClock clock;
        auto process = shellChild("exit 3", clock);
        // After four calls, currentBackoff holds the value a fifth call would return, 4.0.
        for (int i = 0; i < 4; ++i)
            process->nextBackoffDelay();
        QCOMPARE(process->currentBackoff(), 4.0);
        // The manual clock does not move during the real run, so the run length comes only from
        // the advance below.
        if (launched) {
            Recorder recorder;
            QVERIFY(recorder.start(*process));
            QTRY_VERIFY(recorder.termination);
        }
        clock.advance(std::chrono::milliseconds(runMs));
        // A run of 30000 ms or more resets the back-off to 0.25; 29999 ms, or no launch at all,
        // leaves it at 4.0.
        QVERIFY(process->registerCrashAndShouldRestart());
        QCOMPARE(process->currentBackoff(), backoff);
    }
};

MIVO_TEST_GUILESS(TestHelperProcess)
#include "tst_helperprocess.moc"
