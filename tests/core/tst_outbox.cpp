/*
 * Checks Send_To_Outbox end to end against a throwaway program folder, a controllable clock,
 * scripted dialogs and a window that records list rows. Each test sets the list-loaded globals it
 * depends on and then posts. It reads the Outbox and Outbox_Attachments rows back through the
 * folder's database. It then compares those rows, the recorded list rows, the dialog messages and
 * the clock's paused seconds with what a posting of that type should give. The Post helper fixes
 * every other argument, so a case varies only type, due moment, lead time, files and recipient.
 * Failure cases check that nothing is stored, listed, copied or waited for.
 */
#include <QtTest>
#include <optional>

#include "core/GlobalVariables.h"
#include "core/Outbox_Posting.h"
#include "platform/Database.h"
#include "tests/support/Recording_Main_Window.h"
#include "tests/support/Test_Support.h"

namespace {

// Every file in the folder and the folders in it, hidden ones too.
QStringList Files_Under(const QString& folder)
{
    // Paths come back relative to folder, so an empty list means no file at any depth; a folder
    // that does not exist also gives an empty list.
    QStringList files;
    // QDir::System is included so entries such as broken links also count as leftovers, along with
    // hidden files.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    return files;
}

} // namespace

// Each slot builds its own fixture objects, so the folder, clock and dialog script start fresh per
// test. Each test that reads list rows assigns the loaded globals itself rather than relying on an
// earlier test.
class Outbox_Test : public QObject {
    Q_OBJECT

    qint64 Post(const QString& type, const QDateTime& due, int lead_time = 0,
                const QStringList& files = {}, const QString& to = "ann@example.com",
                const QString& name = "Ann Lee")
    {
        // Contact 7 and timeline event number 2 are fixed here, which is why the row checks expect
        // Out_Contact_ID 7 and Out_Timeline_Event_Number 2.
        const bool stored = Send_To_Outbox(7, to, name, "Subject", "Message", "me@example.com", "Me",
                                           "Car", 2, type, due, lead_time, files);
        // Returns 0 for a refused posting so callers can check id > 0; Last_Posted_Outbox_ID is
        // read only after a successful send.
        return stored ? Last_Posted_Outbox_ID() : 0;
    }

private Q_SLOTS:
    void posting_stores_the_row_and_lists_it_once_loaded_data()
    {
        // Each row gives the event type, which lists count as loaded and how many days after
        // posting the event is due. It also gives how many rows each list should gain; the test
        // always passes lead time 3.
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("outbox_loaded");
        QTest::addColumn<bool>("todo_loaded");
        QTest::addColumn<int>("due_days");
        QTest::addColumn<int>("outbox_rows");
        QTest::addColumn<int>("todo_rows");
        // An e-mail is listed in the outbox list only when that list is loaded; the to-do flag
        // makes no difference to it.
        QTest::newRow("e-mail, outbox never shown") << "Email Out" << false << true << 0 << 0 << 0;
        QTest::newRow("e-mail, outbox shown") << "Email Out" << true << false << 0 << 1 << 0;
        // With lead time 3, a quote due in 10 days gets no list row even with both lists loaded.
        QTest::newRow("quote due beyond its lead time") << "Send Quote" << true << true << 10 << 0 << 0;
        // A quote due within its lead time, 2 days against 3, is listed in the outbox list even
        // though neither list counts as loaded.
        QTest::newRow("quote within its lead time, list never shown")
            << "Send Quote" << false << false << 2 << 1 << 0;
        // Calls go to the to-do list, and only when that list is loaded.
        QTest::newRow("call, to-do list shown") << "Call Out" << true << true << 0 << 0 << 1;
        QTest::newRow("to-do, to-do list never shown") << "To Do" << true << false << 0 << 0 << 0;
        // An unknown type is still stored, since the row checks below run for every case, but it
        // is listed nowhere.
        QTest::newRow("other type, no row") << "Custom" << true << true << 0 << 0 << 0;
    }
    void posting_stores_the_row_and_lists_it_once_loaded()
    {
        QFETCH(QString, type);
        QFETCH(bool, outbox_loaded);
        QFETCH(bool, todo_loaded);
        QFETCH(int, due_days);
        QFETCH(int, outbox_rows);
        QFETCH(int, todo_rows);
        Test_Program_Folder folder;
        Test_Clock clock;
        Scripted_Dialogs dialogs;
        Recording_Main_Window window;
        // The flags are set after the window exists and before posting, since posting decides from
        // them which lists to fill.
        GlobalVariables::Outbox_List_Loaded = outbox_loaded;
        GlobalVariables::ToDo_List_Loaded = todo_loaded;

        // The posting moment is read from the test clock before the call so both stored dates can
        // be compared exactly.
        const QDateTime posted = clock.Now();
        const qint64 id = Post(type, posted.addDays(due_days), 3);
        QVERIFY(id > 0);
        QVERIFY(dialogs.messages.isEmpty());
        // A successful posting pauses the clock for one second;
        // two_postings_in_a_row_differ_in_their_posting_moment depends on this pause.
        QCOMPARE(clock.paused_seconds, 1.0);

        const QSqlRecord row = folder.Db().Select_First("SELECT * FROM Outbox WHERE ID = ?", {id});
        QCOMPARE(row.value("Out_Contact_ID").toLongLong(), 7);
        QCOMPARE(row.value("Out_Event_Type").toString(), type);
        QCOMPARE(row.value("Out_Timeline_Event_Number").toInt(), 2);
        QCOMPARE(row.value("Product_Name").toString(), QString("Car"));
        QCOMPARE(row.value("FromEmailName").toString(), QString("Me"));
        QCOMPARE(row.value("Lead_Time").toInt(), 3);
        // Date_Sent_To_Outbox is the moment read before the pause, not the moment after it.
        QCOMPARE(Db_To_Date(row.value("Date_Sent_To_Outbox")), posted);
        QCOMPARE(Db_To_Date(row.value("Date_To_Execute_Event")), posted.addDays(due_days));

        QCOMPARE(window.Rows(Main_List::Outbox).size(), outbox_rows);
        QCOMPARE(window.Rows(Main_List::ToDo).size(), todo_rows);
        if (outbox_rows) {
            const List_Row r = window.Rows(Main_List::Outbox).first();
            // The outbox list key is built from the recipient address and the posting moment.
            QCOMPARE(r.key, Make_Outbox_Key("ann@example.com", posted));
            QCOMPARE(r.texts, QStringList({"Ann Lee", "ann@example.com", "Subject"}));
            QCOMPARE(r.icon, QString("Remove"));
        }
        if (todo_rows) {
            const List_Row r = window.Rows(Main_List::ToDo).first();
            // The to-do key joins the contact ID and the posting moment in database text form;
            // contact 7 gives a key starting tdo7-:::-.
            QCOMPARE(r.key, QString("tdo7-:::-") + Db_Date_Text(posted));
            // The first texts are the name split in two, Ann Lee into Ann and Lee, then the event
            // type.
            QCOMPARE(r.texts.mid(0, 3), QStringList({"Ann", "Lee", type}));
            // Call Out rows carry the Phone icon, while To Do rows carry WritePad.
            QCOMPARE(r.icon, QString("Phone"));
        }
    }

    // The name splits at its first space: Mary Ann Smith gives Mary and Ann Smith, and a one-word
    // name gives an empty second text.
    void a_to_do_name_splits_into_first_word_and_rest()
    {
        Test_Program_Folder folder;
        Test_Clock clock;
        Recording_Main_Window window;
        GlobalVariables::ToDo_List_Loaded = true;
        Post("To Do", clock.Now(), 0, {}, "m@example.com", "Mary Ann Smith");
        Post("To Do", clock.Now(), 0, {}, "p@example.com", "Prince");
        const QList<List_Row>& rows = window.Rows(Main_List::ToDo);
        // The checks rely on rows being recorded in posting order, so rows[0] is the first
        // posting.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].texts.mid(0, 2), QStringList({"Mary", "Ann Smith"}));
        QCOMPARE(rows[0].icon, QString("WritePad"));
        QCOMPARE(rows[1].texts.mid(0, 2), QStringList({"Prince", ""}));
    }

    void two_postings_in_a_row_differ_in_their_posting_moment()
    {
        Test_Program_Folder folder;
        Test_Clock clock;
        // Nothing waits between the two calls here; only the one-second pause inside each posting
        // keeps the stored moments apart.
        const qint64 first = Post("Email Out", clock.Now());
        const qint64 second = Post("Email Out", clock.Now());
        QVERIFY(first > 0 && second > first);
        Database db = folder.Db();
        const QDateTime a = Db_To_Date(db.Scalar("SELECT Date_Sent_To_Outbox FROM Outbox WHERE ID = ?", {first}));
        const QDateTime b = Db_To_Date(db.Scalar("SELECT Date_Sent_To_Outbox FROM Outbox WHERE ID = ?", {second}));
        QVERIFY(a.secsTo(b) >= 1);
    }

    void attachments_are_copied_in_order()
    {
        Test_Program_Folder folder;
        Test_Clock clock;
        Scripted_Dialogs dialogs;
        Recording_Main_Window window;
        GlobalVariables::Outbox_List_Loaded = true;
        // Two sources share the file name one.txt from different folders, so the second copy needs
        // another stored name.
        const QString one = folder.Write_File("src/one.txt", "1");
        const QString again = folder.Write_File("src2/one.txt", "one again");
        const QString three = folder.Write_File("src/three.pdf", "3");

        const qint64 id = Post("Email Out", clock.Now(), 0, {one, again, three});
        QVERIFY(id > 0);
        QVERIFY(dialogs.messages.isEmpty());
        const QList<QSqlRecord> rows = folder.Db().Select(
            "SELECT Attachment_Path, Attachment_Name FROM Outbox_Attachments WHERE Outbox_ID = ? ORDER BY ID", {id});
        QCOMPARE(rows.size(), 3);
        const QStringList names{"one.txt", "one.txt", "three.pdf"};
        // The name clash is resolved by a leading 0 on the second copy's stored file, while
        // Attachment_Name keeps the original name for both.
        const QStringList paths{"one.txt", "0one.txt", "three.pdf"};
        const QStringList contents{"1", "one again", "3"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(rows[i].value("Attachment_Name").toString(), names[i]);
            // Each copy lands directly in the program folder's Attachments folder, in the order
            // the files were given.
            QCOMPARE(rows[i].value("Attachment_Path").toString(), folder.Path("Attachments/" + paths[i]));
            QFile copy(rows[i].value("Attachment_Path").toString());
            QVERIFY(copy.open(QIODevice::ReadOnly));
            // Reading the copies back shows each holds its own source's content, so the renamed
            // copy is not the first file again.
            QCOMPARE(QString::fromUtf8(copy.readAll()), contents[i]);
        }
        // The .incoming folder under Attachments must hold nothing, hidden files included, once
        // the posting completes.
        QCOMPARE(Files_Under(folder.Path("Attachments/.incoming")), QStringList{});
        // Completed: list row with the clip, and the one-second wait.
        QCOMPARE(window.Rows(Main_List::Outbox).size(), 1);
        // A posting with attachments is listed with the Clip icon instead of Remove.
        QCOMPARE(window.Rows(Main_List::Outbox).first().icon, QString("Clip"));
        QCOMPARE(clock.paused_seconds, 1.0);
    }

    // The row and its files are posted as one: a file that cannot be copied
    // (gone, or the disk full part way through it) posts nothing at all.
    void a_file_that_cannot_be_copied_posts_nothing_data()
    {
        // disk_full picks how the middle file fails: a 3 MiB file copied under a 1 MiB limit, or a
        // path that was never written.
        QTest::addColumn<bool>("disk_full");
        QTest::addColumn<QString>("failure");
        QTest::newRow("file gone") << false << "File not found: ";
        QTest::newRow("disk full") << true << "Cannot copy big.bin: ";
    }
    void a_file_that_cannot_be_copied_posts_nothing()
    {
        QFETCH(bool, disk_full);
        QFETCH(QString, failure);
        Test_Program_Folder folder;
        Test_Clock clock;
        Scripted_Dialogs dialogs;
        Recording_Main_Window window;
        GlobalVariables::Outbox_List_Loaded = true;
        const QString one = folder.Write_File("src/one.txt", "1");
        // 3 << 20 bytes is 3 MiB, three times the limit set below, so the copy breaks part way
        // through.
        const QString big = disk_full ? folder.Write_File("src/big.bin", QByteArray(3 << 20, 'x'))
                                      : folder.Path("src/missing.txt");
        const QString three = folder.Write_File("src/three.pdf", "3");
        {
            // The limit lives in an optional inside its own block, so it covers only this one call
            // and is lifted before the folder and database are checked.
            std::optional<File_Size_Limit> full;
            if (disk_full)
                full.emplace(1 << 20);
            // one.txt comes before the failing file, so its copy is already made when the failure
            // happens; the checks below show it is removed too.
            QVERIFY(!Send_To_Outbox(7, "ann@example.com", "Ann", "S", "M", "me@x.com", "Me", "Car", 1, "Email Out",
                                    clock.Now(), 0, {one, big, three}));
        }
        QCOMPARE(dialogs.messages.size(), 1);
        // The message names the recipient and then the failure; only its start is compared, so
        // anything after the failure text may vary.
        const QString said = "Error on Send to Outbox. Email: ann@example.com Error: " + failure;
        QVERIFY2(dialogs.messages.first().text.startsWith(said), qPrintable(dialogs.messages.first().text));
        QCOMPARE(folder.Db().Scalar("SELECT count(*) FROM Outbox").toInt(), 0);
        QCOMPARE(folder.Db().Scalar("SELECT count(*) FROM Outbox_Attachments").toInt(), 0);
        // No copy stays behind, whole or in part.
        QCOMPARE(Files_Under(folder.Path("Attachments")), QStringList{});
        QVERIFY(window.Rows(Main_List::Outbox).isEmpty());
        // A refused posting does not pause, unlike the one second a stored posting waits.
        QCOMPARE(clock.paused_seconds, 0.0);
    }

    void a_failed_posting_is_reported_and_stores_nothing()
    {
        Test_Program_Folder folder;
        Test_Clock clock;
        Scripted_Dialogs dialogs;
        // Dropping the table makes the insert fail without any attachment involved.
        folder.Db().Execute("DROP TABLE Outbox");
        QVERIFY(!Send_To_Outbox(7, "ann@example.com", "Ann", "S", "M", "me@x.com", "Me", "Car", 1,
                                "Email Out", clock.Now(), 0));
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages.first().text.startsWith(
            "Error on Send to Outbox. Email: ann@example.com Error: "));
        QCOMPARE(clock.paused_seconds, 0.0);
    }

    void values_are_stored_as_given_even_with_quotes()
    {
        Test_Program_Folder folder;
        Test_Clock clock;
        // An empty recipient and text with single and double quotes go in. The stored values match
        // them character for character, so quoting neither breaks the insert nor alters what is
        // stored.
        const qint64 id = Send_To_Outbox(1, "", "O\"Brien", "It's \"here\"", "M", "me@x.com", "Me",
                                         "Car \"X\"", 1, "Email Out", clock.Now(), 0)
                              ? Last_Posted_Outbox_ID() : 0;
        QVERIFY(id > 0);
        const QSqlRecord row = folder.Db().Select_First("SELECT * FROM Outbox WHERE ID = ?", {id});
        QCOMPARE(row.value("ToEmail").toString(), QString(""));
        QCOMPARE(row.value("Subject").toString(), QString("It's \"here\""));
        QCOMPARE(row.value("Product_Name").toString(), QString("Car \"X\""));
    }
};

// Runs with a non-GUI application object; these tests use a recording window, not real widgets.
QTEST_GUILESS_MAIN(Outbox_Test)
#include "tst_outbox.moc"
