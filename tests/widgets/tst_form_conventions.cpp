// The text boxes of every form: one-line boxes show the start of a text put in,
// read-only boxes look read-only, Tab passes a read-only one-line box by,
// Tab leaves a multi-line box and Ctrl+Tab types a tab into it.

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

#include "widgets/Form_Conventions.h"

namespace {

// A text much wider than the 120-pixel box in the first test, so any cursor past its start would
// scroll that start out of sight.
const QString Long_Text = "a-very-long-address-of-someone-who-writes-a-lot@slave.known.example";

// The Base colour the box itself paints with, read from the box's own palette, which is where a
// read-only look would show.
QColor Base_Of(const QWidget* box)
{
    return box->palette().color(QPalette::Active, QPalette::Base);
}

// The application's Window colour for this kind of widget, taken from QApplication::palette and
// not from the box, so a palette set on the box does not change it.
QColor Window_Colour(const QWidget* box)
{
    return QApplication::palette(box).color(QPalette::Active, QPalette::Window);
}

// The application's Base colour for this kind of widget, the colour an editable box is expected to
// paint with.
QColor Editing_Colour(const QWidget* box)
{
    return QApplication::palette(box).color(QPalette::Active, QPalette::Base);
}

// setReadOnly is not on QWidget, so each of the three edit kinds is tried in turn; any other
// widget is left as it is.
void Set_Read_Only(QWidget* box, bool read_only)
{
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->setReadOnly(read_only);
    else if (auto* text = qobject_cast<QTextEdit*>(box))
        text->setReadOnly(read_only);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(box))
        plain->setReadOnly(read_only);
}

// The area tests only pass a QTextEdit or a QPlainTextEdit here, so whatever is not the first is
// read as the second.
QString Text_Of(const QWidget* box)
{
    if (const auto* text = qobject_cast<const QTextEdit*>(box))
        return text->toPlainText();
    return qobject_cast<const QPlainTextEdit*>(box)->toPlainText();
}

// A small form: a box before the area, the area, a box after it.
struct Form {
    // Owns the layout and, through it, the three boxes, so all of them go when the Form goes.
    QWidget window;
    // Created without a parent; the layout in the constructor makes it a child of window.
    QLineEdit* before = new QLineEdit;
    QWidget* area = nullptr;
    QLineEdit* after = new QLineEdit;

    // Adding before, area and after in this order makes them children of window in this order,
    // which gives the Tab order before, area, after that the tab tests rely on.
    explicit Form(QWidget* text_area)
        : area(text_area)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(area);
        layout->addWidget(after);
        window.resize(200, 200);
    }
    // Key clicks and focus changes need an active window, so callers QVERIFY the result, which is
    // false if the window is not active within the wait's timeout.
    bool Show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }
};

} // namespace

class tst_form_conventions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test, so every box the tests create comes after the conventions
    // are installed.
    void initTestCase() { Install_Form_Conventions(); }

    // The cursor must stand at 0 in three cases: text set before the first show, text set while
    // shown, and the same text set again after focus is gone.
    void a_text_put_in_shows_its_start()
    {
        QWidget window;
        auto* box = new QLineEdit(&window);
        box->setGeometry(0, 0, 120, 24);
        box->setText(Long_Text);   // before the box is first shown
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(box->cursorPosition(), 0);
        box->setText("second-" + Long_Text);   // shown already
        QCOMPARE(box->cursorPosition(), 0);
        box->clearFocus();   // as a contact shown again finds it
        box->setText("second-" + Long_Text);   // the same text again
        QCOMPARE(box->cursorPosition(), 0);
    }

    // Counter-check that the start-of-text rule leaves typing alone: after "abc" the cursor stands
    // at 3, not 0.
    void typing_keeps_the_cursor_where_it_types()
    {
        QWidget window;
        auto* box = new QLineEdit(&window);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        // Focus arrives through events, so it is polled for and not checked at once.
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClicks(box, "abc");
        QCOMPARE(box->text(), QString("abc"));
        QCOMPARE(box->cursorPosition(), 3);
    }

    void read_only_boxes_look_read_only_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("one-line box") << "line";
        QTest::newRow("text area") << "text";
        QTest::newRow("plain text area") << "plain";
    }
    // Any kind other than "line" or "text" builds a QPlainTextEdit.
    void read_only_boxes_look_read_only()
    {
        QFETCH(QString, kind);
        QWidget window;
        QWidget* box = kind == "line" ? static_cast<QWidget*>(new QLineEdit(&window))
                       : kind == "text" ? static_cast<QWidget*>(new QTextEdit(&window))
                                        : static_cast<QWidget*>(new QPlainTextEdit(&window));
        // If the style's Window and Base colours were equal, the comparisons below could not tell
        // read-only from editable.
        QVERIFY(Window_Colour(box) != Editing_Colour(box));
        Set_Read_Only(box, true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(Base_Of(box), Window_Colour(box));
        // Unlocked for editing (a reply) and locked again (the message shown).
        Set_Read_Only(box, false);
        QCOMPARE(Base_Of(box), Editing_Colour(box));
        Set_Read_Only(box, true);
        QCOMPARE(Base_Of(box), Window_Colour(box));
    }

    void tab_leaves_a_text_area_ctrl_tab_types_a_tab_data()
    {
        QTest::addColumn<bool>("plain");
        QTest::newRow("text area") << false;
        QTest::newRow("plain text area") << true;
    }
    void tab_leaves_a_text_area_ctrl_tab_types_a_tab()
    {
        QFETCH(bool, plain);
        // Both rows hand the Form a new area, which the Form then owns.
        Form form(plain ? static_cast<QWidget*>(new QPlainTextEdit) : static_cast<QWidget*>(new QTextEdit));
        // A window command on the same keys does not take them from the text.
        int commands = 0;
        // Counts activations of a window shortcut on Ctrl+Tab; it must stay at 0, because the area
        // keeps the key and types a tab.
        auto* command = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), &form.window);
        connect(command, &QShortcut::activated, this, [&commands] { ++commands; });
        QVERIFY(form.Show());
        form.area->setFocus();
        QTRY_VERIFY(form.area->hasFocus());
        QTest::keyClicks(form.area, "a");
        // Between "a" and "b", so the text must read "a\tb".
        QTest::keyClick(form.area, Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyClicks(form.area, "b");
        QCOMPARE(Text_Of(form.area), QString("a\tb"));
        QCOMPARE(commands, 0);
        // A plain Tab moves focus to the box after and leaves the text as it was.
        QTest::keyClick(form.area, Qt::Key_Tab);
        QTRY_VERIFY(form.after->hasFocus());
        QCOMPARE(Text_Of(form.area), QString("a\tb"));
        form.area->setFocus();
        QTRY_VERIFY(form.area->hasFocus());
        // Shift+Backtab goes the other way, to the box before.
        QTest::keyClick(form.area, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(form.before->hasFocus());
    }

    void tab_passes_a_read_only_one_line_box_by_data()
    {
        QTest::addColumn<bool>("read_only_before_shown");
        QTest::newRow("read-only when shown") << true;
        QTest::newRow("made read-only while shown") << false;
    }
    void tab_passes_a_read_only_one_line_box_by()
    {
        QFETCH(bool, read_only_before_shown);
        auto* box = new QLineEdit("12/11/25");
        Form form(box);
        // In the false row the box is shown editable and made read-only only afterwards; either
        // way it is read-only from here on.
        box->setReadOnly(read_only_before_shown);
        QVERIFY(form.Show());
        box->setReadOnly(true);
        // Focuses the box before and presses Tab; this is run again once the box is editable.
        const auto tab_from_before = [&form] {
            form.before->setFocus();
            QTRY_VERIFY(form.before->hasFocus());
            QTest::keyClick(form.before, Qt::Key_Tab);
        };
        tab_from_before();
        // Tab passed over the read-only box and landed on the box after.
        QTRY_VERIFY(form.after->hasFocus());
        // Shift+Tab from the box after also passes over it.
        QTest::keyClick(form.after, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(form.before->hasFocus());
        // A click still puts the keyboard there, to select and copy.
        QTest::mouseClick(box, Qt::LeftButton);
        QTRY_VERIFY(box->hasFocus());
        // Editable again, it is a stop again.
        box->setReadOnly(false);
        tab_from_before();
        QTRY_VERIFY(box->hasFocus());
    }

    void ctrl_tab_types_nothing_into_a_read_only_area()
    {
        // Ctrl+Tab must not insert a tab into a read-only area, so "fixed" stays as it is.
        auto* area = new QPlainTextEdit("fixed");
        area->setReadOnly(true);
        Form form(area);
        QVERIFY(form.Show());
        area->setFocus();
        QTRY_VERIFY(area->hasFocus());
        QTest::keyClick(area, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(area->toPlainText(), QString("fixed"));
    }
};

QTEST_MAIN(tst_form_conventions)
#include "tst_form_conventions.moc"
