/*
 * Checks that the application's views stay legible: no visible widget uses a font under
 * Typography::kMinimumPointSize, and tertiary text and control outlines reach a 3:1 contrast read
 * from grabbed pixels. initTestCase installs AppStyle and a 9 pt application font before any test
 * builds a view, so every view is measured under a small desktop font. tooSmall walks a widget
 * tree. inkContrast and edgeContrast read a QImage grabbed from a window, and rectIn maps widget
 * rectangles into that image's coordinates. Each palette test sets the light or dark preview
 * palette first and restores the light one at its end, so later tests start from the same palette.
 */
#include "App/AppModel.h"
#include "Services/UpdaterModel.h"
#include "State/OrphansStore.h"
#include "Styling/AppStyle.h"
#include "Styling/GlassEnvironment.h"
#include "Styling/PreviewPalettes.h"
#include "Styling/TextLabel.h"
#include "Styling/ThemeColor.h"
#include "Styling/Typography.h"
#include "Support/SampleData.h"
#include "TestSupport/NoUpdates.h"
#include "TestSupport/OnboardingHarness.h"
#include "TestSupport/ScriptedHelperClient.h"
#include "TestSupport/TestMain.h"
#include "Transport/ResultRecords.h"
#include "Views/Banners/OrphansBanner.h"
#include "Views/ElidedLabel.h"
#include "Views/Onboarding/SetupCoordinator.h"
#include "Views/Onboarding/SetupScaffold.h"
#include "Views/Onboarding/SetupSheet.h"
#include "Views/Settings/SettingsWindow.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace mivo;
using Outcome = test::ScriptedHelperClient::Outcome;

namespace {

// The widgets of `root` that show, with a font under the floor.
QStringList tooSmall(const QWidget& root)
{
    // Each entry names the widget's class, its object name and its size in points.
    QStringList found;
    const auto check = [&found](const QWidget* widget) {
        const QFont font = widget->font();
        // pointSizeF is not positive for a font sized in pixels, so pixels are converted at 96 per
        // inch: 12 px gives 12 × 72 / 96 = 9 pt.
        const qreal points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
        // The 0.01 margin keeps a size that only rounds under the floor, such as 8.999 against 9,
        // from counting.
        if (points < Typography::kMinimumPointSize - 0.01)
            found << QStringLiteral("%1 %2: %3 pt")
                         .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName())
                         .arg(points);
    };
    // The root is checked as well, since findChildren returns only its descendants.
    check(&root);
    for (const QWidget* widget : root.findChildren<QWidget*>()) {
        // Widgets hidden within the root, such as those on another page, are left out.
        if (widget->isVisibleTo(&root))
            check(widget);
    }
    return found;
}

// The contrast of the strongest ink in `area` of `image` against the surface
// there, the colour most of the area's pixels have.
double inkContrast(const QImage& image, const QRect& area)
{
    // QRect bottom and right are inclusive, so every pixel of the area is counted once.
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    }
    // The most common colour is taken as the surface; on a tie, the colour the hash yields first
    // wins.
    QRgb surface = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            surface = it.key();
        }
    }
    // Starting at 1, the lowest possible ratio, an area of one colour gives 1.
    double strongest = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        strongest = std::max(strongest, ThemeColor::contrast(QColor(it.key()), QColor(surface)));
    return strongest;
}

// The contrast of the left edge of a control drawn at `control` in `image`
// against the surface just outside it, across the control's middle.
double edgeContrast(const QImage& image, const QRect& control)
{
    // One row through the control's vertical middle is sampled.
    const int y = control.center().y();
    // The reference pixel lies 3 pixels left of the control, so the control must sit at least 3
    // pixels in from the image's left edge.
    const QColor outside(image.pixel(control.left() - 3, y));
    double strongest = 1;
    // Four columns are read, from one left of the edge to two inside it, so an outline drawn on
    // the edge or slightly inset is found: with left at 40, columns 39 to 42 are compared with
    // column 37.
    for (int x = control.left() - 1; x <= control.left() + 2; ++x)
        strongest = std::max(strongest, ThemeColor::contrast(QColor(image.pixel(x, y)), outside));
    return strongest;
}

// `rect` is in `widget`'s coordinates; only its top-left is mapped, and its size stays the same.
QRect rectIn(const QWidget* widget, const QWidget* window, const QRect& rect)
{
    return QRect(widget->mapTo(window, rect.topLeft()), rect.size());
}

// For example, ratioText("field", 2.5) gives "field: 2.50 : 1".
QString ratioText(const char* what, double ratio)
{
    return QStringLiteral("%1: %2 : 1").arg(QString::fromLatin1(what)).arg(ratio, 0, 'f', 2);
}

} // namespace

class TestLegibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The style is set before any view exists, so all fonts and drawing in the tests come from
        // it.
        QApplication::setStyle(new AppStyle);
        // A desktop whose body font is small, where the small styles once fell
        // under the floor.
        QFont small = QApplication::font();
        // 9 pt is the small body font named above; every view is built with it.
        small.setPointSizeF(9);
        QApplication::setFont(small);
    }

    // No screen of the setup wizard shows text smaller than the caption floor.
    void wizardScreensHaveNoTinyText()
    {
        test::OnboardingHarness harness;
        harness.loadConfig(SampleData::sampleConfig());
        QWidget window;
        SetupSheet sheet(*harness.model, &window);
        // The harness's model is expected to be on a first launch, so the wizard starts; QTRY
        // waits for its scaffold to appear.
        sheet.startIfFirstLaunch();
        QTRY_VERIFY(sheet.scaffold());
        SetupScaffold* scaffold = sheet.scaffold();
        scaffold->show();
        SetupCoordinator* coordinator = scaffold->coordinator();
        // At most six screens are visited; the comparison after the loop fails if the finish
        // screen was not reached within them.
        for (int step = 0; step < 6; ++step) {
            // Lets the new screen lay out and show before its fonts are read.
            QCoreApplication::processEvents();
            const QStringList found = tooSmall(*scaffold);
            QVERIFY2(found.isEmpty(),
                qPrintable(QStringLiteral("screen %1: %2")
                               .arg(int(coordinator->currentScreen()))
                               .arg(found.join(u", "))));
            if (coordinator->currentScreen() == SetupCoordinator::Screen::finish)
                break;
            coordinator->advance();
        }
        QCOMPARE(coordinator->currentScreen(), SetupCoordinator::Screen::finish);
    }

    // No pane of the Settings window shows text smaller than the caption floor.
    void settingsPanesHaveNoTinyText()
    {
        AppModel::Options options;
        options.cliTool.toolPaths = { QDir::temp().filePath(QStringLiteral("mivo-legibility/bin/mivo")) };
        options.cliTool.preferredTarget = [] { return std::optional<QString>(); };
        // The scripted client answers one getConfig with the sample config. Its raw pointer is
        // kept before ownership moves to the model, so the test can still see what was sent.
        auto owned = std::make_unique<test::ScriptedHelperClient>();
        owned->enqueue(Method::getConfig, Outcome::encoded(ConfigResult { SampleData::sampleConfig() }));
        test::ScriptedHelperClient* client = owned.get();
        AppModel model(std::move(owned), options);
        UpdaterModel updater(std::make_unique<test::NoUpdates>(), QStringLiteral("1.2.3"));
        SettingsWindow window(model, updater);
        window.show();
        // First the request must go out, then the model must hold the config, so that the panes
        // show their loaded state.
        QTRY_VERIFY(!client->sent().isEmpty());
        QTRY_VERIFY(model.settings()->config());
        for (int pane = 0; pane < window.paneCount(); ++pane) {
            window.setCurrentPane(pane);
            QCoreApplication::processEvents();
            const QStringList found = tooSmall(window);
            QVERIFY2(
                found.isEmpty(), qPrintable(QStringLiteral("pane %1: %2").arg(pane).arg(found.join(u", "))));
        }
    }

    // Tertiary text stays quieter than secondary text yet reaches 3:1 against
    // the surface it is drawn on, read from the drawn pixels, light and dark:
    // the trademark note on the General pane's card and the count of further
    // leftover files on the orphans banner.
    void tertiaryTextReachesThreeToOne_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void tertiaryTextReachesThreeToOne()
    {
        QFETCH(bool, dark);
        const QPalette palette = dark ? PreviewPalettes::dark() : PreviewPalettes::light();
        const QColor surface = palette.color(QPalette::Base);
        // The resolved text colour is composited over the surface, so any transparency in it
        // lowers the measured contrast as it does on screen.
        const auto onSurface = [&](const ThemeColor& text) {
            return ThemeColor::contrast(ThemeColor::composite(text.resolve(palette), surface), surface);
        };
        // The colour ordering is checked before any pixels are read.
        QVERIFY(onSurface(ThemeColor::tertiary()) < onSurface(ThemeColor::secondary()));
        // Set before the windows are built, so they draw with this palette.
        QApplication::setPalette(palette);

        AppModel::Options options;
        options.cliTool.toolPaths = { QDir::temp().filePath(QStringLiteral("mivo-legibility/bin/mivo")) };
        options.cliTool.preferredTarget = [] { return std::optional<QString>(); };
        auto owned = std::make_unique<test::ScriptedHelperClient>();
        owned->enqueue(Method::getConfig, Outcome::encoded(ConfigResult { SampleData::sampleConfig() }));
        AppModel model(std::move(owned), options);
        UpdaterModel updater(std::make_unique<test::NoUpdates>(), QStringLiteral("1.2.3"));
        {
            SettingsWindow window(model, updater);
            window.show();
            QTRY_VERIFY(model.settings()->config());
            QScrollArea* general = qobject_cast<QScrollArea*>(window.pane(0));
            QVERIFY(general);
            TextLabel* note = nullptr;
            // If several labels contain the word, the last one found is used.
            for (TextLabel* text : general->findChildren<TextLabel*>()) {
                if (text->text().contains(QStringLiteral("trademarks")))
                    note = text;
            }
            QVERIFY(note);
            // Scrolls the note into view, so the grab shows it.
            general->ensureWidgetVisible(note);
            QCoreApplication::processEvents();
            const QImage image = window.grab().toImage();
            // contentsRect leaves out the label's margins, so the area holds the text and its
            // surface.
            const double ratio = inkContrast(image, rectIn(note, &window, note->contentsRect()));
            QVERIFY2(ratio >= 3.0, qPrintable(ratioText("trademark note", ratio)));
        }
        {
            QWidget window;
            GlassResolver still;
            still.reduceMotion = true;
            GlassEnvironment::set(&window, still);
            auto* banner = new OrphansBanner(model, &window);
            auto* column = new QVBoxLayout(&window);
            // The stretch pushes the banner to the bottom of the window.
            column->addStretch(1);
            column->addWidget(banner);
            window.resize(700, 500);
            window.show();
            QStringList files;
            // Twelve files, enough for the banner to show a count of further files once its list
            // is shown.
            for (int i = 1; i <= 12; ++i)
                files << QStringLiteral("/music/out/Track %1.flac").arg(i);
            model.orphans()->accumulate(files);
            QTest::mouseClick(banner->showButton(), Qt::LeftButton);
            QTRY_VERIFY(!banner->moreText().isEmpty());
            ElidedLabel* more = nullptr;
            for (ElidedLabel* label : banner->findChildren<ElidedLabel*>()) {
                // The label showing exactly the banner's more text is the one measured.
                if (label->text() == banner->moreText())
                    more = label;
            }
            QVERIFY(more);
            QTRY_VERIFY(more->isVisible() && more->height() > 0);
            const QImage image = window.grab().toImage();
            const double ratio = inkContrast(image, rectIn(more, &window, more->rect()));
            QVERIFY2(ratio >= 3.0, qPrintable(ratioText("more files", ratio)));
        }
        // Restores the light palette for the tests that follow.
        QApplication::setPalette(PreviewPalettes::light());
    }

    // The outlines of a text field and of a check box that is off reach 3:1
    // against the card they lie on, light and dark (the wizard's matching card).
    void outlinesReachThreeToOne_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void outlinesReachThreeToOne()
    {
        QFETCH(bool, dark);
        // Set before the wizard is built, so it draws in this palette.
        QApplication::setPalette(dark ? PreviewPalettes::dark() : PreviewPalettes::light());
        test::OnboardingHarness harness;
        harness.loadConfig(SampleData::sampleConfig());
        QWidget window;
        GlassResolver still;
        still.reduceMotion = true;
        GlassEnvironment::set(&window, still);
        SetupCoordinator coordinator(SetupCoordinator::Mode::reRun, harness.model.get());
        coordinator.setIdentityEnabled(true);
        auto* wizard = new SetupScaffold(coordinator, *harness.model, &window);
        window.show();
        wizard->show();
        // Advances through screens until the one that holds the text field and the check box.
        while (coordinator.currentScreen() != SetupCoordinator::Screen::connectMusic)
            coordinator.advance();
        QCoreApplication::processEvents();
        auto* field = wizard->screenWidget()->findChild<QLineEdit*>();
        auto* box = wizard->screenWidget()->findChild<QCheckBox*>();
        QVERIFY(field && box);
        // The measured outline must be that of a check box that is off.
        QVERIFY(!box->isChecked());
        QTRY_VERIFY(field->isVisible() && box->isVisible());
        QScrollArea* page = wizard->findChild<QScrollArea*>(QStringLiteral("screenScroll"));
        // Both controls are scrolled into view before the grab.
        page->ensureWidgetVisible(field);
        page->ensureWidgetVisible(box);
        QCoreApplication::processEvents();
        const QImage image = wizard->grab().toImage();

        const double fieldRatio = edgeContrast(image, rectIn(field, wizard, field->rect()));
        QVERIFY2(fieldRatio >= 3.0, qPrintable(ratioText("field", fieldRatio)));
        QStyleOptionButton option;
        option.initFrom(box);
        // The style's indicator rectangle, in the box's coordinates, is measured rather than the
        // whole box, whose rectangle also covers its label.
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        const double boxRatio = edgeContrast(image, rectIn(box, wizard, indicator));
        QVERIFY2(boxRatio >= 3.0, qPrintable(ratioText("check box", boxRatio)));
        // Restores the light palette for the tests that follow.
        QApplication::setPalette(PreviewPalettes::light());
    }
};

MIVO_TEST_WIDGETS(TestLegibility)
#include "tst_legibility.moc"
