// Taking entries out of the outbox unsent: the rows with their attachment
// rows and stored files, and their rows in the filled lists; nothing of other
// entries.

#include <QFileInfo>
#include <QtTest>

#include "core/Data_Access.h"
#include "core/GlobalVariables.h"
#include "core/List_Rows.h"
#include "core/Outbox_Posting.h"
#include "core/Outbox_Removal.h"
#include "tests/support/Recording_Main_Window.h"
#include "tests/support/Test_Support.h"

namespace {

// Members are built in declaration order, so folder exists before db is opened from it and clock
// exists before sent is read. sent lies ten minutes before the clock's current moment.
struct Removal_Fixture {
    Test_Program_Folder folder;
    Test_Clock clock;
    Scripted_Dialogs dialogs;
    Recording_Main_Window window;
    Database db{folder.Db()};
    QDateTime sent = clock.Now().addSecs(-600);

    // Inserts an Outbox row directly and adds the matching list row: the outbox list for Email
    // Out, the to-do list for any other type. The posted moment serves as both due and posted
    // date, and the row ID is returned.
    qint64 Add(qint64 contact, const QString& type, const QDateTime& posted, const QString& to = "ann@example.com")
    {
        const qint64 id = db.Insert(
            "INSERT INTO Outbox (Out_Contact_ID, Out_Event_Type, ToEmail, ToEmailName, Subject, "
            "Date_To_Execute_Event, Date_Sent_To_Outbox) VALUES (?, ?, ?, 'Ann Lee', 'S', ?, ?)",
            {contact, type, to, posted, posted});
        if (type == "Email Out")
            window.Add_List_Row(Main_List::Outbox, Outbox_List_Row(id, "Ann Lee", to, posted, "S"));
        else
            Add_ToDo_List_Item(contact, posted, "Ann", "Lee", type, "S", posted);
        return id;
    }
    QString Attach(qint64 outbox_id, const QString& name)
    {
        // A file name already on disk is not written again, so two entries attaching shared.pdf
        // point at the same stored file.
        const QString path = folder.Folder() + "Attachments/" + name;
        if (!QFileInfo::exists(path))
            folder.Write_File("Attachments/" + name, "data");
        db.Insert("INSERT INTO Outbox_Attachments (Outbox_ID, Attachment_Path, Attachment_Name) VALUES (?, ?, ?)",
                  {outbox_id, path, name});
        return path;
    }
    // Row count of one table, used to check how many rows survive a removal.
    int Count(const char* table) { return db.Scalar(QString("SELECT count(*) FROM ") + table).toInt(); }
};

} // namespace

class tst_outbox_removal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void one_posting_goes_with_its_files_and_list_row()
    {
        Removal_Fixture f;
        GlobalVariables::ToDo_List_Loaded = true;
        // Two To Do entries of contact 7 posted a second apart, and one of contact 8: only the
        // entry matching both contact and moment is to go.
        const qint64 done = f.Add(7, "To Do", f.sent);
        const qint64 later = f.Add(7, "To Do", f.sent.addSecs(1));
        const qint64 other = f.Add(8, "Call Out", f.sent);
        const QString done_file = f.Attach(done, "plan.pdf");
        const QString later_file = f.Attach(later, "later.pdf");
        // A stored copy that another entry points at too stays for it.
        f.Attach(done, "shared.pdf");
        const QString shared = f.Attach(other, "shared.pdf");

        // Returns the number of Outbox rows removed, one here.
        QCOMPARE(Delete_Outbox_Entries_Posted(7, f.sent), 1);
        // group_concat over the surviving IDs gives text such as 2,3, proving the later entry and
        // the other contact's entry both stay.
        QCOMPARE(f.db.Scalar("SELECT group_concat(ID) FROM Outbox ORDER BY ID").toString(),
                 QString("%1,%2").arg(later).arg(other));
        // Two of four attachment rows remain: later.pdf and the other entry's shared.pdf.
        QCOMPARE(f.Count("Outbox_Attachments"), 2);
        QVERIFY(!QFileInfo::exists(done_file));
        QVERIFY(QFileInfo::exists(later_file));
        // shared.pdf stays because the other entry still points at it, while plan.pdf, used by no
        // one else, is deleted.
        QVERIFY(QFileInfo::exists(shared));
        QVERIFY(!f.window.Row(Main_List::ToDo, Make_ToDo_Key(7, f.sent)));
        // Of three to-do rows only the removed entry's row leaves.
        QCOMPARE(f.window.Rows(Main_List::ToDo).size(), 2);
        QVERIFY(f.dialogs.messages.isEmpty());
    }

    void a_contacts_entries_leave_the_lists_that_are_filled_data()
    {
        QTest::addColumn<bool>("outbox_loaded");
        QTest::addColumn<bool>("todo_loaded");
        QTest::newRow("both lists filled") << true << true;
        QTest::newRow("neither list filled") << false << false;
    }
    void a_contacts_entries_leave_the_lists_that_are_filled()
    {
        QFETCH(bool, outbox_loaded);
        QFETCH(bool, todo_loaded);
        Removal_Fixture f;
        f.Add(7, "Email Out", f.sent);
        f.Add(7, "Call Out", f.sent.addSecs(1));
        f.Add(8, "Email Out", f.sent, "bob@example.com");
        // The rows are added before the flags are set, so the window holds all three rows in both
        // cases; only a loaded list has rows taken out.
        GlobalVariables::Outbox_List_Loaded = outbox_loaded;
        GlobalVariables::ToDo_List_Loaded = todo_loaded;

        // Both of contact 7's entries go, whatever their type; a second call finds none and
        // returns 0.
        QCOMPARE(Delete_Contact_Outbox_Entries(7), 2);
        QCOMPARE(f.Count("Outbox"), 1);
        // When the outbox list is loaded, only bob's row stays; otherwise both e-mail rows stay
        // recorded.
        QCOMPARE(f.window.Rows(Main_List::Outbox).size(), outbox_loaded ? 1 : 2);
        QCOMPARE(f.window.Rows(Main_List::ToDo).size(), todo_loaded ? 0 : 1);
        QCOMPARE(Delete_Contact_Outbox_Entries(7), 0);
    }
};

QTEST_MAIN(tst_outbox_removal)
#include "tst_outbox_removal.moc"
