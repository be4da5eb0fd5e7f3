// The record frame and the to-do page: recording calls and custom events
// with their files, the to-do list's fill, choosing and completing its
// entries, and deleting a contact's outbox entries.

#include <QFileInfo>
#include <QSqlRecord>
#include <QtTest>

#include "core/Data_Access.h"
#include "core/GlobalVariables.h"
#include "core/List_Rows.h"
#include "mainwindow/frames/Record_Call_Frame.h"
#include "mainwindow/pages/ToDo_Page.h"
#include "platform/Dialogs.h"
#include "tests/mainwindow/Main_Window_Test_Support.h"
#include "tests/support/Window_Test_Main.h"

namespace G = GlobalVariables;

namespace {

// Seeds two contacts, Ann with product Car and Bob with Van, and gives helpers that post outbox
// entries and their files straight to the database and read a contact's history back; the tests
// add their entries before Start.
struct Record_Fixture : Window_With_Mail_Store {
    // Row IDs of the seeded contacts; tests delete these rows to make a contact gone.
    qint64 ann = 0;
    qint64 bob = 0;
    QDateTime base = s.clock.Now();   // the entries are posted and due relative to it

    Record_Fixture()
    {
        ann = s.Db().Insert("INSERT INTO Contacts (FirstName, LastName, Email, Product) "
                            "VALUES ('Ann', 'Abbot', 'ann@example.com', 'Car')");
        bob = s.Db().Insert("INSERT INTO Contacts (FirstName, LastName, Email, Product) "
                            "VALUES ('Bob', 'Brown', 'bob@example.com', 'Van')");
    }
    List_View* ToDo() { return C<List_View>("ListToDo"); }
    List_View* Events() { return C<List_View>("ListEvents"); }

    // An outbox entry posted some minutes before the base moment, due some hours after it.
    qint64 Add_Entry(qint64 contact, const QString& type, const QString& subject, int sent_minutes_ago,
                     int due_hours, int step = 0)
    {
        const QDateTime now = base;
        // The binds follow the placeholders in order: contact, type, step, subject, message, due,
        // posted. Every entry is filed under product Car, even Bob's. Example: Add_Entry(bob,
        // "Call Out", "Sooner", 9, 1) is due base plus 3600 s and posted base minus 540 s.
        return s.Db().Insert(
            "INSERT INTO Outbox (Out_Contact_ID, Product_Name, Out_Event_Type, Out_Timeline_Event_Number, ToEmail, "
            "ToEmailName, Subject, Message, FromEmail, FromEmailName, Date_To_Execute_Event, Date_Sent_To_Outbox, "
            "Lead_Time) VALUES (?, 'Car', ?, ?, 'x@example.com', 'X', ?, ?, 'me@x', 'Me', ?, ?, 0)",
            {contact, type, step, subject, "About " + subject, now.addSecs(3600 * due_hours),
             now.addSecs(-60 * sent_minutes_ago)});
    }
    QString Add_Entry_File(qint64 outbox_id, const QString& name)
    {
        // A real file is written under the test folder so tests can check whether it is removed or
        // kept with its entry.
        const QString path = s.folder.Write_File("Attachments/" + name, "data");
        s.Db().Insert("INSERT INTO Outbox_Attachments (Outbox_ID, Attachment_Path, Attachment_Name) VALUES (?, ?, ?)",
                      {outbox_id, path, name});
        return path;
    }
    // The to-do page is tab number 2 of TabStrip1_Click; 4 opens the outbox list.
    void Open_ToDo_Tab() { w->TabStrip1_Click(2); }
    // Column 4 of the to-do list holds the subject, read in list order.
    QStringList Listed_Subjects() { return Column_Texts(ToDo(), 4); }
    QList<QSqlRecord> History(qint64 contact)
    {
        // Ordered by ID, so the first row is the earliest recorded and last() the newest.
        return s.Db().Select("SELECT * FROM Eventhistory WHERE ContactID = ? ORDER BY ID", {contact});
    }
};

} // namespace

// Each test builds its own Record_Fixture and calls Start before touching the window.
class tst_record_todo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One row per way into the record frame: the tool menu key, the event type it stores, the
    // frame header, and whether the custom-event controls show.
    void recording_adds_a_read_event_and_returns_to_the_details_data()
    {
        QTest::addColumn<QString>("menu_key");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("header");
        QTest::addColumn<bool>("custom");
        QTest::newRow("outgoing call") << "Record_Call_Out" << "Outgoing Call" << "Record Outgoing Call" << false;
        QTest::newRow("incoming call") << "Record_Call_In" << "Incoming Call" << "Record Incoming Call" << false;
        QTest::newRow("custom event") << "Custom_Event" << "Custom Event" << "Create Custom Event" << true;
    }
    void recording_adds_a_read_event_and_returns_to_the_details()
    {
        QFETCH(QString, menu_key);
        QFETCH(QString, type);
        QFETCH(QString, header);
        QFETCH(bool, custom);
        Record_Fixture f;
        f.Start();
        // The menu opens the frame for the current contact, which is Ann here, since the history
        // is read for f.ann.
        Click_Tool_Menu(f.w, "ToolContactActions", "", menu_key);
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameRecordCall"));
        QCOMPARE(f.C<QLabel>("lblRecordCall_MainHeader")->text(), header);
        // The custom-event name, its file combo and its label show only for the custom event row.
        for (const char* control : {"txtRecord_Custom_Event", "Combo_Record_Custom_Attachments", "lblCustomEventLabel"})
            QCOMPARE(f.C<QWidget>(control)->isVisibleTo(f.w), custom);
        // The due date field stays hidden when a call or event is recorded by hand; a chosen to-do
        // entry shows it.
        QVERIFY(!f.C<QWidget>("txtFrameRecordCall_Date_to_Be_Executed")->isVisibleTo(f.w));

        QStringList files;
        if (custom) {
            files << f.s.folder.Write_File("Documents/one.txt", "1") << f.s.folder.Write_File("Documents/two.txt", "2")
                  << f.s.folder.Write_File("Documents/three.txt", "3");
            // The three Add clicks take these queued file answers; the names list below checks
            // they are stored as one.txt, two.txt, three.txt in that order.
            f.s.dialogs.file_answers = files;
            for (int i = 0; i < 3; ++i)
                Click_Tool(f.w, "ToolCustomCreateAttachment", "Add");
        }
        f.C<QLineEdit>("txtFrameRecordCall_Subject")->setText("Called back");
        f.C<QPlainTextEdit>("txtFrameRecordCall_Message")->setPlainText("Wants a test drive\non Friday");
        Click_Tool(f.w, "ToolRecord", "Record");

        const QList<QSqlRecord> history = f.History(f.ann);
        QCOMPARE(history.size(), 1);
        const QSqlRecord& e = history[0];
        QCOMPARE(e.value("Event_Type").toString(), type);
        QCOMPARE(e.value("EventSubject").toString(), QString("Called back"));
        QCOMPARE(e.value("EventMessage").toString(), QString("Wants a test drive\non Friday"));
        QCOMPARE(e.value("Event_Product").toString(), QString("Car"));
        QCOMPARE(e.value("Timeline_Step_Number").toInt(), 0);
        QCOMPARE(e.value("Sender").toString(), QString(""));
        // The event is stored already read, so the contact's count of pending events to read stays
        // 0.
        QCOMPARE(e.value("EventRead").toInt(), 1);
        // Both dates hold the same text, and it reads back as the fixture clock's now.
        QCOMPARE(e.value("EventDate").toString(), e.value("Email_ID_Date").toString());
        QCOMPARE(Db_To_Date(e.value("EventDate")), f.s.clock.Now());
        QCOMPARE(e.value("Has_Attachments").toInt(), custom ? 1 : 0);
        QCOMPARE(f.s.Db().Scalar("SELECT Pending_Events_To_Read FROM Contacts WHERE ID = ?", {f.ann}).toInt(), 0);
        QVERIFY(f.s.dialogs.messages.isEmpty());
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameContactDetails"));

        // Its list row comes at once, with the clip when it has files.
        QCOMPARE(f.Events()->Row_Count(), 1);
        // Row_At counts from 1. Column 2 shows the type, column 0 carries the clip icon only for
        // an event with files, and the row is not bold as the event is read.
        QCOMPARE(f.Events()->Row_At(1)->text(2), type);
        QCOMPARE(f.Events()->Row_At(1)->icon(0).isNull(), !custom);
        QVERIFY(!List_View::Is_Bold(f.Events()->Row_At(1), 1));

        // Stored files are linked by the event's ID with Link_Database 'E'; rowid order keeps the
        // order they were added.
        const QList<QSqlRecord> stored = f.s.Db().Select(
            "SELECT Attachment_Final_Name, Attachment_Path_Name FROM Attachments WHERE Link_ID = ? AND "
            "Link_Database = 'E' ORDER BY rowid",
            {e.value("ID")});
        QStringList names;
        for (const QSqlRecord& row : stored) {
            names << row.value(0).toString();
            // Each stored path must exist on disk, not only in the table.
            QVERIFY(QFileInfo::exists(row.value(1).toString()));
        }
        QCOMPARE(names, custom ? QStringList({"one.txt", "two.txt", "three.txt"}) : QStringList());
        // The frame's file combo is emptied after recording, so the next event starts without
        // files.
        QCOMPARE(f.C<QComboBox>("Combo_Record_Custom_Attachments")->count(), 0);
    }

    void a_custom_events_name_leads_its_subject_and_its_files_stay_its_own()
    {
        Record_Fixture f;
        f.Start();
        Click_Tool_Menu(f.w, "ToolContactActions", "", "Custom_Event");
        f.C<QLineEdit>("txtRecord_Custom_Event")->setText("Test drive");
        f.C<QLineEdit>("txtFrameRecordCall_Subject")->setText("Focus, red");
        f.s.dialogs.file_answers << f.s.folder.Write_File("Documents/licence.jpg", "JPG");
        Click_Tool(f.w, "ToolCustomCreateAttachment", "Add");
        // Left without Record or Cancel: a call recorded next takes none of its files.
        Click_Tool_Menu(f.w, "ToolContactActions", "", "Record_Call_Out");
        f.C<QLineEdit>("txtFrameRecordCall_Subject")->setText("Quick call");
        Click_Tool(f.w, "ToolRecord", "Record");
        // The outgoing call stored one history row with no files, and Attachments is empty:
        // licence.jpg stayed with the abandoned custom event.
        QCOMPARE(f.History(f.ann).size(), 1);
        QCOMPARE(f.History(f.ann)[0].value("Has_Attachments").toInt(), 0);
        QCOMPARE(f.s.Db().Scalar("SELECT count(*) FROM Attachments").toInt(), 0);

        Click_Tool_Menu(f.w, "ToolContactActions", "", "Custom_Event");
        // Reopening the custom event starts with an empty name; the earlier Test drive was not
        // kept.
        QVERIFY(f.C<QLineEdit>("txtRecord_Custom_Event")->text().isEmpty());
        f.C<QLineEdit>("txtRecord_Custom_Event")->setText("Test drive");
        f.C<QLineEdit>("txtFrameRecordCall_Subject")->setText("Focus, red");
        Click_Tool(f.w, "ToolRecord", "Record");
        // The name leads the subject: 'Test drive' and 'Focus, red' give 'Test drive - Focus,
        // red'.
        QCOMPARE(f.History(f.ann).last().value("EventSubject").toString(), QString("Test drive - Focus, red"));
        QCOMPARE(f.History(f.ann).last().value("Event_Type").toString(), QString("Custom Event"));
    }

    void an_event_for_a_contact_gone_stores_no_files_and_keeps_the_frame()
    {
        Record_Fixture f;
        f.Start();
        Click_Tool_Menu(f.w, "ToolContactActions", "", "Custom_Event");
        f.s.dialogs.file_answers << f.s.folder.Write_File("Documents/a.txt", "a");
        Click_Tool(f.w, "ToolCustomCreateAttachment", "Add");
        // The contact disappears after the file is chosen, so Record finds no contact to write to.
        f.s.Db().Execute("DELETE FROM Contacts WHERE ID = ?", {f.ann});
        Click_Tool(f.w, "ToolRecord", "Record");
        QCOMPARE(f.s.dialogs.Texts(),
                 QStringList({"Event history was not added to non-existent contact #: " + QString::number(f.ann)}));
        // Neither the file rows nor the history row are written when the contact is missing.
        QCOMPARE(f.s.Db().Scalar("SELECT count(*) FROM Attachments").toInt(), 0);
        QCOMPARE(f.s.Db().Scalar("SELECT count(*) FROM Eventhistory").toInt(), 0);
        // The frame stays open with its one file still listed, so nothing entered is lost.
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameRecordCall"));
        QCOMPARE(f.C<QComboBox>("Combo_Record_Custom_Attachments")->count(), 1);
    }

    void a_to_do_whose_contact_is_gone_stays_in_the_outbox()
    {
        Record_Fixture f;
        // Bob's entry with one file, due an hour after the base moment; it is the list's only row.
        const qint64 entry = f.Add_Entry(f.bob, "Call Out", "Call Bob", 10, 1);
        const QString file = f.Add_Entry_File(entry, "offer.pdf");
        f.Start();
        f.Open_ToDo_Tab();
        Click_Row(f.ToDo(), f.ToDo()->Row_At(1));
        // The contact goes between choosing the entry and recording it.
        f.s.Db().Execute("DELETE FROM Contacts WHERE ID = ?", {f.bob});
        Click_Tool(f.w, "ToolRecord", "Record");
        QCOMPARE(f.s.dialogs.Texts(),
                 QStringList({"Event history was not added to non-existent contact #: " + QString::number(f.bob)}));
        // The refused record leaves the outbox row, its file and its list row in place.
        QCOMPARE(f.s.Db().Scalar("SELECT count(*) FROM Outbox").toInt(), 1);
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(f.ToDo()->Row_Count(), 1);
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameRecordCall"));
    }

    void cancel_empties_the_frame_and_shows_the_contact()
    {
        Record_Fixture f;
        f.Start();
        Click_Tool_Menu(f.w, "ToolContactActions", "", "Custom_Event");
        f.C<QLineEdit>("txtFrameRecordCall_Subject")->setText("Never mind");
        f.C<QLineEdit>("txtRecord_Custom_Event")->setText("Name");
        f.s.dialogs.file_answers << f.s.folder.Write_File("Documents/a.txt", "a");
        Click_Tool(f.w, "ToolCustomCreateAttachment", "Add");
        // Cancel drops the chosen file without storing it; the checks confirm no history row is
        // written.
        Click_Tool(f.w, "ToolRecord", "Cancel");
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameContactDetails"));
        QVERIFY(f.C<QLineEdit>("txtFrameRecordCall_Subject")->text().isEmpty());
        QVERIFY(f.C<QLineEdit>("txtRecord_Custom_Event")->text().isEmpty());
        QCOMPARE(f.C<QComboBox>("Combo_Record_Custom_Attachments")->count(), 0);
        QCOMPARE(f.s.Db().Scalar("SELECT count(*) FROM Eventhistory").toInt(), 0);
    }

    void the_first_visit_fills_the_to_do_list_by_due_date()
    {
        Record_Fixture f;
        // Ann gets one read history row, so her events list shows one row after Start; the zero
        // after the visit shows that list was emptied.
        f.s.Db().Execute("INSERT INTO Eventhistory (ContactID, Event_Type, Event_Unique_ID, EventRead) "
                         "VALUES (?, 'Email In', '5', 1)", {f.ann});
        // Four entries: a To Do due +5 h, a Call Out due +1 h, an Email Out due now, and a To Do
        // for contact 999, which does not exist.
        f.Add_Entry(f.ann, "To Do", "Later", 10, 5);
        f.Add_Entry(f.bob, "Call Out", "Sooner", 9, 1);
        f.Add_Entry(f.bob, "Email Out", "Not a to-do", 8, 0);
        f.Add_Entry(999, "To Do", "Contact gone", 7, 0);
        f.Start();
        QCOMPARE(f.Events()->Row_Count(), 1);
        f.Open_ToDo_Tab();
        QVERIFY(G::ToDo_List_Loaded);
        // Ordered by due date, so Sooner at +1 h comes before Later at +5 h; the e-mail and the
        // entry with no contact are left out.
        QCOMPARE(f.Listed_Subjects(), QStringList({"Sooner", "Later"}));
        const List_Item* first = f.ToDo()->Row_At(1);
        QCOMPARE(first->text(1), QString("Bob"));
        QCOMPARE(first->text(2), QString("Brown"));
        QCOMPARE(first->text(3), QString("Call Out"));
        // Column 5 shows the due moment, base plus 3600 s, as MM/dd/yy HH:mm:ss.
        QCOMPARE(first->text(5), f.base.addSecs(3600).toString("MM/dd/yy HH:mm:ss"));
        QVERIFY(!first->icon(0).isNull());
        // No entry is chosen yet: no contact's events are shown.
        QCOMPARE(f.Events()->Row_Count(), 0);
        // The contact side stays; a second visit does not fill again.
        QVERIFY(f.C<QWidget>("frameContact_Top_Screen")->isVisible());
        f.w->TabStrip1_Click(1);
        f.Open_ToDo_Tab();
        // Still two rows, not four: the second visit did not append another fill.
        QCOMPARE(f.ToDo()->Row_Count(), 2);
    }

    // The list cannot be read: said, and the page stays; the next visit fills it.
    void a_to_do_list_that_cannot_be_read_is_said()
    {
        Record_Fixture f;
        f.Add_Entry(f.ann, "To Do", "Later", 10, 5);
        f.Start();
        {
            // An exclusive lock held by another connection makes the fill fail with 'database is
            // locked'; the lock ends with this block, before the retry.
            Database_Held_Elsewhere held(f.s.folder.Database_File(), "EXCLUSIVE");
            QVERIFY(held.Held());
            f.Open_ToDo_Tab();
        }
        QCOMPARE(f.s.dialogs.Texts(), QStringList{"Error on TabStrip1_Click: database is locked"});
        // The tab does not change: tab number 1 and tab bar index 0 both name the first tab, one
        // counting from 1 and the other from 0.
        QCOMPARE(f.w->Current_Tab_Number(), 1);
        // The loaded flag stays false, and the next visit, without the lock, fills the list.
        QVERIFY(!G::ToDo_List_Loaded);
        QCOMPARE(f.C<QTabBar>("TabStrip1")->currentIndex(), 0);
        f.Open_ToDo_Tab();
        QCOMPARE(f.Listed_Subjects(), QStringList{"Later"});
    }

    void choosing_an_entry_shows_it_beside_its_contact()
    {
        Record_Fixture f;
        // Ann's To Do is due +1 h at step 3 and Bob's Call Out +2 h at step 4, so by due date row
        // 1 is Ann's and row 2 is Bob's.
        f.Add_Entry(f.ann, "To Do", "Send the brochure", 10, 1, 3);
        f.Add_Entry(f.bob, "Call Out", "Call about the van", 9, 2, 4);
        f.s.Db().Execute("INSERT INTO Eventhistory (ContactID, Event_Type, Event_Unique_ID, EventRead) "
                         "VALUES (?, 'Email In', '7', 1)", {f.bob});
        f.Start();
        f.Open_ToDo_Tab();
        // Choosing row 2 loads Bob's entry: Call Out gives the outgoing call header, the message
        // is the About text Add_Entry wrote, the step is 4 and the due moment base plus 7200 s.
        Click_Row(f.ToDo(), f.ToDo()->Row_At(2));
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameRecordCall"));
        QCOMPARE(f.C<QLineEdit>("txtContact_ID")->text(), QString::number(f.bob));
        QCOMPARE(f.C<QLabel>("lblRecordCall_MainHeader")->text(), QString("Record Outgoing Call"));
        QCOMPARE(f.C<QLineEdit>("txtFrameRecordCall_Type")->text(), QString("Call Out"));
        QCOMPARE(f.C<QLineEdit>("txtFrameRecordCall_Subject")->text(), QString("Call about the van"));
        QCOMPARE(f.C<QPlainTextEdit>("txtFrameRecordCall_Message")->toPlainText(), QString("About Call about the van"));
        QCOMPARE(f.C<QLineEdit>("txtFrameRecordCall_Timeline")->text(), QString("4"));
        QVERIFY(f.C<QWidget>("txtFrameRecordCall_Date_to_Be_Executed")->isVisible());
        QCOMPARE(f.C<QLineEdit>("txtFrameRecordCall_Date_to_Be_Executed")->text(),
                 f.base.addSecs(7200).toString("MM/dd/yy HH:mm:ss"));
        QVERIFY(!f.C<QWidget>("txtRecord_Custom_Event")->isVisible());
        // Bob's one read history row is listed beside the entry.
        QCOMPARE(f.Events()->Row_Count(), 1);

        Click_Row(f.ToDo(), f.ToDo()->Row_At(1));
        QCOMPARE(f.C<QLabel>("lblRecordCall_MainHeader")->text(), QString("To Do"));
        QCOMPARE(f.C<QLineEdit>("txtFrameRecordCall_Type")->text(), QString("To Do"));
        // Ann has no history, so her events list is empty.
        QCOMPARE(f.Events()->Row_Count(), 0);

        // An entry whose contact has gone meanwhile is said and not shown.
        f.s.Db().Execute("DELETE FROM Contacts WHERE ID = ?", {f.bob});
        // Bob is gone, so choosing his row is refused with a message and the frame keeps Ann's
        // entry.
        Click_Row(f.ToDo(), f.ToDo()->Row_At(2));
        QCOMPARE(f.s.dialogs.Texts(), QStringList({"The contact related to this Todo no longer exists!"}));
        QCOMPARE(f.C<QLineEdit>("txtFrameRecordCall_Subject")->text(), QString("Send the brochure"));
    }

    void recording_an_entry_completes_it_and_shows_the_next_data()
    {
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("shown_next");   // empty: the contact details
        QTest::addColumn<int>("entries");
        // By due date the rows are First, Second, Third; recording row 1 shows the row below,
        // Second, recording row 3 the row above, also Second, and a single entry leaves no next,
        // so the details show.
        QTest::newRow("first of three: the one below") << 1 << "Second" << 3;
        QTest::newRow("last of three: the one above") << 3 << "Second" << 3;
        QTest::newRow("the only one: the details") << 1 << "" << 1;
    }
    void recording_an_entry_completes_it_and_shows_the_next()
    {
        QFETCH(int, chosen);
        QFETCH(QString, shown_next);
        QFETCH(int, entries);
        Record_Fixture f;
        const QStringList subjects = {"First", "Second", "Third"};
        QList<qint64> ids;
        for (int i = 0; i < entries; ++i)
            ids << f.Add_Entry(i == 1 ? f.bob : f.ann, i == 0 ? "Call Out" : "To Do", subjects[i], 10 - i, i + 1, 5);
        // Only the chosen entry gets a file, so the checks below see it removed with that entry.
        const QString file = f.Add_Entry_File(ids[chosen - 1], "brochure.pdf");
        f.Start();
        f.Open_ToDo_Tab();
        Click_Row(f.ToDo(), f.ToDo()->Row_At(chosen));
        // The contact shown for the chosen entry is read back so the history is checked for that
        // contact.
        const qint64 contact = f.C<QLineEdit>("txtContact_ID")->text().toLongLong();
        Click_Tool(f.w, "ToolRecord", "Record");

        const QList<QSqlRecord> history = f.History(contact);
        QCOMPARE(history.size(), 1);
        // Each is done under its outbox type, counted so, and keeps its step.
        const QString type = chosen == 1 ? "Call Out" : "To Do";
        QCOMPARE(history[0].value("Event_Type").toString(), type);
        // Stats gets one count under 'Event History: ' plus the type, and no other event-history
        // stats row exists.
        QCOMPARE(f.s.Db().Scalar("SELECT NumOfEvents FROM Stats WHERE Event = ?", {"Event History: " + type}).toInt(), 1);
        QCOMPARE(f.s.Db().Scalar("SELECT count(*) FROM Stats WHERE Event LIKE 'Event History: %'").toInt(), 1);
        QCOMPARE(history[0].value("Timeline_Step_Number").toInt(), 5);
        QCOMPARE(history[0].value("EventSubject").toString(), subjects[chosen - 1]);
        // The completed entry is gone from the outbox along with its file rows and its file, while
        // the others stay.
        QVERIFY(f.s.Db().Select_First("SELECT ID FROM Outbox WHERE ID = ?", {ids[chosen - 1]}).isEmpty());
        QCOMPARE(f.s.Db().Scalar("SELECT count(*) FROM Outbox").toInt(), entries - 1);
        QCOMPARE(f.s.Db().Scalar("SELECT count(*) FROM Outbox_Attachments").toInt(), 0);
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(!f.Listed_Subjects().contains(subjects[chosen - 1]));
        if (shown_next.isEmpty()) {
            QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameContactDetails"));
        } else {
            QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameRecordCall"));
            QCOMPARE(f.C<QLineEdit>("txtFrameRecordCall_Subject")->text(), shown_next);
            // The next entry is also current in the to-do list, and it is Bob's, since Second
            // belongs to Bob in every row.
            QCOMPARE(f.ToDo()->currentItem()->text(4), shown_next);
            QCOMPARE(f.C<QLineEdit>("txtContact_ID")->text(), QString::number(f.bob));
        }
        QVERIFY(f.s.dialogs.messages.isEmpty());
    }

    // The contact moved to another product after the entry was posted: the
    // entry is done under its own product and step, where its workflow goes on.
    void an_entry_is_recorded_under_its_own_product()
    {
        Record_Fixture f;
        // Posted under product Car at step 3; the contact moves to Gadget after the entry is
        // chosen and before it is recorded.
        f.Add_Entry(f.ann, "Call Out", "Call Ann", 10, 1, 3);
        f.Start();
        f.Open_ToDo_Tab();
        Click_Row(f.ToDo(), f.ToDo()->Row_At(1));
        f.s.Db().Execute("UPDATE Contacts SET Product = 'Gadget' WHERE ID = ?", {f.ann});
        Click_Tool(f.w, "ToolRecord", "Record");
        const QList<QSqlRecord> history = f.History(f.ann);
        QCOMPARE(history.size(), 1);
        QCOMPARE(history[0].value("Event_Product").toString(), QString("Car"));
        QCOMPARE(history[0].value("Timeline_Step_Number").toInt(), 3);
    }

    // Each entry is done once: when the next one cannot be shown the frame
    // is cleared, and an entry no longer in the outbox is not recorded.
    void an_entry_is_recorded_once_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QStringList>("said");
        // In the first row Ann's entry is recorded but Bob's next entry cannot be shown; in the
        // second, Ann's entry was deleted from the outbox and is refused.
        QTest::newRow("the next entry's contact gone")
            << "next contact gone" << QStringList({"The contact related to this Todo no longer exists!"});
        QTest::newRow("the entry deleted elsewhere")
            << "entry gone" << QStringList({"This call or to-do is no longer in the outbox."});
    }
    void an_entry_is_recorded_once()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, said);
        Record_Fixture f;
        const qint64 first = f.Add_Entry(f.ann, "Call Out", "Call Ann", 10, 1, 2);
        f.Add_Entry(f.bob, "To Do", "Write to Bob", 9, 2, 2);
        f.Start();
        f.Open_ToDo_Tab();
        // Row 1 is Ann's Call Out, due +1 h, ahead of Bob's To Do at +2 h.
        Click_Row(f.ToDo(), f.ToDo()->Row_At(1));
        if (meanwhile == "next contact gone")
            f.s.Db().Execute("DELETE FROM Contacts WHERE ID = ?", {f.bob});
        else
            f.s.Db().Execute("DELETE FROM Outbox WHERE ID = ?", {first});
        Click_Tool(f.w, "ToolRecord", "Record");
        QCOMPARE(f.s.dialogs.Texts(), said);
        // Either way the frame is emptied and Record is disabled.
        QVERIFY(f.C<QLineEdit>("txtFrameRecordCall_Subject")->text().isEmpty());
        QVERIFY(!f.C<Key_Toolbar>("ToolRecord")->Button("Record")->isEnabled());
        // A second click on the disabled button, and a direct Record_Event_From_Frame call that
        // returns false, add no history and no new message.
        Click_Tool(f.w, "ToolRecord", "Record");
        QVERIFY(!f.C<Record_Call_Frame>("frameRecordCall")->Record_Event_From_Frame());
        QCOMPARE(f.s.dialogs.Texts(), said);
        // Only the next-contact-gone case records Ann's entry, once, with one event-history stats
        // row.
        const int recorded = meanwhile == "next contact gone" ? 1 : 0;
        QCOMPARE(f.History(f.ann).size(), recorded);
        QCOMPARE(f.s.Db().Scalar("SELECT count(*) FROM Stats WHERE Event LIKE 'Event History: %'").toInt(), recorded);
    }

    void deleting_a_contacts_outbox_entries_asks_first()
    {
        Record_Fixture f;
        // Two of Ann's entries, an Email Out with a file and a To Do, and one Call Out for Bob.
        const qint64 mail = f.Add_Entry(f.ann, "Email Out", "Mail", 10, 0);
        f.Add_Entry(f.ann, "To Do", "Todo", 9, 1);
        f.Add_Entry(f.bob, "Call Out", "Bob's call", 8, 1);
        const QString file = f.Add_Entry_File(mail, "quote.pdf");
        f.Start();
        f.Open_ToDo_Tab();
        // The to-do tab is filled first so the to-do list can be checked after the delete.
        f.w->TabStrip1_Click(4);
        QCOMPARE(f.C<List_View>("ListOutbox")->Row_Count(), 1);

        // The queued No declines the question: nothing is deleted and the call returns 0.
        f.s.dialogs.answers << vbNo;
        QCOMPARE(Delete_Contact_Outbox_Emails(f.ann), 0);
        QCOMPARE(f.s.dialogs.Texts(),
                 QStringList({"This contact has e-mail(s) in the outbox. Do you want to delete these as well?"}));
        QCOMPARE(f.s.Db().Scalar("SELECT count(*) FROM Outbox").toInt(), 3);

        // With the No used up, the second call deletes both of Ann's rows and returns 2, removing
        // the mail's file rows and its file; Bob's call stays.
        QCOMPARE(Delete_Contact_Outbox_Emails(f.ann), 2);
        QCOMPARE(f.s.Db().Scalar("SELECT count(*) FROM Outbox").toInt(), 1);
        QCOMPARE(f.s.Db().Scalar("SELECT count(*) FROM Outbox_Attachments").toInt(), 0);
        QVERIFY(!QFileInfo::exists(file));
        QCOMPARE(f.C<List_View>("ListOutbox")->Row_Count(), 0);
        QCOMPARE(f.Listed_Subjects(), QStringList({"Bob's call"}));
        // The outbox editor forgets the entry it showed.
        QVERIFY(f.C<QLineEdit>("txtFrameOutbox_ID")->text().isEmpty());

        // Nothing left in the outbox: no question.
        f.s.dialogs.messages.clear();
        QCOMPARE(Delete_Contact_Outbox_Emails(f.ann), 0);
        QVERIFY(f.s.dialogs.messages.isEmpty());
    }
};

WINDOW_TEST_MAIN(tst_record_todo)
#include "tst_record_todo.moc"
