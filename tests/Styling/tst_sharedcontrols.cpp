#include "Styling/AtomAccessibility.h"
#include "Styling/FocusRing.h"
#include "Styling/GlassEnvironment.h"
#include "Styling/PreviewPalettes.h"
#include "Styling/SwitchButton.h"
#include "Styling/SymbolLabel.h"
#include "Styling/TextLabel.h"
#include "TestSupport/TestMain.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QtTest>
#include <cmath>

using namespace mivo;

namespace {

// A switch alone on a window of `palette`, laid out at its own size.
struct SwitchOnWindow {
    explicit SwitchOnWindow(const QPalette& palette, bool increaseContrast = false)
    {
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        GlassEnvironment::set(&window, GlassResolver::resolve(false, false, false, increaseContrast, false));
        toggle = new SwitchButton(QStringLiteral("Lossless only"), &window);
        toggle->resize(toggle->sizeHint());
        window.resize(toggle->size());
    }

    QImage image() { return window.grab().toImage(); }

    QWidget window;
    SwitchButton* toggle;
};

// How far apart two colours lie, channel by channel.
double colourDistance(const QColor& a, const QColor& b)
{
    return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
}

} // namespace

class SharedControlsTest : public QObject {
    Q_OBJECT

private slots:
    // A click, the space bar and an assistive action switch it the same way,
    // through `toggled`; a disabled switch takes none of them.
    void switchGoesOneWay_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("enabled");
        for (const char* how : { "click", "space", "assistive action" }) {
            QTest::addRow("%s", how) << QString::fromLatin1(how) << true;
            QTest::addRow("%s, disabled", how) << QString::fromLatin1(how) << false;
        }
    }
    void switchGoesOneWay()
    {
        QFETCH(QString, how);
        QFETCH(bool, enabled);
        SwitchOnWindow f(PreviewPalettes::light());
        f.toggle->setEnabled(enabled);
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QSignalSpy toggled(f.toggle, &QAbstractButton::toggled);

        for (int round = 0; round < 2; ++round) {
            if (how == u"click") {
                QTest::mouseClick(f.toggle, Qt::LeftButton);
            } else if (how == u"space") {
                QTest::keyClick(f.toggle, Qt::Key_Space);
            } else {
                QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(f.toggle);
                QVERIFY(iface && iface->actionInterface());
                QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Lossless only"));
                QVERIFY(iface->state().checkable);
                iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            }
            const bool on = enabled && round == 0;
            QCOMPARE(f.toggle->isChecked(), on);
            QCOMPARE(toggled.count(), enabled ? round + 1 : 0);
            if (enabled)
                QCOMPARE(toggled.last().first().toBool(), on);
        }
    }

    // Disabled, the whole switch fades into the window as one piece: its knob
    // as much as its track, without the track showing through the knob.
    void disabledSwitchFadesWhole_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("on");
        for (const bool dark : { false, true })
            for (const bool on : { false, true })
                QTest::addRow("%s, %s", dark ? "dark" : "light", on ? "on" : "off") << dark << on;
    }
    void disabledSwitchFadesWhole()
    {
        QFETCH(bool, dark);
        QFETCH(bool, on);
        SwitchOnWindow f(dark ? PreviewPalettes::dark() : PreviewPalettes::light());
        f.toggle->setChecked(on);
        const QSize size = SwitchButton::switchSize();
        const int outset = FocusRing::kOutset;
        // The knob's centre, and a point of the track the knob leaves free.
        const int y = outset + size.height() / 2;
        const QPoint knob(on ? outset + size.width() - size.height() / 2 : outset + size.height() / 2, y);
        const QPoint track(on ? outset + 4 : outset + size.width() - 4, y);
        const QColor window = f.window.palette().color(QPalette::Window);

        const QImage enabled = f.image();
        f.toggle->setEnabled(false);
        const QImage disabled = f.image();
        // How much of its distance from the window each part keeps.
        QList<double> kept;
        for (const QPoint& point : { knob, track }) {
            const QColor before = enabled.pixelColor(point);
            const QColor after = disabled.pixelColor(point);
            QVERIFY2(before != window, "the switch shows on its window");
            kept << colourDistance(after, window) / colourDistance(before, window);
            QVERIFY2(kept.last() < 0.8,
                qPrintable(QStringLiteral("(%1, %2): %3 disabled against %4 enabled on %5")
                               .arg(point.x())
                               .arg(point.y())
                               .arg(after.name(), before.name(), window.name())));
        }
        QVERIFY2(std::abs(kept[0] - kept[1]) < 0.1,
            qPrintable(
                QStringLiteral("the knob keeps %1 of its distance, the track %2").arg(kept[0]).arg(kept[1])));
    }

    // With increased contrast the track is outlined, so that even the light
    // track of a switch that is off stands out from its window.
    void increasedContrastOutlinesTheTrack_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void increasedContrastOutlinesTheTrack()
    {
        QFETCH(bool, dark);
        const QPalette palette = dark ? PreviewPalettes::dark() : PreviewPalettes::light();
        const QPoint edge(FocusRing::kOutset, FocusRing::kOutset + SwitchButton::switchSize().height() / 2);
        const QColor window = palette.color(QPalette::Window);
        const QColor plain = SwitchOnWindow(palette).image().pixelColor(edge);
        const QColor outlined = SwitchOnWindow(palette, true).image().pixelColor(edge);
        QVERIFY2(ThemeColor::contrast(plain, window) < 3,
            qPrintable(QStringLiteral("%1 on %2").arg(plain.name(), window.name())));
        QVERIFY2(ThemeColor::contrast(outlined, window) >= 3,
            qPrintable(QStringLiteral("%1 on %2").arg(outlined.name(), window.name())));
    }

    // A text's colour is resolved against where it is: put into a window, and
    // when that window turns dark, the text follows.
    void textFollowsItsSurroundings_data()
    {
        QTest::addColumn<ThemeColor>("color");
        QTest::newRow("primary") << ThemeColor::primary();
        QTest::newRow("secondary") << ThemeColor::secondary();
        QTest::newRow("red") << ThemeColor::red();
    }
    void textFollowsItsSurroundings()
    {
        QFETCH(ThemeColor, color);
        QWidget window;
        window.setPalette(PreviewPalettes::light());
        auto* text = new TextLabel(QStringLiteral("Lossless only"), TextStyle::callout, color);
        text->setParent(&window);
        QCOMPARE(text->palette().color(QPalette::WindowText), color.resolve(PreviewPalettes::light()));
        window.setPalette(PreviewPalettes::dark());
        QCOMPARE(text->palette().color(QPalette::WindowText), color.resolve(PreviewPalettes::dark()));
        QCOMPARE(text->palette().color(QPalette::Text), color.resolve(PreviewPalettes::dark()));
        // Its own colour changes it at once, against the same surroundings.
        text->setColor(ThemeColor::accent());
        QCOMPARE(text->palette().color(QPalette::WindowText),
            ThemeColor::accent().resolve(PreviewPalettes::dark()));
    }

    // A symbol beside its text is read as that text; a symbol on its own is
    // decoration, left out of what assistive technology reads.
    void symbolIsReadAsItsText()
    {
        QWidget window;
        auto* labelled = new SymbolLabel(QStringLiteral("clock"), ThemeColor::secondary(), TextStyle::caption,
            ThemeColor::secondary(), &window);
        labelled->setText(QStringLiteral("3:45"));
        auto* alone = new SymbolLabel(QStringLiteral("folder"), ThemeColor::secondary(), 18, &window);

        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(labelled);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::StaticText);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("3:45"));
        QVERIFY(!AtomAccessibility::isHidden(labelled));
        QVERIFY(AtomAccessibility::isHidden(alone));
        QCOMPARE(alone->size(), QSize(18, 18));
        QCOMPARE(alone->sizeHint(), QSize(18, 18));
    }
};

MIVO_TEST_WIDGETS(SharedControlsTest)
#include "tst_sharedcontrols.moc"
