// Every question of the main window that deletes something has the way that
// keeps it (No or Cancel) as its default button, so that Enter deletes nothing;
// so has every question that would throw away what the user typed.

#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

#include "core/List_Rows.h"
#include "core/Main_Window_Planning.h"
#include "core/Settings.h"
#include "mainwindow/dialogs/frmDelete_Title.h"
#include "mainwindow/pages/Outbox_Page.h"
#include "mainwindow/pages/ToDo_Page.h"
#include "mainwindow/pages/Unmatched_Page.h"
#include "platform/Dialogs.h"
#include "tests/mainwindow/Main_Window_Test_Support.h"
#include "tests/support/Window_Test_Main.h"

namespace {

// Ann with an event, an e-mail in the outbox and a title; an unmatched e-mail in the store.
struct Questions_Fixture : Window_With_Mail_Store {
    // Ann's contact id, set by the constructor and used to find her row and her outbox e-mails.
    qint64 ann = 0;

    // All rows are stored before the tests call Start, so the window's first views hold them.
    Questions_Fixture()
    {
        Database db = s.Db();
        // Ann's title matches the Titles row, which the title question names as "Dr".
        ann = db.Insert("INSERT INTO Contacts (FirstName, LastName, Email, Contact_Title) "
                        "VALUES ('Ann', 'Abbot', 'ann@example.com', 'Dr')");
        // Her one event, dated a day before the clock's now, is what the event row deletes.
        db.Insert("INSERT INTO Eventhistory (ContactID, EventDate, Event_Type, EventSubject, Event_Unique_ID) "
                  "VALUES (?, ?, 'Call Out', 'Hello', 'call-1')",
                  {ann, s.clock.Now().addDays(-1)});
        // The e-mail is due a day ahead and was put in the outbox a minute ago, so both the outbox
        // rows and the contact's outbox question have something to count.
        db.Insert("INSERT INTO Outbox (Out_Contact_ID, Out_Event_Type, ToEmail, Subject, Date_To_Execute_Event, "
                  "Date_Sent_To_Outbox) VALUES (?, 'Email Out', 'ann@example.com', 'Offer', ?, ?)",
                  {ann, s.clock.Now().addDays(1), s.clock.Now().addSecs(-60)});
        db.Execute("INSERT INTO Titles (Contact_Title) VALUES ('Dr')");
        // The unmatched cases count NewEmails, and each case first checks that its count is above
        // zero.
        maildir.Deliver("plain.eml");
    }

    // Opens tab 3, selects the first row of the unmatched list and shows that e-mail, so the
    // unmatched commands have one to act on; the list must not be empty.
    void Show_Unmatched()
    {
        w->TabStrip1_Click(3);
        auto* list = C<List_View>("ListUnmatched");
        list->Select_At(1);
        C<Unmatched_Page>("frameUnmatched")->Show_Unmatched_Email(list->Key_At(1));
    }
};

} // namespace

class tst_deleting_questions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void no_or_cancel_is_the_default_data()
    {
        // Each row names the command to run, the start of the question it must raise, and a count
        // query over the table the refusal must leave untouched.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("question");   // its start
        QTest::addColumn<QString>("kept");       // counted before and after the refusal
        QTest::newRow("delete of the group") << "group delete" << "Confirm DELETE of current group!"
                                             << "SELECT count(*) FROM Contacts";
        QTest::newRow("erase of the group's history")
            << "group erase" << "Do you want to remove all the events from the current group?"
            << "SELECT count(*) FROM Eventhistory";
        QTest::newRow("delete of a contact") << "contact delete" << "Confirm DELETE of Contact Ann Abbot"
                                             << "SELECT count(*) FROM Contacts";
        QTest::newRow("junk of a contact") << "contact junk" << "Confirm adding record to Junk: "
                                           << "SELECT count(*) FROM Contacts";
        QTest::newRow("delete of an event") << "event delete" << "Do you want to delete the selected event?"
                                            << "SELECT count(*) FROM Eventhistory";
        QTest::newRow("delete of a title") << "title delete" << "Do you want to Delete Dr?"
                                           << "SELECT count(*) FROM Titles";
        QTest::newRow("delete of an outgoing e-mail") << "outbox delete" << "Delete this outgoing e-mail?"
                                                      << "SELECT count(*) FROM Outbox";
        QTest::newRow("delete of all outgoing e-mails")
            << "outbox delete all" << "Do you want to remove all the messages on the Outbox?"
            << "SELECT count(*) FROM Outbox";
        QTest::newRow("delete of a contact's outbox e-mails")
            << "contact outbox" << "This contact has e-mail(s) in the outbox. Do you want to delete these as well?"
            << "SELECT count(*) FROM Outbox";
        QTest::newRow("delete of an unmatched e-mail") << "unmatched delete" << "Do you want to delete the message?"
                                                       << "SELECT count(*) FROM NewEmails";
        QTest::newRow("delete of a sender's e-mails")
            << "unmatched sender" << "Do you want to delete all the emails from this source?"
            << "SELECT count(*) FROM NewEmails";
        QTest::newRow("junk of an unmatched e-mail") << "unmatched junk" << "Do you want to Junk this e-mail?"
                                                     << "SELECT count(*) FROM NewEmails";
        QTest::newRow("delete of all unmatched e-mails")
            << "unmatched delete all" << "Do you want to Delete all Unmatched e-mails?"
            << "SELECT count(*) FROM NewEmails";
    }

    // Builds the fixture, raises the question through the row's command, then checks the default
    // answer and the kept count.
    void no_or_cancel_is_the_default()
    {
        QFETCH(QString, action);
        QFETCH(QString, question);
        QFETCH(QString, kept);
        Questions_Fixture f;
        f.Start();
        // The setting is changed after Start; the e-mail rows expect their questions with it on.
        Update_Settings([](Program_Settings& settings) { settings.Confirm_Email_Deletes = true; });
        const int before = f.s.Db().Scalar(kept).toInt();
        // A count of zero would pass the final comparison without anything having been kept, so
        // each table must start non-empty.
        QVERIFY(before > 0);
        // Each question is answered by its default button, as Enter answers it.
        f.s.dialogs.press_default = true;

        // Any action not matched by an earlier branch falls to the final branch, which treats it
        // as an unmatched e-mail command.
        if (action == "group delete") {
            Click_Tool(f.w, "Toolbar1", "Delete");
        } else if (action == "group erase") {
            Click_Tool(f.w, "Toolbar1", "EraseHistory");
        } else if (action.startsWith("contact ") || action == "event delete") {
            auto* contacts = f.C<List_View>("ListContacts");
            Click_Row(contacts, contacts->Find_Key(Make_Contact_Key(f.ann)));
            // The outbox case calls Delete_Contact_Outbox_Emails directly with Ann's id instead of
            // clicking a button.
            if (action == "contact delete")
                Click_Tool(f.w, "ToolContactActions", "Delete");
            else if (action == "contact junk")
                Click_Tool(f.w, "ToolContactActions", "Junk");
            else if (action == "contact outbox")
                Delete_Contact_Outbox_Emails(f.ann);
            else {
                auto* events = f.C<List_View>("ListEvents");
                // Rows are counted from 1; the first is Ann's only event.
                Click_Row(events, events->Row_At(1));
                Click_Tool(f.w, "ToolEventActions", "Delete");
            }
        } else if (action == "title delete") {
            frmDelete_Title dialog(f.w);
            // The dialog must open with Dr current, or the delete would ask about another title.
            QCOMPARE(Control<QListWidget>(&dialog, "lstTitles")->currentItem()->text(), QString("Dr"));
            dialog.Delete_Title_Click();
        } else if (action.startsWith("outbox ")) {
            // Tab 4 holds the outbox page, whose two toolbars give the single delete and the
            // delete of all.
            f.w->TabStrip1_Click(4);
            auto* page = f.C<Outbox_Page>("frameOutbox");
            // Delete acts on the one outbox e-mail and DeleteAll on all of them.
            if (action == "outbox delete")
                page->ToolOutbox_ButtonClick("Delete");
            else
                page->ToolOutboxAll_ButtonClick("DeleteAll");
        } else {
            // The remaining actions all concern the unmatched e-mail, so it is shown first.
            f.Show_Unmatched();
            if (action == "unmatched delete")
                Click_Tool(f.w, "ToolUnmatchedActions", "Delete");
            else if (action == "unmatched sender")
                Click_Tool_Menu(f.w, "ToolUnmatchedActions", "Delete", "SDelete");
            else if (action == "unmatched junk")
                Click_Tool(f.w, "ToolUnmatchedActions", "Junk");
            else
                Click_Tool(f.w, "ToolUnmatchedAll", "DeleteAll");
        }

        // The question is matched by its start; when it was never shown, the failure lists every
        // text that was.
        const Shown_Message* asked = f.s.dialogs.Last_Shown(question);
        QVERIFY2(asked, qPrintable(f.s.dialogs.Texts().join("\n")));
        // The refusal is No when the box offers No, and Cancel otherwise, as in an OK and Cancel
        // box.
        const int refusal = Message_Box_Answers(asked->style).contains(vbNo) ? vbNo : vbCancel;
        QCOMPARE(Default_Answer(asked->style), refusal);
        // Answered by its default, the question must leave the count as it was.
        QCOMPARE(f.s.Db().Scalar(kept).toInt(), before);
    }

    void keeping_what_was_typed_is_the_default_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("question");
        // Both questions offer Yes and No, and No must keep the typed text.
        QTest::newRow("leaving the composer") << "leave" << "Do you want to discard what you have typed?";
        QTest::newRow("a quote for the composer")
            << "quote" << "The e-mail composer holds an e-mail that has not been sent. Replace it with the quote?";
    }

    void keeping_what_was_typed_is_the_default()
    {
        QFETCH(QString, action);
        QFETCH(QString, question);
        Questions_Fixture f;
        f.Start();
        // Ann's row is selected and a new e-mail opened, so the composer is on show.
        auto* contacts = f.C<List_View>("ListContacts");
        Click_Row(contacts, contacts->Find_Key(Make_Contact_Key(f.ann)));
        Click_Tool(f.w, "ToolContactActions", "Send_Email");
        auto* subject = f.C<QLineEdit>("txtFrameEmailOutSubject");
        subject->setFocus();
        // Typing into the subject gives the composer unsent text to lose.
        QTest::keyClicks(subject, "Typed by hand");
        f.s.dialogs.press_default = true;

        if (action == "leave") {
            // A new e-mail would take the composer's place.
            Click_Tool(f.w, "ToolContactActions", "Send_Email");
        } else {
            // A quote for Ann carrying the fields the composer shows; it arrives while the typed
            // e-mail is still there.
            Quote_Email quote;
            quote.Contact_ID = f.ann;
            quote.Name = "Ann Abbot";
            quote.Address = "ann@example.com";
            quote.Subject = "Your quote";
            quote.Message = "A $10.00\r\n";
            // The call must return false once the question is answered with its default, No.
            QVERIFY(!static_cast<Main_Window_Planning*>(f.w)->Show_Quote_In_Composer(quote));
        }

        const Shown_Message* asked = f.s.dialogs.Last_Shown(question);
        QVERIFY2(asked, qPrintable(f.s.dialogs.Texts().join("\n")));
        // The box offers exactly Yes then No, in that order.
        QCOMPARE(Message_Box_Answers(asked->style), QList<int>({vbYes, vbNo}));
        QCOMPARE(Default_Answer(asked->style), int(vbNo));
        // The composer stays the detail frame and keeps the typed subject.
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameEmailOutView"));
        QCOMPARE(subject->text(), QString("Typed by hand"));
    }
};

WINDOW_TEST_MAIN(tst_deleting_questions)
#include "tst_deleting_questions.moc"
