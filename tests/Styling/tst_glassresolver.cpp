/*
 * Tests how a glass policy is derived and where widgets find it. GlassResolver::resolve turns the
 * system's glass support, three accessibility settings and the app's own preference into a policy.
 * That policy's tier chooses between glass, translucent and opaque surfaces. GlassEnvironment
 * stores a policy on a root widget; a widget looks it up through its nearest root, or gets the
 * fallback outside one. bind keeps a root's policy recomputed from an AccessibilityPreferences
 * object and a UserDefaults store, and the last tests check that neither a policy nor a binding
 * outlasts what it depends on.
 */
#include "Styling/AccessibilityPreferences.h"
#include "Styling/GlassEnvironment.h"
#include "Styling/GlassResolver.h"
#include "Support/UserDefaults.h"
#include "TestSupport/TestMain.h"

#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

using namespace mivo;

namespace {

// Stands in for the system's accessibility settings so that a test can change them on demand.
class FakeAccessibilityPreferences : public AccessibilityPreferences {
public:
    bool reduceTransparency() const override { return m_reduceTransparency; }
    bool reduceMotion() const override { return m_reduceMotion; }
    bool increaseContrast() const override { return m_increaseContrast; }

    // All three values are assigned before changed is emitted once, so listeners read them
    // together. The tests compare the bound policy straight after this call, so the update must
    // happen within it.
    void set(bool reduceTransparency, bool reduceMotion, bool increaseContrast)
    {
        m_reduceTransparency = reduceTransparency;
        m_reduceMotion = reduceMotion;
        m_increaseContrast = increaseContrast;
        emit changed();
    }

private:
    bool m_reduceTransparency = false;
    bool m_reduceMotion = false;
    bool m_increaseContrast = false;
};

} // namespace

class TestGlassResolver : public QObject {
    Q_OBJECT

private slots:
    // Every combination of the five inputs; the tier with and without the system
    // glass at the point of use.
    void everyCombination_data()
    {
        QTest::addColumn<bool>("osSupportsGlass");
        QTest::addColumn<bool>("reduceTransparency");
        QTest::addColumn<bool>("appReduceGlass");
        QTest::addColumn<bool>("increaseContrast");
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<bool>("usesGlass");
        QTest::addColumn<bool>("usesTranslucency");
        QTest::addColumn<GlassTier>("tierWithGlass");
        QTest::addColumn<GlassTier>("tierWithoutGlass");
        // Each row's columns run: system glass, reduce transparency, the app's reduceGlassEffects,
        // increased contrast, reduce motion, then the four expected results. Across the table,
        // reduce motion never changes an outcome. Reduce transparency, reduceGlassEffects and
        // increased contrast each force opaque. Otherwise the tier is glass only when the system
        // offers glass and the point of use takes it, and translucent in every other case.
        const auto row = [](const char* name, bool os, bool rt, bool app, bool hc, bool rm, bool glass,
                             bool translucent, GlassTier withGlass, GlassTier withoutGlass) {
            QTest::newRow(name) << os << rt << app << hc << rm << glass << translucent << withGlass
                                << withoutGlass;
        };
        // When glass is wanted but not available at the point of use, the tier falls back to
        // translucent, not opaque.
        row("os glass", true, false, false, false, false, true, true, GlassTier::glass,
            GlassTier::translucent);
        row("os glass, reduce motion", true, false, false, false, true, true, true, GlassTier::glass,
            GlassTier::translucent);
        row("os glass, increased contrast", true, false, false, true, false, false, false, GlassTier::opaque,
            GlassTier::opaque);
        row("os glass, increased contrast, reduce motion", true, false, false, true, true, false, false,
            GlassTier::opaque, GlassTier::opaque);
        row("os glass, reduceGlassEffects", true, false, true, false, false, false, false, GlassTier::opaque,
            GlassTier::opaque);
        row("os glass, reduceGlassEffects, reduce motion", true, false, true, false, true, false, false,
            GlassTier::opaque, GlassTier::opaque);
        row("os glass, reduceGlassEffects, increased contrast", true, false, true, true, false, false, false,
            GlassTier::opaque, GlassTier::opaque);
        row("os glass, reduceGlassEffects, increased contrast, reduce motion", true, false, true, true, true,
            false, false, GlassTier::opaque, GlassTier::opaque);
        row("os glass, reduce transparency", true, true, false, false, false, false, false, GlassTier::opaque,
            GlassTier::opaque);
        row("os glass, reduce transparency, reduce motion", true, true, false, false, true, false, false,
            GlassTier::opaque, GlassTier::opaque);
        row("os glass, reduce transparency, increased contrast", true, true, false, true, false, false, false,
            GlassTier::opaque, GlassTier::opaque);
        row("os glass, reduce transparency, increased contrast, reduce motion", true, true, false, true, true,
            false, false, GlassTier::opaque, GlassTier::opaque);
        row("os glass, reduce transparency, reduceGlassEffects", true, true, true, false, false, false, false,
            GlassTier::opaque, GlassTier::opaque);
        row("os glass, reduce transparency, reduceGlassEffects, reduce motion", true, true, true, false, true,
            false, false, GlassTier::opaque, GlassTier::opaque);
        row("os glass, reduce transparency, reduceGlassEffects, increased contrast", true, true, true, true,
            false, false, false, GlassTier::opaque, GlassTier::opaque);
        row("os glass, reduce transparency, reduceGlassEffects, increased contrast, reduce motion", true,
            true, true, true, true, false, false, GlassTier::opaque, GlassTier::opaque);
        // Without system glass nothing uses glass, but translucency is still allowed.
        row("nothing set", false, false, false, false, false, false, true, GlassTier::translucent,
            GlassTier::translucent);
        row("reduce motion", false, false, false, false, true, false, true, GlassTier::translucent,
            GlassTier::translucent);
        row("increased contrast", false, false, false, true, false, false, false, GlassTier::opaque,
            GlassTier::opaque);
        row("increased contrast, reduce motion", false, false, false, true, true, false, false,
            GlassTier::opaque, GlassTier::opaque);
        row("reduceGlassEffects", false, false, true, false, false, false, false, GlassTier::opaque,
            GlassTier::opaque);
        row("reduceGlassEffects, reduce motion", false, false, true, false, true, false, false,
            GlassTier::opaque, GlassTier::opaque);
        row("reduceGlassEffects, increased contrast", false, false, true, true, false, false, false,
            GlassTier::opaque, GlassTier::opaque);
        row("reduceGlassEffects, increased contrast, reduce motion", false, false, true, true, true, false,
            false, GlassTier::opaque, GlassTier::opaque);
        row("reduce transparency", false, true, false, false, false, false, false, GlassTier::opaque,
            GlassTier::opaque);
        row("reduce transparency, reduce motion", false, true, false, false, true, false, false,
            GlassTier::opaque, GlassTier::opaque);
        row("reduce transparency, increased contrast", false, true, false, true, false, false, false,
            GlassTier::opaque, GlassTier::opaque);
        row("reduce transparency, increased contrast, reduce motion", false, true, false, true, true, false,
            false, GlassTier::opaque, GlassTier::opaque);
        row("reduce transparency, reduceGlassEffects", false, true, true, false, false, false, false,
            GlassTier::opaque, GlassTier::opaque);
        row("reduce transparency, reduceGlassEffects, reduce motion", false, true, true, false, true, false,
            false, GlassTier::opaque, GlassTier::opaque);
        row("reduce transparency, reduceGlassEffects, increased contrast", false, true, true, true, false,
            false, false, GlassTier::opaque, GlassTier::opaque);
        row("reduce transparency, reduceGlassEffects, increased contrast, reduce motion", false, true, true,
            true, true, false, false, GlassTier::opaque, GlassTier::opaque);
    }
    void everyCombination()
    {
        QFETCH(bool, osSupportsGlass);
        QFETCH(bool, reduceTransparency);
        QFETCH(bool, appReduceGlass);
        QFETCH(bool, increaseContrast);
        QFETCH(bool, reduceMotion);
        QFETCH(bool, usesGlass);
        QFETCH(bool, usesTranslucency);
        QFETCH(GlassTier, tierWithGlass);
        QFETCH(GlassTier, tierWithoutGlass);

        // resolve takes its arguments in a different order from the columns: reduce motion comes
        // third and the app preference last.
        const GlassResolver resolver = GlassResolver::resolve(
            osSupportsGlass, reduceTransparency, reduceMotion, increaseContrast, appReduceGlass);
        QCOMPARE(resolver.osSupportsGlass, osSupportsGlass);
        // The policy keeps a single opaque flag, set by either the system's reduce transparency or
        // the app's preference. Increased contrast stays a separate field, even though it forces
        // opaque as well.
        QCOMPARE(resolver.prefersOpaque, reduceTransparency || appReduceGlass);
        QCOMPARE(resolver.reduceMotion, reduceMotion);
        QCOMPARE(resolver.increaseContrast, increaseContrast);
        QCOMPARE(resolver.usesGlass(), usesGlass);
        QCOMPARE(resolver.usesTranslucency(), usesTranslucency);
        QCOMPARE(resolver.tier(true), tierWithGlass);
        QCOMPARE(resolver.tier(false), tierWithoutGlass);
    }

    void outsideARootIsTheFallback()
    {
        QWidget window;
        auto* child = new QWidget(&window);
        // The child's only ancestor carries no policy, so the lookup ends without one; a null
        // widget gets the same answer.
        QCOMPARE(GlassEnvironment::of(child), GlassResolver::fallback());
        QCOMPARE(GlassEnvironment::of(nullptr), GlassResolver::fallback());
        // The aggregate's fields, as the later comparisons show, are system glass, prefers opaque,
        // reduce motion and increased contrast. With all four false the fallback has no glass, so
        // even a point of use that takes glass gets translucent.
        QCOMPARE(GlassResolver::fallback(), (GlassResolver { false, false, false, false }));
        QCOMPARE(GlassResolver::fallback().tier(true), GlassTier::translucent);
    }

    void nearestRootWins()
    {
        QWidget window;
        auto* inner = new QWidget(&window);
        auto* leaf = new QWidget(inner);
        const GlassResolver outerPolicy { true, false, false, false };
        const GlassResolver innerPolicy { true, true, true, false };
        GlassEnvironment::set(&window, outerPolicy);
        // The leaf has no policy of its own, so it inherits the outer one through inner.
        QCOMPARE(GlassEnvironment::of(leaf), outerPolicy);
        GlassEnvironment::set(inner, innerPolicy);
        // Once inner carries a policy the lookup stops there, and the window above keeps its own.
        QCOMPARE(GlassEnvironment::of(leaf), innerPolicy);
        QCOMPARE(GlassEnvironment::of(&window), outerPolicy);
        // A separate window does not see either.
        QWidget other;
        QCOMPARE(GlassEnvironment::of(&other), GlassResolver::fallback());
    }

    // A root's policy goes with it: a widget made later in the same place does
    // not inherit it.
    void policyEndsWithItsRoot()
    {
        // Both widgets are built in this one buffer so that they share an address; a policy still
        // remembered by address after its root died would then show up on the successor. Objects
        // made with placement new are not destroyed automatically, so each destructor is called
        // explicitly.
        alignas(QWidget) unsigned char place[sizeof(QWidget)];
        auto* root = new (place) QWidget;
        GlassEnvironment::set(root, GlassResolver { true, true, true, true });
        QCOMPARE(GlassEnvironment::of(root), (GlassResolver { true, true, true, true }));
        root->~QWidget();

        auto* successor = new (place) QWidget;
        QCOMPARE(GlassEnvironment::of(successor), GlassResolver::fallback());
        successor->~QWidget();
    }

    // The bound policy follows the accessibility settings and the preference at once.
    void boundPolicyFollowsItsInputs()
    {
        // The defaults are backed by an ini file in a temporary folder, so the test neither reads
        // nor writes real settings.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QSettingsUserDefaults defaults(dir.filePath(QStringLiteral("defaults.ini")));
        FakeAccessibilityPreferences preferences;
        QWidget window;
        auto* child = new QWidget(&window);
        // The binding is on the window, and the child sees its result through its nearest root.
        // Each later change is expected to show at once, without running the event loop.
        GlassEnvironment::bind(&window, &preferences, &defaults);

        // There is no system glass here: the default policy is translucent.
        QCOMPARE(GlassEnvironment::of(child), GlassResolver::fallback());
        QCOMPARE(GlassEnvironment::of(child).tier(false), GlassTier::translucent);

        defaults.setReduceGlassEffects(true);
        QCOMPARE(GlassEnvironment::of(child), (GlassResolver { false, true, false, false }));
        QCOMPARE(GlassEnvironment::of(child).tier(false), GlassTier::opaque);

        // The app preference is cleared first so that only reduce motion is set here; that changes
        // the policy's field but not its tier.
        defaults.setReduceGlassEffects(false);
        preferences.set(false, true, false);
        QCOMPARE(GlassEnvironment::of(child), (GlassResolver { false, false, true, false }));
        QCOMPARE(GlassEnvironment::of(child).tier(false), GlassTier::translucent);

        // This also clears reduce motion, because set replaces all three settings, which is why
        // the final policy holds only increased contrast.
        preferences.set(false, false, true);
        QCOMPARE(GlassEnvironment::of(child).tier(false), GlassTier::opaque);

        // Other preferences do not disturb the policy.
        defaults.setDidOnboard(true);
        // A change to an unrelated default leaves the policy as it was.
        QCOMPARE(GlassEnvironment::of(child), (GlassResolver { false, false, false, true }));
    }

    void bindingOutlivesNothing()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QSettingsUserDefaults defaults(dir.filePath(QStringLiteral("defaults.ini")));
        FakeAccessibilityPreferences preferences;
        {
            QWidget window;
            // The window is destroyed at the end of this block while the preferences and defaults
            // live on, so the test relies on the binding ending with its window.
            GlassEnvironment::bind(&window, &preferences, &defaults);
        }
        // The window is gone; changes must not reach it.
        preferences.set(true, false, false);
        defaults.setReduceGlassEffects(true);
        {
            QWidget window;
            auto prefs = std::make_unique<FakeAccessibilityPreferences>();
            // The binding starts while reduceGlassEffects is still on from the steps above, so the
            // policy starts out opaque.
            GlassEnvironment::bind(&window, prefs.get(), &defaults);
            // Once the preferences object is gone, the later change to the defaults is expected
            // not to recompute the policy: prefersOpaque stays true even though reduceGlassEffects
            // is now off.
            prefs.reset();
            defaults.setReduceGlassEffects(false);
            QCOMPARE(GlassEnvironment::of(&window).prefersOpaque, true);
        }
    }
};

MIVO_TEST_WIDGETS(TestGlassResolver)
#include "tst_glassresolver.moc"
