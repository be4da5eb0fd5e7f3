// Working the main window by keyboard: the tab order of the contact editor,
// arrow keys in the lists, the captions' Alt letters, where focus lands and
// the delete dialogs' button.

#include <QDir>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QMenuBar>
#include <QtTest>

#include "core/Data_Access.h"
#include "core/GlobalVariables.h"
#include "mainwindow/dialogs/frmDelete_Title.h"
#include "mainwindow/frmContactSystem.h"
#include "tests/mainwindow/Main_Window_Test_Support.h"
#include "tests/support/Find_Control.h"
#include "tests/support/Test_Support.h"
#include "tests/support/Window_Test_Main.h"

// Each test builds its own window through Started_Window, seeds the database first, then drives
// the window with QTest key and mouse events and checks which widget holds the keyboard focus.
class tst_keyboard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void start_up_gives_the_keyboard_to_the_contact_list()
    {
        Started_Window s;
        s.Db().Execute("INSERT INTO Contacts (FirstName, LastName) VALUES ('Ann', 'Abbot')");
        frmContactSystem& w = s.Start();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Once the window is active, the focus must be in ListContacts rather than in one of the
        // editor's boxes.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Control<List_View>(&w, "ListContacts")));
    }

    void a_closed_dialog_gives_the_keyboard_back()
    {
        Started_Window s;
        s.Db().Execute("INSERT INTO Contacts (FirstName, LastName) VALUES ('Ann', 'Abbot')");
        frmContactSystem& w = s.Start();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        Control<QLineEdit>(&w, "txtCity")->setFocus();
        QDialog dialog(&w);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // As when no window manager hands the focus back: nothing is active.
        dialog.hide();
        // Clearing the active window leaves the main window to take the activation back by itself;
        // QTRY_VERIFY retries until it does, and the box that had focus before the dialog must
        // have it again.
        QApplication::setActiveWindow(nullptr);
        QTRY_VERIFY(w.isActiveWindow());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Control<QLineEdit>(&w, "txtCity")));
    }

    // Tab walks down each column of the editor, past its read-only boxes.
    void tab_order_follows_the_layout()
    {
        Started_Window s;
        s.Db().Execute("INSERT INTO Contacts (FirstName, LastName) VALUES ('Ann', 'Abbot')");
        frmContactSystem& w = s.Start();
        const auto named = [&w](const char* name) { return Control<QWidget>(&w, name); };
        const QList<QWidget*> expected = {
            named("txtfirstname"), named("txtMiddle_Initials"), named("txtlastname"),
            named("Capitalize_First_And_Last"), named("txtEmail"), named("txtHomephone"), named("txtWorkphone"),
            named("txtCellphone"), named("txtBest_Time_To_Contact"), named("lstProduct"), named("Combo_Title"),
            named("Combo_Relationship"), named("txtReferred_By"), named("Show_Product_Details"), named("ListEvents"),
            named("txtAddress"), named("txtCity"), named("txtState"), named("txtZipcode"), named("txtCompany"),
            named("txtB_Month"), named("txtB_Day"), named("txtB_Year"), named("txtOptions"),
            named("txtBought_Month"), named("txtBoughtDay"), named("txtBought_Year"), named("txtSource"),
            named("txtWorkflowBeginDate"), named("Change_Workflow_Start_Date"), named("chkTimeline_Enabled"),
            named("chkWorkflowCompleted"), named("txtNotes"), named("TabStrip1"), named("ListContacts")};
        // Walks the focus chain once around, from the first-name box back to it, keeping only
        // widgets Tab can land on: visible, enabled and with TabFocus in their policy.
        QList<QWidget*> chain;
        QWidget* const first = named("txtfirstname");
        QWidget* at = first;
        do {
            // An editable combo box's own line edit is part of the box.
            QWidget* owner = qobject_cast<QComboBox*>(at->parentWidget()) ? at->parentWidget() : at;
            // The check against the last entry keeps a combo box and its own line edit from being
            // listed twice in a row.
            if (at->isVisible() && at->isEnabled() && (at->focusPolicy() & Qt::TabFocus)
                && (chain.isEmpty() || chain.last() != owner))
                chain << owner;
            at = at->nextInFocusChain();
        } while (at != first);
        // Object names are compared rather than pointers, so a failure shows which widget is out
        // of place.
        QStringList names, wanted;
        for (QWidget* widget : chain)
            names << widget->objectName();
        for (QWidget* widget : expected)
            wanted << widget->objectName();
        QCOMPARE(names, wanted);
    }

    // Each row pairs the letter marked with '&' in a caption with the box that Alt plus that
    // letter must focus.
    void alt_letters_of_the_captions_data()
    {
        QTest::addColumn<char>("letter");
        QTest::addColumn<QString>("box");
        QTest::newRow("name") << 'n' << "txtfirstname";
        QTest::newRow("email") << 'e' << "txtEmail";
        QTest::newRow("product") << 'u' << "lstProduct";
        QTest::newRow("home") << 'o' << "txtHomephone";
        QTest::newRow("title") << 't' << "Combo_Title";
        QTest::newRow("work") << 'w' << "txtWorkphone";
        QTest::newRow("relation") << 'l' << "Combo_Relationship";
        QTest::newRow("cell") << 'c' << "txtCellphone";
        QTest::newRow("best time") << 'b' << "txtBest_Time_To_Contact";
        QTest::newRow("referred by") << 'y' << "txtReferred_By";
        QTest::newRow("address") << 'd' << "txtAddress";
        QTest::newRow("city") << 'i' << "txtCity";
        QTest::newRow("zip") << 'z' << "txtZipcode";
        QTest::newRow("company") << 'm' << "txtCompany";
        QTest::newRow("notes") << 's' << "txtNotes";
    }

    void alt_letters_of_the_captions()
    {
        QFETCH(char, letter);
        QFETCH(QString, box);
        Started_Window s;
        s.Db().Execute("INSERT INTO Contacts (FirstName, LastName) VALUES ('Ann', 'Abbot')");
        frmContactSystem& w = s.Start();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Qt::Key_A to Qt::Key_Z are consecutive, so 'u' gives Key_A + 20, which is Key_U; the key
        // goes to whatever holds focus, here the contact list.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(Qt::Key_A + (letter - 'a')), Qt::AltModifier);
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        // In an editable combo box the focus lands on its inner line edit, so the combo itself is
        // compared instead.
        if (qobject_cast<QComboBox*>(focus->parentWidget()))
            focus = focus->parentWidget();
        QCOMPARE(focus->objectName(), box);

        // Each letter belongs to one caption of the window and to no menu.
        int owners = 0;
        // Visible labels and top-level menu titles are searched for '&' followed by the letter,
        // ignoring case; exactly one owner means Alt plus the letter has only one target.
        const QString mnemonic = QString('&') + QChar(letter);
        for (QLabel* label : w.findChildren<QLabel*>())
            if (label->isVisible() && label->text().contains(mnemonic, Qt::CaseInsensitive))
                ++owners;
        for (QAction* menu : w.menuBar()->actions())
            if (menu->text().contains(mnemonic, Qt::CaseInsensitive))
                ++owners;
        QCOMPARE(owners, 1);
    }

    void a_page_opened_by_mouse_puts_the_keyboard_in_its_list()
    {
        Started_Window s;
        s.Db().Execute("INSERT INTO Contacts (FirstName, LastName) VALUES ('Ann', 'Abbot')");
        frmContactSystem& w = s.Start();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        Control<QLineEdit>(&w, "txtCity")->setFocus();
        QTabBar* tabs = Control<QTabBar>(&w, "TabStrip1");
        // tabRect(3) is the fourth tab and Current_Tab_Number counts from 1, so it reports 4; the
        // click moves the focus out of txtCity into that page's ListOutbox.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
        QCOMPARE(w.Current_Tab_Number(), 4);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Control<List_View>(&w, "ListOutbox")));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Control<List_View>(&w, "ListContacts")));

        // Arrows on the strip walk the pages and leave the keyboard there.
        tabs->setFocus();
        // With the strip itself focused, Right moves from page 1 to page 2 but leaves the focus on
        // the strip, unlike a mouse click on a tab.
        QTest::keyClick(tabs, Qt::Key_Right);
        QCOMPARE(w.Current_Tab_Number(), 2);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Control<QTabBar>(&w, "TabStrip1")));
    }

    // Each row is text its box cannot hold as a stored value: a word for a day, letters for a
    // year, a word for a date.
    void a_box_that_cannot_be_stored_gets_the_keyboard_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::newRow("birthday day") << "txtB_Day" << "4th";
        QTest::newRow("birthday year") << "txtB_Year" << "MCM";
        QTest::newRow("workflow start") << "txtWorkflowBeginDate" << "soon";
    }

    // With two contacts, Down would show Bob; instead the bad text must raise exactly one message,
    // keep Ann in the editor, and give the focus back to the box with its whole text selected.
    void a_box_that_cannot_be_stored_gets_the_keyboard()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        Started_Window s;
        s.Db().Execute("INSERT INTO Contacts (FirstName, LastName) VALUES ('Ann', 'Abbot')");
        s.Db().Execute("INSERT INTO Contacts (FirstName, LastName) VALUES ('Bob', 'Baker')");
        frmContactSystem& w = s.Start();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* edit = Control<QLineEdit>(&w, qPrintable(box));
        edit->setText(text);
        Control<List_View>(&w, "ListContacts")->setFocus();
        QTest::keyClick(Control<List_View>(&w, "ListContacts"), Qt::Key_Down);
        QCOMPARE(s.dialogs.messages.size(), 1);
        QCOMPARE(Control<QLineEdit>(&w, "txtfirstname")->text(), QString("Ann"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit));
        QCOMPARE(edit->selectedText(), text);
    }

    // Deleting the only title asks one confirmation, empties the list and disables the button; a
    // dialog opened afterwards on the empty table starts with the button disabled.
    void the_delete_button_is_disabled_when_nothing_is_left()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        folder.Db().Execute("INSERT INTO Titles (Contact_Title) VALUES ('Dr')");
        frmDelete_Title dialog;
        auto* button = Control<QPushButton>(&dialog, "Delete_Title");
        QVERIFY(button->isEnabled());
        button->click();
        // Scripted_Dialogs records the text of every dialog shown while it exists, so this checks
        // that exactly one question was asked.
        QCOMPARE(dialogs.Texts(), QStringList({"Do you want to Delete Dr?"}));
        QCOMPARE(Control<QListWidget>(&dialog, "lstTitles")->count(), 0);
        QVERIFY(!button->isEnabled());
        frmDelete_Title again;
        QVERIFY(!Control<QPushButton>(&again, "Delete_Title")->isEnabled());
    }

    // Moving off a contact must save its edited box before the next contact is shown, and moving
    // back must load the saved value.
    void arrow_keys_show_the_next_contact_and_save_the_edit()
    {
        Started_Window s;
        s.Db().Execute("INSERT INTO Contacts (FirstName, LastName, City) VALUES ('Ann', 'Abbot', 'Old')");
        s.Db().Execute("INSERT INTO Contacts (FirstName, LastName) VALUES ('Bob', 'Baker')");
        frmContactSystem& w = s.Start();
        QCOMPARE(Control<QLineEdit>(&w, "txtfirstname")->text(), QString("Ann"));
        // Selecting all first makes the typed "Paris" replace "Old" rather than join it.
        Control<QLineEdit>(&w, "txtCity")->selectAll();
        QTest::keyClicks(Control<QLineEdit>(&w, "txtCity"), "Paris");
        Control<List_View>(&w, "ListContacts")->setFocus();
        QTest::keyClick(Control<List_View>(&w, "ListContacts"), Qt::Key_Down);
        QCOMPARE(Control<QLineEdit>(&w, "txtfirstname")->text(), QString("Bob"));
        // The database is read directly, so this proves the edit was stored and not just kept in
        // the box.
        QCOMPARE(s.Db().Scalar("SELECT City FROM Contacts WHERE FirstName = 'Ann'").toString(), QString("Paris"));
        QTest::keyClick(Control<List_View>(&w, "ListContacts"), Qt::Key_Up);
        QCOMPARE(Control<QLineEdit>(&w, "txtfirstname")->text(), QString("Ann"));
        QCOMPARE(Control<QLineEdit>(&w, "txtCity")->text(), QString("Paris"));
    }
};

WINDOW_TEST_MAIN(tst_keyboard)
#include "tst_keyboard.moc"
