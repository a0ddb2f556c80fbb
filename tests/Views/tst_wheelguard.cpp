/*
 * Checks WheelGuard on a small form. Each row gives a pop-up or stepper focus in one way, then
 * scrolls one notch over it with wheelOver. It expects a value change, and a true
 * WheelGuard::hasFocusFromUser, only for a click, Tab or Backtab. A second test checks that losing
 * focus ends the user's claim, so focus given back by the program does not let the wheel through.
 */
#include "TestSupport/TestMain.h"
#include "TestSupport/WheelNotch.h"
#include "Views/WheelGuard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>

// Who gave a pop-up or stepper the focus decides whether it takes the wheel:
// the user (a click, Tab, Backtab), or the toolkit on its own.

using namespace mivo;
using mivo::test::wheelOver;

namespace {

// A field, a pop-up and a stepper in a guarded window, in this Tab order.
struct Form {
    // The layout reparents each widget to window, which then deletes them, so the raw new pointers
    // need no delete.
    QWidget window;
    QLineEdit* field = new QLineEdit;
    QComboBox* popUp = new QComboBox;
    QSpinBox* stepper = new QSpinBox;
    // last exists so Backtab can reach the stepper from below.
    QLineEdit* last = new QLineEdit;

    Form()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(popUp);
        layout->addWidget(stepper);
        layout->addWidget(last);
        popUp->addItems({ QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three") });
        // Starting from the middle item and from 5 of 0–10 lets a wheel step in either direction
        // show as a change.
        popUp->setCurrentIndex(1);
        stepper->setRange(0, 10);
        stepper->setValue(5);
        WheelGuard::install(&window);
        window.show();
    }

    int valueOf(QWidget* control) const
    {
        // Only the pop-up or the stepper is passed; any other widget would read the stepper's
        // value.
        return control == popUp ? popUp->currentIndex() : stepper->value();
    }
};

enum class Focus { byHidingTheFocusedField, bySetFocus, byTab, byBacktab, byClickOnThePopUp };

} // namespace

// Registers Focus so it can be a QTest data column.
Q_DECLARE_METATYPE(Focus)

class TestWheelGuard : public QObject {
    Q_OBJECT

private slots:
    void theWheelFollowsOnlyTheUsersFocus_data()
    {
        QTest::addColumn<Focus>("focus");
        QTest::addColumn<bool>("onThePopUp"); // else on the stepper
        QTest::addColumn<bool>("takesTheWheel");

        QTest::newRow("pop-up, its field before it hidden")
            << Focus::byHidingTheFocusedField << true << false;
        QTest::newRow("pop-up, focus set by the program") << Focus::bySetFocus << true << false;
        QTest::newRow("pop-up, Tab") << Focus::byTab << true << true;
        QTest::newRow("pop-up, clicked and its list closed") << Focus::byClickOnThePopUp << true << true;
        QTest::newRow("stepper, focus set by the program") << Focus::bySetFocus << false << false;
        QTest::newRow("stepper, Tab") << Focus::byTab << false << true;
        QTest::newRow("stepper, Backtab") << Focus::byBacktab << false << true;
    }
    void theWheelFollowsOnlyTheUsersFocus()
    {
        QFETCH(Focus, focus);
        QFETCH(bool, onThePopUp);
        QFETCH(bool, takesTheWheel);
        Form f;
        f.window.activateWindow();
        // hasFocus is true only in the active window, so the test waits for activation before any
        // focusing.
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        QWidget* control = onThePopUp ? static_cast<QWidget*>(f.popUp) : f.stepper;
        // The widget just ahead of the control in Tab order: the field for the pop-up, the pop-up
        // for the stepper.
        QWidget* before = onThePopUp ? static_cast<QWidget*>(f.field) : f.popUp;

        switch (focus) {
        case Focus::byHidingTheFocusedField:
            QTest::mouseClick(before, Qt::LeftButton);
            QVERIFY(before->hasFocus());
            before->hide(); // the toolkit moves the focus on, for the reason of Tab
            break;
        case Focus::bySetFocus:
            // The program uses TabFocusReason, so the guard must tell this apart from a real Tab
            // even though the reason matches.
            control->setFocus(Qt::TabFocusReason);
            break;
        case Focus::byTab:
            before->setFocus();
            QTest::keyClick(before, Qt::Key_Tab);
            break;
        case Focus::byBacktab:
            f.last->setFocus();
            QTest::keyClick(f.last, Qt::Key_Backtab);
            break;
        case Focus::byClickOnThePopUp:
            QTest::mouseClick(f.popUp, Qt::LeftButton);
            // The click opens the list; Escape closes it so the focus and the wheel land on the
            // combo box itself.
            QTRY_VERIFY(f.popUp->view()->isVisible());
            QTest::keyClick(f.popUp->view(), Qt::Key_Escape);
            QTRY_VERIFY(!f.popUp->view()->isVisible());
            break;
        }
        QVERIFY(control->hasFocus());
        const int value = f.valueOf(control);

        wheelOver(control);

        // Both the value change and hasFocusFromUser must agree with the row.
        QCOMPARE(f.valueOf(control) != value, takesTheWheel);
        QCOMPARE(WheelGuard::hasFocusFromUser(control), takesTheWheel);
    }

    // The user's focus is the user's until it leaves: once the control has
    // lost it, a focus the toolkit gives it back does not count.
    void aFocusLostIsNoLongerTheUsers()
    {
        Form f;
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.field->setFocus();
        QTest::keyClick(f.field, Qt::Key_Tab);
        QVERIFY(WheelGuard::hasFocusFromUser(f.popUp));
        // Clicking last moves the focus away, which ends the pop-up's focus from the user.
        QTest::mouseClick(f.last, Qt::LeftButton);
        QVERIFY(!WheelGuard::hasFocusFromUser(f.popUp));
        // Focus given back with OtherFocusReason is the toolkit's, so the wheel must leave the
        // index unchanged.
        f.popUp->setFocus(Qt::OtherFocusReason);
        const int value = f.popUp->currentIndex();
        wheelOver(f.popUp);
        QCOMPARE(f.popUp->currentIndex(), value);
    }
};

MIVO_TEST_WIDGETS(TestWheelGuard)
#include "tst_wheelguard.moc"
