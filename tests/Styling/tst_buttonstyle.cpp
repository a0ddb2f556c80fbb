/*
 * Checks how push buttons are styled through ButtonStyling and drawn by AppStyle. It covers which
 * style a button reports, how control sizes and symbols change size hints, what colour fills the
 * bezel, whether labels and focus rings reach their contrast targets, and how an unstyled button
 * is drawn. Most tests build a button with a style, a control size and sometimes a tint, size it
 * to its hint, grab it offscreen and read single pixels. The contrast tests also call
 * AppStyle::buttonColors directly. They lay its colours over window, list and card backdrops with
 * ThemeColor::composite before measuring ThemeColor::contrast.
 */
#include "Styling/AppStyle.h"
#include "Styling/ButtonStyling.h"
#include "Styling/FocusRing.h"
#include "Styling/GlassEnvironment.h"
#include "Styling/Material.h"
#include "Styling/PreviewPalettes.h"
#include "Styling/SwitchButton.h"
#include "Styling/Tokens.h"
#include "TestSupport/TestMain.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace mivo;

namespace {

std::unique_ptr<QPushButton> makeButton(
    const QString& text, ButtonStyle style, ControlSize size = ControlSize::regular)
{
    // The button is top-level and returned to the caller, who owns it; sizing it to its hint makes
    // a grab cover exactly its natural rect.
    auto button = std::make_unique<QPushButton>(text);
    button->setPalette(PreviewPalettes::light());
    ButtonStyling::setStyle(button.get(), style);
    ButtonStyling::setControlSize(button.get(), size);
    button->resize(button->sizeHint());
    return button;
}

// A pixel inside the bezel, clear of the label; or, with `corner`, the top-left
// pixel, which a borderless button's label never reaches.
QColor bezelPixel(QPushButton& button, bool corner = false)
{
    const QImage image = button.grab().toImage();
    // x = 4 lies inside the bezel yet clear of a centred label; y is the vertical middle of the
    // grab.
    return corner ? image.pixelColor(0, 0) : image.pixelColor(4, image.height() / 2);
}

} // namespace

class TestButtonStyle : public QObject {
    Q_OBJECT

private slots:
    void buttonsGetTheApplicationStyle()
    {
        const auto button = makeButton(QStringLiteral("Sync"), ButtonStyle::glassProminentAdaptive);
        QVERIFY(qobject_cast<AppStyle*>(button->style()));
        QCOMPARE(ButtonStyling::style(button.get()), ButtonStyle::glassProminentAdaptive);
        QPushButton plain(QStringLiteral("Plain"));
        // A button never given a style reports none, and its control size defaults to regular.
        QCOMPARE(ButtonStyling::style(&plain), std::nullopt);
        QCOMPARE(ButtonStyling::controlSize(&plain), ControlSize::regular);
        // Styling goes through the style object and properties, never a style sheet, so both
        // sheets stay empty.
        QVERIFY(plain.styleSheet().isEmpty() && button->styleSheet().isEmpty());
    }

    // Larger control sizes give larger buttons, for every bezel kind.
    void controlSizesGrow_data()
    {
        QTest::addColumn<ButtonStyle>("style");
        QTest::newRow("prominent") << ButtonStyle::glassProminentAdaptive;
        QTest::newRow("secondary") << ButtonStyle::glassAdaptive;
        QTest::newRow("bordered") << ButtonStyle::bordered;
        QTest::newRow("borderless") << ButtonStyle::borderless;
    }
    void controlSizesGrow()
    {
        QFETCH(ButtonStyle, style);
        // previous starts invalid, so the first size, mini, is only recorded.
        QSize previous;
        for (const ControlSize size : { ControlSize::mini, ControlSize::small, ControlSize::regular }) {
            const QSize hint = makeButton(QStringLiteral("Keep"), style, size)->sizeHint();
            if (previous.isValid()) {
                // A borderless label is all there is; the small styles stop at the
                // same legible floor, so only the width keeps growing.
                if (style == ButtonStyle::borderless)
                    QVERIFY(hint.height() >= previous.height());
                else
                    QVERIFY2(
                        hint.height() > previous.height(), qPrintable(QStringLiteral("%1").arg(int(size))));
                QVERIFY(hint.width() > previous.width());
            }
            previous = hint;
        }
        if (style != ButtonStyle::borderless) {
            // Large is checked only for bezelled styles, against regular, which is the last size
            // the loop recorded.
            const QSize large = makeButton(QStringLiteral("Keep"), style, ControlSize::large)->sizeHint();
            QVERIFY(large.height() > previous.height());
            // A small bezelled button is exactly 20 px high for every bezelled style in the rows.
            QCOMPARE(makeButton(QStringLiteral("Keep"), style, ControlSize::small)->sizeHint().height(), 20);
        }
    }

    void symbolTakesRoomBeforeTheTitle()
    {
        const auto plain = makeButton(QStringLiteral("Review"), ButtonStyle::bordered);
        auto withSymbol = makeButton(QStringLiteral("Review"), ButtonStyle::bordered);
        ButtonStyling::setSymbol(withSymbol.get(), QStringLiteral("exclamationmark.triangle.fill"));
        QVERIFY(withSymbol->sizeHint().width() > plain->sizeHint().width());
        // A symbol alone still makes a usable button.
        auto iconOnly = makeButton(QString(), ButtonStyle::borderless);
        ButtonStyling::setSymbol(iconOnly.get(), QStringLiteral("xmark"));
        // An empty title with only a symbol must still reach at least 8 × 8.
        QVERIFY(iconOnly->sizeHint().width() >= 8 && iconOnly->sizeHint().height() >= 8);
    }

    // The bezel: the tint (or the accent) for a prominent button, nothing behind a
    // borderless one; on this platform the glass styles draw their fallbacks.
    void bezelColour_data()
    {
        QTest::addColumn<ButtonStyle>("style");
        QTest::addColumn<bool>("tinted");
        QTest::addColumn<bool>("allowGlass");
        QTest::addColumn<QColor>("expected");
        const QPalette light = PreviewPalettes::light();
        const QColor red = ThemeColor::red().resolve(light);
        // The expected colours are resolved from the same light palette the test gives the window,
        // so both sides follow that palette.
        const QColor accent = light.color(QPalette::Highlight);
        QTest::newRow("prominent, tinted") << ButtonStyle::glassProminentAdaptive << true << false << red;
        QTest::newRow("prominent, accent") << ButtonStyle::glassProminentAdaptive << false << false << accent;
        // Even with glass allowed, the sampled pixel is the plain red tint.
        QTest::newRow("prominent under a glass policy")
            << ButtonStyle::glassProminentAdaptive << true << true << red;
        QTest::newRow("bordered prominent") << ButtonStyle::borderedProminent << true << false << red;
        // The borderless row samples the top-left corner and expects the window colour, since
        // nothing is painted there.
        QTest::newRow("borderless shows the window")
            << ButtonStyle::borderless << true << false << light.color(QPalette::Window);
    }
    void bezelColour()
    {
        QFETCH(ButtonStyle, style);
        QFETCH(bool, tinted);
        QFETCH(bool, allowGlass);
        QFETCH(QColor, expected);
        QWidget window;
        window.setPalette(PreviewPalettes::light());
        if (allowGlass)
            GlassEnvironment::set(&window, GlassResolver { true, false, false, false });
        // As a child of the unshown window, the button takes the window's palette, and the window
        // deletes it.
        auto* button = new QPushButton(QStringLiteral("Move to Trash"), &window);
        ButtonStyling::setStyle(button, style);
        ButtonStyling::setControlSize(button, ControlSize::small);
        if (tinted)
            ButtonStyling::setTint(button, ThemeColor::red());
        button->resize(button->sizeHint());
        // rgb() compares opaque RGB values only, so a difference in colour spec does not fail the
        // row.
        QCOMPARE(bezelPixel(*button, style == ButtonStyle::borderless).rgb(), expected.rgb());
    }

    // A prominent bezel is the accent of the appearance, deepened where white
    // would not read on it.
    void tintFollowsThePalette()
    {
        QWidget window;
        auto* button = new QPushButton(QStringLiteral("Sync"), &window);
        // No tint is set, so the prominent bezel uses the accent.
        ButtonStyling::setStyle(button, ButtonStyle::borderedProminent);
        button->resize(button->sizeHint());
        // The palette is changed on the parent after the button exists; the button follows by
        // inheritance, so one button serves both appearances.
        window.setPalette(PreviewPalettes::light());
        const QColor light = bezelPixel(*button);
        window.setPalette(PreviewPalettes::dark());
        const QColor dark = bezelPixel(*button);
        QCOMPARE(light.rgb(), PreviewPalettes::light().color(QPalette::Highlight).rgb());
        QVERIFY(dark.rgb() != light.rgb());
        // The dark bezel must be the fill that buttonColors computes with no tint, and it must
        // differ from the light highlight.
        QCOMPARE(dark.rgb(),
            AppStyle::buttonColors(std::nullopt, ButtonRendering::borderedProminent, PreviewPalettes::dark())
                .fill.rgb());
        // The deepened dark fill must keep a hue between 200 and 225 degrees.
        QVERIFY(dark.hue() >= 200 && dark.hue() <= 225);
    }

    // Every label reads at 4.5 : 1 or better on its bezel over the window, a
    // list or a card, in either appearance, for every colour a view tints a
    // button with, at rest and pressed; and the tint still shows in the label.
    void labelsReachTheirContrast_data()
    {
        QTest::addColumn<int>("rendering");
        QTest::addColumn<std::optional<ThemeColor>>("tint");
        QTest::addColumn<bool>("dark");
        const QList<std::pair<const char*, std::optional<ThemeColor>>> tints {
            { "plain", std::nullopt },
            { "accent", ThemeColor::accent() },
            { "red", ThemeColor::red() },
            { "green", ThemeColor::green() },
            { "orange", ThemeColor::orange() },
            { "secondary", ThemeColor::secondary() },
            { "apple", Tokens::Source::apple() },
            { "spotify", Tokens::Source::spotify() },
            { "soundcloud", Tokens::Source::soundcloud() },
            { "bandcamp", Tokens::Source::bandcamp() },
            { "youtube", Tokens::Source::youtube() },
            { "soulseek", Tokens::Source::soulseek() },
        };
        const QList<std::pair<const char*, ButtonRendering>> renderings {
            { "prominent", ButtonRendering::borderedProminent },
            { "bordered", ButtonRendering::bordered },
            { "borderless", ButtonRendering::borderless },
        };
        // Three renderings × twelve tints × two appearances gives 72 rows.
        for (const auto& [renderingName, rendering] : renderings) {
            for (const auto& [tintName, tint] : tints) {
                for (const bool dark : { false, true })
                    QTest::addRow("%s %s %s", renderingName, tintName, dark ? "dark" : "light")
                        << int(rendering) << tint << dark;
            }
        }
    }
    void labelsReachTheirContrast()
    {
        QFETCH(int, rendering);
        QFETCH(std::optional<ThemeColor>, tint);
        QFETCH(bool, dark);
        const QPalette palette = dark ? PreviewPalettes::dark() : PreviewPalettes::light();
        const QColor window = palette.color(QPalette::Window);
        // A card backdrop is the regular material's fill composited over the window colour.
        const QColor card = ThemeColor::composite(Materials::fill(Material::regular, palette), window);
        for (const bool pressed : { false, true }) {
            // pressed is never passed for borderless, so those rows check the resting colours
            // twice.
            const AppStyle::ButtonColors colors = AppStyle::buttonColors(tint, ButtonRendering(rendering),
                palette, pressed && rendering != int(ButtonRendering::borderless));
            for (const QColor& behind : { window, palette.color(QPalette::Base), card }) {
                const QColor bezel = ThemeColor::composite(colors.fill, behind);
                // The fill is composited over each backdrop first, then the label over that bezel,
                // so translucent colours are measured as they would appear.
                const double ratio = ThemeColor::contrast(ThemeColor::composite(colors.label, bezel), bezel);
                QVERIFY2(ratio >= 4.5,
                    qPrintable(
                        QStringLiteral("%1 on %2: %3").arg(colors.label.name(), bezel.name()).arg(ratio)));
            }
        }
        // The role colour survives: a tinted label (or a prominent bezel) keeps the tint's hue.
        if (tint && tint->name() != ThemeColor::Named::secondary) {
            const AppStyle::ButtonColors colors
                = AppStyle::buttonColors(tint, ButtonRendering(rendering), palette);
            const QColor shown
                = rendering == int(ButtonRendering::borderedProminent) ? colors.fill : colors.label;
            const QColor role = tint->resolve(palette);
            const int difference = std::abs(shown.hue() - role.hue());
            // The hue distance wraps around the colour wheel: hues 350 and 5 differ by 345,
            // counted as 15, which would exceed the 12 degree limit.
            QVERIFY2(std::min(difference, 360 - difference) <= 12,
                qPrintable(QStringLiteral("%1 for %2").arg(shown.name(), role.name())));
        }
    }

    // The keyboard's ring reads at 3 : 1 against the control's own fill and the
    // window around it, light and dark, also on a bezel of the ring's own hue:
    // a gap where the window shows separates it from the fill (a button's ring
    // takes its bezel's outer edge, a switch's lies around its track), and it
    // is the focus's own: without the focus, its pixels differ as much.
    void focusRingReadsAroundTheControl_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("dark");
        // Nine controls × two appearances gives 18 rows.
        for (const char* control : { "prominent", "destructive prominent", "destructive", "secondary",
                 "borderless", "switch on", "switch off", "wizard switch on", "wizard switch off" }) {
            QTest::addRow("%s, light", control) << QString::fromLatin1(control) << false;
            QTest::addRow("%s, dark", control) << QString::fromLatin1(control) << true;
        }
    }
    void focusRingReadsAroundTheControl()
    {
        QFETCH(QString, control);
        QFETCH(bool, dark);
        QWidget window;
        window.setPalette(dark ? PreviewPalettes::dark() : PreviewPalettes::light());
        auto* layout = new QHBoxLayout(&window);
        layout->setContentsMargins(16, 16, 16, 16);
        // The plain button placed before the control gives Tab a starting point, so focus reaches
        // the control by keyboard.
        auto* before = new QPushButton(QStringLiteral("Before"));
        layout->addWidget(before);
        QWidget* widget = nullptr;
        if (control.contains(u"switch")) {
            QAbstractButton* toggle = nullptr;
            if (control.startsWith(u"wizard"))
                toggle = new SwitchButton(QStringLiteral("Soulseek"));
            else
                toggle = new SwitchButton(QStringLiteral("Lossless only"));
            // Only names ending in on start checked.
            toggle->setChecked(control.endsWith(u"on"));
            widget = toggle;
        } else {
            auto* button = new QPushButton(
                control == u"prominent" ? QStringLiteral("Accept Best") : QStringLiteral("Skip"));
            // Both names ending in prominent get the glass prominent style, and the destructive
            // ones add the red tint below.
            ButtonStyling::setStyle(button,
                control.endsWith(u"prominent") ? ButtonStyle::glassProminentAdaptive
                    : control == u"borderless" ? ButtonStyle::borderless
                                               : ButtonStyle::glassAdaptive);
            if (control.startsWith(u"destructive"))
                ButtonStyling::setTint(button, ThemeColor::red());
            widget = button;
        }
        layout->addWidget(widget);
        window.show();
        window.activateWindow();
        // Key clicks move focus only in an active window, so the window is shown and the test
        // waits for activation first.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), widget);
        const QImage focused = widget->grab().toImage();
        QTest::keyClick(widget, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), before);
        // The same widget is grabbed with focus and again after Backtab without it, so the two
        // images differ only in focus.
        const QImage resting = widget->grab().toImage();

        const int y = focused.height() / 2;
        const QColor surface = window.palette().color(QPalette::Window);
        // Samples along the vertical middle: x = 1 is in the ring, kOutset − 1 in the gap, kOutset
        // + 1 on the fill; the ring is therefore drawn inside the widget's own rect.
        const QColor ring = focused.pixelColor(1, y);
        const QColor gap = focused.pixelColor(FocusRing::kOutset - 1, y);
        const QColor fill = focused.pixelColor(FocusRing::kOutset + 1, y);
        const auto says = [&](const char* what, const QColor& a, const QColor& b) {
            return qPrintable(QStringLiteral("%1: %2 against %3, %4")
                                  .arg(QString::fromLatin1(what), a.name(), b.name())
                                  .arg(ThemeColor::contrast(a, b)));
        };
        QVERIFY2(ThemeColor::contrast(ring, surface) >= FocusRing::kContrast,
            says("ring on the window", ring, surface));
        QVERIFY2(
            ThemeColor::contrast(ring, fill) >= FocusRing::kContrast, says("ring on the fill", ring, fill));
        // The gap must contrast less with the window than with the ring, so it reads as window and
        // separates the ring from the fill.
        QVERIFY2(
            ThemeColor::contrast(gap, surface) < ThemeColor::contrast(gap, ring), says("gap", gap, surface));
        // The ring pixel must also stand out from the same pixel at rest, so the ring is drawn
        // only with focus.
        QVERIFY2(ThemeColor::contrast(ring, resting.pixelColor(1, y)) >= FocusRing::kContrast,
            says("ring against its place at rest", ring, resting.pixelColor(1, y)));
        // The fill pixel is identical with and without focus, so focus changes only the outer
        // band.
        QCOMPARE(resting.pixelColor(FocusRing::kOutset + 1, y).rgb(), fill.rgb());
    }

    // A push button nobody styled (a dialog's, say) is drawn as a bordered one,
    // not as the stock square button.
    void unstyledButtonsAreBordered()
    {
        QWidget window;
        window.setStyle(&AppStyle::shared());
        window.setPalette(PreviewPalettes::light());
        auto* plain = new QPushButton(QStringLiteral("Choose…"), &window);
        auto* bordered = new QPushButton(QStringLiteral("Choose…"), &window);
        // The plain button gets the shared AppStyle but no ButtonStyling call, while the other is
        // styled as bordered.
        plain->setStyle(&AppStyle::shared());
        ButtonStyling::setStyle(bordered, ButtonStyle::bordered);
        QCOMPARE(plain->sizeHint(), bordered->sizeHint());
        plain->resize(plain->sizeHint());
        bordered->resize(bordered->sizeHint());
        // The images must match pixel for pixel, so the unstyled button is drawn exactly as a
        // bordered one, not merely sized alike.
        QCOMPARE(plain->grab().toImage(), bordered->grab().toImage());
    }
};

MIVO_TEST_WIDGETS(TestButtonStyle)
#include "tst_buttonstyle.moc"
