// Item keys and the list-row routines, through the main window's lists.

#include <QThread>
#include <QTimer>
#include <QtTest>
#include <algorithm>

#include "core/List_Rows.h"
#include "core/Main_Window_Lists.h"
#include "mainwindow/frmContactSystem.h"
#include "mainwindow/List_Recordset.h"
#include "tests/support/Find_Control.h"
#include "tests/support/Test_Support.h"
#include "widgets/List_View.h"
#include "tests/support/Window_Test_Main.h"

namespace {

// A list row of the statement's first column: the row's ID.
List_Row Id_Row(const Row_Values& row)
{
    // Only the key is set; the row's texts stay empty, since these tests check keys and their
    // order alone.
    List_Row line;
    line.key = QString::number(row.Integer(0));
    return line;
}

} // namespace

// Exercises the key helpers and the list-row functions behind the main window's lists; every test
// that checks rows constructs a frmContactSystem first, while no_window_no_rows runs with none.
class tst_list_rows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A key starts with a three-character prefix that is skipped before "-:::-" is sought; the ID
    // is what lies between the prefix and the first separator, the tail everything after it, and
    // both are empty when no separator follows the prefix.
    void key_parts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("tail");
        QTest::newRow("one-part key") << "key42" << "" << "";
        QTest::newRow("two parts") << "unmabc-:::-2026-12-10 09:08:07" << "abc" << "2026-12-10 09:08:07";
        QTest::newRow("ends with the separator") << "outann@example.com-:::-" << "ann@example.com" << "";
        QTest::newRow("nothing before the separator") << "tdo-:::-tail" << "" << "tail";
        // Only the first separator splits, so "evt1-:::-2-:::-3" gives ID "1" and tail "2-:::-3".
        QTest::newRow("second value holds the separator") << "evt1-:::-2-:::-3" << "1" << "2-:::-3";
        // The separator starts inside the three skipped characters, so it is not found and both
        // parts are empty.
        QTest::newRow("separator inside the prefix is not sought") << "k-:::-x" << "" << "";
        QTest::newRow("empty") << "" << "" << "";
    }

    void key_parts()
    {
        QFETCH(QString, key);
        QFETCH(QString, id);
        QFETCH(QString, tail);
        QCOMPARE(Get_Key_ID(key), id);
        QCOMPARE(Get_Key_Tail(key), tail);
    }

    // Make_Unmatched_Key puts the message ID in the ID part and the received time in the tail;
    // Key_Date must turn that tail back into the exact same QDateTime, checked at midnight and at
    // one second before midnight.
    void key_dates_read_back_to_the_second()
    {
        const QDateTime received(QDate(2026, 1, 2), QTime(0, 0, 0));
        const QString key = Make_Unmatched_Key(received, "<id@host>");
        QCOMPARE(Get_Key_ID(key), QString("<id@host>"));
        QCOMPARE(Key_Date(Get_Key_Tail(key)), received);
        const QDateTime sent(QDate(1999, 12, 31), QTime(23, 59, 58));
        QCOMPARE(Key_Date(Get_Key_Tail(Make_ToDo_Key(7, sent))), sent);
        // In a to-do key the contact ID fills the ID part, so contact 7 reads back as "7".
        QCOMPARE(Get_Key_ID(Make_ToDo_Key(7, sent)), QString("7"));
    }

    // Only the exact type texts "Call Out" and "To Do" get an icon in column 0; the match is
    // case-sensitive.
    void to_do_rows_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("has_icon");
        QTest::newRow("call") << "Call Out" << true;
        QTest::newRow("to do") << "To Do" << true;
        QTest::newRow("letter case differs") << "call out" << false;
        QTest::newRow("other type") << "Email Out" << false;
    }

    void to_do_rows()
    {
        QFETCH(QString, type);
        QFETCH(bool, has_icon);
        Test_Program_Folder folder;
        frmContactSystem window;
        const QDateTime sent(QDate(2026, 12, 10), QTime(9, 0, 1));
        const QDateTime due(QDate(2026, 12, 11), QTime(14, 30, 0));
        // A null QVariant for the fourth argument leaves column 2 empty.
        Add_ToDo_List_Item(7, sent, "Ann", QVariant(), type, "Call her", due);
        // Two entries of one contact posted in the same second share their key.
        Add_ToDo_List_Item(7, sent, "Ann", "Lee", type, "Again", due);
        // The second call builds the same key from contact 7 and the same sent time, so it is
        // dropped and the row keeps the first call's empty column 2 rather than "Lee".
        QCOMPARE(Control<List_View>(&window, "ListToDo")->Row_Count(), 1);
        List_Item* row = Control<List_View>(&window, "ListToDo")->Row_At(1);
        QCOMPARE(row->text(0), QString());
        QCOMPARE(row->text(1), QString("Ann"));
        QCOMPARE(row->text(2), QString());
        QCOMPARE(row->text(3), type);
        // Column 5 shows the due time as month/day/two-digit year with a 24-hour clock and
        // seconds.
        QCOMPARE(row->text(5), QString("12/11/26 14:30:00"));
        QCOMPARE(!row->icon(0).isNull(), has_icon);
        // The row's key is the one Make_ToDo_Key builds from the contact ID and the sent time, not
        // from the due time.
        QCOMPARE(List_View::Item_Key(row), Make_ToDo_Key(7, sent));
    }

    void the_unmatched_page_follows_what_is_gone()
    {
        Test_Program_Folder folder;
        frmContactSystem window;
        const QDateTime received(QDate(2026, 12, 10), QTime(8, 0, 0));
        // Three items one second apart; only the middle one, i == 1, has the final flag set, and
        // that is the one given an icon.
        for (int i = 0; i < 3; ++i)
            Add_Unmatched_List_Item("Sender", "Subject", received.addSecs(i), QString("id%1").arg(i), i == 1);
        // A key the list holds already is not listed twice.
        Add_Unmatched_List_Item("Sender", "Again", received, "id0", false);
        // Rows keep the order they were added, so position 2 holds the item one second later, its
        // received time shown with a four-digit year.
        QCOMPARE(Control<List_View>(&window, "ListUnmatched")->Row_Count(), 3);
        QCOMPARE(Control<List_View>(&window, "ListUnmatched")->Row_At(2)->text(3),
                 QString("12/10/2026 08:00:01"));
        QVERIFY(!Control<List_View>(&window, "ListUnmatched")->Row_At(2)->icon(0).isNull());
        QVERIFY(Control<List_View>(&window, "ListUnmatched")->Row_At(1)->icon(0).isNull());
        List_View* unmatched = Control<List_View>(&window, "ListUnmatched");
        // Removal finds the row by the key rebuilt from the time and the ID, so both must match
        // what was added.
        Remove_Unmatched_List_Item(received.addSecs(1), "id1");
        // Gone twice, or never listed: nothing more leaves.
        Remove_Unmatched_List_Item(received.addSecs(1), "id1");
        Remove_Unmatched_List_Item(received, "id9");
        // Only id1 has left; the repeat and the unknown id9 remove nothing, and the two rows that
        // remain keep their order.
        QCOMPARE(unmatched->Row_Count(), 2);
        QCOMPARE(unmatched->Key_At(1), Make_Unmatched_Key(received, "id0"));
        QCOMPARE(unmatched->Key_At(2), Make_Unmatched_Key(received.addSecs(2), "id2"));
    }

    // The second call reuses ID 5, so its key "key5" is already listed and it is ignored; the
    // email, the title, bold in columns 1 and 2 and the highlight colour in column 1 all come from
    // the first call.
    void contact_rows_marks()
    {
        Test_Program_Folder folder;
        frmContactSystem window;
        Add_Contact_List_Item(5, "Ann", "Lee", QVariant(), QVariant(), "Dr", true, true, "ann@example.com");
        Add_Contact_List_Item(5, "Ann", "Lee", "", "", "", false, false, "");
        QCOMPARE(Control<List_View>(&window, "ListContacts")->Row_Count(), 1);
        List_Item* row = Control<List_View>(&window, "ListContacts")->Row_At(1);
        QCOMPARE(List_View::Item_Key(row), QString("key5"));
        QCOMPARE(row->text(3), QString("ann@example.com"));
        QCOMPARE(row->text(6), QString("Dr"));
        QVERIFY(List_View::Is_Bold(row, 1) && List_View::Is_Bold(row, 2) && !List_View::Is_Bold(row, 3));
        QCOMPARE(row->foreground(1).color(), window.palette().color(QPalette::Highlight));
    }

    // 2500 rows in slices of 300 make eight full slices and a last one of 2500 - 2400 = 100, nine
    // in all; a zero-interval timer counts event-loop turns, so ticks > 0 shows events were
    // handled during the read.
    void rows_read_aside_come_in_order_while_the_window_handles_events()
    {
        Test_Program_Folder folder;
        Database db = folder.Db();
        // Begin and Commit put the 2500 inserts in one transaction.
        db.Begin();
        for (int i = 0; i < 2500; ++i)
            db.Execute("INSERT INTO Contacts (FirstName, LastName) VALUES (?, ?)",
                       {QString("First%1").arg(i), QString("Last%1").arg(i)});
        db.Commit();
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(0);
        QList<qint64> ids;
        QList<int> slice_sizes;
        bool on_window_thread = true;
        const bool read = Read_List_Rows(
            "SELECT ID FROM Contacts ORDER BY ID", {}, 300, Id_Row,
            [&](QList<Packed_List_Row>& slice) {
                // Every slice must be handed over on the application's thread, so the flag turns
                // false if any slice arrives elsewhere.
                on_window_thread = on_window_thread && QThread::currentThread() == qApp->thread();
                slice_sizes << int(slice.size());
                // A fresh list for each slice lists that slice alone, so ids gathers the slices
                // one after another and must come out sorted overall.
                List_View list("ListContacts");
                list.Add_Rows(slice);
                for (int i = 1; i <= list.Row_Count(); ++i)
                    ids << list.Key_At(i).toLongLong();
            });
        QVERIFY(read);
        QCOMPARE(ids.size(), 2500);
        QVERIFY(std::is_sorted(ids.cbegin(), ids.cend()));
        QCOMPARE(slice_sizes.size(), 9);
        QCOMPARE(slice_sizes.last(), 100);
        QVERIFY(on_window_thread);
        QVERIFY(ticks > 0);

        // A failing query says so once and lists nothing.
        Scripted_Dialogs dialogs;
        int taken = 0;
        // A query that fails returns false without calling the slice callback, and reports one
        // message beginning with the expected text.
        QVERIFY(!Read_List_Rows(
            "SELECT ID FROM Contacts WHERE No_Such_Column = 1", {}, 300, [](const Row_Values&) { return List_Row(); },
            [&taken](QList<Packed_List_Row>&) { ++taken; }));
        QCOMPARE(taken, 0);
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages.first().text.startsWith("Error on open temp record. msg: "));
    }

    // Runs the exit test once with rows read while they are listed and once with the same
    // statement read ahead beforehand.
    void exit_during_a_fill_ends_it_data()
    {
        QTest::addColumn<bool>("read_ahead");
        QTest::newRow("rows read as they are listed") << false;
        QTest::newRow("rows read ahead") << true;
    }

    // The fill's waits are the program's own: a test's observer sees them,
    // and Exit, taken while the second slice is listed, lists no more.
    void exit_during_a_fill_ends_it()
    {
        QFETCH(bool, read_ahead);
        Test_Program_Folder folder;
        Database db = folder.Db();
        db.Begin();
        for (int i = 0; i < 3000; ++i)
            db.Execute("INSERT INTO Contacts (FirstName) VALUES ('A')");
        db.Commit();
        const QString sql = "SELECT ID FROM Contacts ORDER BY ID";
        // The finished reading ahead holds the statement's rows, so the fill below takes them
        // rather than querying.
        if (read_ahead) {
            Read_List_Rows_Ahead(sql, {}, 100, Id_Row);
            Wait_For_List_Rows_Ahead();
        }
        int waits = 0;
        Set_Wait_Observer([&waits] { ++waits; });
        int slices = 0;
        const bool read = Read_List_Rows(sql, {}, 100, Id_Row, [&slices](QList<Packed_List_Row>&) {
            // Ending is set inside the second slice; with 3000 rows in slices of 100 there would
            // otherwise be 30 slices, so the fill must stop after two and return false.
            if (++slices == 2)
                Set_Program_Ending(true);
        });
        // Clearing the observer and the ending flag keeps them from affecting the tests that
        // follow.
        Set_Wait_Observer({});
        Set_Program_Ending(false);
        QVERIFY(waits > 0);
        QVERIFY(!read);
        QCOMPARE(slices, 2);
    }

    void rows_read_ahead_are_taken_once_by_the_same_statement()
    {
        Test_Program_Folder folder;
        Database db = folder.Db();
        const QString insert = "INSERT INTO Contacts (FirstName) VALUES ('A')";
        for (int i = 0; i < 5; ++i)
            db.Execute(insert);
        const QString sql = "SELECT ID FROM Contacts ORDER BY ID";
        // How many rows a fill of the statement lists, slices of 2; -1 on a failure.
        const auto listed = [&](const QString& statement) {
            int rows = 0;
            // A fresh list for each slice counts the rows Add_Rows accepts from that slice, and
            // they are summed over the fill.
            const bool read = Read_List_Rows(statement, {}, 2, Id_Row, [&rows](QList<Packed_List_Row>& slice) {
                List_View list("ListContacts");
                rows += list.Add_Rows(slice);
            });
            return read ? rows : -1;
        };
        // The reading ahead holds the five rows present now, before the sixth contact is inserted.
        Read_List_Rows_Ahead(sql, {}, 2, Id_Row);
        Wait_For_List_Rows_Ahead();
        // A contact added after the reading: only a reading afresh has it.
        db.Execute(insert);
        // The statement's text differs from the one read ahead, so it queries now and sees all
        // six.
        QCOMPARE(listed(sql + " LIMIT 100"), 6);
        // The exact statement takes the five rows read ahead; the next fill finds them used and
        // reads afresh, seeing six.
        QCOMPARE(listed(sql), 5);
        QCOMPARE(listed(sql), 6);

        // Rows dropped are not listed.
        Read_List_Rows_Ahead(sql, {}, 2, Id_Row);
        // Dropping discards the rows held, so the next fill queries and sees the seventh contact.
        Drop_List_Rows_Ahead();
        db.Execute(insert);
        QCOMPARE(listed(sql), 7);

        // A reading ahead that failed is read again, its failure said once.
        Scripted_Dialogs dialogs;
        const QString failing = "SELECT ID FROM Contacts WHERE No_Such_Column = 1";
        Read_List_Rows_Ahead(failing, {}, 2, Id_Row);
        // The reading ahead of a failing statement is not used: the fill queries again, fails and
        // returns -1, and only one message appears.
        QCOMPARE(listed(failing), -1);
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages.first().text.startsWith("Error on open temp record. msg: "));
    }

    void no_window_no_rows()
    {
        // These calls must return without failing when no main window is registered; nothing is
        // checked beyond that.
        QVERIFY(!Main_Window_Registered());
        // Announced to no one, asked of no one.
        Add_Contact_List_Item(5, "Ann", "Lee", "", "", "", false, false, "");
        Remove_ToDo_List_Item(5, QDateTime::currentDateTime());
        Remove_Unmatched_List_Item(QDateTime::currentDateTime(), "id");
    }
};

WINDOW_TEST_MAIN(tst_list_rows)
#include "tst_list_rows.moc"
