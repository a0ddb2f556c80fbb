/*
 * Checks that escapeControlCharacters turns C0 controls, DEL and C1 controls into visible escapes
 * while printable text in any script stays as it is. It also checks that installLogEscaping wraps
 * the message handler already installed, so messages in the application's categories reach it
 * escaped and other categories reach it unchanged. The handler test installs record() first so
 * that g_logged captures what the escaping layer passes on.
 */
#include "Base/Log.h"
#include "TestSupport/TestMain.h"

#include <QtTest>

using namespace mivo;

namespace {

struct Logged {
    QString category;
    QString text;
};

// Filled in arrival order by record(); the handler test reads it by index, so index 0 is the first
// message logged after record() is installed.
QList<Logged> g_logged;

// Stands for the handler that writes the log (Qt's own, in the application).
void record(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    g_logged.append({ QString::fromUtf8(context.category), text });
}

} // namespace

class TestLogEscaping : public QObject {
    Q_OBJECT

private slots:
    void controlCharactersAreEscaped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("plain text and other scripts stay")
            << QString("Café — 東京 \\ \"x\"") << QString("Café — 東京 \\ \"x\"");
        QTest::newRow("a colour sequence")
            << QString("\x1b[31mred\x1b[0m") << QString("\\x1B[31mred\\x1B[0m");
        QTest::newRow("a forged second line")
            << QString("a\r\nmivo.client: fake\tline") << QString("a\\r\\nmivo.client: fake\\tline");
        QTest::newRow("NUL, DEL and a C1 control")
            << (QString("a") + QChar(0) + QChar(0x7F) + QChar(0x9B) + "b") << QString("a\\x00\\x7F\\u009Bb");
    }
    void controlCharactersAreEscaped()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(escapeControlCharacters(text), escaped);
    }

    // Once installed, the application's categories reach the log escaped;
    // other categories (Qt's own) are passed on untouched.
    void theApplicationsMessagesAreEscapedOnTheirWay()
    {
        // record() has to be installed before installLogEscaping so that the escaping layer has it
        // as the handler it passes messages on to.
        qInstallMessageHandler(record);
        installLogEscaping();
        // Installed twice, it still passes each message on once.
        installLogEscaping();
        qCWarning(lcClient, "dropping undecodable line: %s", "\x1b]0;title\x07");
        qCWarning(lcHelper, "plain");
        QLoggingCategory other("qt.other");
        qCWarning(other, "a\tb");
        // Uninstalled before the checks, so g_logged holds only the three messages logged above.
        qInstallMessageHandler(nullptr);

        QCOMPARE(g_logged.size(), 3);
        QVERIFY(g_logged[0].category.endsWith(".client"));
        QCOMPARE(g_logged[0].text, QString("dropping undecodable line: \\x1B]0;title\\x07"));
        QCOMPARE(g_logged[1].text, QString("plain"));
        // The tab survives because qt.other is not one of the application's categories.
        QCOMPARE(g_logged[2].text, QString("a\tb"));
    }
};

MIVO_TEST_GUILESS(TestLogEscaping)
#include "tst_logescaping.moc"
