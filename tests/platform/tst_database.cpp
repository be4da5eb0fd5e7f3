/*
 * Exercises the Database wrapper and the platform helpers around it under Qt Test. It covers
 * binding and reading back values, converting stored dates across skipped local times, error
 * descriptions, connections per thread, transactions and their nesting, statements that outlive
 * schema changes, the schema of a new database, and the clock-driven waits. Each test that opens a
 * database makes its own Test_Program_Folder and takes the database from its Db(), so no test sees
 * another's rows. Several tests reach the same file from a second connection, through a
 * std::thread or a plain QSqlDatabase named "other", to check what one connection sees of
 * another's work.
 */
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "tests/support/Test_Support.h"

// Qt Test runs each private slot as a test case. A slot ending in _data runs first and fills the
// table of rows that its namesake reads through QFETCH, once per row.
class Database_Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows hold quote characters, text that would end a statement if it were pasted into the SQL,
    // non-ASCII letters, an empty string and a null QString. Each must round-trip through a
    // placeholder unchanged.
    void values_are_bound_as_they_stand_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("double quote") << QString("O\"Brien");
        QTest::newRow("single quote") << QString("O'Brien");
        QTest::newRow("message id") << QString("<1733.2@mail.example.com>");
        QTest::newRow("sql text") << QString("x'); DROP TABLE Settings; --");
        QTest::newRow("non-ascii") << QString::fromUtf8("Zoë Müller");
        QTest::newRow("empty") << QString("");
        QTest::newRow("null text") << QString();
    }
    // Stores the row's value through a placeholder, finds the row again by that value, and reads
    // the value back by ID. T's column uses COLLATE NOCASE, so only one row ever exists to match.
    void values_are_bound_as_they_stand()
    {
        QFETCH(QString, value);
        Test_Program_Folder folder;
        Database db = folder.Db();
        db.Execute("CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT, V TEXT COLLATE NOCASE)");
        // Insert hands back the new row's ID. With AUTOINCREMENT on an empty table the first ID is
        // 1, so any positive value passes.
        const qint64 id = db.Insert("INSERT INTO T (V) VALUES (?)", {value});
        QVERIFY(id > 0);
        QCOMPARE(db.Scalar("SELECT ID FROM T WHERE V = ?", {value}).toLongLong(), id);
        QCOMPARE(db.Scalar("SELECT V FROM T WHERE ID = ?", {id}).toString(), value);
        // The shipped Settings table must still answer after the SQL-text row was stored. This
        // shows the text was bound as data and never run.
        QVERIFY(!db.Scalar("SELECT count(*) FROM Settings").isNull());
        // A text is stored as text, never as NULL, so an empty one is found by an empty one.
        QCOMPARE(db.Scalar("SELECT V IS NOT NULL FROM T WHERE ID = ?", {id}).toInt(), 1);
        // A copy of a null QString is still null. The null row matches here only if the stored
        // value was empty text, since NULL = NULL is never true in SQL.
        QCOMPARE(db.Scalar("SELECT count(*) FROM T WHERE V = ?", {QString(value)}).toInt(), 1);
    }

    // A QDateTime is written as "yyyy-MM-dd HH:mm:ss" text, a bool as the integer 1, and an empty
    // QVariant as NULL. Each is checked by reading the raw column back.
    void dates_flags_and_nulls_are_stored_in_the_fixed_form()
    {
        Test_Program_Folder folder;
        Database db = folder.Db();
        db.Execute("CREATE TABLE T (D TEXT, F INTEGER, N TEXT)");
        const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7, 890));
        db.Execute("INSERT INTO T (D, F, N) VALUES (?, ?, ?)", {when, true, QVariant()});
        const QSqlRecord row = db.Select_First("SELECT D, F, N FROM T");
        // The 890 ms are dropped: 07.890 seconds is stored as "07".
        QCOMPARE(row.value("D").toString(), QString("2026-03-04 05:06:07"));
        QCOMPARE(row.value("F").toInt(), 1);
        QVERIFY(row.value("N").isNull());
        // Db_To_Date parses the stored text back to a QDateTime. The result lacks the
        // milliseconds, so it matches the input only to the second.
        QCOMPARE(Db_To_Date(row.value("D")), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        // A date compared with a stored one matches to the second.
        QCOMPARE(db.Scalar("SELECT count(*) FROM T WHERE D = ?", {when}).toInt(), 1);
        // A NULL column reads as an invalid QDateTime rather than as some default moment.
        QVERIFY(!Db_To_Date(QVariant()).isValid());
        // Db_Text turns the NULL in N into an empty QString, so callers need no null check.
        QCOMPARE(Db_Text(row, "N"), QString(""));
    }

    // Each row gives a zone name, the stored text, and the UTC moment it must read as. An invalid
    // moment marks text that must not read as a date at all.
    void a_stored_time_the_clock_skips_reads_as_the_first_moment_after_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("moment");   // invalid: no date
        const auto utc = [](int month, int day, int hour, int minute) {
            return QDateTime(QDate(2027, month, day), QTime(hour, minute), Qt::UTC);
        };
        // New York skips 02:00 to 03:00 on 14 March 2027, Berlin on 28 March;
        // Havana skips midnight to 01:00 on 14 March.
        QTest::newRow("York, a time") << QByteArray("America/New_York") << "2027-03-14 09:00:00" << utc(3, 14, 13, 0);
        // 02:30 falls inside New York's skipped hour, so it reads as 03:00, the first moment
        // after. At the summer offset of −4 hours that is 07:00 UTC.
        QTest::newRow("York, a skipped time") << QByteArray("America/New_York") << "2027-03-14 02:30:00" << utc(3, 14, 7, 0);
        // The last skipped second still moves forward to 03:00 local, so it gives the same 07:00
        // UTC as 02:30.
        QTest::newRow("York, the skip's last second") << QByteArray("America/New_York") << "2027-03-14 02:59:59" << utc(3, 14, 7, 0);
        // A date alone reads as local midnight. That is before the skip, at −5 hours, so it is
        // 05:00 UTC.
        QTest::newRow("York, a date") << QByteArray("America/New_York") << "2027-03-14" << utc(3, 14, 5, 0);
        // Berlin skips 02:00 to 03:00. 03:00 at the summer offset of +2 hours is 01:00 UTC.
        QTest::newRow("Berlin, the skip's start") << QByteArray("Europe/Berlin") << "2027-03-28 02:00:00" << utc(3, 28, 1, 0);
        // Havana's midnight does not exist that day. It reads as 01:00 local, and at −4 hours that
        // is 05:00 UTC.
        QTest::newRow("Havana, a skipped midnight") << QByteArray("America/Havana") << "2027-03-14 00:00:00" << utc(3, 14, 5, 0);
        QTest::newRow("Havana, a date with a skipped midnight") << QByteArray("America/Havana") << "2027-03-14" << utc(3, 14, 5, 0);
        // These three rows lack seconds, carry words in place of a time, or name a day the month
        // lacks. Each must give an invalid result.
        QTest::newRow("York, no seconds") << QByteArray("America/New_York") << "2027-03-14 02:30" << QDateTime();
        QTest::newRow("York, no time") << QByteArray("America/New_York") << "2027-03-14 late" << QDateTime();
        QTest::newRow("York, no date") << QByteArray("America/New_York") << "2027-02-30 02:30:00" << QDateTime();
    }
    // Hands the row's zone to Local_Time_Zone before the text is read. Both sides are compared in
    // UTC, so the check does not depend on the zone the result is expressed in.
    void a_stored_time_the_clock_skips_reads_as_the_first_moment_after()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, text);
        QFETCH(QDateTime, moment);
        const Local_Time_Zone local(zone);
        const QDateTime read = Db_To_Date(text);
        // Validity is compared first. Rows meant to fail then skip the time comparison.
        QCOMPARE(read.isValid(), moment.isValid());
        if (moment.isValid())
            QCOMPARE(read.toUTC(), moment);
    }

    // A query on a missing table must throw Database_Error, and its Description must name the
    // table. QFAIL runs only if nothing was thrown.
    void failures_carry_the_database_description()
    {
        Test_Program_Folder folder;
        Database db = folder.Db();
        try {
            db.Select("SELECT * FROM No_Such_Table");
            QFAIL("no error");
        } catch (const Database_Error& e) {
            QVERIFY2(e.Description().contains("No_Such_Table"), qPrintable(e.Description()));
        }
    }

    // Read_Rows is checked against Select_Values for the same query. Text, empty and null strings,
    // NULL, integers up to 2^40, reals up to 1e20, a bool and a date are all read both ways.
    void rows_read_straight_from_the_file_read_as_through_the_driver()
    {
        Test_Program_Folder folder;
        Database db = folder.Db();
        db.Execute("CREATE TABLE T (ID INTEGER PRIMARY KEY, V)");
        const QVariantList values{QString("O'Brien"), QString::fromUtf8("Zoë Müller 😀"), QString(""), QString(),
                                  QVariant(), 42, qint64(1) << 40, 2.5, 1e20, true,
                                  QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))};
        for (const QVariant& value : values)
            db.Execute("INSERT INTO T (V) VALUES (?)", {value});
        const QList<QVariantList> expected = db.Select_Values("SELECT V, ID FROM T ORDER BY ID");
        int read = 0;
        // The callback gets one Row_Values per row, read by column index. Each field must match
        // the driver's reading, including whether the text is null.
        db.Read_Rows("SELECT V, ID FROM T ORDER BY ID", {}, [&](const Row_Values& row) {
            const QVariant& driver = expected.at(read).at(0);
            QCOMPARE(row.Is_Null(0), driver.isNull());
            QCOMPARE(row.Text(0), driver.toString());
            QCOMPARE(row.Text(0).isNull(), driver.isNull());
            QCOMPARE(row.Integer(1), expected.at(read).at(1).toLongLong());
            ++read;
        });
        // Every one of the 11 inserted values must have reached the callback exactly once.
        QCOMPARE(read, values.size());
        // Values are bound as the other statements bind them.
        for (const QVariant& value : values) {
            int found = 0;
            db.Read_Rows("SELECT count(*) FROM T WHERE V = ?", {value},
                         [&](const Row_Values& row) { found = int(row.Integer(0)); });
            QCOMPARE(found, db.Scalar("SELECT count(*) FROM T WHERE V = ?", {value}).toInt());
        }
    }

    void reading_rows_refuses_changes_and_leaves_no_statement_open()
    {
        Test_Program_Folder folder;
        Database db = folder.Db();
        db.Execute("CREATE TABLE T (V)");
        db.Execute("INSERT INTO T VALUES (1), (2), (3)");
        // A statement that changes rows must be refused by Read_Rows before it runs. The count of
        // 3 afterwards shows the DELETE never ran.
        QVERIFY_THROWS_EXCEPTION(Database_Error, db.Read_Rows("DELETE FROM T", {}, [](const Row_Values&) {}));
        QCOMPARE(db.Scalar("SELECT count(*) FROM T").toInt(), 3);
        try {
            db.Read_Rows("SELECT * FROM No_Such_Table", {}, [](const Row_Values&) {});
            QFAIL("no error");
        } catch (const Database_Error& e) {
            QVERIFY2(e.Description().contains("No_Such_Table"), qPrintable(e.Description()));
        }
        // A reader that stops half way by an error: the statement is done
        // with, or the table could not be dropped.
        int handed = 0;
        // The callback throws on the second row. A count of 2 shows the exception stops the
        // reading at once and leaves Read_Rows unchanged in type. The DROP TABLE that follows
        // fails if any statement on T is still open.
        QVERIFY_THROWS_EXCEPTION(Database_Error, db.Read_Rows("SELECT V FROM T", {}, [&](const Row_Values&) {
            if (++handed == 2)
                throw Database_Error("stopped");
        }));
        QCOMPARE(handed, 2);
        db.Execute("DROP TABLE T");
    }

    // The worker thread opens its own connection while the test thread closes every connection it
    // can. The worker's connection must outlive Close_All and still commit.
    void a_thread_closes_its_own_connection_and_no_other()
    {
        Test_Program_Folder folder;
        Database db = folder.Db();
        db.Execute("CREATE TABLE T (V)");
        const QStringList before = QSqlDatabase::connectionNames();
        QString failure;
        std::mutex mutex;
        std::condition_variable turn;
        int step = 0;
        // wait_for blocks until step reaches the wanted number, and go_on sets step and wakes all
        // waiters. Together they force the order: worker inserts, main closes, worker commits.
        const auto wait_for = [&](int wanted) {
            std::unique_lock lock(mutex);
            turn.wait(lock, [&] { return step >= wanted; });
        };
        const auto go_on = [&](int next) {
            {
                std::lock_guard lock(mutex);
                step = next;
            }
            turn.notify_all();
        };
        std::thread worker([&] {
            try {
                Database own(db.Path());
                own.Execute("INSERT INTO T VALUES (1)");
                // Opening a Database on a new thread must add exactly one connection name to those
                // that existed before.
                if (QSqlDatabase::connectionNames().size() != before.size() + 1)
                    failure = "the thread has no connection of its own";
                go_on(1);
                // The window's thread closes its connections meanwhile: this one stays usable.
                wait_for(2);
                // This transaction runs after Close_All on the main thread. It succeeds only if
                // the worker's connection was left alone.
                Database_Transaction transaction(own);
                own.Execute("INSERT INTO T VALUES (2)");
                transaction.Commit();
            } catch (const Database_Error& e) {
                failure = e.Description();
            }
            // Sits outside the try, so the worker's connection is closed whether its work failed
            // or not.
            Database::Close_This_Thread();
        });
        wait_for(1);
        // Runs while the worker waits at step 1. The worker's connection is open at this moment.
        Database::Close_All();
        go_on(2);
        worker.join();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // With the main thread's connections closed by Close_All and the worker's by
        // Close_This_Thread, no connection name may remain.
        QVERIFY(QSqlDatabase::connectionNames().isEmpty());
        // Both inserts, the plain one and the one in the transaction, must be on file when a fresh
        // connection reads it.
        QCOMPARE(Database(db.Path()).Scalar("SELECT count(*) FROM T").toInt(), 2);
    }

    // Page_Cache_Hold sets a larger cache for its own lifetime, and the old setting must return
    // when it is destroyed.
    void a_larger_page_cache_is_given_back()
    {
        Test_Program_Folder folder;
        Database db = folder.Db();
        const qint64 usual = db.Scalar("PRAGMA cache_size").toLongLong();
        {
            const Page_Cache_Hold cache(db, 32768);
            // SQLite reports a negative cache_size as a size in KiB rather than in pages. A hold
            // of 32768 therefore shows as −32768.
            QCOMPARE(db.Scalar("PRAGMA cache_size").toLongLong(), qint64(-32768));
        }
        QCOMPARE(db.Scalar("PRAGMA cache_size").toLongLong(), usual);
    }

    // While Journal_Kept_Hold lives, the rollback journal file stays after each commit. It must
    // go, and journal_mode must be back to delete, once the hold ends.
    void a_kept_journal_stays_between_commits_and_goes_at_the_end()
    {
        Test_Program_Folder folder;
        Database db = folder.Db();
        db.Execute("CREATE TABLE T (V INTEGER)");
        // SQLite names the rollback journal by adding "-journal" to the database file's path.
        const QString journal = db.Path() + "-journal";
        {
            const Journal_Kept_Hold kept(db);
            for (int v = 1; v <= 2; ++v) {
                Database_Transaction transaction(db);
                db.Execute("INSERT INTO T VALUES (?)", {v});
                transaction.Commit();
                // Checked after each of the two commits, not only once, so the file must persist
                // between batches.
                QVERIFY(QFileInfo::exists(journal));
            }
            // The kept journal is no hot one: another connection reads what was committed.
            int seen = -1;
            // Reads on another thread with its own connection. Seeing both rows shows the kept
            // journal was not taken for one left by an unfinished write.
            std::thread other([&] {
                Database reader(db.Path());
                seen = reader.Scalar("SELECT count(*) FROM T").toInt();
                Database::Close_This_Thread();
            });
            other.join();
            QCOMPARE(seen, 2);
        }
        QVERIFY(!QFileInfo::exists(journal));
        QCOMPARE(db.Scalar("PRAGMA journal_mode").toString(), QString("delete"));
        // Closes every connection, so the final read through a newly opened connection reads only
        // what reached the file.
        Database::Close_All();
        QCOMPARE(folder.Db().Scalar("SELECT group_concat(V) FROM T").toString(), QString("1,2"));
    }

    // The same SELECT and INSERT texts are reused after the table gains a column, is dropped and
    // made again with another layout, and is widened by another connection. Each time the results
    // must follow the new schema.
    void a_prepared_statement_follows_a_changed_schema()
    {
        Test_Program_Folder folder;
        Database db = folder.Db();
        const QString all = "SELECT * FROM T ORDER BY 1";
        const QString add = "INSERT INTO T (V) VALUES (?)";
        db.Execute("CREATE TABLE T (V TEXT)");
        db.Insert(add, {QString("a")});
        db.Insert(add, {QString("b")});
        // Before the change, each record has the single column V.
        QCOMPARE(db.Select(all).first().count(), 1);
        // Read in part only: the statement must hold nothing that blocks a schema change.
        QCOMPARE(db.Select_First(all).value("V").toString(), QString("a"));

        // The ALTER runs right after a statement read only its first row. It fails if that
        // statement still holds the table.
        db.Execute("ALTER TABLE T ADD COLUMN W TEXT DEFAULT 'w'");
        const QList<QSqlRecord> widened = db.Select(all);
        QCOMPARE(widened.size(), 2);
        QCOMPARE(widened.first().count(), 2);
        QCOMPARE(widened.first().value("W").toString(), QString("w"));
        QCOMPARE(db.Select_Values(all).last(), (QVariantList{QString("b"), QString("w")}));

        db.Execute("DROP TABLE T");
        db.Execute("CREATE TABLE T (N INTEGER, V TEXT, X TEXT)");
        db.Insert(add, {QString("c")});
        // The new table has N, V and X. The INSERT names only V, so N must read NULL and V the
        // inserted "c".
        const QList<QSqlRecord> made_again = db.Select(all);
        QCOMPARE(made_again.size(), 1);
        QCOMPARE(made_again.first().count(), 3);
        QVERIFY(made_again.first().value("N").isNull());
        QCOMPARE(made_again.first().value("V").toString(), QString("c"));
        QCOMPARE(db.Select_Values(all).first().at(1).toString(), QString("c"));

        // Another connection widens the table: this one sees it on its next use.
        {
            // A plain QSqlDatabase on the same file. It lies outside the Database wrapper, so the
            // wrapper learns of the change only from the file itself.
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
            other.setDatabaseName(folder.Database_File());
            QVERIFY(other.open());
            {
                QSqlQuery alter(other);
                QVERIFY(alter.exec("ALTER TABLE T ADD COLUMN Y TEXT DEFAULT 'y'"));
            }
            other.close();
        }
        // Runs after the handle and its query have gone out of scope. Qt requires that no
        // QSqlDatabase copy is still held when the connection is removed.
        QSqlDatabase::removeDatabase("other");
        Database again = folder.Db();
        const QList<QSqlRecord> seen = again.Select(all);
        QCOMPARE(seen.first().count(), 4);
        QCOMPARE(seen.first().value("Y").toString(), QString("y"));
    }

    // The file is replaced by a copy with more rows while all connections are closed. The reopened
    // connection must read the new file and not reuse anything from the old one.
    void statements_of_a_closed_connection_are_not_used_again()
    {
        Test_Program_Folder folder;
        const QString count = "SELECT count(*) FROM T";
        {
            Database db = folder.Db();
            db.Execute("CREATE TABLE T (V INTEGER)");
            db.Execute("INSERT INTO T VALUES (1)");
            QCOMPARE(db.Scalar(count).toInt(), 1);
        }
        // The file is replaced while closed, as a compaction does.
        Database::Close_All();
        // The copy gets rows 2 and 3 through its own connection. Once renamed over the old file,
        // the count must be 3, not the 1 read earlier.
        const QString other = folder.Path("other.mdb");
        QVERIFY(QFile::copy(folder.Database_File(), other));
        {
            Database db(other);
            db.Execute("INSERT INTO T VALUES (2)");
            db.Execute("INSERT INTO T VALUES (3)");
        }
        Database::Close_All();
        QVERIFY(QFile::remove(folder.Database_File()));
        QVERIFY(QFile::rename(other, folder.Database_File()));
        Database db = folder.Db();
        QCOMPARE(db.Scalar(count).toInt(), 3);
        // A write after the swap must also land in the new file, so the count goes to 4.
        db.Execute("INSERT INTO T VALUES (4)");
        QCOMPARE(db.Scalar(count).toInt(), 4);
    }

    // Each row gives setup statements, a statement that then fails, and repair statements after
    // which it must succeed. A "other: " prefix runs a line on a second connection instead.
    void a_failing_statement_is_prepared_again_next_time_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("repair");
        QTest::newRow("table missing when prepared")
            << QStringList{} << QString("INSERT INTO T (V) VALUES (1)")
            << QStringList{"CREATE TABLE T (V INTEGER)"};
        QTest::newRow("table dropped after it ran")
            << QStringList{"CREATE TABLE T (V INTEGER)", "INSERT INTO T (V) VALUES (1)", "DROP TABLE T"}
            << QString("INSERT INTO T (V) VALUES (1)")
            << QStringList{"CREATE TABLE T (V INTEGER)"};
        QTest::newRow("column dropped after it ran")
            << QStringList{"CREATE TABLE T (V INTEGER, W INTEGER)", "INSERT INTO T (V, W) VALUES (1, 1)",
                           "ALTER TABLE T DROP COLUMN W"}
            << QString("INSERT INTO T (V, W) VALUES (1, 1)")
            << QStringList{"ALTER TABLE T ADD COLUMN W INTEGER", "DELETE FROM T"};
        QTest::newRow("table dropped by another connection")
            << QStringList{"CREATE TABLE T (V INTEGER)", "INSERT INTO T (V) VALUES (1)", "other: DROP TABLE T"}
            << QString("INSERT INTO T (V) VALUES (1)")
            << QStringList{"other: CREATE TABLE T (V INTEGER)"};
        QTest::newRow("constraint broken")
            << QStringList{"CREATE TABLE T (V INTEGER UNIQUE)", "INSERT INTO T (V) VALUES (1)"}
            << QString("INSERT INTO T (V) VALUES (1)") << QStringList{"DELETE FROM T"};
    }
    // A statement that failed, whether while being prepared or while running, must fail again on
    // the next call and then work once the cause is repaired.
    void a_failing_statement_is_prepared_again_next_time()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, statement);
        QFETCH(QStringList, repair);
        Test_Program_Folder folder;
        Database db = folder.Db();
        // run returns Execute's count of changed rows for a normal line. For a line run on the
        // second connection, where no count is taken, it returns 0.
        const auto run = [&](const QString& sql) {
            if (!sql.startsWith("other: "))
                return db.Execute(sql);
            {
                QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
                other.setDatabaseName(folder.Database_File());
                // mid(7) strips the seven characters of "other: ". The connection is closed and
                // removed before the next use of the same name.
                if (other.open())
                    QSqlQuery(other).exec(sql.mid(7));
                other.close();
            }
            QSqlDatabase::removeDatabase("other");
            return 0;
        };
        for (const QString& sql : setup)
            run(sql);
        QVERIFY_THROWS_EXCEPTION(Database_Error, db.Execute(statement));
        // A second failing call must also throw, so nothing from the failed attempt may turn it
        // into a success.
        QVERIFY_THROWS_EXCEPTION(Database_Error, db.Execute(statement));
        for (const QString& sql : repair)
            run(sql);
        // After repair the statement must change exactly one row. In the dropped-column row the
        // repair also deletes the old row, so T then holds only this one.
        QCOMPARE(db.Execute(statement), 1);
        QCOMPARE(db.Scalar("SELECT count(*) FROM T").toInt(), 1);
    }

    // A Database for a missing path must throw, and must not create the file. A file of 4096 'x'
    // bytes must throw as well.
    void a_missing_file_or_a_file_that_is_no_database_is_refused()
    {
        Test_Program_Folder folder;
        QVERIFY_THROWS_EXCEPTION(Database_Error, Database(folder.Path("missing.mdb")));
        QVERIFY(!QFile::exists(folder.Path("missing.mdb")));
        const QString junk = folder.Write_File("junk.mdb", QByteArray(4096, 'x'));
        QVERIFY_THROWS_EXCEPTION(Database_Error, Database{junk});
    }

    // The first transaction is destroyed without Commit, so its row must be rolled back. Only the
    // committed 2 may remain.
    void a_transaction_left_without_commit_is_rolled_back()
    {
        Test_Program_Folder folder;
        Database db = folder.Db();
        db.Execute("CREATE TABLE T (V INTEGER)");
        {
            Database_Transaction t(db);
            db.Execute("INSERT INTO T VALUES (1)");
        }
        {
            Database_Transaction t(db);
            db.Execute("INSERT INTO T VALUES (2)");
            t.Commit();
        }
        QCOMPARE(db.Scalar("SELECT group_concat(V) FROM T").toString(), QString("2"));
    }

    // A committed inner transaction becomes part of the outer one. An inner one left without
    // Commit drops only its own writes, and an outer one never committed drops everything.
    void an_inner_transaction_is_part_of_the_outer_one()
    {
        Test_Program_Folder folder;
        Database db = folder.Db();
        db.Execute("CREATE TABLE T (V INTEGER)");
        {
            Database_Transaction outer(db);
            db.Execute("INSERT INTO T VALUES (1)");
            {
                Database_Transaction kept(db);
                db.Execute("INSERT INTO T VALUES (2)");
                kept.Commit();
            }
            {
                // The dropped transaction loses only row 3, while rows 1 and 2 are kept by
                // outer.Commit.
                Database other = folder.Db();   // the same connection, so the same transaction
                Database_Transaction dropped(other);
                other.Execute("INSERT INTO T VALUES (3)");
            }
            outer.Commit();
        }
        QCOMPARE(db.Scalar("SELECT group_concat(V) FROM T").toString(), QString("1,2"));
        {
            Database_Transaction outer(db);
            // The inner commit cannot store 4 by itself. The outer ends uncommitted, so the count
            // stays at 2.
            Database_Transaction inner(db);
            db.Execute("INSERT INTO T VALUES (4)");
            inner.Commit();
        }
        QCOMPARE(db.Scalar("SELECT count(*) FROM T").toInt(), 2);
    }

    void a_batch_the_database_rolled_back_takes_no_more_statements()
    {
        Test_Program_Folder folder;
        Database db = folder.Db();
        db.Execute("CREATE TABLE T (V)");
        // The file may grow no further: the big row finds the disk full, and
        // SQLite then rolls back the whole batch, not only that statement.
        const int pages = db.Scalar("PRAGMA page_count").toInt();
        db.Scalar(QString("PRAGMA max_page_count = %1").arg(pages + 2));
        {
            Database_Transaction batch(db);
            db.Execute("INSERT INTO T VALUES (1)");
            {
                Database_Transaction one(db);
                bool failed = false;
                try {
                    db.Execute("INSERT INTO T VALUES (zeroblob(1000000))");
                } catch (const Database_Error&) {
                    failed = true;
                }
                QVERIFY(failed);
            }
            // What follows in the batch must not be stored on its own, outside it.
            bool refused = false;
            // The test expects both the next transaction in the batch and the batch's own commit
            // to throw. Row 1 must be gone too, so the count reads 0.
            try {
                Database_Transaction next(db);
                db.Execute("INSERT INTO T VALUES (2)");
                next.Commit();
            } catch (const Database_Error&) {
                refused = true;
            }
            QVERIFY(refused);
            QVERIFY_THROWS_EXCEPTION(Database_Error, batch.Commit());
        }
        QCOMPARE(db.Scalar("SELECT count(*) FROM T").toInt(), 0);
        // The connection is usable again after the batch.
        {
            // After the failed batch ends, a new transaction must commit normally, leaving only
            // "3".
            Database_Transaction again(db);
            db.Execute("INSERT INTO T VALUES (3)");
            again.Commit();
        }
        QCOMPARE(db.Scalar("SELECT group_concat(V) FROM T").toString(), QString("3"));
    }

    // The two rows run the same batch once with a commit that succeeds and once with one that a
    // deferred foreign-key check refuses.
    void a_commit_letting_events_keeps_the_batch_and_what_the_events_wrote_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("committed") << false;
        QTest::newRow("refused by a deferred check") << true;
    }
    // A handler queued before the batch runs while Commit_Letting_Events is committing. The
    // handler sees no open transaction on its own connection, and its own save must be stored
    // whether the batch commits or not.
    void a_commit_letting_events_keeps_the_batch_and_what_the_events_wrote()
    {
        QFETCH(bool, refused);
        Test_Program_Folder folder;
        Database db = folder.Db();
        db.Execute("CREATE TABLE P (ID INTEGER PRIMARY KEY)");
        // INITIALLY DEFERRED puts off the check of P until commit, so the insert itself succeeds
        // even when P names no row.
        db.Execute("CREATE TABLE T (V INTEGER, P INTEGER REFERENCES P (ID) DEFERRABLE INITIALLY DEFERRED)");
        bool handled = false;
        QString seen;
        // Waiting before the commit began, so handled before its end is.
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                handled = true;
                Database during = folder.Db();
                // The handler's connection must not be inside the batch. Otherwise its save would
                // share the batch's fate.
                QVERIFY(!during.In_Transaction());
                seen = during.Scalar("SELECT group_concat(V) FROM T").toString();
                // A user's save meanwhile is stored, whatever became of the batch.
                Database_Transaction save(during);
                during.Execute("INSERT INTO T (V) VALUES (2)");
                save.Commit();
            },
            Qt::QueuedConnection);
        {
            Database_Transaction batch(db);
            // A row naming no P: the deferred check refuses it at the commit.
            db.Execute("INSERT INTO T (V, P) VALUES (1, ?)", {refused ? QVariant(7) : QVariant()});
            if (refused)
                QVERIFY_THROWS_EXCEPTION(Database_Error, batch.Commit_Letting_Events());
            else
                batch.Commit_Letting_Events();
        }
        QVERIFY(handled);
        // In the committed row the handler sees the batch's 1. In the refused row group_concat
        // over no rows gives NULL, which reads as a null QString.
        QCOMPARE(seen, refused ? QString() : QString("1"));
        // The batch's 1 is kept only when committed, while the handler's 2 is kept in both rows.
        QCOMPARE(db.Scalar("SELECT group_concat(V) FROM T").toString(), refused ? QString("2") : QString("1,2"));
        QVERIFY(!db.In_Transaction());
        // Nothing is left open: the next batch commits as usual.
        {
            Database_Transaction next(db);
            db.Execute("INSERT INTO T (V) VALUES (3)");
            next.Commit();
        }
        // The next batch adds 3: in the refused row the rows are 2 and 3, and in the committed row
        // they are 1, 2 and 3.
        QCOMPARE(db.Scalar("SELECT count(*) FROM T").toInt(), refused ? 2 : 3);
    }

    // A box that only tells, asked for inside a transaction, is shown once
    // the transaction has ended, however it ends: what the user does while it
    // is up is stored on its own.
    void a_box_asked_inside_a_transaction_is_shown_after_it_data()
    {
        // The transaction ends by commit, by rollback through leaving the scope uncommitted, by a
        // thrown error, or by Commit_Letting_Events.
        QTest::addColumn<QString>("end");
        QTest::newRow("commit") << "commit";
        QTest::newRow("rollback") << "rollback";
        QTest::newRow("failure") << "failure";
        QTest::newRow("commit letting events") << "letting events";
    }
    // Scripted_Dialogs records each box it is asked to show. The while_shown callback runs as a
    // box is up, noting whether a transaction is open and writing a row the way a user's action
    // would.
    void a_box_asked_inside_a_transaction_is_shown_after_it()
    {
        QFETCH(QString, end);
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Database db = folder.Db();
        db.Execute("CREATE TABLE T (V TEXT)");
        QList<bool> open_while_shown;
        dialogs.while_shown = [&](const Shown_Message&) {
            open_while_shown << Database::Transaction_Open_Here();
            Database user = folder.Db();
            user.Execute("INSERT INTO T (V) VALUES ('typed while it was shown')");
        };
        try {
            Database_Transaction outer(db);
            db.Execute("INSERT INTO T (V) VALUES ('batch')");
            {
                Database_Transaction inner(db);
                // The box is held back until the transaction ends, but the call still returns vbOK
                // at once.
                QCOMPARE(Message_Box("First", vbOKOnly, "Told"), int(vbOK));
                inner.Commit();
            }
            QCOMPARE(Message_Box("Second"), int(vbOK));
            // Neither box has been shown while the outer transaction is open.
            QVERIFY(dialogs.messages.isEmpty());
            if (end == "failure")
                throw Database_Error("the disk is full");
            if (end == "commit")
                outer.Commit();
            else if (end == "letting events")
                outer.Commit_Letting_Events();
        } catch (const Database_Error&) {
        }
        // Both boxes appear, in the order they were asked for, after the outer transaction ends,
        // whichever way it ended. The title given to the first is kept.
        QCOMPARE(dialogs.Texts(), QStringList({"First", "Second"}));
        QCOMPARE(dialogs.messages.first().title, QString("Told"));
        // No transaction was open while either box was up.
        QCOMPARE(open_while_shown, QList<bool>({false, false}));
        const bool committed = end == "commit" || end == "letting events";
        QCOMPARE(db.Scalar("SELECT count(*) FROM T WHERE V = 'batch'").toInt(), committed ? 1 : 0);
        // Each box ran the callback once, and both of its rows are stored even when the batch was
        // rolled back.
        QCOMPARE(db.Scalar("SELECT count(*) FROM T WHERE V = 'typed while it was shown'").toInt(), 2);

        // Outside a transaction a box is shown at once. (A question is never
        // asked inside one: tst_waits.)
        dialogs.messages.clear();
        Message_Box("Now");
        QCOMPARE(dialogs.Texts(), QStringList({"Now"}));
    }

    // A newly made database must hold each listed table in sqlite_master, plus the single Settings
    // row, one e-mail format and a product quote template.
    void a_new_database_holds_every_table_and_the_shipped_rows()
    {
        Test_Program_Folder folder;
        Database db = folder.Db();
        const QStringList tables{"Contacts", "Eventhistory", "Outbox", "Outbox_Attachments",
                                 "Attachments", "NewEmails", "JunkEmails", "JunkNames",
                                 "Relationships", "Titles", "Stats", "Settings", "Products",
                                 "Events", "emailformats", "ContactSources", "InvalidSearchStrings",
                                 "EmailContactImports", "EmailImportFieldsInfo", "QuotesTemplates",
                                 "Inventory"};
        for (const QString& table : tables)
            QVERIFY2(db.Scalar("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?",
                               {table}).toInt() == 1, qPrintable(table));

        // Exactly one settings row: flags off, nothing counted yet, the
        // placeholders the sender recognises as not set.
        QCOMPARE(db.Scalar("SELECT count(*) FROM Settings").toInt(), 1);
        const QSqlRecord settings = db.Select_First("SELECT * FROM Settings");
        for (const char* flag : {"Enabled_Cc_Redirection", "Automatically_Send_Emails",
                                 "AutoSend_Birthdate_Emails", "Confirm_Email_Deletes",
                                 "Auto_Check_Emails", "Delete_Remote_Email", "Check_For_Junk_Emails",
                                 "Check_For_Bad_Names", "Translate_Product_Aliases"}) {
            QVERIFY2(!settings.value(flag).isNull(), flag);
            QCOMPARE(settings.value(flag).toInt(), 0);
        }
        // Counters and dates that have never been set are NULL, unlike the flags, which are 0.
        QVERIFY(settings.value("Compression_Counter").isNull());
        QVERIFY(settings.value("Backup_Date").isNull());
        QCOMPARE(Db_Text(settings, "SMTP_Server"), QString("NetSMTPServer"));
        QVERIFY(Db_Text(settings, "Cc_Address").isEmpty());
        QVERIFY(Db_Text(settings, "Furrowline_Password").isEmpty());

        const QSqlRecord birthday =
            db.Select_First("SELECT * FROM emailformats WHERE FormatID = 'Birthday'");
        QVERIFY(!birthday.isEmpty());
        QVERIFY(Db_Text(birthday, "EmailSubject").contains("[Firstname]"));
        QVERIFY(Db_Text(birthday, "EmailMessage").contains("\r\n"));
        // The Birthday format is the only shipped row in emailformats.
        QCOMPARE(db.Scalar("SELECT count(*) FROM emailformats").toInt(), 1);

        const QSqlRecord quote =
            db.Select_First("SELECT * FROM QuotesTemplates WHERE Quote_Type = 'Product'");
        QVERIFY(!quote.isEmpty());
        for (const char* field : {"Subject", "Intro_Message", "Message_Delimiter", "Disclaimer"})
            QVERIFY2(!Db_Text(quote, field).isEmpty(), field);
        QVERIFY(Db_Text(quote, "Quote_Template").contains("[Catalog_Product]"));
        QVERIFY(Db_Text(quote, "Quote_Template").contains("[Price]"));
    }

    // Each row names a table and an insert into it. The test checks that an ID freed by deleting
    // the newest row is not handed out again.
    void keys_are_never_given_out_twice_data()
    {
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("table");
        QTest::newRow("Contacts") << "INSERT INTO Contacts (FirstName) VALUES ('x')" << "Contacts";
        QTest::newRow("Eventhistory") << "INSERT INTO Eventhistory (ContactID) VALUES (1)" << "Eventhistory";
        QTest::newRow("Outbox") << "INSERT INTO Outbox (Out_Contact_ID) VALUES (1)" << "Outbox";
        QTest::newRow("Outbox_Attachments") << "INSERT INTO Outbox_Attachments (Outbox_ID) VALUES (1)"
                                            << "Outbox_Attachments";
        QTest::newRow("NewEmails") << "INSERT INTO NewEmails (Email_Subject) VALUES ('x')" << "NewEmails";
        QTest::newRow("JunkEmails") << "INSERT INTO JunkEmails (Email) VALUES ('x')" << "JunkEmails";
        QTest::newRow("JunkNames") << "INSERT INTO JunkNames (Name) VALUES ('x')" << "JunkNames";
        QTest::newRow("EmailContactImports") << "INSERT INTO EmailContactImports (Name_Of_Site) VALUES ('x')"
                                             << "EmailContactImports";
        QTest::newRow("EmailImportFieldsInfo")
            << "INSERT INTO EmailImportFieldsInfo (Email_Import_ID) VALUES (1)" << "EmailImportFieldsInfo";
    }
    void keys_are_never_given_out_twice()
    {
        QFETCH(QString, insert);
        QFETCH(QString, table);
        Test_Program_Folder folder;
        Database db = folder.Db();
        db.Insert(insert);
        const qint64 last = db.Insert(insert);
        db.Execute("DELETE FROM " + table + " WHERE ID = ?", {last});
        // With IDs 1 and 2 given out and 2 deleted, the next insert must get 3, not 2.
        QVERIFY(db.Insert(insert) > last);   // the deleted row's id stays used
    }

    // Each row pairs an insert, a lookup by one text column, a mixed-case value and the index the
    // lookup must use.
    void text_compares_without_regard_to_case_and_look_ups_use_their_index_data()
    {
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("look_up");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("index");
        QTest::newRow("contact by address") << "INSERT INTO Contacts (Email) VALUES (?)"
                                            << "SELECT ID FROM Contacts WHERE Email = ?"
                                            << "Ann@Example.com" << "Contacts_Email";
        QTest::newRow("junk address") << "INSERT INTO JunkEmails (Email) VALUES (?)"
                                      << "SELECT ID FROM JunkEmails WHERE Email = ?"
                                      << "Spam@Example.com" << "JunkEmails_Email";
        QTest::newRow("template name") << "INSERT INTO emailformats (FormatID) VALUES (?)"
                                       << "SELECT ID FROM emailformats WHERE FormatID = ?"
                                       << "Follow Up" << "emailformats_FormatID";
        QTest::newRow("import source") << "INSERT INTO ContactSources (Name_Of_Site) VALUES (?)"
                                       << "SELECT ID FROM ContactSources WHERE Name_Of_Site = ?"
                                       << "Lead Site" << "ContactSources_Name";
        QTest::newRow("product") << "INSERT INTO Products (Product) VALUES (?)"
                                 << "SELECT ID FROM Products WHERE Product = ?" << "Truck"
                                 << "Products_Product";
    }
    void text_compares_without_regard_to_case_and_look_ups_use_their_index()
    {
        QFETCH(QString, insert);
        QFETCH(QString, look_up);
        QFETCH(QString, value);
        QFETCH(QString, index);
        Test_Program_Folder folder;
        Database db = folder.Db();
        const qint64 id = db.Insert(insert, {value});
        // Lookups in all upper case and all lower case must both find the row stored in mixed
        // case.
        QCOMPARE(db.Scalar(look_up, {value.toUpper()}).toLongLong(), id);
        QCOMPARE(db.Scalar(look_up, {value.toLower()}).toLongLong(), id);
        QString plan;
        // EXPLAIN QUERY PLAN returns one row per step, with the step's text in its detail column.
        // The named index must appear in one of them.
        for (const QSqlRecord& row : db.Select("EXPLAIN QUERY PLAN " + look_up, {value}))
            plan += row.value("detail").toString() + "\n";
        QVERIFY2(plan.contains(index), qPrintable(plan));
    }

    void message_ids_compare_exactly_and_use_their_index()
    {
        Test_Program_Folder folder;
        Database db = folder.Db();
        db.Insert("INSERT INTO Eventhistory (ContactID, Event_Unique_ID) VALUES (1, ?)", {"<AbC@x>"});
        db.Insert("INSERT INTO NewEmails (Email_Unique_ID) VALUES (?)", {"<AbC@x>"});
        // The ID column differs per table. The same ID in another case must not match, and the
        // plan must use an index.
        for (const QString table : {"Eventhistory", "NewEmails"}) {
            const QString column = table == "NewEmails" ? "Email_Unique_ID" : "Event_Unique_ID";
            const QString sql = "SELECT count(*) FROM " + table + " WHERE " + column + " = ?";
            QCOMPARE(db.Scalar(sql, {"<AbC@x>"}).toInt(), 1);
            QCOMPARE(db.Scalar(sql, {"<abc@x>"}).toInt(), 0);
            QString plan;
            for (const QSqlRecord& row : db.Select("EXPLAIN QUERY PLAN " + sql, {"<AbC@x>"}))
                plan += row.value("detail").toString();
            QVERIFY2(plan.contains("INDEX"), qPrintable(plan));
        }
    }

    void new_rows_get_the_defaults_and_flags_are_never_null()
    {
        Test_Program_Folder folder;
        Database db = folder.Db();
        const qint64 contact = db.Insert("INSERT INTO Contacts (FirstName) VALUES ('Ann')");
        const QSqlRecord row = db.Select_First("SELECT * FROM Contacts WHERE ID = ?", {contact});
        for (const char* flag : {"New_Contact", "Pending_Events_To_Read", "Stop_Timeline_Action",
                                 "Finished_Timeline_Execution"}) {
            QVERIFY2(!row.value(flag).isNull(), flag);
            QCOMPARE(row.value(flag).toInt(), 0);
        }
        // Setting a flag to NULL must throw, so the flags can never become NULL later on either.
        QVERIFY_THROWS_EXCEPTION(Database_Error,
                                 db.Execute("UPDATE Contacts SET New_Contact = ? WHERE ID = ?",
                                            {QVariant(), contact}));

        const QSqlRecord source = db.Select_First(
            "SELECT * FROM ContactSources WHERE ID = ?",
            {db.Insert("INSERT INTO ContactSources (Name_Of_Site) VALUES ('Site')")});
        QCOMPARE(Db_Text(source, "Type_Of_Source"), QString("Local File"));
        QCOMPARE(Db_Text(source, "Field_Delimiter"), QString("Comma"));
        QCOMPARE(Db_Text(source, "From_System"), QString("MS-Windows"));
        QCOMPARE(source.value("Automatically_Import").toInt(), 0);
        QCOMPARE(source.value("Delete_Remote_File_When_Done").toInt(), 0);
        // A new import source gets column positions 1 to 4 for first name, middle initial, last
        // name and address. The other positions default to 0.
        QCOMPARE(source.value("Firstname_Position").toInt(), 1);
        QCOMPARE(source.value("MiddleInitial_Position").toInt(), 2);
        QCOMPARE(source.value("Lastname_Position").toInt(), 3);
        QCOMPARE(source.value("Email_Position").toInt(), 4);
        QCOMPARE(source.value("Referred_By_Position").toInt(), 0);
        QCOMPARE(source.value("Size_Of_Engine_Position").toInt(), 0);

        const QSqlRecord filter = db.Select_First(
            "SELECT * FROM EmailContactImports WHERE ID = ?",
            {db.Insert("INSERT INTO EmailContactImports (Name_Of_Site) VALUES ('Site')")});
        // The subject search string defaults to empty text, not NULL, while Test_Pattern has no
        // default and stays NULL.
        QCOMPARE(filter.value("Search_String_On_Subject_Line").toString(), QString(""));
        QVERIFY(!filter.value("Search_String_On_Subject_Line").isNull());
        QVERIFY(filter.value("Test_Pattern").isNull());
    }

    void a_product_with_workflow_steps_can_be_neither_renamed_nor_deleted()
    {
        Test_Program_Folder folder;
        Database db = folder.Db();
        db.Insert("INSERT INTO Products (Product) VALUES ('Truck')");
        db.Insert("INSERT INTO Products (Product) VALUES ('Van')");
        db.Insert("INSERT INTO Events (Product, EventID) VALUES ('Truck', 1)");
        // Truck is named by a row in Events, so renaming it or deleting it must throw.
        QVERIFY_THROWS_EXCEPTION(Database_Error,
                                 db.Execute("UPDATE Products SET Product = 'Lorry' WHERE Product = 'Truck'"));
        QVERIFY_THROWS_EXCEPTION(Database_Error,
                                 db.Execute("DELETE FROM Products WHERE Product = 'Truck'"));
        // Van is named by no event, so each change succeeds, and Execute reports one changed row.
        QCOMPARE(db.Execute("UPDATE Products SET Product = 'Minivan' WHERE Product = 'Van'"), 1);
        QCOMPARE(db.Execute("DELETE FROM Products WHERE Product = 'Minivan'"), 1);
        QCOMPARE(db.Scalar("SELECT count(*) FROM Products WHERE Product = 'Truck'").toInt(), 1);
    }

    // Test_Clock installs a clock that Now, Time_Pause and Wait_Until follow. The test expects the
    // pauses to advance the clock without taking that long in real time.
    void pauses_and_waits_follow_the_installed_clock()
    {
        Test_Clock clock;
        const QDateTime start = Now();
        Time_Pause(5);
        QCOMPARE(start.secsTo(Now()), 5);
        QElapsedTimer real;
        real.start();
        // A condition that never holds makes Wait_Until return false at its limit. 5 seconds of
        // pause plus 120 of wait give at least 125 seconds on the clock, in under 20 seconds of
        // real time.
        QVERIFY(!Wait_Until([] { return false; }, 120));
        QVERIFY(start.secsTo(Now()) >= 125);
        QVERIFY(real.elapsed() < 20000);
        int calls = 0;
        // The condition holds on its third call, so the wait returns true before its limit.
        QVERIFY(Wait_Until([&] { return ++calls >= 3; }, 120));
    }

    void a_real_wait_ends_soon_after_its_condition_holds()
    {
        // Nothing wakes this wait: the condition turns true on a timer.
        bool done = false;
        // The 50 ms timer can fire only if Wait_Until lets events run while it waits.
        QTimer::singleShot(50, [&] { done = true; });
        QElapsedTimer real;
        real.start();
        QVERIFY(Wait_Until([&] { return done; }, 250));
        // Ended by its condition, long before its limit; how soon is for ./bench.
        QVERIFY2(real.elapsed() < 60000, qPrintable(QString::number(real.elapsed())));
    }

    // Work of its own accord that a wait's loop picks up runs once the
    // outermost wait under way has ended, not inside it; outside every wait
    // it runs as the loop picks it up. Its context gone first, it is dropped.
    void work_run_outside_waits_begins_after_the_outermost_wait()
    {
        // The work is queued with Run_Outside_Waits while no wait is under way.
        Test_Clock clock;
        QStringList order;
        QObject context;
        Run_Outside_Waits(&context, [&] { order << "work"; });
        // Queued to run inside Time_Pause, this handler starts a nested wait through
        // Let_Events_Run. The work must not run inside either wait.
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                Let_Events_Run();
                order << "inner wait ended";
            },
            Qt::QueuedConnection);
        Time_Pause(1);
        order << "outer wait ended";
        // QTRY_COMPARE keeps processing events until the order matches or it times out. The work
        // must come after both waits have ended.
        QTRY_COMPARE(order, QStringList({"inner wait ended", "outer wait ended", "work"}));

        // With no wait under way, the work runs as soon as the event loop picks it up.
        Run_Outside_Waits(&context, [&] { order << "outside"; });
        QTRY_COMPARE(order.last(), QString("outside"));

        // A dialog's loop is one of the waits: what it picks up waits for the answer.
        Run_Outside_Waits(&context, [&] { order << "after the dialog"; });
        {
            // Known_Wait marks this scope as a wait. The nested QEventLoop quits at once through
            // the zero-length timer, yet the work must still wait for the scope to end.
            const Known_Wait dialog("A dialog");
            QEventLoop loop;
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
            loop.exec();
            loop.processEvents();
            order << "dialog answered";
        }
        // The last two entries show the work ran only after "dialog answered", which is written
        // just before Known_Wait is destroyed.
        QTRY_COMPARE(order.mid(order.size() - 2), QStringList({"dialog answered", "after the dialog"}));

        // The work is tied to an object that is destroyed during the following Time_Pause, before
        // the work could run.
        auto gone = std::make_unique<QObject>();
        bool ran = false;
        Run_Outside_Waits(gone.get(), [&] { ran = true; });
        QMetaObject::invokeMethod(qApp, [&] { gone.reset(); }, Qt::QueuedConnection);
        Time_Pause(1);
        // Work queued after the dropped one still runs. This shows the dropped work did not stall
        // the rest of the queue.
        Run_Outside_Waits(&context, [&] { order << "after the one dropped"; });
        QTRY_COMPARE(order.last(), QString("after the one dropped"));
        QVERIFY(!ran);
    }

    // Run_Letting_Events must run the work on another thread while this thread keeps handling
    // events, and must rethrow the work's Database_Error here. Called off the application's
    // thread, it runs the work on the calling thread.
    void work_run_letting_events_runs_aside_and_hands_back_its_failure()
    {
        // The work ends only once an event of this thread was handled.
        std::atomic<bool> handled{false};
        QTimer::singleShot(0, [&] { handled = true; });
        std::thread::id ran_on;
        // The loop ends early only once the zero-length timer has run on this thread. That can
        // happen only if this thread processes events while the work runs; otherwise it gives up
        // after 10 seconds.
        Run_Letting_Events([&] {
            ran_on = std::this_thread::get_id();
            QElapsedTimer waited;
            waited.start();
            while (!handled && waited.elapsed() < 10000)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        // Only the timer sets handled, so true shows events ran during the work, and a different
        // thread ID shows the work ran aside.
        QVERIFY(handled);
        QVERIFY(ran_on != std::this_thread::get_id());
        // The work's exception must reach the caller as a Database_Error.
        QVERIFY_THROWS_EXCEPTION(Database_Error,
                                 Run_Letting_Events([] { throw Database_Error("disk gone"); }));
        // Off the application's thread the work runs where it is asked for.
        std::thread::id asked_on, done_on;
        // A plain std::thread, not the application's thread, asks for the work, so the work must
        // run on that same thread.
        std::thread other([&] {
            asked_on = std::this_thread::get_id();
            Run_Letting_Events([&] { done_on = std::this_thread::get_id(); });
        });
        other.join();
        QVERIFY(done_on == asked_on);
    }

    // Runs work that opens a Database three times over. After each round the connection names must
    // equal those from before, so nothing stays open on the thread that ran the work.
    void work_run_aside_leaves_no_connection_open_on_its_thread()
    {
        Test_Program_Folder folder;
        const QString path = folder.Db().Path();
        const QStringList before = QSqlDatabase::connectionNames();
        // The thread that ran the work serves other work next: what the work
        // opened there is closed with it.
        for (int round = 0; round < 3; ++round) {
            int tables = 0;
            Run_Letting_Events([&] { tables = Database(path).Scalar("SELECT count(*) FROM sqlite_master").toInt(); });
            QVERIFY(tables > 0);
            QCOMPARE(QSqlDatabase::connectionNames(), before);
        }
    }
};

// QTEST_MAIN creates the application object and runs every test slot. The included .moc file
// supplies the meta-object code that Q_OBJECT needs for a class declared in a .cpp file.
QTEST_MAIN(Database_Test)
#include "tst_database.moc"
