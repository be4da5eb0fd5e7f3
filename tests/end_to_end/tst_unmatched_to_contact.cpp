// Mail from two unknown senders waits on the Unmatched tab after start-up:
// the user makes a contact of the first, whose e-mail is then in the
// contact's history, and answers the second, whose reply reaches the server.

#include <QtTest>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>

#include "core/List_Rows.h"
#include "mail/Mapi_Fetch.h"
#include "mail/SMTP_Session.h"
#include "mail/ui/MessageCenter.h"
#include "mainwindow/frmContactSystem.h"
#include "tests/support/Find_Control.h"
#include "tests/support/Smtp_Test_Server.h"
#include "tests/support/Test_Maildir.h"
#include "tests/support/Test_Support.h"
#include "widgets/Key_Toolbar.h"
#include "widgets/List_View.h"
#include "tests/support/Window_Test_Main.h"

namespace {

// The tab's 1-based position, as the tab strip counts.
void Click_Tab(frmContactSystem& w, int position)
{
    // The click lands on the centre of the tab's rectangle, so the tab bar handles it as it would
    // a user's click; tabRect counts from 0, hence position - 1 (tab 3 is index 2).
    auto* tabs = Control<QTabBar>(&w, "TabStrip1");
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(position - 1).center());
}

void Click_Button(frmContactSystem& w, const char* toolbar, const QString& key)
{
    auto* bar = Control<Key_Toolbar>(&w, toolbar);
    // The button is the widget the toolbar made for the action under the key.
    QWidget* button = bar->widgetForAction(bar->Button(key));
    // QVERIFY in a void helper returns from the helper only: a missing or hidden button marks the
    // test failed, but the caller's next steps still run.
    QVERIFY(button && button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
}

void Click_Row(List_View* list, List_Item* item)
{
    // A row scrolled out of view has a rectangle outside the viewport, so it is brought into view
    // before its rectangle is read.
    list->scrollToItem(item);
    const QRect rect = list->visualItemRect(item);
    // The click goes to the viewport, at the row's vertical centre and a third of the way across.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(list->viewport()->width() / 3, rect.center().y()));
}

List_Item* Row_Of(List_View* list, int column, const QString& text)
{
    // Rows are counted from 1 up to Row_Count inclusive, as Row_At takes them; the first row whose
    // column text matches is returned, and nullptr if none matches.
    for (int i = 1; i <= list->Row_Count(); ++i)
        if (list->Row_At(i)->text(column) == text)
            return list->Row_At(i);
    return nullptr;
}

} // namespace

class tst_unmatched_to_contact : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void convert_one_sender_and_answer_another()
    {
        // The server, folder, maildir, dialogs and clock are built before the window's block and
        // outlive it, so the window is closed and destroyed while they still exist.
        Smtp_Test_Server server;
        QVERIFY(server.Started());
        Test_Program_Folder folder;
        Test_Maildir maildir;
        Scripted_Dialogs dialogs;
        Test_Clock clock;
        const QString old_folder = QDir::currentPath();
        QDir::setCurrent(folder.Folder());
        // Sessions connect to the test server's port through this override, because SMTP_Server
        // below names no port; it is reset to 0 once the window is gone.
        SMTP_Session::Set_Port_Override(server.Port());
        Database db = folder.Db();
        db.Execute("UPDATE Settings SET SMTP_Server = '127.0.0.1', DefaultEmailAddress = 'owner@example.com', "
                   "DefaultEmailName = 'Owner', Automatically_Send_Emails = 1");
        // Deliver's result for Jane's mail is kept, because the converted event's key must carry
        // it.
        const QString jane = maildir.Deliver("plain.eml");
        maildir.Deliver("quoted_printable.eml");

        {
            frmContactSystem window;
            QVERIFY(window.Start_Up());
            window.resize(1400, 1000);
            window.show();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            // No contact yet: the start-up's group is empty.
            QCOMPARE(dialogs.Texts(), QStringList{"There are no contacts for this selection"});
            dialogs.messages.clear();
            QCOMPARE(Control<List_View>(&window, "ListContacts")->Row_Count(), 0);

            Click_Tab(window, 3);
            auto* unmatched = Control<List_View>(&window, "ListUnmatched");
            // The Unmatched tab's list fills after the click, so QTRY waits until both delivered
            // mails are listed.
            QTRY_COMPARE(unmatched->Row_Count(), 2);
            List_Item* jane_row = Row_Of(unmatched, 1, "Jane Buyer");
            QVERIFY(jane_row);
            Click_Row(unmatched, jane_row);
            // The detail field shows Jane's address, which proves the click selected her row.
            QCOMPARE(Control<QLineEdit>(&window, "UnmatchedEmail")->text(), QString("jane@example.com"));
            Click_Button(window, "ToolUnmatchedActions", "Convert");
            QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.Texts().join("\n")));
            // After Convert, only Bob's row is left, and the details move to him.
            QCOMPARE(unmatched->Row_Count(), 1);
            QCOMPARE(Control<QLineEdit>(&window, "UnmatchedName")->text(), QString("Bob Miller"));

            // The new contact is listed; its history holds the e-mail.
            Click_Tab(window, 1);
            auto* contacts = Control<List_View>(&window, "ListContacts");
            // The contact's ID is read from the database by e-mail; Make_Contact_Key turns it into
            // the key the list finds rows by.
            const qint64 id = db.Scalar("SELECT ID FROM Contacts WHERE Email = 'jane@example.com'").toLongLong();
            QVERIFY(id > 0);
            List_Item* contact_row = contacts->Find_Key(Make_Contact_Key(id));
            QVERIFY(contact_row);
            QCOMPARE(contact_row->text(2), QString("Buyer"));
            Click_Row(contacts, contact_row);
            auto* events = Control<List_View>(&window, "ListEvents");
            QCOMPARE(events->Row_Count(), 1);
            QCOMPARE(events->Row_At(1)->text(2), QString("Email Convert"));
            QCOMPARE(events->Row_At(1)->text(3), QString("Question about the blue sedan"));
            // The event's key holds the name Deliver gave Jane's mail, so the history points at
            // that very file.
            QCOMPARE(Get_Key_ID(events->Key_At(1)), jane);

            // The other sender is answered from the keyboard.
            Click_Tab(window, 3);
            unmatched->setFocus();
            // Ctrl+R on the focused list opens a reply: the checks below expect an editable
            // message, the emailing toolbar shown and the keyboard focus in the message.
            QTest::keyClick(unmatched, Qt::Key_R, Qt::ControlModifier);
            auto* message = Control<QTextEdit>(&window, "UnmatchedMessage");
            QVERIFY(!message->isReadOnly());
            QVERIFY(!Control<Key_Toolbar>(&window, "ToolUnmatchedEmailing")->isHidden());
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(message));
            QTest::keyClicks(message, "We take the trade-in.");
            // Ctrl+Return sends the reply: the emailing toolbar hides again, and one Outbox row is
            // queued with contact ID 0, since Bob is no contact.
            QTest::keyClick(message, Qt::Key_Return, Qt::ControlModifier);
            QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.Texts().join("\n")));
            QVERIFY(Control<Key_Toolbar>(&window, "ToolUnmatchedEmailing")->isHidden());
            QCOMPARE(db.Scalar("SELECT count(*) FROM Outbox WHERE Out_Contact_ID = 0").toInt(), 1);

            // The sending cycle takes it out, and writes no event.
            Control<QAction>(&window, "mnuProcessWorkflows")->trigger();
            // The sending cycle reaches the server asynchronously; the wait lasts up to 20
            // seconds.
            QTRY_COMPARE_WITH_TIMEOUT(server.Messages().size(), 1, 20000);
            QTRY_COMPARE(db.Scalar("SELECT count(*) FROM Outbox").toInt(), 0);
            const Received_Mail mail = server.Messages().first();
            QCOMPARE(mail.to, QStringList({"bob@example.org"}));
            QCOMPARE(mail.from, QString("owner@example.com"));
            QVERIFY2(mail.data.contains("We take the trade-in."), mail.data.constData());
            // "> " shows that the reply quotes Bob's original text.
            QVERIFY(mail.data.contains("> "));
            // The single event is still the one from Convert; one NewEmails row remains.
            QCOMPARE(db.Scalar("SELECT count(*) FROM Eventhistory").toInt(), 1);
            QCOMPARE(db.Scalar("SELECT count(*) FROM NewEmails").toInt(), 1);
            // The message center must be gone before the window closes.
            Stop_Message_Center();
            QTRY_VERIFY(!Message_Center());
            window.close();
        }
        MAPISession1().SignOff();
        SMTP_Session::Set_Port_Override(0);
        // Both mail files are still in the maildir after the convert and the reply.
        QCOMPARE(maildir.Files().size(), 2);
        QDir::setCurrent(old_folder);
    }
};

WINDOW_TEST_MAIN(tst_unmatched_to_contact)
#include "tst_unmatched_to_contact.moc"
