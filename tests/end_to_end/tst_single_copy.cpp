// One running copy of the program per program folder. A second copy started
// on a folder in use (start_up_child: the program's start-up in a process of
// its own) says so and ends before it backs up, compacts, files, sends or
// imports anything; the lock of a killed copy is taken over; another folder
// is another program and runs beside.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>
#include <optional>
#include <sys/stat.h>

#include "core/GlobalVariables.h"
#include "core/Program_Folder_Lock.h"
#include "mainwindow/frmContactSystem.h"
#include "mainwindow/Start_Up_Steps.h"
#include "tests/support/Lead_Sources.h"
#include "tests/support/Smtp_Test_Server.h"
#include "tests/support/Test_Maildir.h"
#include "tests/support/Test_Support.h"
#include "tests/support/Window_Test_Main.h"

namespace {

const QString Already_Running = "Brackenlead is already running on this folder.";

// A copy of the program started on a folder, in a process of its own; ended
// with the object when it still runs.
class Program_Copy {
public:
    explicit Program_Copy(const QString& folder, const QStringList& commands = {})
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QCoreApplication::applicationDirPath() + "/end_to_end_start_up_child",
                       QStringList{folder} + commands);
    }

    ~Program_Copy()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.closeWriteChannel();
        if (!process_.waitForFinished(60000))
            Kill();
    }

    // True once its window is up and its commands are done; false when it ended first.
    bool Started()
    {
        while (!said_.contains("Started\n")) {
            if (!process_.waitForReadyRead(120000)) {
                said_ += process_.readAllStandardOutput();
                return said_.contains("Started\n");
            }
            said_ += process_.readAllStandardOutput();
        }
        return true;
    }

    // The user's Exit; true when it then ended by itself, as the program ends.
    bool Exit()
    {
        process_.closeWriteChannel();
        return Ended();
    }

    // True when it ended by itself (the program's own end, exit status 0).
    bool Ended()
    {
        if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(120000))
            return false;
        return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }

    void Kill()
    {
        process_.kill();
        process_.waitForFinished(30000);
    }

    bool Running() const { return process_.state() == QProcess::Running; }

    // Its message boxes so far.
    QStringList Messages()
    {
        said_ += process_.readAllStandardOutput();
        QStringList messages;
        for (const QString& line : QString::fromUtf8(said_).split('\n'))
            if (line.startsWith("Message: "))
                messages << line.mid(9);
        return messages;
    }

private:
    QProcess process_;
    QByteArray said_;
};

QVariant Value(const Test_Program_Folder& folder, const QString& sql)
{
    const QVariant value = Database(folder.Database_File()).Scalar(sql);
    Database::Close_All();
    return value;
}

// Tells the database file in place from one put there by a compaction.
ino_t Inode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

class tst_single_copy : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The second copy comes at a start that compacts, with mail to file, an
    // outbox to send and a lead file to import; it ends with its message and
    // none of it done, while the first goes on. Once the first has ended,
    // its lock goes with it and the next copy does all of it.
    void a_second_copy_on_a_folder_in_use_ends_before_any_work()
    {
        Test_Program_Folder folder;
        Test_Maildir maildir;
        Smtp_Test_Server server;
        QVERIFY(server.Started());
        {
            Database db = folder.Db();
            db.Execute("UPDATE Settings SET SMTP_Server = ?, DefaultEmailAddress = 'owner@example.com', "
                       "DefaultEmailName = 'Owner', Automatically_Send_Emails = 1",
                       {"127.0.0.1:" + QString::number(server.Port())});
            const qint64 ann = db.Insert("INSERT INTO Contacts (FirstName, Email) VALUES ('Ann', 'ann@example.com')");
            const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
            db.Insert("INSERT INTO Outbox (Out_Contact_ID, Out_Event_Type, ToEmail, Subject, Message, FromEmail, "
                      "Date_To_Execute_Event, Date_Sent_To_Outbox) VALUES (?, 'Email Out', 'ann@example.com', "
                      "'Offer', 'Text', 'owner@example.com', ?, ?)",
                      {ann, yesterday, yesterday});
            const QString leads = folder.Write_File("leads.csv", "Bob,,Byers,bob@example.com\r\n");
            Add_Contact_Source(db, "Site", {{"Path_For_File", leads}, {"Automatically_Import", true}});
        }
        Database::Close_All();

        Program_Copy first(folder.Folder());
        QVERIFY2(first.Started(), qPrintable(first.Messages().join("\n")));
        // What the next start would do: compact, file a stranger's e-mail,
        // import Bob (file import) and send Ann's offer (Process Workflows
        // starts the sending).
        Database(folder.Database_File()).Execute("UPDATE Settings SET Compression_Counter = 5");
        Database::Close_All();
        maildir.Deliver_Content("From: stranger@example.org\nSubject: Question\n\nHello\n");
        QVERIFY(QFile::remove(folder.Path("databackup.mdb")));
        const ino_t database = Inode(folder.Database_File());
        const QStringList commands{"file import", "Process Workflows"};

        {
            Program_Copy second(folder.Folder(), commands);
            QVERIFY(!second.Started());
            QVERIFY(second.Ended());
            QCOMPARE(second.Messages(), QStringList{Already_Running});
        }
        QVERIFY(first.Running());
        QCOMPARE(Inode(folder.Database_File()), database);
        QVERIFY(!QFileInfo::exists(folder.Path("databackup.mdb")));
        QCOMPARE(Value(folder, "SELECT Compression_Counter FROM Settings").toInt(), 5);
        QCOMPARE(Value(folder, "SELECT count(*) FROM NewEmails").toInt(), 0);
        QCOMPARE(Value(folder, "SELECT count(*) FROM Outbox").toInt(), 1);
        QCOMPARE(Value(folder, "SELECT count(*) FROM Contacts").toInt(), 1);
        QVERIFY(server.Messages().isEmpty());

        QVERIFY(first.Exit());
        QVERIFY(!QFileInfo::exists(Program_Folder_Lock_File(folder.Folder())));
        QCOMPARE(first.Messages(), QStringList());

        Program_Copy next(folder.Folder(), commands);
        QVERIFY2(next.Started(), qPrintable(next.Messages().join("\n")));
        QVERIFY(Inode(folder.Database_File()) != database);
        QVERIFY(QFileInfo::exists(folder.Path("databackup.mdb")));
        QCOMPARE(Value(folder, "SELECT Compression_Counter FROM Settings").toInt(), 0);
        QCOMPARE(Value(folder, "SELECT count(*) FROM NewEmails").toInt(), 1);
        QCOMPARE(Value(folder, "SELECT count(*) FROM Contacts WHERE Email = 'bob@example.com'").toInt(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(server.Messages().size(), 1, 60000);
        QVERIFY(next.Exit());
        QCOMPARE(server.Messages().size(), 1);
        QCOMPARE(Value(folder, "SELECT count(*) FROM Outbox").toInt(), 0);
    }

    // A folder whose copy was killed, or whose lock was cut short before it
    // named its process, and another folder beside a running copy: the copy
    // starts.
    void a_copy_starts_where_no_running_copy_holds_its_folder_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("a copy killed") << "killed";
        QTest::newRow("a lock that names no process") << "unwritten";
        QTest::newRow("another folder in use") << "other folder";
    }

    void a_copy_starts_where_no_running_copy_holds_its_folder()
    {
        QFETCH(QString, before);
        Test_Program_Folder folder;
        Test_Program_Folder other;
        Test_Maildir maildir;
        const QString lock = Program_Folder_Lock_File(folder.Folder());
        std::optional<Program_Copy> first;
        if (before == "unwritten") {
            QFile file(lock);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        } else {
            first.emplace(before == "other folder" ? other.Folder() : folder.Folder());
            QVERIFY2(first->Started(), qPrintable(first->Messages().join("\n")));
        }
        if (before == "killed") {
            first->Kill();
            QVERIFY(QFileInfo::exists(lock));
        }

        Program_Copy second(folder.Folder());
        QVERIFY2(second.Started(), qPrintable(second.Messages().join("\n")));
        QVERIFY(!second.Messages().contains(Already_Running));
        if (before == "other folder")
            QVERIFY(first->Running());
        QVERIFY(second.Exit());
    }

    // The database is not in the folder the program starts in, and the user
    // picks one in a folder in use: that folder is the one held, and the
    // start ends before it touches the database.
    void a_database_chosen_in_a_folder_in_use_is_not_opened()
    {
        Test_Program_Folder folder;
        Test_Maildir maildir;
        Program_Copy first(folder.Folder());
        QVERIFY2(first.Started(), qPrintable(first.Messages().join("\n")));
        Database(folder.Database_File()).Execute("UPDATE Settings SET Compression_Counter = 5");
        Database::Close_All();
        QVERIFY(QFile::remove(folder.Path("databackup.mdb")));
        const ino_t database = Inode(folder.Database_File());

        QTemporaryDir lost;   // the folder named, whose database went missing
        QVERIFY(QDir(lost.path()).mkdir("Attachments"));
        Set_Named_Program_Folder(lost.path());
        Scripted_Dialogs dialogs;
        dialogs.file_answers << folder.Database_File();
        {
            frmContactSystem window;
            QVERIFY(!window.Start_Up());
        }
        Set_Named_Program_Folder(QString());
        QVERIFY2(dialogs.Texts()
                     == QStringList({"Cannot find the Main Database. Please select the database.", Already_Running}),
                 qPrintable(dialogs.Texts().join("\n")));
        QCOMPARE(GlobalVariables::Program_Folder, folder.Folder());
        QCOMPARE(Inode(folder.Database_File()), database);
        QVERIFY(!QFileInfo::exists(folder.Path("databackup.mdb")));
        QCOMPARE(Value(folder, "SELECT Compression_Counter FROM Settings").toInt(), 5);
        QVERIFY(first.Running());
        QVERIFY(first.Exit());
    }
};

WINDOW_TEST_MAIN(tst_single_copy)
#include "tst_single_copy.moc"
