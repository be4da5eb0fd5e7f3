// Exit pressed in the middle of long work, in the program's own event loop
// (exit_child): the process ends by itself, whatever the work waited for,
// and the work's steps are stored whole or not at all.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include "tests/support/Ftp_Server.h"
#include "tests/support/Lead_Sources.h"
#include "tests/support/Test_Maildir.h"
#include "tests/support/Test_Support.h"

namespace {

QByteArray Lead_Lines(int count)
{
    QByteArray lines;
    for (int i = 0; i < count; ++i)
        lines += QString("First%1,,Last%1,lead%1@example.com\r\n").arg(i).toUtf8();
    return lines;
}

int Count(const Test_Program_Folder& folder, const QString& sql)
{
    const int count = Database(folder.Database_File()).Scalar(sql).toInt();
    Database::Close_All();
    return count;
}

// Runs the child over the folder until it says Exit was pressed; true when
// it then ended by itself, as the program does. (How soon is measured by
// ./bench; the wait here only tells a hang.)
bool Ends_After_Exit(const Test_Program_Folder& folder, const QString& command)
{
    Database::Close_All();
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationDirPath() + "/end_to_end_exit_child", {folder.Folder(), command});
    if (!child.waitForStarted(30000))
        return false;
    QByteArray said;
    while (!said.contains("Exit\n")) {
        if (!child.waitForReadyRead(120000)) {
            qWarning("%s", child.readAllStandardError().constData());
            child.kill();
            child.waitForFinished();
            return false;
        }
        said += child.readAllStandardOutput();
    }
    const bool ended = child.waitForFinished(120000);
    qInfo("%s said: %s", qPrintable(command), child.readAllStandardError().constData());
    if (!ended) {
        child.kill();
        child.waitForFinished();
        return false;
    }
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

} // namespace

class tst_exit_during_work : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The server takes the connection and never says a word: the download
    // waits on it until Exit, which ends it and the program; the file stays
    // on the server for the next run and no copy of it is left here.
    void exit_during_a_download_from_a_server_that_never_answers()
    {
        Test_Program_Folder folder;
        Ftp_Server server("leads", "secret", Ftp_Server::Mode::Silent);
        QVERIFY(server.Started());
        Database db = folder.Db();
        Add_Contact_Source(db, "Site", {{"Type_Of_Source", "FTP"}, {"Domain_Name", server.Host()},
                                        {"Path_For_File", "today.csv"}, {"Username", "leads"},
                                        {"Password", "secret"}, {"Automatically_Import", true}});
        QVERIFY(Ends_After_Exit(folder, "file import"));
        QCOMPARE(Count(folder, "SELECT count(*) FROM Contacts"), 0);
        QVERIFY(QDir(folder.Path("data")).entryList(QDir::Files).isEmpty());
    }

    void exit_during_import_now()
    {
        Test_Program_Folder folder;
        Database db = folder.Db();
        const QString file = folder.Write_File("leads.csv", Lead_Lines(2000));
        Add_Contact_Source(db, "Site", {{"Path_For_File", file}, {"Delete_Remote_File_When_Done", true}});
        QVERIFY(Ends_After_Exit(folder, "Import Now"));
        // Exit came in the first wait, before a lead was taken: none is
        // taken after it, and the file stays for the next run.
        QCOMPARE(Count(folder, "SELECT count(*) FROM Contacts"), 0);
        QVERIFY(QFileInfo::exists(file));
    }

    void exit_during_process_workflows()
    {
        Test_Program_Folder folder;
        Database db = folder.Db();
        db.Execute("UPDATE Settings SET DefaultEmailAddress = 'owner@example.com', DefaultEmailName = 'Owner'");
        db.Execute("INSERT INTO Products (Product) VALUES ('Car')");
        db.Execute("INSERT INTO Events (Product, EventID, Event_Action, DaysAfterInitialContact, "
                   "AdditionalHoursToAdd, Subject, Message, SenderEmail, SenderEmailName) VALUES "
                   "('Car', 1, 'Email Out', 0, 0, 'Welcome', 'Hello', 'sales@example.com', 'Sales')");
        for (int i = 0; i < 30; ++i)
            db.Execute("INSERT INTO Contacts (FirstName, Email, Product, Workflow_Start_Date) VALUES (?, ?, 'Car', ?)",
                       {QString("Buyer%1").arg(i), QString("buyer%1@example.com").arg(i),
                        QDateTime::currentDateTime().addDays(-1)});
        QVERIFY(Ends_After_Exit(folder, "Process Workflows"));
        // Exit came in the first wait: the posting under way, if any, was the last.
        QVERIFY(Count(folder, "SELECT count(*) FROM Outbox") <= 1);
        QCOMPARE(Count(folder, "SELECT count(*) FROM (SELECT Out_Contact_ID FROM Outbox GROUP BY Out_Contact_ID "
                               "HAVING count(*) > 1)"),
                 0);
    }

    void exit_during_delete_all()
    {
        Test_Program_Folder folder;
        Test_Maildir maildir;
        for (int i = 0; i < 8; ++i)
            maildir.Deliver_Content(QString("From: stranger%1@example.org\nSubject: Question\n\nHello\n").arg(i).toUtf8());
        QVERIFY(Ends_After_Exit(folder, "Delete All"));
        // Each e-mail is gone with its message, or both stay.
        Database db = folder.Db();
        QSet<QString> rows;
        for (const QSqlRecord& row : db.Select("SELECT Email_Unique_ID FROM NewEmails"))
            rows.insert(row.value(0).toString());
        Database::Close_All();
        // Exit came in the first wait: the e-mail under way, if any, was the last to go.
        QVERIFY(rows.size() >= 7);
        QSet<QString> store;
        for (const QString& file : maildir.Files())
            store.insert(QFileInfo(file).fileName().section(':', 0, 0));
        QCOMPARE(rows, store);
    }
};

QTEST_MAIN(tst_exit_during_work)
#include "tst_exit_during_work.moc"
