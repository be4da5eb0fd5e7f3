/*
 * Tests the shared helper routines: the daily statistics counter, the junk-address list, token
 * replacement, proper casing, null-to-empty conversion, list lookup and unique number generation.
 * Most tests set up a throwaway program folder with its database, scripted dialogs that capture
 * message boxes instead of showing them, and a clock the test sets and advances. They then read
 * back table rows or return values. An empty dialogs.messages after a call shows that no error was
 * reported. The data-driven cases pair a _data slot that fills QtTest columns with a slot of the
 * same name that fetches each row.
 */
#include <QtTest>

#include <QSet>

#include "core/Data_Access.h"
#include "core/Shared_Routines.h"
#include "platform/Dialogs.h"
#include "platform/Random.h"
#include "tests/support/Test_Support.h"


class Shared_Routines_Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Adding to an event already counted on the same day sums into its row, so 3 + 2 gives 5. A
    // different event gets its own row, and a new calendar day or a new year starts new rows.
    void stats_make_a_row_per_day_and_add_to_it()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        // One minute before midnight, so the two-minute advance below lands one minute into the
        // next day and the fourth addition must open a new row.
        Test_Clock clock(QDateTime(QDate(2026, 12, 10), QTime(23, 59, 0)));
        Add_Stats("Messages Sent", 3);
        Add_Stats("Messages Sent", 2);
        Add_Stats("Added to Unmatched", 1);
        clock.Advance(120);   // past midnight
        Add_Stats("Messages Sent", 4);
        clock.Set(QDateTime(QDate(2027, 1, 5), QTime(8, 0, 0)));   // a new year
        Add_Stats("Messages Sent", 7);

        // The statistics viewer's order: by day, then count.
        const QList<QSqlRecord> rows = folder.Db().Select(
            "SELECT EventDate, Event, NumOfEvents FROM Stats ORDER BY EventDate, NumOfEvents");
        // Each row becomes "date event count" text, so one comparison checks the dates, names and
        // sums together.
        QStringList seen;
        for (const QSqlRecord& row : rows)
            seen << Db_To_Date(row.value("EventDate")).toString("MM/dd/yyyy") + " "
                        + Db_Text(row, "Event") + " " + row.value("NumOfEvents").toString();
        // Within the first day, the order by NumOfEvents puts the count of 1 ahead of the merged
        // 5.
        QCOMPARE(seen, (QStringList{"12/10/2026 Added to Unmatched 1", "12/10/2026 Messages Sent 5",
                                    "12/11/2026 Messages Sent 4", "01/05/2027 Messages Sent 7"}));
        QVERIFY(dialogs.messages.isEmpty());
    }

    // Even on a day whose local midnight does not exist, both additions are expected in one row.
    // That row is keyed by the date with a midnight time text, and 2 + 1 sums to 3.
    void stats_keep_a_day_whose_midnight_the_clock_skips()
    {
        // Havana's clocks go from midnight to 01:00 on 14 March 2027.
        const Local_Time_Zone havana("America/Havana");
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Test_Clock clock(QDateTime(QDate(2027, 3, 14), QTime(9, 0)));
        Add_Stats("Messages Sent", 2);
        Add_Stats("Messages Sent", 1);
        QCOMPARE(folder.Db().Select_Values("SELECT EventDate, NumOfEvents FROM Stats"),
                 (QList<QVariantList>{{QString("2027-03-14 00:00:00"), 3}}));
        QVERIFY(dialogs.messages.isEmpty());
    }

    void a_stats_failure_is_shown()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        // Dropping the table makes the routine's write fail, which must surface as exactly one
        // dialog.
        folder.Db().Execute("DROP TABLE Stats");
        Add_Stats("Messages Sent", 1);
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages.first().text.startsWith("Error on Add Stats: "));
        // After the prefix, the text carries the database's own error, which names the missing
        // table.
        QVERIFY(dialogs.messages.first().text.contains("Stats"));
    }

    // Addresses compare without regard to case, and the stored form is the first one added. An
    // address longer than 200 characters is cut to 200, so adding it again matches the cut copy.
    // Null variants, null strings and empty strings add nothing.
    void the_junk_list_keeps_each_address_once()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Database db = folder.Db();
        const QString long_address = QString(240, QChar('j')) + "@example.com";   // 252 characters
        Add_To_Junk_Emails(QString("spam@example.com"));
        Add_To_Junk_Emails(QString("SPAM@Example.com"));
        Add_To_Junk_Emails(long_address);
        Add_To_Junk_Emails(long_address);
        Add_To_Junk_Emails(QVariant());
        Add_To_Junk_Emails(QString());
        Add_To_Junk_Emails(QString(""));

        const QList<QSqlRecord> rows = db.Select("SELECT Email FROM JunkEmails ORDER BY ID");
        QCOMPARE(rows.size(), 2);
        QCOMPARE(Db_Text(rows[0], "Email"), QString("spam@example.com"));
        // The 252 characters are stored as their first 200.
        QCOMPARE(Db_Text(rows[1], "Email"), long_address.left(200));
        QVERIFY(dialogs.messages.isEmpty());

        // With the table gone, the failure is reported as "Error on Adding to Junk Emails:
        // <address> At <database error>".
        db.Execute("DROP TABLE JunkEmails");
        Add_To_Junk_Emails(QString("x@example.com"));
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages.first().text.startsWith(
            "Error on Adding to Junk Emails: x@example.com At "));
    }

    // Replace_All replaces every occurrence, case-sensitively, and does not rescan what it
    // inserted. A null replacement leaves the text as it was, while an empty one deletes the
    // token. An empty search changes nothing.
    void replace_all_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QVariant>("replacement");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both places") << "Hi [Firstname], yes [Firstname]." << "[Firstname]"
                                     << QVariant("Ann") << "Hi Ann, yes Ann.";
        // A rescanned result would keep growing, because the replacement holds the token; the
        // expected text shows each original token replaced exactly once.
        QTest::newRow("replacement holds the token")
            << "[Firstname] and [Firstname]" << "[Firstname]" << QVariant("[Firstname][Firstname]")
            << "[Firstname][Firstname] and [Firstname][Firstname]";
        QTest::newRow("case differs") << "Dear [Firstname]" << "[firstname]" << QVariant("Ann")
                                      << "Dear [Firstname]";
        QTest::newRow("null replacement") << "Dear [Firstname]" << "[Firstname]" << QVariant()
                                          << "Dear [Firstname]";
        QTest::newRow("empty replacement") << "Dear [Firstname]!" << "[Firstname]" << QVariant("")
                                           << "Dear !";
        QTest::newRow("empty search") << "Dear Ann" << "" << QVariant("x") << "Dear Ann";
        // Multi-character searches work too: each CR LF pair becomes one space.
        QTest::newRow("line ends") << "a\r\nb\r\n" << "\r\n" << QVariant(" ") << "a b ";
        QTest::newRow("not found") << "abc" << "d" << QVariant("x") << "abc";
    }
    void replace_all()
    {
        QFETCH(QString, text);
        QFETCH(QString, search);
        QFETCH(QVariant, replacement);
        QFETCH(QString, expected);
        QCOMPARE(Replace_All(text, search, replacement), expected);
    }

    // Only the first character of the whole text is raised and the rest lowered, so later words
    // stay lower case. Null and empty input both give an empty string.
    void proper_case_data()
    {
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one letter") << QVariant("m") << "M";
        QTest::newRow("empty") << QVariant("") << "";
        QTest::newRow("null") << QVariant() << "";
        QTest::newRow("only the first letter") << QVariant("mARY ann") << "Mary ann";
        QTest::newRow("upper case") << QVariant("SMITH") << "Smith";
    }
    void proper_case()
    {
        QFETCH(QVariant, text);
        QFETCH(QString, expected);
        QCOMPARE(Proper_Case(text), expected);
    }

    // Null_To_Empty returns an empty but non-null QString both for an invalid variant and for a
    // null QString variant. For any other variant it returns the string form, so 12 becomes "12".
    void null_to_empty()
    {
        QCOMPARE(Null_To_Empty(QVariant()), QString(""));
        // QCOMPARE alone cannot tell QString() from "", because they compare equal; isNull can.
        QVERIFY(!Null_To_Empty(QVariant()).isNull());
        QCOMPARE(Null_To_Empty(QVariant(QMetaType::fromType<QString>())), QString(""));
        QCOMPARE(Null_To_Empty(QVariant("x")), QString("x"));
        QCOMPARE(Null_To_Empty(QVariant(12)), QString("12"));
    }

    // Matching is exact and case-sensitive. With duplicates the first index wins, so "Customer"
    // gives 1, not 2, and no match gives -1.
    void find_list_index_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("first") << "Friend" << 0;
        QTest::newRow("first of two") << "Customer" << 1;
        QTest::newRow("case differs") << "friend" << -1;
        QTest::newRow("missing") << "Boss" << -1;
    }
    void find_list_index()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(Find_List_Index({"Friend", "Customer", "Customer"}, text), expected);
    }

    void unique_numbers_never_repeat()
    {
        // A frozen clock and a fixed seed: nothing of the time or the draws
        // keeps two numbers apart, only the routine itself.
        Test_Clock clock(QDateTime(QDate(2026, 12, 10), QTime(10, 0, 0)));
        Random_Seed(1);
        QSet<qint64> seen;
        // 20000 draws; on a repeat, QVERIFY2 prints the number that came twice.
        for (int i = 0; i < 20000; ++i) {
            const qint64 number = Create_Unique_Number();
            QVERIFY(number > 0);
            QVERIFY2(!seen.contains(number), qPrintable(QString::number(number)));
            seen.insert(number);
        }
        // A later start, drawing the same sequence again, gives other numbers:
        // its clock has moved on.
        Random_Seed(1);
        // Advance takes seconds, so this moves the clock by one millisecond while the reseeded
        // generator repeats the same draws.
        clock.Advance(0.001);
        QVERIFY(!seen.contains(Create_Unique_Number()));
        // Second 0 of a minute is no special case.
        clock.Set(QDateTime(QDate(2026, 12, 10), QTime(10, 1, 0)));
        QVERIFY(Create_Unique_Number() > 1);
    }
};

// Builds a main with only a QCoreApplication that runs every private slot. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(Shared_Routines_Test)
#include "tst_shared_routines.moc"
