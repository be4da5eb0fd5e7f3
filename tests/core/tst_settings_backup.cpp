/*
 * Tests settings loading and the start-up backup and compaction against a throwaway program folder
 * with scripted dialogs. Load_Settings is checked for copying Settings columns into
 * Current_Settings, for its handling of nulls, and for failing without changing anything.
 * Backup_And_Compact_Database is checked for where the backup goes and how Compression_Counter
 * counts starts and triggers compaction. It is also checked for how leftovers and failures are
 * handled and whether file mode and links survive. Tests call Database::Close_All before touching
 * the file directly or calling the code under test, so no open connection holds the file. Size
 * checks rely on a large deleted row whose pages only compaction gives back.
 */
#include <QThread>
#include <QtTest>
#include <memory>
#include <sys/stat.h>

#include "core/Backup.h"
#include "core/Data_Access.h"
#include "core/GlobalVariables.h"
#include "core/Settings.h"
#include "platform/Dialogs.h"
#include "tests/support/Test_Support.h"

namespace G = GlobalVariables;

namespace {

// The exact text every failed settings load is expected to show, alone.
const QString Missing_Libraries = "Your system is missing Microsoft's Data Access Libraries.";

// The shipped table refuses null flags; a hand-edited or damaged database may not.
void Allow_Null_Flags(Database& db)
{
    // CREATE TABLE AS copies columns and data but not the NOT NULL constraints, so the renamed
    // copy accepts a null flag.
    db.Execute("CREATE TABLE Settings_Copy AS SELECT * FROM Settings");
    db.Execute("DROP TABLE Settings");
    db.Execute("ALTER TABLE Settings_Copy RENAME TO Settings");
}

QByteArray File_Bytes(const QString& path)
{
    // A missing or unreadable file gives empty bytes, which never equals a real database's
    // content.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QVariant Counter(const QString& database)
{
    // Opens the file, reads the counter, then closes every connection so the next step finds the
    // file unused.
    const QVariant value = Database(database).Scalar("SELECT Compression_Counter FROM Settings");
    Database::Close_All();
    return value;
}

int Mode(const QString& path)
{
    // Returns the permission bits including setuid, setgid and sticky, or -1 when stat fails; a
    // file only its owner may read and write gives 0600.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

} // namespace

class Settings_Backup_Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void settings_are_copied()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        // Every text and flag column gets a value of its own, and AutoSend_Birthdate_Emails is 0
        // among flags set to 1, so a column read into the wrong field shows up.
        folder.Db().Execute(
            "UPDATE Settings SET Backup_Dir = ?, Furrowline_Password = ?, Cc_Address = ?, "
            "Enabled_Cc_Redirection = 1, SMTP_Server = ?, DefaultEmailName = ?, "
            "DefaultEmailAddress = ?, DefaultContactName = ?, Automatically_Send_Emails = 1, "
            "AutoSend_Birthdate_Emails = 0, Confirm_Email_Deletes = 1, Delete_Remote_Email = 1, "
            "Check_For_Bad_Names = 1",
            {"/tmp/bk", "secret", "cc@example.com", "mail.example.com", "Sam Seller",
             "sam@example.com", "Friend"});
        // A successful load emits Settings_Changed exactly once.
        QSignalSpy changed(&Settings_Changes(), &Settings_Notifier::Settings_Changed);
        QVERIFY(Load_Settings());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(Current_Settings().Backup_Dir, QString("/tmp/bk"));
        QCOMPARE(Current_Settings().Furrowline_Password, QString("secret"));
        QCOMPARE(Current_Settings().Cc_Address, QString("cc@example.com"));
        QVERIFY(Current_Settings().Enabled_Cc_Redirection);
        QCOMPARE(Current_Settings().SMTP_Server, QString("mail.example.com"));
        QCOMPARE(Current_Settings().DefaultEmailName, QString("Sam Seller"));
        QCOMPARE(Current_Settings().DefaultEmailAddress, QString("sam@example.com"));
        QCOMPARE(Current_Settings().DefaultContactName, QString("Friend"));
        QVERIFY(Current_Settings().Automatically_Send_Emails);
        QVERIFY(!Current_Settings().AutoSend_Birthdate_Emails);
        QVERIFY(Current_Settings().Confirm_Email_Deletes);
        QVERIFY(Current_Settings().Delete_Remote_Email);
        QVERIFY(Current_Settings().Check_For_Bad_Names);
        QVERIFY(dialogs.messages.isEmpty());
    }

    void null_texts_load_empty_and_a_null_cc_address_keeps_the_old_copy()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Database db = folder.Db();
        // A first load with a real Cc_Address gives the later null load an older value to keep.
        db.Execute("UPDATE Settings SET Cc_Address = ?, SMTP_Server = ?", {"first@example.com", "smtp"});
        QVERIFY(Load_Settings());
        QCOMPARE(Current_Settings().Cc_Address, QString("first@example.com"));

        db.Execute("UPDATE Settings SET Backup_Dir = NULL, Furrowline_Password = NULL, "
                   "Admin_Password = NULL, Cc_Address = NULL, SMTP_Server = NULL, "
                   "DefaultEmailName = NULL, DefaultEmailAddress = NULL, DefaultContactName = NULL");
        QVERIFY(Load_Settings());
        // A null Cc_Address leaves the previously loaded copy, while other null texts become empty
        // strings.
        QCOMPARE(Current_Settings().Cc_Address, QString("first@example.com"));
        QCOMPARE(Current_Settings().SMTP_Server, QString(""));
        // isNull is checked apart from the empty comparison because QString tells a null string
        // from an empty one.
        QVERIFY(!Current_Settings().SMTP_Server.isNull());
        QCOMPARE(Current_Settings().Backup_Dir, QString(""));
        QCOMPARE(Current_Settings().Furrowline_Password, QString(""));
        QCOMPARE(Current_Settings().DefaultContactName, QString(""));
        QVERIFY(dialogs.messages.isEmpty());
    }

    void failed_loads_end_through_the_missing_libraries_message_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("null flag") << "null flag";
        QTest::newRow("no Settings table") << "no table";
        QTest::newRow("no settings row") << "no row";
        QTest::newRow("missing field") << "missing field";
        QTest::newRow("no database file") << "no file";
    }
    void failed_loads_end_through_the_missing_libraries_message()
    {
        QFETCH(QString, damage);
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        {
            Database db = folder.Db();
            if (damage == "null flag") {
                Allow_Null_Flags(db);
                db.Execute("UPDATE Settings SET Delete_Remote_Email = NULL");
            } else if (damage == "no table") {
                db.Execute("DROP TABLE Settings");
            } else if (damage == "no row") {
                db.Execute("DELETE FROM Settings");
            } else if (damage == "missing field") {
                db.Execute("ALTER TABLE Settings DROP COLUMN Check_For_Bad_Names");
            }
        }
        Database::Close_All();
        if (damage == "no file")
            G::Database_Path = folder.Path("elsewhere.mdb");
        // A known setting set beforehand lets the test see that a failed load leaves it untouched.
        Update_Settings([](Program_Settings& s) { s.SMTP_Server = "before.example.com"; });
        QSignalSpy changed(&Settings_Changes(), &Settings_Notifier::Settings_Changed);
        QVERIFY(!Load_Settings());
        // A failed load changes no setting and tells nobody.
        QCOMPARE(Current_Settings().SMTP_Server, QString("before.example.com"));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(dialogs.Texts(), QStringList{Missing_Libraries});
        // The low four bits of the style pick the button set, which must be OK alone.
        QCOMPARE(dialogs.messages.first().style & 0x0F, int(vbOKOnly));
        QVERIFY(dialogs.messages.first().title.isEmpty());   // the program's title
    }

    void backup_goes_to_the_backup_folder_or_the_program_folder_data()
    {
        QTest::addColumn<QString>("backup_dir");   // "<made>": a folder that exists
        QTest::addColumn<bool>("in_backup_dir");
        QTest::newRow("existing folder") << "<made>" << true;
        QTest::newRow("empty") << "" << false;
        // A folder that does not exist makes the backup fall back to databackup.mdb in the program
        // folder, as an empty setting does.
        QTest::newRow("missing folder") << "/nonexistent/brackenlead-backups" << false;
    }
    void backup_goes_to_the_backup_folder_or_the_program_folder()
    {
        QFETCH(QString, backup_dir);
        QFETCH(bool, in_backup_dir);
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        // A fixed clock lets Backup_Date be compared with an exact moment.
        Test_Clock clock(QDateTime(QDate(2026, 12, 10), QTime(9, 30, 15)));
        QTemporaryDir backups;
        Update_Settings([&](Program_Settings& s) { s.Backup_Dir = backup_dir == "<made>" ? backups.path() : backup_dir; });
        // In the backup folder the copy is named data2000.mdb; in the program folder it is
        // databackup.mdb.
        const QString target = in_backup_dir ? backups.path() + "/data2000.mdb"
                                             : folder.Path("databackup.mdb");
        // An older copy is overwritten.
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an old backup");
        old.close();

        // A row added before the start makes the database differ from a fresh one, so the backup's
        // bytes mean something.
        folder.Db().Execute("INSERT INTO Contacts (FirstName) VALUES ('Kept')");
        Database::Close_All();
        // The bytes are read after Close_All, so the comparison is against the file as it stood
        // when the start began.
        const QByteArray before = File_Bytes(folder.Database_File());

        Backup_And_Compact_Database();

        QCOMPARE(File_Bytes(target), before);   // the database as it was before this start
        // No .part file beside the target means no temporary copy was left behind.
        QVERIFY(!QFile::exists(target + ".part"));
        // Only one of the two places may receive a backup.
        QVERIFY(in_backup_dir || !QFile::exists(backups.path() + "/data2000.mdb"));
        QVERIFY(!in_backup_dir || !QFile::exists(folder.Path("databackup.mdb")));
        Database db = folder.Db();
        QCOMPARE(Db_To_Date(db.Scalar("SELECT Backup_Date FROM Settings")), clock.Now());
        // On this first start the counter of a new database goes to 1.
        QCOMPARE(db.Scalar("SELECT Compression_Counter FROM Settings").toInt(), 1);
        QVERIFY(dialogs.messages.isEmpty());
    }

    void every_sixth_start_compacts_data()
    {
        // counter is the stored Compression_Counter before the start, a null QVariant for a
        // database that never had one.
        QTest::addColumn<QVariant>("counter");
        // A compaction file left behind by an earlier start: its content, none when empty.
        QTest::addColumn<QByteArray>("left_over");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("compacts");
        // Null and 0 both go to 1 without compacting, and 4 goes to 5.
        QTest::newRow("new database") << QVariant() << QByteArray() << 1 << false;
        QTest::newRow("0 -> 1") << QVariant(0) << QByteArray() << 1 << false;
        QTest::newRow("4 -> 5") << QVariant(4) << QByteArray() << 5 << false;
        // A counter of 5 or more compacts and resets to 0, so 7 behaves like 5.
        QTest::newRow("5 compacts") << QVariant(5) << QByteArray() << 0 << true;
        QTest::newRow("7 compacts") << QVariant(7) << QByteArray() << 0 << true;
        // A compaction killed on its way: the next start does it again.
        QTest::newRow("left over at 0") << QVariant(0) << QByteArray("left over") << 0 << true;
        QTest::newRow("left over at 3") << QVariant(3) << QByteArray("left over") << 0 << true;
        QTest::newRow("left over, due") << QVariant(5) << QByteArray("left over") << 0 << true;
        // The row name calls this half a database; the explicit length of 18 keeps the embedded
        // zero bytes in the QByteArray.
        QTest::newRow("half a database left over") << QVariant(1) << QByteArray("SQLite format 3\0\x10\0", 18) << 0
                                                   << true;
    }
    void every_sixth_start_compacts()
    {
        QFETCH(QVariant, counter);
        QFETCH(QByteArray, left_over);
        QFETCH(int, stored);
        QFETCH(bool, compacts);
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Test_Clock clock;
        {
            Database db = folder.Db();
            db.Execute("UPDATE Settings SET Compression_Counter = ?", {counter});
            // Kept is the row checked afterwards to show data survives compaction.
            db.Execute("INSERT INTO Contacts (FirstName, Email) VALUES ('Kept', 'kept@example.com')");
            // A large row deleted again leaves free pages only compaction gives back.
            db.Execute("INSERT INTO Contacts (FirstName, Notes) VALUES ('Gone', ?)",
                       {QString(2 * 1024 * 1024, QChar('x'))});
            // Deleting the 2 * 1024 * 1024 character row leaves the file as large as before.
            db.Execute("DELETE FROM Contacts WHERE FirstName = 'Gone'");
        }
        Database::Close_All();
        if (!left_over.isEmpty()) {
            // Both the leftover and its journal file are expected to be gone after the start.
            folder.Write_File("databck.mdb", left_over);
            folder.Write_File("databck.mdb-journal", "a journal of the old copy");
        }
        const qint64 size_before = QFileInfo(folder.Database_File()).size();

        Backup_And_Compact_Database();

        QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.Texts().join("\n")));
        QCOMPARE(Counter(folder.Database_File()).toInt(), stored);
        const qint64 size_after = QFileInfo(folder.Database_File()).size();
        if (compacts)
            QVERIFY2(size_after < size_before / 4, qPrintable(QString::number(size_after)));
        else
            QVERIFY(size_after >= size_before);
        QVERIFY(!QFile::exists(folder.Path("databck.mdb")));
        QVERIFY(!QFile::exists(folder.Path("databck.mdb-journal")));
        Database db = folder.Db();
        QCOMPARE(db.Scalar("SELECT FirstName FROM Contacts WHERE Email = 'kept@example.com'").toString(),
                 QString("Kept"));
        // integrity_check returns the single text ok on a sound database.
        QCOMPARE(db.Scalar("PRAGMA integrity_check").toString(), QString("ok"));
        QCOMPARE(Db_To_Date(db.Scalar("SELECT Backup_Date FROM Settings")), clock.Now());
        Database::Close_All();

        // Done, the count goes on from there.
        Backup_And_Compact_Database();
        // A second start continues from the stored value. The 4 -> 5 row stores 5, so its next
        // start compacts and stores 0; a compacted start stores 0 and its next start stores 1.
        QCOMPARE(Counter(folder.Database_File()).toInt(), stored < 5 ? stored + 1 : 0);
    }

    // The database may be the user's alone (it holds the log-in and FTP
    // passwords), or a link to a file kept elsewhere: the compacted file and
    // the backup take its mode, and the compaction goes to the linked file.
    void compaction_keeps_the_mode_and_the_link_data()
    {
        // mode is the permission bits set on the real database file before the start.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("linked");   // data2000.mdb a link to a file in another folder
        QTest::newRow("600") << 0600 << false;
        QTest::newRow("664") << 0664 << false;
        QTest::newRow("600, linked") << 0600 << true;
    }
    void compaction_keeps_the_mode_and_the_link()
    {
        QFETCH(int, mode);
        QFETCH(bool, linked);
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        {
            Database db = folder.Db();
            // Counter 5 makes this start compact.
            db.Execute("UPDATE Settings SET Compression_Counter = 5");
            db.Execute("INSERT INTO Contacts (FirstName, Email) VALUES ('Kept', 'kept@example.com')");
            db.Execute("INSERT INTO Contacts (FirstName, Notes) VALUES ('Gone', ?)",
                       {QString(2 * 1024 * 1024, QChar('x'))});
            db.Execute("DELETE FROM Contacts WHERE FirstName = 'Gone'");
        }
        Database::Close_All();
        QTemporaryDir elsewhere;
        QString file = folder.Database_File();
        // When linked, the real file moves to another temporary folder and the program folder's
        // database path becomes a symbolic link to it.
        if (linked) {
            file = elsewhere.filePath("leads.mdb");
            QVERIFY(QFile::rename(folder.Database_File(), file));
            QVERIFY(QFile::link(file, folder.Database_File()));
        }
        // chmod acts on the real file, which is the link's target when linked.
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(mode)), 0);
        const qint64 size_before = QFileInfo(file).size();

        Backup_And_Compact_Database();

        QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.Texts().join("\n")));
        // The path is still a link to the same file, so compaction wrote through to the target
        // rather than replacing the link.
        QCOMPARE(QFileInfo(folder.Database_File()).isSymLink(), linked);
        QCOMPARE(QFileInfo(folder.Database_File()).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
        QVERIFY2(QFileInfo(file).size() < size_before / 4, qPrintable(QString::number(QFileInfo(file).size())));
        // Both the compacted file and databackup.mdb carry the mode set before; 0600 stays 0600.
        QCOMPARE(Mode(file), mode);
        QCOMPARE(Mode(folder.Path("databackup.mdb")), mode);
        // No compaction file is left in either folder.
        for (const QString& left : {folder.Path("databck.mdb"), elsewhere.filePath("databck.mdb")})
            QVERIFY2(!QFileInfo::exists(left), qPrintable(left));
        QCOMPARE(Counter(folder.Database_File()).toInt(), 0);
        Database db = folder.Db();
        QCOMPARE(db.Scalar("SELECT FirstName FROM Contacts WHERE Email = 'kept@example.com'").toString(),
                 QString("Kept"));
        Database::Close_All();
    }

    void six_starts_from_a_new_database_compact_once()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        QList<int> counters;
        // Seven starts from a fresh folder. The counter runs 1 to 5, the sixth start compacts and
        // stores 0, and the seventh stores 1.
        for (int start = 1; start <= 7; ++start) {
            Backup_And_Compact_Database();
            counters << Counter(folder.Database_File()).toInt();
        }
        QCOMPARE(counters, (QList<int>{1, 2, 3, 4, 5, 0, 1}));
        QVERIFY(dialogs.messages.isEmpty());
    }

    void a_failed_compaction_leaves_the_database_in_place()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        folder.Db().Execute("UPDATE Settings SET Compression_Counter = 5");
        folder.Db().Execute("INSERT INTO Contacts (FirstName) VALUES ('Kept')");
        Database::Close_All();
        // The compaction file cannot be cleared away: a folder with something in it.
        folder.Write_File("databck.mdb/inside.txt", "x");

        Backup_And_Compact_Database();

        QCOMPARE(dialogs.messages.size(), 1);
        // The message starts with a fixed text and says the database was left as it was.
        QVERIFY(dialogs.messages.first().text.startsWith("The database could not be compacted: "));
        QVERIFY(dialogs.messages.first().text.contains("left as it was"));
        Database db = folder.Db();
        QCOMPARE(db.Scalar("SELECT FirstName FROM Contacts").toString(), QString("Kept"));
        // The counter still goes from 5 to 0 although compaction failed.
        QCOMPARE(db.Scalar("SELECT Compression_Counter FROM Settings").toInt(), 0);
        // The blocking folder is left where it was.
        QVERIFY(QFileInfo(folder.Path("databck.mdb")).isDir());
    }

    void a_backup_cut_short_leaves_the_older_backup_whole()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        folder.Db().Execute("INSERT INTO Contacts (FirstName) VALUES ('Old')");
        Database::Close_All();
        // A copy of the smaller database serves as the older backup.
        const QString backup = folder.Path("databackup.mdb");
        QVERIFY(QFile::copy(folder.Database_File(), backup));
        const QByteArray older = File_Bytes(backup);
        // The database grows past what the disk still takes.
        folder.Db().Execute("INSERT INTO Contacts (FirstName, Notes) VALUES ('New', ?)",
                            {QString(1 << 20, u'n')});
        Database::Close_All();
        // The file now exceeds 1 MiB, twice the 512 KiB limit below, so writing the new backup
        // cannot finish.
        QVERIFY(QFileInfo(folder.Database_File()).size() > (1 << 20));
        {
            // The limit is scoped to the one call, so it ends before the checks read files.
            const File_Size_Limit full(512 << 10);
            Backup_And_Compact_Database();
        }
        QVERIFY(!dialogs.messages.isEmpty());
        QVERIFY2(dialogs.messages.first().text.startsWith("The database could not be backed up to "),
                 qPrintable(dialogs.messages.first().text));
        // The older backup keeps its exact bytes and stays a sound database, so it was not
        // overwritten part way.
        QCOMPARE(File_Bytes(backup), older);
        QVERIFY(!QFile::exists(backup + ".part"));
        QCOMPARE(Database(backup).Scalar("PRAGMA integrity_check").toString(), QString("ok"));
        Database::Close_All();
    }

    void reads_beside_the_backup_end_before_anything_is_written()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        folder.Db().Execute("INSERT INTO Contacts (FirstName) VALUES ('Kept')");
        // A null Backup_Date makes the later non-null check show that this start wrote it.
        folder.Db().Execute("UPDATE Settings SET Backup_Date = NULL");
        Database::Close_All();
        const QString backup = folder.Path("databackup.mdb");
        const QByteArray before = File_Bytes(folder.Database_File());
        QStringList steps;
        std::unique_ptr<QThread> reader;
        qint64 read = -1;
        // The two callbacks record steps showing the first runs before any backup exists and the
        // second after it is complete, with the database still unwritten.
        Backup_And_Compact_Database(
            {[&] {
                 steps << (QFile::exists(backup) ? "backup made" : "no backup yet");
                 // The first callback starts a thread that reads the database while the backup is
                 // made; the read must succeed and see the one row.
                 reader.reset(QThread::create([&] {
                     read = Database(folder.Database_File()).Scalar("SELECT COUNT(*) FROM Contacts").toLongLong();
                     // The thread closes its own connections before it ends.
                     Database::Close_This_Thread();
                 }));
                 reader->start();
             },
             [&] {
                 steps << (File_Bytes(backup) == before ? "backup whole" : "backup not whole");
                 steps << (File_Bytes(folder.Database_File()) == before ? "nothing written" : "written");
                 // Waiting here makes the reader finish before anything writes to the database.
                 reader->wait();
             }});
        QCOMPARE(steps, (QStringList{"no backup yet", "backup whole", "nothing written"}));
        QVERIFY(reader->isFinished());
        QCOMPARE(read, 1);
        QVERIFY(dialogs.messages.isEmpty());
        // After the callbacks the start completes: the counter is 1 and Backup_Date is set.
        QCOMPARE(Counter(folder.Database_File()).toInt(), 1);
        QVERIFY(!Database(folder.Database_File()).Scalar("SELECT Backup_Date FROM Settings").isNull());
        QCOMPARE(Database(backup).Scalar("SELECT COUNT(*) FROM Contacts").toInt(), 1);
        Database::Close_All();
    }

    void a_backup_that_cannot_be_written_is_reported_and_the_start_goes_on()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        // databackup.mdb is a folder: the copy cannot replace it.
        folder.Write_File("databackup.mdb/inside.txt", "x");
        Backup_And_Compact_Database();
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages.first().text.startsWith("The database could not be backed up to "));
        // The failed backup is reported once, and the start still counts: the counter goes to 1.
        QCOMPARE(Counter(folder.Database_File()).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(Settings_Backup_Test)
#include "tst_settings_backup.moc"
