// The event list's order as events come, and the event reader's commands:
// the reply in the composer with the quoted text, deleting the event or one
// of its files, and the printed reports of an event, of a contact's history
// and of a contact's details.

#include <QFileInfo>
#include <QSqlRecord>
#include <QtTest>

#include "core/Data_Access.h"
#include "core/Engine_Notifier.h"
#include "core/GlobalVariables.h"
#include "mainwindow/Event_History_List.h"
#include "mainwindow/Reply_Quote.h"
#include "platform/Dialogs.h"
#include "tests/mainwindow/Main_Window_Test_Support.h"
#include "tests/support/Report_Capture.h"
#include "tests/support/Window_Test_Main.h"

namespace {

// Ann has a city and notes for the details report; the default contact name set below is what a
// reply uses when she has no first name.
struct Reader_Fixture : Window_With_Mail_Store {
    qint64 ann = 0;

    Reader_Fixture()
    {
        ann = s.Db().Insert("INSERT INTO Contacts (FirstName, LastName, Email, City, Notes) VALUES ('Ann', 'Lee', "
                            "'ann@example.com', 'Springfield', 'Prefers calls')");
        s.Db().Execute("UPDATE Settings SET DefaultContactName = 'Customer'");
    }
    // Adds an incoming e-mail event for Ann at 09:00 on the given day of the month, using the same
    // value as its e-mail date, and returns its id. Read defaults to true; unread events are the
    // ones the list shows in bold.
    qint64 Add_Event(const QString& unique, const QString& subject, const QString& message, int day,
                     bool read = true)
    {
        return s.Db().Insert(
            "INSERT INTO Eventhistory (ContactID, EventDate, Event_Type, EventSubject, EventMessage, EventRead, "
            "Event_Unique_ID, Email_ID_Date, Sender) VALUES (?, ?, 'Email In', ?, ?, ?, ?, ?, 'ann@example.com')",
            {ann, QDateTime(QDate(2026, 12, day), QTime(9, 0)), subject, message, read, unique,
             QDateTime(QDate(2026, 12, day), QTime(9, 0))});
    }
    // A stuck file cannot be removed: a folder stands where it should be.
    QString Add_File(qint64 event, const QString& name, const QString& stored_as, bool stuck = false)
    {
        // For a stuck file, a file is written inside a folder named after stored_as and the
        // folder's path is taken instead, so the path names a directory that a file removal cannot
        // delete. Otherwise the file itself is written.
        const QString path = stuck
            ? QFileInfo(s.folder.Write_File("Attachments/" + stored_as + "/inside", "x")).absolutePath()
            : s.folder.Write_File("Attachments/" + stored_as, "data");
        // The row points at the stored path under the name shown to the user, and the two may
        // differ, as the two files named scan.pdf show below.
        s.Db().Execute("INSERT INTO Attachments (Link_ID, Link_Database, Attachment_Path_Name, "
                       "Attachment_Final_Name) VALUES (?, 'E', ?, ?)",
                       {event, path, name});
        // Marks the event as having files; deleting its files later leaves this flag as it is.
        s.Db().Execute("UPDATE Eventhistory SET Has_Attachments = 1 WHERE ID = ?", {event});
        return path;
    }
    List_View* Events() { return C<List_View>("ListEvents"); }
    // Positions are 1-based and count from the newest event.
    void Read(int position) { Click_Row(Events(), Events()->Row_At(position)); }
    // The reader's subject field, used to tell which event the reader shows.
    QString Reader_Subject() { return C<QLineEdit>("txtFrameEvent_Subject")->text(); }
};

} // namespace

class tst_event_reader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every reply starts with an empty line, then "> ", then the first line behind "> > " and each
    // later line behind "> ". For "Line one\r\nLine two" that gives four lines; empty text leaves
    // just the first three pieces.
    void the_reply_quote_marks_every_line()
    {
        const QStringList lines = Reply_Quote("Line one\r\nLine two").split("\r\n");
        QCOMPARE(lines, QStringList({"", "> ", "> > Line one", "> Line two"}));
        QCOMPARE(Reply_Quote(""), QString("\r\n> \r\n> > "));
    }

    void a_reply_opens_the_composer_quoted_and_addressed()
    {
        Reader_Fixture f;
        f.Add_Event("1", "Re: Hello", "Line one\r\nLine two", 1);
        // A template row gives the template list an entry to find.
        f.s.Db().Execute("INSERT INTO emailformats (FormatID) VALUES ('Welcome')");
        f.Start();
        // Files of an earlier message do not go with the reply.
        Click_Tool(f.w, "ToolContactActions", "Send_Email");
        // The queued answer is the file the add command receives, so the composer holds a file
        // before the reply.
        f.s.dialogs.file_answers << f.s.folder.Write_File("Documents/old.txt", "old");
        Click_Tool(f.w, "ToolEmailAttachmentActions", "Add");

        f.Read(1);
        Click_Tool(f.w, "ToolEventActions", "Reply");
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameEmailOutView"));
        QCOMPARE(f.C<QGroupBox>("frameEmailOutView")->title(), QString("Email Composer"));
        // "Re: " is added even when the subject already has one.
        QCOMPARE(f.C<QLineEdit>("txtFrameEmailOutSubject")->text(), QString("Re: Re: Hello"));
        // The quote's CRLF breaks come back from the text edit as single newlines, hence the split
        // on '\n'.
        QCOMPARE(f.C<QTextEdit>("txtFrameEmailOutMessage")->toPlainText().split('\n'),
                 QStringList({"", "> ", "> > Line one", "> Line two"}));
        QCOMPARE(f.C<QLineEdit>("txtFrameEmailOutAddress")->text(), QString("ann@example.com"));
        QCOMPARE(f.C<QLineEdit>("txtFrameEmailOutName")->text(), QString("Ann Lee"));
        QCOMPARE(f.C<QLineEdit>("txtFrameEmailOutContactID")->text(), QString::number(f.ann));
        // The file added earlier is gone from the reply.
        QCOMPARE(f.C<QComboBox>("ListEmailAttachments")->count(), 0);
        QVERIFY(f.C<QComboBox>("lstSendEmailTemplate")->findText("Welcome") >= 0);
        QVERIFY(f.C<QWidget>("lstSendEmailTemplate")->isVisible());

        // Without a first name the reply goes to the default name; it is sent like any e-mail.
        f.s.Db().Execute("UPDATE Contacts SET FirstName = '' WHERE ID = ?", {f.ann});
        // With the first name emptied, the reply's name falls back to the default the fixture set.
        f.Read(1);
        Click_Tool(f.w, "ToolEventActions", "Reply");
        QCOMPARE(f.C<QLineEdit>("txtFrameEmailOutName")->text(), QString("Customer"));
        Click_Tool(f.w, "ToolEmailComposer", "SendEmail");
        // Sending files the reply in the outbox under Ann's id, with no message shown.
        const QSqlRecord posted = f.s.Db().Select_First("SELECT * FROM Outbox");
        QCOMPARE(posted.value("Subject").toString(), QString("Re: Re: Hello"));
        QCOMPARE(posted.value("Out_Contact_ID").toLongLong(), f.ann);
        QVERIFY(f.s.dialogs.messages.isEmpty());
    }

    // A new event of the shown contact takes the place a refill gives it:
    // newest first by its date, after a sort by the user in the sort order.
    void a_new_event_takes_its_place_in_the_list_data()
    {
        // Each row says how the new event comes, an optional extra event, and the subjects
        // expected in column 3 from the top down.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("other");     // an event besides those of 1 and 2 December
        QTest::addColumn<QStringList>("listed");
        // The recorded call goes above the two seeded events.
        QTest::newRow("a recorded call") << "call" << "" << QStringList{"Called back", "Newer", "Older"};
        QTest::newRow("mail filed meanwhile")
            << "mail" << "" << QStringList{"Question about the blue sedan", "Newer", "Older"};
        // Dated ten days after now, the extra event stays above the call.
        QTest::newRow("below an event dated later") << "call" << "Dated later"
                                                    << QStringList{"Dated later", "Called back", "Newer", "Older"};
        // At the same moment as the call, the extra event goes below it: the newer entry wins the
        // tie.
        QTest::newRow("above one of the same moment") << "call" << "Same moment"
                                                      << QStringList{"Called back", "Same moment", "Newer", "Older"};
        // After a sort on the subject column, "Zoom call" sorts after "Older" whatever its date.
        QTest::newRow("sorted by subject") << "sorted call" << "" << QStringList{"Newer", "Older", "Zoom call"};
    }
    void a_new_event_takes_its_place_in_the_list()
    {
        QFETCH(QString, how);
        QFETCH(QString, other);
        QFETCH(QStringList, listed);
        Reader_Fixture f;
        // Ann's address is changed so the delivered message is filed as hers.
        f.s.Db().Execute("UPDATE Contacts SET Email = 'jane@example.com' WHERE ID = ?", {f.ann});
        f.Add_Event("1", "Older", "text", 1);
        f.Add_Event("2", "Newer", "text", 2);
        // The extra event takes unique id 3 and its date from the clock.
        if (!other.isEmpty())
            f.s.Db().Execute("INSERT INTO Eventhistory (ContactID, EventDate, Event_Type, EventSubject, "
                             "Event_Unique_ID, EventRead) VALUES (?, ?, 'Email In', ?, '3', 1)",
                             {f.ann, other == "Same moment" ? f.s.clock.Now() : f.s.clock.Now().addDays(10), other});
        f.Start();
        if (how.startsWith("sorted")) {
            // Column 3 holds the subjects.
            Click_Header(f.Events(), 3);
            QVERIFY(f.Events()->Is_Sorted());
        }
        if (how == "mail") {
            f.maildir.Deliver("plain.eml");
            // The mail menu files the delivered message while the list is shown.
            f.C<QAction>("mnu_Get_Mapi_Mail")->trigger();
        } else {
            Click_Tool_Menu(f.w, "ToolContactActions", "", "Record_Call_Out");
            // The sorted case uses "Zoom call" so that its place depends on the sort and not on
            // the date.
            f.C<QLineEdit>("txtFrameRecordCall_Subject")->setText(listed.contains("Zoom call") ? "Zoom call"
                                                                                                 : "Called back");
            Click_Tool(f.w, "ToolRecord", "Record");
        }
        // Each case adds one event, so the table holds as many events as the list.
        QCOMPARE(f.s.Db().Scalar("SELECT count(*) FROM Eventhistory").toInt(), listed.size());
        QCOMPARE(Column_Texts(f.Events(), 3), listed);
        // The next refill lists them alike.
        Control<Event_History_List>(f.w, "ListEvents")->Show_Contact_Events(f.ann);
        QCOMPARE(Column_Texts(f.Events(), 3), listed);
        QVERIFY2(f.s.dialogs.messages.isEmpty(), qPrintable(f.s.dialogs.Texts().join("\n")));
    }

    // A row shown anew (its files could not be filed) stays where it stands.
    void a_changed_row_keeps_its_place()
    {
        Reader_Fixture f;
        f.Add_Event("1", "Older", "text", 1);
        const qint64 middle = f.Add_Event("2", "Middle", "text", 2);
        // The middle event has a file, so its row starts with a clip icon.
        f.Add_File(middle, "a.pdf", "a.pdf");
        f.Add_Event("3", "Newer", "text", 3);
        f.Start();
        List_Row row;
        // The key is built to name Ann's middle row, and the texts are its date, type and subject.
        row.key = "evt2-:::-" + QString::number(f.ann);
        row.texts << "12/02/26 09:00:00" << "Email In" << "Middle";
        // The changed row from the engine replaces the listed one in place instead of being moved
        // by date.
        Q_EMIT Engine_Notices().Event_Row_Changed(row);
        QCOMPARE(Column_Texts(f.Events(), 3), QStringList({"Newer", "Middle", "Older"}));
        // The notice carries no icon, so the row shown anew drops its clip.
        QVERIFY(f.Events()->Row_At(2)->icon(0).isNull());
    }

    // The event is said to be gone; the reader keeps the event it showed, whose
    // commands still act on it.
    void an_event_gone_leaves_the_reader_as_it_was()
    {
        Reader_Fixture f;
        const qint64 older = f.Add_Event("1", "Older", "Old text", 1);
        f.Add_File(older, "price list.pdf", "price list.pdf");
        // The newest event is unread, so its row is bold.
        f.Add_Event("2", "Newest", "New text", 2, false);
        f.Start();
        // Row 2 is Older, which the reader then shows together with its file.
        f.Read(2);
        QCOMPARE(f.Reader_Subject(), QString("Older"));
        // The newest event is removed behind the window's back, so its row still stands in the
        // list.
        f.s.Db().Execute("DELETE FROM Eventhistory WHERE Event_Unique_ID = '2'");

        // Reading the gone row raises one error and leaves the reader's fields on Older.
        f.Read(1);
        QCOMPARE(f.s.dialogs.Texts(), QStringList({"Error in Display_Event_History. EOF Encountered!"}));
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameEventView"));
        QCOMPARE(f.C<QLineEdit>("txtFrameEvent_Date")->text(), QString("12/01/26 09:00:00"));
        QCOMPARE(f.C<QLineEdit>("txtFrameEvent_Type")->text(), QString("Email In"));
        QCOMPARE(f.Reader_Subject(), QString("Older"));
        QCOMPARE(f.C<QTextEdit>("txtFrameEvent_Message")->toPlainText(), QString("Old text"));
        // The id field still names Older, so the reader's commands act on it.
        QCOMPARE(f.C<QLineEdit>("txtEventID")->text(), QString::number(older));
        QCOMPARE(f.C<QComboBox>("ListEventAttachments")->currentText(), QString("price list.pdf"));
        // The row of the event that is gone stays as it was.
        QVERIFY(List_View::Is_Bold(f.Events()->Row_At(1), 1));
    }

    void deleting_an_event_shows_a_neighbour_data()
    {
        // Rows are 1-based, newest first.
        QTest::addColumn<int>("deleted");     // 1-based row, newest first
        QTest::addColumn<QString>("shown");   // the reader's subject afterwards
        QTest::newRow("the top row: the one below") << 1 << "Middle";
        QTest::newRow("a middle row: the one below") << 2 << "Oldest";
        QTest::newRow("the bottom row: the one above") << 3 << "Middle";
    }
    void deleting_an_event_shows_a_neighbour()
    {
        QFETCH(int, deleted);
        QFETCH(QString, shown);
        Reader_Fixture f;
        // All three events are unread, so the test can check that the neighbour is read after a
        // delete; only the newest has a file.
        f.Add_Event("1", "Oldest", "o", 1, false);
        f.Add_Event("2", "Middle", "m", 2, false);
        const qint64 newest = f.Add_Event("3", "Newest", "n", 3, false);
        const QString file = f.Add_File(newest, "photo.jpg", "photo.jpg");
        f.Start();
        // The key is taken before the delete, so the test can check afterwards that its row is
        // gone.
        const QString key = f.Events()->Key_At(deleted);
        f.Read(deleted);

        // Answering No deletes nothing.
        f.s.dialogs.answers << vbNo;
        Click_Tool(f.w, "ToolEventActions", "Delete");
        QCOMPARE(f.s.dialogs.Texts(), QStringList({"Do you want to delete the selected event?"}));
        QCOMPARE(f.Events()->Row_Count(), 3);

        // The second click has no No queued, so the event is deleted.
        Click_Tool(f.w, "ToolEventActions", "Delete");
        QCOMPARE(f.Events()->Row_Count(), 2);
        QVERIFY(!f.Events()->Find_Key(key));
        QCOMPARE(f.s.Db().Scalar("SELECT count(*) FROM Eventhistory").toInt(), 2);
        QCOMPARE(f.Reader_Subject(), shown);
        // The neighbour becomes the current row as well as the one shown in the reader.
        QCOMPARE(f.Events()->currentItem()->text(3), shown);
        // The neighbour shown is read now, in the list too.
        QVERIFY(!List_View::Is_Bold(f.Events()->currentItem(), 1));
        // Showing the neighbour marks it read in the table.
        QCOMPARE(f.s.Db().Scalar("SELECT EventRead FROM Eventhistory WHERE EventSubject = ?", {shown}).toInt(), 1);
        // The file goes only with its own event: deleting row 1 removes it, and deleting the other
        // rows leaves it.
        QCOMPARE(QFileInfo::exists(file), deleted != 1);
    }

    void deleting_the_only_event_or_one_no_longer_listed_empties_the_reader()
    {
        Reader_Fixture f;
        // Bob's events reuse the unique ids 1 and 2.
        const qint64 bob = f.s.Db().Insert("INSERT INTO Contacts (FirstName, LastName) VALUES ('Bob', 'Zed')");
        f.Add_Event("1", "Only one", "text", 1);
        f.s.Db().Execute("INSERT INTO Eventhistory (ContactID, Event_Type, EventSubject, Event_Unique_ID, EventRead) "
                         "VALUES (?, 'Email In', 'Bob 1', '1', 1), (?, 'Email In', 'Bob 2', '2', 1)",
                         {bob, bob});
        f.Start();
        f.Read(1);
        Click_Tool(f.w, "ToolEventActions", "Delete");
        // With the only event gone, the list is empty and the reader blank.
        QCOMPARE(f.Events()->Row_Count(), 0);
        QVERIFY(f.Reader_Subject().isEmpty());
        QVERIFY(f.C<QTextEdit>("txtFrameEvent_Message")->toPlainText().isEmpty());

        // The reader shows one of Ann's events while the list shows Bob's: the
        // rows of the list are not touched (the same unique ids stand there).
        f.Add_Event("2", "Ann again", "text", 2);
        // Ann's new event has unique id 2, the same as Bob's second. The reader is given Ann's
        // event, and then the list is refilled with Bob's.
        f.w->Contact_On_Display->Show_Current_Contact_Record(f.ann);
        Control<Event_History_List>(f.w, "ListEvents")->Show_Contact_Events(f.ann);
        f.Read(1);
        Control<Event_History_List>(f.w, "ListEvents")->Show_Contact_Events(bob);
        // The delete removes Ann's event; Bob's row with the same unique id stays, as the asserts
        // check.
        Click_Tool(f.w, "ToolEventActions", "Delete");
        QCOMPARE(Column_Texts(f.Events(), 3), QStringList({"Bob 2", "Bob 1"}));
        QVERIFY(f.Reader_Subject().isEmpty());
        QCOMPARE(f.s.Db().Scalar("SELECT count(*) FROM Eventhistory WHERE ContactID = ?", {f.ann}).toInt(), 0);
        QCOMPARE(f.s.Db().Scalar("SELECT count(*) FROM Eventhistory WHERE ContactID = ?", {bob}).toInt(), 2);
    }

    // A file that cannot be removed once the event's rows are gone: the event
    // leaves the list and the reader, and the file is named once. A delete
    // the database refuses keeps the event listed, shown and whole.
    void a_delete_shows_what_became_of_the_event_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("file left behind") << false;
        QTest::newRow("delete refused") << true;
    }
    void a_delete_shows_what_became_of_the_event()
    {
        QFETCH(bool, refused);
        Reader_Fixture f;
        f.Add_Event("1", "Older", "o", 1);
        const qint64 newest = f.Add_Event("2", "Newest", "n", 2);
        // The stuck file's path is a folder, so removing it fails.
        const QString stuck = f.Add_File(newest, "stuck.pdf", "stuck.pdf", true);
        // The trigger aborts each delete on Eventhistory with its own message, so the database
        // refuses the delete.
        if (refused)
            f.s.Db().Execute("CREATE TRIGGER full BEFORE DELETE ON Eventhistory "
                             "BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
        f.Start();
        f.Read(1);
        QCOMPARE(f.Reader_Subject(), QString("Newest"));

        Click_Tool(f.w, "ToolEventActions", "Delete");
        QCOMPARE(f.s.dialogs.messages.size(), 2);   // the question, then one failure
        const QString said = f.s.dialogs.messages.last().text;
        // When refused, both the event and its attachment row stay; otherwise both go, while the
        // folder remains either way.
        QCOMPARE(f.s.Db().Scalar("SELECT count(*) FROM Eventhistory WHERE ID = ?", {newest}).toInt(), refused ? 1 : 0);
        QCOMPARE(f.s.Db().Scalar("SELECT count(*) FROM Attachments").toInt(), refused ? 1 : 0);
        QVERIFY(QFileInfo::exists(stuck));
        if (refused) {
            // Only the start is compared; the rest is the database's text.
            QVERIFY2(said.startsWith("Error on open temp record. msg: "), qPrintable(said));
            QCOMPARE(Column_Texts(f.Events(), 3), QStringList({"Newest", "Older"}));
            QCOMPARE(f.Reader_Subject(), QString("Newest"));
        } else {
            // The failure names the stuck path once.
            QCOMPARE(said, "Error on Delete Attachments. msg: Could not delete " + stuck);
            QCOMPARE(Column_Texts(f.Events(), 3), QStringList({"Older"}));
            // The reader moves on to the remaining event.
            QCOMPARE(f.Reader_Subject(), QString("Older"));
        }
    }

    // Its row is gone: the entry leaves the list, and the file left is said.
    void an_attachment_whose_file_cannot_be_removed_leaves_the_list()
    {
        Reader_Fixture f;
        const qint64 event = f.Add_Event("1", "Files", "text", 1);
        const QString stuck = f.Add_File(event, "stuck.pdf", "stuck.pdf", true);
        f.Add_File(event, "kept.pdf", "kept.pdf");
        f.Start();
        f.Read(1);
        auto* files = f.C<QComboBox>("ListEventAttachments");
        QCOMPARE(files->count(), 2);
        // Index 0 is the stuck file, since kept.pdf is what remains.
        files->setCurrentIndex(0);
        Click_Tool_Menu(f.w, "ToolEventAttachmentActions", "", "Delete");
        // One message names the path, yet the row goes.
        QCOMPARE(f.s.dialogs.Texts(), QStringList{"Error on Delete Attachment: Could not delete " + stuck});
        QCOMPARE(files->count(), 1);
        QCOMPARE(files->itemText(0), QString("kept.pdf"));
        // The table keeps only the row of the kept file.
        QCOMPARE(f.s.Db().Scalar("SELECT Attachment_Final_Name FROM Attachments").toString(), QString("kept.pdf"));
    }

    void an_attachment_is_deleted_with_its_file()
    {
        Reader_Fixture f;
        const qint64 event = f.Add_Event("1", "Files", "text", 1);
        // Two files of one name: the one chosen goes.
        const QString first = f.Add_File(event, "scan.pdf", "scan.pdf");
        const QString second = f.Add_File(event, "scan.pdf", "0scan.pdf");
        f.Start();
        f.Read(1);
        auto* files = f.C<QComboBox>("ListEventAttachments");
        QCOMPARE(files->count(), 2);
        files->setCurrentIndex(1);
        Click_Tool_Menu(f.w, "ToolEventAttachmentActions", "", "Delete");
        QCOMPARE(files->count(), 1);
        QVERIFY(QFileInfo::exists(first));
        QVERIFY(!QFileInfo::exists(second));
        // The first file's row remains.
        QCOMPARE(f.s.Db().Scalar("SELECT Attachment_Path_Name FROM Attachments").toString(), first);

        // The remaining file is current after the first delete, so the same command removes it.
        Click_Tool_Menu(f.w, "ToolEventAttachmentActions", "", "Delete");
        QCOMPARE(files->count(), 0);
        QVERIFY(!QFileInfo::exists(first));
        // The list stays in sight, empty; the event keeps its clip.
        QVERIFY(files->isVisible());
        QCOMPARE(f.s.Db().Scalar("SELECT Has_Attachments FROM Eventhistory").toInt(), 1);
        // With no file left, the command asks for a selection instead.
        Click_Tool_Menu(f.w, "ToolEventAttachmentActions", "", "Delete");
        QCOMPARE(f.s.dialogs.Texts(), QStringList({"First select the attachment to remove."}));
    }

    void the_printed_event_and_history_hold_the_events_in_order()
    {
        Reader_Fixture f;
        Captured_Reports reports;
        // The message holds angle brackets and a CRLF, which the report must escape and turn into
        // a line break.
        f.Add_Event("1", "Asked for a brochure", "Please send <the> brochure.\r\nThanks", 1);
        f.Add_Event("2", "Booked a test drive", "Friday at 10", 5);
        f.Start();

        // PrintAll prints Ann's history.
        Click_Tool_Menu(f.w, "ToolContactActions", "Print", "PrintAll");
        QTRY_COMPARE(reports.reports.size(), 1);
        const QString html = reports.Last_Html();
        QVERIFY(html.contains("Ann Lee &lt;ann@example.com&gt;"));
        QVERIFY(html.contains("Please send &lt;the&gt; brochure.<br>Thanks"));
        // The newer event must come first, and neither may sit at the very start of the page.
        const int newer = html.indexOf("Booked a test drive");
        const int older = html.indexOf("Asked for a brochure");
        QVERIFY(newer > 0 && older > newer);
        // Event dates show as month/day/two-digit year followed by the time.
        QVERIFY(html.contains("12/05/26 09:00:00"));

        // The event reader prints its one event.
        f.Read(2);
        // Row 2 is the older event, so only that event is printed.
        Click_Tool(f.w, "ToolEventActions", "Print");
        QTRY_COMPARE(reports.reports.size(), 2);
        QCOMPARE(reports.reports.last().title, QString("Event"));
        QVERIFY(reports.Last_Html().contains("Asked for a brochure"));
        QVERIFY(!reports.Last_Html().contains("Booked a test drive"));

        // The details printout: the contact's fields, no events.
        Click_Tool(f.w, "ToolContactActions", "Print");
        QTRY_COMPARE(reports.reports.size(), 3);
        QCOMPARE(reports.reports.last().title, QString("Contact Details"));
        // The city and notes come from the fixture's contact row.
        QVERIFY(reports.Last_Html().contains("Springfield"));
        QVERIFY(reports.Last_Html().contains("Prefers calls"));
        QVERIFY(!reports.Last_Html().contains("Booked a test drive"));
        QVERIFY(f.s.dialogs.messages.isEmpty());

        // A contact without events has no history to print.
        f.s.Db().Execute("DELETE FROM Eventhistory");
        // With no events, no history report is built: a message is shown and the report count
        // stays at three.
        Click_Tool_Menu(f.w, "ToolContactActions", "Print", "PrintAll");
        QTRY_COMPARE(f.s.dialogs.Texts(), QStringList({"This contact has no events to print."}));
        QCOMPARE(reports.reports.size(), 3);
    }
};

WINDOW_TEST_MAIN(tst_event_reader)
#include "tst_event_reader.moc"
