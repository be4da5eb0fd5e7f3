// The windows behind the dialog seam: the default button a question names,
// and the window a message stands over.

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "platform/Dialogs.h"
#include "widgets/Dialog_Windows.h"

namespace {

// Runs answer on the next modal dialog once it is up; the answer closes it.
void When_Modal_Shown(std::function<void(QWidget*)> answer, int tries = 500)
{
    QTimer::singleShot(10, qApp, [answer, tries] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible())
            answer(modal);
        else if (tries > 0)
            When_Modal_Shown(answer, tries - 1);
    });
}

} // namespace

class tst_dialog_windows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Register_Widget_Dialogs(); }

    void enter_presses_the_default_button_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("button");   // the default button, which Enter presses
        QTest::addColumn<int>("answer");   // its answer
        QTest::addColumn<int>("escape");   // the answer of the close box
        QTest::newRow("OK only") << int(vbOKOnly) << int(QMessageBox::Ok) << int(vbOK) << int(vbOK);
        QTest::newRow("Yes, No") << int(vbYesNo) << int(QMessageBox::Yes) << int(vbYes) << int(vbNo);
        QTest::newRow("Yes, No with No the default")
            << int(vbYesNo | vbDefaultButton2) << int(QMessageBox::No) << int(vbNo) << int(vbNo);
        QTest::newRow("OK, Cancel with Cancel the default, a question")
            << int(vbOKCancel | vbDefaultButton2 | vbQuestion) << int(QMessageBox::Cancel) << int(vbCancel)
            << int(vbCancel);
        QTest::newRow("Yes, No, Cancel with Cancel the default")
            << int(vbYesNoCancel | vbDefaultButton3) << int(QMessageBox::Cancel) << int(vbCancel) << int(vbCancel);
        QTest::newRow("Abort, Retry, Ignore with Retry the default")
            << int(vbAbortRetryIgnore | vbDefaultButton2) << int(QMessageBox::Retry) << int(vbRetry)
            << int(vbIgnore);
        QTest::newRow("a second default of one button")
            << int(vbOKOnly | vbDefaultButton2) << int(QMessageBox::Ok) << int(vbOK) << int(vbOK);
    }

    void enter_presses_the_default_button()
    {
        QFETCH(int, style);
        QFETCH(int, button);
        QFETCH(int, answer);
        QFETCH(int, escape);
        QCOMPARE(Default_Answer(style), answer);
        for (const bool by_escape : {false, true}) {
            int default_button = QMessageBox::NoButton;
            When_Modal_Shown([&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                QVERIFY(box);
                default_button = box->standardButton(box->defaultButton());
                QTest::keyClick(box, by_escape ? Qt::Key_Escape : Qt::Key_Return);
            });
            const int pressed = Message_Box("Do you want to delete it?", style);
            QCOMPARE(default_button, button);
            QCOMPARE(pressed, by_escape ? escape : answer);
        }
    }

    // A box destroyed while it waits (deleteLater from outside, or its window
    // taken by another client) answers as its close box does.
    void a_box_destroyed_from_outside_answers_as_its_close_box_data()
    {
        QTest::addColumn<int>("style");   // -1: an input box
        QTest::addColumn<int>("answer");
        QTest::newRow("OK only") << int(vbOKOnly) << int(vbOK);
        QTest::newRow("Yes, No") << int(vbYesNo | vbQuestion) << int(vbNo);
        QTest::newRow("OK, Cancel") << int(vbOKCancel) << int(vbCancel);
        QTest::newRow("Yes, No, Cancel") << int(vbYesNoCancel) << int(vbCancel);
        QTest::newRow("input box") << -1 << 0;
    }

    void a_box_destroyed_from_outside_answers_as_its_close_box()
    {
        QFETCH(int, style);
        QFETCH(int, answer);
        bool seen = false;
        QPointer<QWidget> shown;
        When_Modal_Shown([&](QWidget* modal) {
            seen = true;
            shown = modal;
            if (auto* input = qobject_cast<QInputDialog*>(modal))
                input->setTextValue("typed");
            modal->deleteLater();
        });
        if (style < 0) {
            bool ok = true;
            QCOMPARE(Input_Box("Name of the new source:", QString(), "given", &ok), QString());
            QVERIFY(!ok);
        } else {
            QCOMPARE(Message_Box("Do you want to delete it?", style), answer);
        }
        QVERIFY(seen);
        QVERIFY(shown.isNull());
        QVERIFY(!QApplication::activeModalWidget());
    }

    // After an input box no window is active for a moment; the message that
    // follows stands over the window that asked, not over the main window.
    void a_message_after_an_input_box_stands_over_the_window_that_asked()
    {
        QWidget main_window;
        main_window.setWindowTitle("Main");
        main_window.resize(400, 300);
        Set_Dialog_Parent(&main_window);
        main_window.show();
        QWidget planning;
        planning.setWindowTitle("Planning");
        planning.resize(300, 200);
        planning.show();
        planning.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&planning));

        QWidget* input_parent = nullptr;
        When_Modal_Shown([&](QWidget* modal) {
            auto* input = qobject_cast<QInputDialog*>(modal);
            QVERIFY(input);
            input_parent = input->parentWidget();
            input->setTextValue("Leads");
            input->accept();
        });
        bool ok = false;
        QCOMPARE(Input_Box("Name of the new source:", QString(), QString(), &ok), QString("Leads"));
        QVERIFY(ok);
        QCOMPARE(input_parent, &planning);

        QWidget* message_parent = nullptr;
        Qt::WindowFlags message_flags;
        When_Modal_Shown([&](QWidget* modal) {
            message_parent = modal->parentWidget();
            message_flags = modal->windowFlags();
            static_cast<QDialog*>(modal)->accept();
        });
        Message_Box("The source Leads exists already.");
        QCOMPARE(message_parent, &planning);
        QVERIFY(!(message_flags & Qt::WindowStaysOnTopHint));
        Set_Dialog_Parent(nullptr);
    }

    void a_message_with_no_window_shown_stays_on_top()
    {
        // A start refused before its window: the box is all there is of the
        // program, and must not stay hidden under another's windows.
        Set_Dialog_Parent(nullptr);
        Qt::WindowFlags flags;
        When_Modal_Shown([&](QWidget* modal) {
            flags = modal->windowFlags();
            static_cast<QDialog*>(modal)->accept();
        });
        Message_Box("Brackenlead is already running on this folder.");
        QVERIFY(flags & Qt::WindowStaysOnTopHint);
    }
};

QTEST_MAIN(tst_dialog_windows)
#include "tst_dialog_windows.moc"
