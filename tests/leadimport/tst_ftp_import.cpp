/*
 * Tests FTP contact sources against a local test server. A source downloads its file into the
 * program's data folder under a drawn name, merges it like a local file, deletes the copy, and
 * deletes the remote file when asked. The tests also cover refused logins, missing remote files,
 * servers that stop answering, missing or unusable parameters, aborted merges, lines joined by a
 * stray quote, and the drawing of free download names. Data_Files lists what is left in the data
 * folder, and Ftp_Source builds the source fields for a given server.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QtTest>

#include "leadimport/File_Import.h"
#include "leadimport/FTP_Download.h"
#include "leadimport/Import_Source.h"
#include "platform/Inet.h"
#include "platform/Random.h"
#include "tests/support/Ftp_Server.h"
#include "tests/support/Lead_Sources.h"
#include "tests/support/Test_Support.h"

namespace {

const QByteArray Two_Leads = "Ann,,Cole,ann@example.com\r\nBob,,Doe,bob@example.com\r\n";

// Yields an empty list when the data folder does not exist, since QDir lists nothing for a missing
// path.
QStringList Data_Files(const Test_Program_Folder& folder)
{
    return QDir(folder.Path("data")).entryList(QDir::Files);
}

// Uses the user name and password the default server accepts; a test changes them by inserting
// over these keys.
QVariantMap Ftp_Source(const Ftp_Server& server, const QString& remote, bool delete_remote = false)
{
    return {{"Type_Of_Source", "FTP"}, {"Domain_Name", server.Host()}, {"Path_For_File", remote},
            {"Username", "leads"}, {"Password", "secret"}, {"Delete_Remote_File_When_Done", delete_remote}};
}

} // namespace

class Ftp_Import_Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and restores the limits, since some tests lower them to 2 seconds.
    void init() { Inet::Set_Time_Limits(30, 60); }

    void a_download_is_merged_and_its_copy_deleted_data()
    {
        QTest::addColumn<bool>("delete_remote");
        QTest::newRow("remote file kept") << false;
        QTest::newRow("remote file deleted") << true;
    }
    void a_download_is_merged_and_its_copy_deleted()
    {
        QFETCH(bool, delete_remote);
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Recording_Window window;
        Ftp_Server server;
        QVERIFY(server.Started());
        server.Write_File("out/leads.csv", Two_Leads);
        Database db = folder.Db();
        Add_Contact_Source(db, "FTP Site", Ftp_Source(server, "out/leads.csv", delete_remote));
        // The folder does not exist yet, so the import itself has to create it.
        QVERIFY(!QFileInfo::exists(folder.Path("data")));

        Import_From_Source("FTP Site");
        // On failure, the dialog texts are printed to show what went wrong.
        QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.Texts().join("; ")));
        QCOMPARE(Contact_Keys(db), (QStringList{"Ann||Cole|ann@example.com", "Bob||Doe|bob@example.com"}));
        QCOMPARE(db.Scalar("SELECT count(*) FROM Contacts WHERE Import_Source = 'FTP Site'").toInt(), 2);
        // The data folder was made for the copy, and the copy is gone after the merge.
        QVERIFY(QFileInfo(folder.Path("data")).isDir());
        QCOMPARE(Data_Files(folder), QStringList{});
        // The server's file goes only when the source asks for it.
        QCOMPARE(server.Has_File("out/leads.csv"), !delete_remote);
        QVERIFY(window.Was_Shown(3, "Importing FTP Site"));
        QCOMPARE(window.contact_list_refreshes, 0);
    }

    // The download is merged as a local file is: its heading line is said and
    // not imported, and the copy goes as after any merge read to its end.
    void a_downloaded_heading_line_is_no_lead()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Recording_Window window;
        Ftp_Server server;
        QVERIFY(server.Started());
        // The first line holds column names rather than a lead.
        server.Write_File("out/leads.csv", "First Name,Middle,Last Name,Email\r\n" + Two_Leads);
        Database db = folder.Db();
        Add_Contact_Source(db, "FTP Site", Ftp_Source(server, "out/leads.csv"));

        Import_From_Source("FTP Site");
        QCOMPARE(Contact_Keys(db), (QStringList{"Ann||Cole|ann@example.com", "Bob||Doe|bob@example.com"}));
        QCOMPARE(dialogs.messages.size(), 1);
        // Only the ending is compared, since the message opens with the file's name.
        QVERIFY2(dialogs.messages.first().text.endsWith(
                     " begins with a line of column names (First Name, Last Name, Email): that line was not "
                     "imported as a lead."),
                 qPrintable(dialogs.messages.first().text));
        // The merge read to its end, so the downloaded copy is removed as usual.
        QCOMPARE(Data_Files(folder), QStringList{});
        QVERIFY(window.Was_Shown(4, "2 Records Merged"));
    }

    void blanks_and_special_characters_reach_the_server()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        const QString user = "lead user";
        // The name and password carry a blank, @, :, /, %, #, ? and a non-ASCII letter; login only
        // succeeds if they reach the server unchanged.
        const QString password = QString::fromUtf8("p@ss w:rd/%#?ü");
        Ftp_Server server(user, password);
        QVERIFY(server.Started());
        // The remote name holds a blank, &, # and a literal %20, which must not be decoded as an
        // escape.
        server.Write_File("new leads/a b&c #1%20.csv", Two_Leads);
        Database db = folder.Db();
        QVariantMap source = Ftp_Source(server, "/new leads/a b&c #1%20.csv", true);
        source.insert({{"Username", user}, {"Password", password}});
        Add_Contact_Source(db, "Odd Site", source);
        Import_From_Source("Odd Site");
        QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.Texts().join("; ")));
        QCOMPARE(Contact_Count(db), 2);
        // The file is gone, so the delete command used the same unaltered name as the download.
        QVERIFY(!server.Has_File("new leads/a b&c #1%20.csv"));
    }

    void transfer_failures_merge_and_delete_nothing_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("remote");
        QTest::addColumn<QString>("text");
        // "secret" is the default server's password, so only the first row fails at login.
        QTest::newRow("wrong password") << "wrong" << "leads.csv" << "refused the user name or password";
        QTest::newRow("missing remote file") << "secret" << "none.csv" << "not found on the FTP server";
    }
    void transfer_failures_merge_and_delete_nothing()
    {
        QFETCH(QString, password);
        QFETCH(QString, remote);
        QFETCH(QString, text);
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Ftp_Server server;
        QVERIFY(server.Started());
        server.Write_File("leads.csv", Two_Leads);
        Database db = folder.Db();
        QVariantMap source = Ftp_Source(server, remote, true);
        source.insert("Password", password);
        Add_Contact_Source(db, "FTP Site", source);
        Import_From_Source("FTP Site");
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages.first().title, QString("File transfer failed"));
        QVERIFY2(dialogs.messages.first().text.contains(text), qPrintable(dialogs.messages.first().text));
        QCOMPARE(Contact_Count(db), 0);
        // Although the source deletes its remote file, a failed transfer leaves it on the server
        // and no copy in the data folder.
        QVERIFY(server.Has_File("leads.csv"));
        QCOMPARE(Data_Files(folder), QStringList{});
    }

    void a_server_that_stops_answering_ends_the_wait_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("accepts and says nothing") << int(Ftp_Server::Mode::Silent);
        // Silent accepts the connection and then says nothing; Stall_Retr stops answering at the
        // download request.
        QTest::newRow("stops answering at the download") << int(Ftp_Server::Mode::Stall_Retr);
    }
    void a_server_that_stops_answering_ends_the_wait()
    {
        QFETCH(int, mode);
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        // With 2-second limits the wait ends well within the 15-second bound below.
        Inet::Set_Time_Limits(2, 2);
        Ftp_Server server("leads", "secret", Ftp_Server::Mode(mode));
        QVERIFY(server.Started());
        server.Write_File("leads.csv", Two_Leads);
        Database db = folder.Db();
        Add_Contact_Source(db, "FTP Site", Ftp_Source(server, "leads.csv"));

        // While it waits the download says what it fetches and keeps stepping the bar.
        QString header;
        int steps = 0;
        int finished = 0;
        // The hook gets the download before it runs, so the test can read its Header and count its
        // signals.
        Set_Download_Window([&](FTP_Download& download) {
            header = download.Header;
            connect(&download, &FTP_Download::Progress_Step, [&] { ++steps; });
            connect(&download, &FTP_Download::Finished, [&] { ++finished; });
        });
        QElapsedTimer timer;
        timer.start();
        Import_From_Source("FTP Site");
        QVERIFY2(timer.elapsed() < 15000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages.first().title, QString("File transfer failed"));
        QVERIFY2(dialogs.messages.first().text.contains("did not answer in time"),
                 qPrintable(dialogs.messages.first().text));
        QCOMPARE(header, QString("FTP: Downloading File \nleads.csv"));
        QVERIFY(steps >= 1);
        // Finished fires exactly once, even when the wait ends by timing out.
        QCOMPARE(finished, 1);
        QCOMPARE(Contact_Count(db), 0);
        QCOMPARE(Data_Files(folder), QStringList{});
    }

    void a_null_parameter_is_reported()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Database db = folder.Db();
        // Username is a null QVariant, whereas an empty Password passes. The next test has both as
        // empty strings and gets no "missing parameters" message.
        Add_Contact_Source(db, "FTP Site", {{"Type_Of_Source", "FTP"}, {"Domain_Name", "127.0.0.1"},
                                            {"Path_For_File", "leads.csv"}, {"Username", QVariant()},
                                            {"Password", ""}});
        Import_From_Source("FTP Site");
        QCOMPARE(dialogs.Texts(), QStringList{"Remote FTP Site has missing parameters"});
    }

    void an_unusable_address_is_an_ftp_error()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Database db = folder.Db();
        // "user@host/dir" cannot be used as a host, so the failure comes from the FTP layer.
        Add_Contact_Source(db, "FTP Site", {{"Type_Of_Source", "FTP"}, {"Domain_Name", "user@host/dir"},
                                            {"Path_For_File", "leads.csv"}, {"Username", ""}, {"Password", ""}});
        Import_From_Source("FTP Site");
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY2(dialogs.messages.first().text.startsWith("Error on FTP: "), qPrintable(dialogs.messages.first().text));
    }

    void an_aborted_merge_keeps_the_copy_but_not_the_remote_file()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Ftp_Server server;
        QVERIFY(server.Started());
        // The second line's 41 fields abort the merge after Ann.
        server.Write_File("leads.csv", "Ann,,Cole,ann@example.com\r\n" + QByteArray(40, ',') + "\r\n");
        Database db = folder.Db();
        Add_Contact_Source(db, "FTP Site", Ftp_Source(server, "leads.csv", true));
        Import_From_Source("FTP Site");
        QCOMPARE(Contact_Count(db), 1);
        // The download succeeded, so the remote file is deleted although the merge stopped.
        QVERIFY(!server.Has_File("leads.csv"));
        const QStringList copies = Data_Files(folder);
        QCOMPARE(copies.size(), 1);
        // The copy survives under a drawn name, and the second message tells the user its full
        // path.
        QVERIFY(QRegularExpression("^ldata(1\\d{3}|2000)\\.txt$").match(copies.first()).hasMatch());
        // The only copy left is named, so the user can take the leads in.
        QCOMPARE(dialogs.Texts(), (QStringList{"Error in Merge. Max number of fields reached. Change Merge Field "
                                               "Settings to match input file.",
                                               "The downloaded leads of FTP Site are kept in "
                                                   + folder.Path("data/" + copies.first()) + "."}));
    }

    // A stray quote makes lines 3 to 5 one lead: the file stays on the server
    // though the source deletes it, and the download is kept in the data
    // folder, as the closing message says, to be mended.
    void a_download_with_lines_read_as_one_lead_is_kept_with_the_servers_copy()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Recording_Window window;
        Ftp_Server server;
        QVERIFY(server.Started());
        const QByteArray content = Stray_Quote_Leads();
        server.Write_File("out/leads.csv", content);
        Database db = folder.Db();
        Add_Contact_Source(db, "FTP Site", Ftp_Source(server, "out/leads.csv", true));

        Import_From_Source("FTP Site");
        QCOMPARE(Contact_Count(db), 3);
        // The server keeps its file despite the delete flag, because lines were read as one lead.
        QVERIFY(server.Has_File("out/leads.csv"));
        const QStringList copies = Data_Files(folder);
        QCOMPARE(copies.size(), 1);
        const QString copy = folder.Path("data/" + copies.first());
        QFile file(copy);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The kept copy is byte for byte what the server held.
        QCOMPARE(file.readAll(), content);
        QCOMPARE(dialogs.Texts(),
                 QStringList{"File: " + copy + ": lines 3 to 5 were read as one lead, as a quoted field runs over "
                             "their line ends.\r\n\r\nFile: " + copy + ", the download of out/leads.csv, was "
                             "kept there, and the file on the server was not deleted, so that the lines read as "
                             "one lead can be mended and the file imported again."});
    }

    void the_download_name_is_drawn_until_free_and_the_draw_ends()
    {
        Test_Program_Folder folder;
        const QString data = folder.Path("data/");
        QDir().mkpath(data);
        // The same seed makes the second draw start at the same name. That name is now taken, so
        // the draw has to move on to another.
        Random_Seed(11);
        const QString first = Draw_Download_File_Name(data);
        QVERIFY(QRegularExpression("/data/ldata(1\\d{3}|2000)\\.txt$").match(first).hasMatch());
        folder.Write_File("data/" + QFileInfo(first).fileName(), "taken");
        Random_Seed(11);
        const QString second = Draw_Download_File_Name(data);
        QVERIFY(!second.isEmpty());
        QVERIFY(second != first);
        QVERIFY(!QFileInfo::exists(second));

        // Every name but one taken: the draw still finds it, and with none left it gives up.
        for (int n = 1000; n <= 2000; ++n)
            if (n != 1500)
                folder.Write_File(QString("data/ldata%1.txt").arg(n), "taken");
        QCOMPARE(Draw_Download_File_Name(data), data + "ldata1500.txt");
        folder.Write_File("data/ldata1500.txt", "taken");
        // With all 1001 names taken, the draw returns an empty string rather than looping.
        QCOMPARE(Draw_Download_File_Name(data), QString());

        Scripted_Dialogs dialogs;
        Database db = folder.Db();
        Add_Contact_Source(db, "FTP Site", {{"Type_Of_Source", "FTP"}, {"Domain_Name", "127.0.0.1"},
                                            {"Path_For_File", "leads.csv"}, {"Username", ""}, {"Password", ""}});
        // The only message is the missing free name, so the import stops there without reporting
        // any connection problem.
        Import_From_Source("FTP Site");
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages.first().text.startsWith("There is no free name for the download file"));
    }
};

// Runs without a widget application; the download window is replaced by the hook in the test that
// needs it.
QTEST_GUILESS_MAIN(Ftp_Import_Test)
#include "tst_ftp_import.moc"
