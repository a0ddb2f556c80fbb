/*
 * Checks HelperError as a value type, one data-driven Qt test per property, where each _data slot
 * adds a row per case and the slot of the same name fetches the columns and compares. The
 * properties are the fixed user text of each factory, the same text read through
 * std::exception::what(), the mapping of code strings to EngineErrorCode, and equality. Only
 * engineError and decodeFailure take arguments. The other factories carry no payload and each maps
 * to one fixed sentence.
 */
#include "TestSupport/TestMain.h"
#include "Transport/HelperError.h"

#include <QtTest>

using namespace mivo;

using OptionalCode = std::optional<EngineErrorCode>;

class TestHelperError : public QObject {
    Q_OBJECT

private slots:
    // Engine errors show the message passed in unchanged, while a decode failure puts its detail
    // after a fixed prefix, so "abc" becomes the text after the colon.
    void userText_data()
    {
        QTest::addColumn<HelperError>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("decodeFailure")
            << HelperError::decodeFailure("abc") << "Could not understand a message from the helper: abc";
        QTest::newRow("engineError") << HelperError::engineError(
            "sync_in_progress", "A sync is already running.")
                                     << "A sync is already running.";
        QTest::newRow("helperMissing")
            << HelperError::helperMissing() << "The mivo helper could not be found in the app bundle.";
        QTest::newRow("helperCrashed")
            << HelperError::helperCrashed() << "The mivo helper stopped unexpectedly.";
        QTest::newRow("helperUnavailable")
            << HelperError::helperUnavailable() << "The mivo helper is not available.";
        QTest::newRow("requestTimedOut")
            << HelperError::requestTimedOut() << "The request to the helper timed out.";
        QTest::newRow("cancelled") << HelperError::cancelled() << "The request was cancelled.";
    }
    void userText()
    {
        QFETCH(HelperError, error);
        QFETCH(QString, text);
        QCOMPARE(error.userText(), text);
        // Code that only sees a std::exception shows the same text.
        const std::exception& plain = error;
        QCOMPARE(QString::fromUtf8(plain.what()), text);
    }

    // engineCode() gives a value only for an engine error whose code string exactly matches a
    // known code. "spotify_auth_expired" maps to spotifyAuthExpired, but an unknown string, one
    // differing only in case ("Internal"), or a decode failure whose detail happens to read like a
    // code all give an empty optional.
    void engineCode_data()
    {
        QTest::addColumn<HelperError>("error");
        QTest::addColumn<OptionalCode>("code");
        QTest::newRow("known code") << HelperError::engineError("spotify_auth_expired", "m")
                                    << OptionalCode(EngineErrorCode::spotifyAuthExpired);
        QTest::newRow("unknown code") << HelperError::engineError("quota_exceeded", "m") << OptionalCode();
        QTest::newRow("case differs") << HelperError::engineError("Internal", "m") << OptionalCode();
        QTest::newRow("not an engine error") << HelperError::helperCrashed() << OptionalCode();
        QTest::newRow("detail that looks like a code")
            << HelperError::decodeFailure("internal") << OptionalCode();
    }
    void engineCode()
    {
        QFETCH(HelperError, error);
        QFETCH(OptionalCode, code);
        QCOMPARE(error.engineCode(), code);
    }

    // Equality needs the same kind and then every payload field: two engine errors must share both
    // code and message, and two decode failures their detail.
    void equality_data()
    {
        QTest::addColumn<HelperError>("a");
        QTest::addColumn<HelperError>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("same engine error") << HelperError::engineError("internal", "boom")
                                           << HelperError::engineError("internal", "boom") << true;
        QTest::newRow("engine error, other message") << HelperError::engineError("internal", "boom")
                                                     << HelperError::engineError("internal", "bang") << false;
        QTest::newRow("engine error, other code") << HelperError::engineError("internal", "boom")
                                                  << HelperError::engineError("bad_request", "boom") << false;
        QTest::newRow("decode failures, other detail")
            << HelperError::decodeFailure("a") << HelperError::decodeFailure("b") << false;
        QTest::newRow("different cases")
            << HelperError::helperCrashed() << HelperError::helperUnavailable() << false;
        QTest::newRow("same case") << HelperError::requestTimedOut() << HelperError::requestTimedOut()
                                   << true;
    }
    void equality()
    {
        QFETCH(HelperError, a);
        QFETCH(HelperError, b);
        QFETCH(bool, equal);
        // Both orders are compared so an operator== that is not symmetric fails the row.
        QCOMPARE(a == b, equal);
        QCOMPARE(b == a, equal);
    }
};

MIVO_TEST_GUILESS(TestHelperError)
#include "tst_helpererror.moc"
