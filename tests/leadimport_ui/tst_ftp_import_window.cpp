// The download window over an FTP download: it shows what is fetched and a
// moving bar while the download waits, closing it gives the download up, and
// it is gone once the download has ended.

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QtTest>

#include "leadimport/FTP_Download.h"
#include "leadimport/Import_Source.h"
#include "leadimport/ui/frmFTPImport.h"
#include "platform/Inet.h"
#include "tests/support/Find_Control.h"
#include "tests/support/Ftp_Server.h"
#include "tests/support/Lead_Sources.h"
#include "tests/support/Test_Support.h"

namespace {

// Same fields as in the FTP import tests, but the remote file is never deleted.
QVariantMap Ftp_Source(const Ftp_Server& server, const QString& remote)
{
    return {{"Type_Of_Source", "FTP"}, {"Domain_Name", server.Host()}, {"Path_For_File", remote},
            {"Username", "leads"}, {"Password", "secret"}, {"Delete_Remote_File_When_Done", false}};
}

// Returns the first visible top-level download window, or null. Timers call it while the import is
// running its own event handling.
frmFTPImport* Shown_Download_Window()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<frmFTPImport*>(widget); window && window->isVisible())
            return window;
    return nullptr;
}

} // namespace

class Ftp_Import_Window_Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The test folder starts the process afresh: each test installs the window after it.
    void init() { Inet::Set_Time_Limits(30, 60); }

    void a_finished_download_leaves_no_window()
    {
        Test_Program_Folder folder;
        Install_Download_Window();
        Scripted_Dialogs dialogs;
        Ftp_Server server;
        QVERIFY(server.Started());
        server.Write_File("leads.csv", "Ann,,Cole,ann@example.com\r\n");
        Database db = folder.Db();
        Add_Contact_Source(db, "FTP Site", Ftp_Source(server, "leads.csv"));
        bool shown = false;
        QTimer watch;
        // A zero interval polls on every pass of the event loop; once the window is seen, shown
        // stays true.
        connect(&watch, &QTimer::timeout, [&] { shown = shown || Shown_Download_Window(); });
        watch.start(0);
        Import_From_Source("FTP Site");
        QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.Texts().join("; ")));
        QCOMPARE(Contact_Count(db), 1);
        QVERIFY(shown);
        // After the import returns, the window has been hidden or closed.
        QVERIFY(!Shown_Download_Window());
    }

    void the_window_shows_the_file_and_a_moving_bar_while_the_download_waits()
    {
        Test_Program_Folder folder;
        Install_Download_Window();
        Scripted_Dialogs dialogs;
        // The server stalls at the download, which keeps the window up long enough for the 50 ms
        // polls.
        Inet::Set_Time_Limits(2, 2);
        Ftp_Server server("leads", "secret", Ftp_Server::Mode::Stall_Retr);
        QVERIFY(server.Started());
        server.Write_File("leads.csv", "Ann,,Cole,ann@example.com\r\n");
        Database db = folder.Db();
        Add_Contact_Source(db, "FTP Site", Ftp_Source(server, "leads.csv"));
        QString header;
        int progress = 0;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            if (frmFTPImport* window = Shown_Download_Window()) {
                header = window->windowTitle() + "|" + Control<QLabel>(window, "lblFTPImport_Header")->text();
                // The largest value seen is kept, since the bar keeps moving and wraps around.
                progress = qMax(progress, Control<QProgressBar>(window, "ProgressBar1")->value());
            }
        });
        watch.start(50);
        Import_From_Source("FTP Site");
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(header, QString("Contact Source FTP Import|FTP: Downloading File \nleads.csv"));
        QVERIFY(progress >= 1);
        QVERIFY(!Shown_Download_Window());
    }

    // Needs no server: a window is built straight over a fresh download.
    void the_progress_bar_runs_from_1_to_99()
    {
        FTP_Download download;
        frmFTPImport window(download);
        QCOMPARE(window.windowTitle(), QString("Contact Source FTP Import"));
        auto* bar = Control<QProgressBar>(&window, "ProgressBar1");
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 100);
        // The window and the download share the same Inet1.
        QVERIFY(window.Inet1 == download.Inet1);
        window.show();
        QVERIFY(bar->isVisible());
        bar->setValue(98);
        window.Step_Progress();
        // From 98, one step gives 99.
        QCOMPARE(bar->value(), 99);
        Q_EMIT download.Progress_Step();
        // The download's signal steps the window too, and the step past 99 wraps to 1, so the bar
        // stays within 1 to 99.
        QCOMPARE(bar->value(), 1);
    }

    void closing_the_window_gives_up_the_download()
    {
        Test_Program_Folder folder;
        Install_Download_Window();
        Scripted_Dialogs dialogs;
        Ftp_Server server("leads", "secret", Ftp_Server::Mode::Silent);
        QVERIFY(server.Started());
        Database db = folder.Db();
        Add_Contact_Source(db, "FTP Site", Ftp_Source(server, "leads.csv"));
        // Closes the window 300 ms into the wait on the silent server.
        QTimer::singleShot(300, [] {
            if (frmFTPImport* window = Shown_Download_Window())
                window->close();
        });
        QElapsedTimer timer;
        timer.start();
        Import_From_Source("FTP Site");
        // The bound is far below the 30- and 60-second limits set in init, so only closing the
        // window could have ended the wait.
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY2(dialogs.messages.first().text.contains("cancelled"), qPrintable(dialogs.messages.first().text));
        QCOMPARE(Contact_Count(db), 0);
    }
};

// QTEST_MAIN is needed here because topLevelWidgets and the windows require a widget application.
QTEST_MAIN(Ftp_Import_Window_Test)
#include "tst_ftp_import_window.moc"
