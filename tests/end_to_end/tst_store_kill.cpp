// The attachment store's deletes (unmatched e-mails, event histories, the
// outbox) and postings killed (SIGKILL) part way, a few times over, then run
// to their end: no row is ever left without a file it names, whatever moment
// the kill came at; after a killed posting the next start leaves no copy
// waiting and no file without its row.

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlRecord>
#include <QtTest>
#include <functional>

#include "core/Attachment_Store.h"
#include "tests/end_to_end/Kill_Round.h"
#include "tests/support/Test_Support.h"

namespace {

// Lists names only, not paths. Hidden and system files count too, so a dot-named file left in the
// store is seen by the checks that compare the store with its rows.
QStringList Files_In(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Every attachment row, of either table, names a file that is there.
void Check_Every_Row_Has_Its_File(const Test_Program_Folder& folder)
{
    Database db(folder.Database_File());
    // UNION ALL joins both tables' paths into one first column and keeps duplicates, so a path
    // named by two rows is checked once for each row.
    for (const QSqlRecord& row : db.Select("SELECT Attachment_Path_Name FROM Attachments "
                                           "UNION ALL SELECT Attachment_Path FROM Outbox_Attachments"))
        QVERIFY2(QFileInfo(row.value(0).toString()).isFile(), qPrintable(row.value(0).toString()));
    // Closed again so that no connection of the test stays open while the next round's child works
    // on the same file.
    Database::Close_All();
}

// A temporary program folder and a generator whose seed is printed first, so that the log of a
// failing run shows which random kill moments it drew.
struct Kill_Fixture {
    Test_Program_Folder folder;
    QRandomGenerator random;

    Kill_Fixture()
    {
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("seed %u", seed);
        random.seed(seed);
    }
    // Opens the database for one value and closes every connection again; it is called while the
    // child runs, between its polls.
    int Count(const QString& sql)
    {
        const int count = Database(folder.Database_File()).Scalar(sql).toInt();
        Database::Close_All();
        return count;
    }
    // The files in the store; the kill conditions watch this count fall.
    int Stored_Files() { return int(Files_In(folder.Path("Attachments")).size()); }

    // Starts the child and kills it once killed_now() holds; how the round
    // ended (a child that ends by itself before must have done its work).
    Round_End Run_And_Kill(const QStringList& args, const std::function<bool()>& killed_now)
    {
        const QString child = QCoreApplication::applicationDirPath() + "/end_to_end_store_child";
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(child, QStringList{folder.Folder()} + args);
        // A child that never started ends the round as Failed, with no kill.
        if (!process.waitForStarted(10000))
            return Round_End::Failed;
        const Round_End end = Kill_When(process, killed_now, 200);
        // The child has ended or been killed by now; connections are closed before the caller
        // counts rows.
        Database::Close_All();
        return end;
    }
    // Runs the child in Mode and kills it once a random number of files has
    // gone, a few times over, checking after each kill that every row has its
    // file (and what Check adds). Returns how often the kill came midway.
    int Kill_As_Files_Go(const QString& Mode, const QString& Left_Sql, const std::function<void()>& Check = {})
    {
        int killed_midway = 0;
        for (int round = 0; round < 4; ++round) {
            const int files = Stored_Files();
            // Drop runs from 1 to max(1, files / 6). With 600 stored files, bounded(100) gives 0
            // to 99, so the kill comes once 1 to 100 files have gone.
            const int drop = 1 + int(random.bounded(quint32(qMax(1, files / 6))));
            const Round_End end = Run_And_Kill({Mode}, [&] { return Stored_Files() <= files - drop; });
            // A round that finished before its condition held is accepted too: the child must then
            // have done all of its work. Any other end fails the test.
            if (end == Round_End::Killed)
                ++killed_midway;
            else if (end != Round_End::Finished)
                QTest::qFail(Round_End_Text(end), __FILE__, __LINE__);
            // Checked after a kill and after a finish alike: no moment may leave a row without its
            // file.
            Check_Every_Row_Has_Its_File(folder);
            // The caller's own check runs only when every row already has its file.
            if (Check && !QTest::currentTestFailed())
                Check();
            // The first failure ends the rounds, so the folder keeps the state that failed.
            if (QTest::currentTestFailed())
                break;
            qInfo("round %d: %d left", round, Count(Left_Sql));
        }
        return killed_midway;
    }
    // Runs the child to its end.
    int Run(const QStringList& args)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationDirPath() + "/end_to_end_store_child",
                      QStringList{folder.Folder()} + args);
        // Waits up to five minutes. A timeout or a crash gives -1, which no expected exit code
        // matches.
        if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        Database::Close_All();
        return process.exitCode();
    }
};

} // namespace

class tst_store_kill : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void a_killed_delete_of_unmatched_emails_leaves_no_row_without_its_files()
    {
        Kill_Fixture f;
        // 300 e-mails with two 2048-byte files each, 600 files in all. Each round is killed once
        // between 1 and 100 of them have gone.
        constexpr int Emails = 300;
        {
            Database db = f.folder.Db();
            Database_Transaction batch(db);
            for (int n = 0; n < Emails; ++n) {
                const qint64 id = db.Insert("INSERT INTO NewEmails (Email_From, Email_Unique_ID, Email_Received_Date, "
                                            "Has_Attachments) VALUES (?, ?, ?, 1)",
                                            {QString("s%1@example.com").arg(n), QString("u%1").arg(n),
                                             QDateTime(QDate(2026, 12, 1), QTime(8, 0)).addSecs(n)});
                for (const char* part : {"a", "b"}) {
                    const QString name = QString("u%1%2.pdf").arg(n).arg(part);
                    db.Insert("INSERT INTO Attachments (Link_ID, Link_Database, Attachment_Path_Name, "
                              "Attachment_Final_Name) VALUES (?, 'U', ?, ?)",
                              {id, f.folder.Write_File("Attachments/" + name, QByteArray(2048, 'x')), name});
                }
            }
            batch.Commit();
        }
        Database::Close_All();

        // At least one of the four rounds must have been cut short, or no kill was tested at all.
        QVERIFY(f.Kill_As_Files_Go("unmatched", "SELECT count(*) FROM NewEmails") >= 1);
        if (QTest::currentTestFailed())
            return;

        // Then one run to its end must clear every e-mail and its attachment rows.
        QCOMPARE(f.Run({"unmatched"}), 0);
        QCOMPARE(f.Count("SELECT count(*) FROM NewEmails"), 0);
        QCOMPARE(f.Count("SELECT count(*) FROM Attachments"), 0);
    }

    void a_killed_delete_of_event_histories_leaves_no_row_without_its_files()
    {
        Kill_Fixture f;
        // 30 contacts with 10 events each, and two files per event: 600 files, as in the e-mail
        // case.
        constexpr int Contacts = 30;
        constexpr int Events = 10;
        {
            Database db = f.folder.Db();
            Database_Transaction batch(db);
            for (int c = 0; c < Contacts; ++c) {
                const qint64 contact = db.Insert("INSERT INTO Contacts (FirstName, Email) VALUES ('C', ?)",
                                                 {QString("c%1@example.com").arg(c)});
                for (int n = 0; n < Events; ++n) {
                    const qint64 id = db.Insert("INSERT INTO Eventhistory (ContactID, Event_Type, Event_Unique_ID, "
                                                "Has_Attachments) VALUES (?, 'Email In', ?, 1)",
                                                {contact, QString("e%1-%2").arg(c).arg(n)});
                    for (const char* part : {"a", "b"}) {
                        const QString name = QString("e%1-%2%3.pdf").arg(c).arg(n).arg(part);
                        db.Insert("INSERT INTO Attachments (Link_ID, Link_Database, Attachment_Path_Name, "
                                  "Attachment_Final_Name) VALUES (?, 'E', ?, ?)",
                                  {id, f.folder.Write_File("Attachments/" + name, QByteArray(2048, 'x')), name});
                    }
                }
            }
            batch.Commit();
        }
        Database::Close_All();

        // Checks that both ways round, no attachment row outlives its event and no event is left
        // without its rows.
        const auto whole = [&f] {
            // An event goes with its attachment rows or not at all.
            QCOMPARE(f.Count("SELECT count(*) FROM Attachments WHERE Link_ID NOT IN (SELECT ID FROM Eventhistory)"), 0);
            QCOMPARE(f.Count("SELECT count(*) FROM Eventhistory WHERE ID NOT IN (SELECT Link_ID FROM Attachments)"), 0);
        };
        QVERIFY(f.Kill_As_Files_Go("events", "SELECT count(*) FROM Eventhistory", whole) >= 1);
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(f.Run({"events"}), 0);
        QCOMPARE(f.Count("SELECT count(*) FROM Eventhistory"), 0);
        QCOMPARE(f.Count("SELECT count(*) FROM Attachments"), 0);
    }

    void a_killed_delete_all_of_the_outbox_goes_whole_or_not_at_all()
    {
        Kill_Fixture f;
        constexpr int Entries = 300;
        QString call_file;
        {
            Database db = f.folder.Db();
            Database_Transaction batch(db);
            const QDateTime sent(QDate(2026, 12, 1), QTime(8, 0));
            const auto add = [&](int n, const QString& type) {
                const qint64 id = db.Insert(
                    "INSERT INTO Outbox (Out_Contact_ID, Out_Event_Type, ToEmail, Subject, Date_To_Execute_Event, "
                    "Date_Sent_To_Outbox) VALUES (?, ?, ?, 'S', ?, ?)",
                    {n + 1, type, QString("c%1@example.com").arg(n), sent.addSecs(n), sent.addSecs(n)});
                QString last;
                for (const char* part : {"a", "b"}) {
                    const QString name = QString("o%1%2.pdf").arg(n).arg(part);
                    last = f.folder.Write_File("Attachments/" + name, QByteArray(2048, 'x'));
                    db.Insert("INSERT INTO Outbox_Attachments (Outbox_ID, Attachment_Path, Attachment_Name) "
                              "VALUES (?, ?, ?)",
                              {id, last, name});
                }
                // The path of the second file, kept for the entry that is not listed; it must
                // still exist at the end.
                return last;
            };
            for (int n = 0; n < Entries; ++n)
                add(n, "Email Out");
            // Not listed in the outbox: it stays.
            call_file = add(Entries, "To Do");
            batch.Commit();
        }
        Database::Close_All();
        const QString listed = "SELECT count(*) FROM Outbox WHERE Out_Event_Type = 'Email Out'";

        // Killed at random moments, and once its files begin to go.
        int rounds = 0;
        // At most six rounds. The loop ends early once a round has left no listed entry.
        while (f.Count(listed) > 0 && rounds < 6) {
            const int files = f.Stored_Files();
            // For three rounds, polls is a random count from 0 to 199, and the kill comes after
            // that many polls even if no file has gone yet. From then on it is -1, and polls-- ==
            // 0 never holds again, so only the first file to go brings the kill.
            int polls = rounds < 3 ? int(f.random.bounded(200u)) : -1;
            const Round_End end = f.Run_And_Kill({"outbox"}, [&] { return f.Stored_Files() < files || polls-- == 0; });
            QVERIFY2(end == Round_End::Killed || end == Round_End::Finished, Round_End_Text(end));
            ++rounds;
            Check_Every_Row_Has_Its_File(f.folder);
            if (QTest::currentTestFailed())
                return;
            const int left = f.Count(listed);
            qInfo("round %d: %d entries left", rounds, left);
            // The delete is all or nothing: either all 300 listed entries are left or none.
            QVERIFY(left == 0 || left == Entries);
            // Two attachment rows for each listed entry plus the two of the To Do entry: 602 with
            // all 300 left, 2 with none.
            QCOMPARE(f.Count("SELECT count(*) FROM Outbox_Attachments"), left * 2 + 2);
        }
        QCOMPARE(f.Count(listed), 0);
        // A further run finds nothing listed; the To Do entry and its file stay.
        QCOMPARE(f.Run({"outbox"}), 0);
        QCOMPARE(f.Count("SELECT count(*) FROM Outbox"), 1);
        QVERIFY(QFileInfo::exists(call_file));
    }

    void a_killed_posting_leaves_no_row_without_its_file_nor_a_waiting_copy()
    {
        Kill_Fixture f;
        constexpr int Postings = 120;
        // One MiB for each posting. Every stored file is compared with this size, so a copy cut
        // short is caught.
        constexpr qint64 Size = 1 << 20;
        const QString brochure = f.folder.Write_File("Documents/brochure.pdf", QByteArray(Size, 'b'));
        const QStringList args{"post", brochure, QString::number(Postings)};
        // After each kill, as at the next start.
        const auto check_after_start = [&f] {
            // Does what the next start does, and only then requires the waiting folder to be gone.
            Finish_Incoming_Attachments();
            Database::Close_All();
            QVERIFY(!QFileInfo::exists(f.folder.Path("Attachments/.incoming")));
            Database db(f.folder.Database_File());
            const QList<QSqlRecord> rows = db.Select(
                "SELECT o.ID, (SELECT count(*) FROM Outbox_Attachments a WHERE a.Outbox_ID = o.ID) FROM Outbox o");
            // Each outbox entry has exactly one attachment row, never none or two.
            for (const QSqlRecord& row : rows)
                QVERIFY2(row.value(1).toInt() == 1, qPrintable("entry " + row.value(0).toString()));
            QSet<QString> named;
            for (const QSqlRecord& row : db.Select("SELECT Attachment_Path FROM Outbox_Attachments")) {
                const QString path = row.value(0).toString();
                QCOMPARE(QFileInfo(path).size(), Size);
                named.insert(QFileInfo(path).fileName());
            }
            Database::Close_All();
            // Each file in the store is named by a row; a file no row names fails.
            for (const QString& name : Files_In(f.folder.Path("Attachments")))
                QVERIFY2(named.contains(name), qPrintable(name));
        };

        int killed_midway = 0;
        for (int round = 0; round < 5; ++round) {
            const int before = f.Count("SELECT count(*) FROM Outbox");
            // A target of 1 to max(1, (120 - before) / 4) entries more. With before 0, bounded(30)
            // gives targets 1 to 30; with before 118 the target is 119.
            const int target = before + 1 + int(f.random.bounded(quint32(qMax(1, (Postings - before) / 4))));
            const Round_End end = f.Run_And_Kill(args, [&] { return f.Count("SELECT count(*) FROM Outbox") >= target; });
            QVERIFY2(end == Round_End::Killed || end == Round_End::Finished, Round_End_Text(end));
            if (end == Round_End::Killed)
                ++killed_midway;
            check_after_start();
            if (QTest::currentTestFailed())
                return;
            qInfo("round %d: %d posted", round, f.Count("SELECT count(*) FROM Outbox"));
        }
        // At least one of the five rounds must have been cut short.
        QVERIFY(killed_midway >= 1);

        // The last run goes on from what the killed rounds left, up to 120 entries in all.
        QCOMPARE(f.Run(args), 0);
        check_after_start();
        QCOMPARE(f.Count("SELECT count(*) FROM Outbox"), Postings);
        // One stored file for each entry: the killed copies left nothing behind in the store.
        QCOMPARE(int(Files_In(f.folder.Path("Attachments")).size()), Postings);
    }
};

QTEST_GUILESS_MAIN(tst_store_kill)
#include "tst_store_kill.moc"
