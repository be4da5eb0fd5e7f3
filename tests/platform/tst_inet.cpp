/*
 * Exercises the Inet control against a local test FTP server, and against a closed port. Each test
 * sets URL, UserName and Password, issues GET, DELETE or CLOSE through Execute, and waits in Run
 * for a StateChanged emission that carries icError or icResponseCompleted. After an error,
 * Response_Code and Response_Info are checked. The cases cover transfers with unusual names,
 * server refusals, protection of an existing local file, time limits, commands that are refused,
 * and destroying the control while it waits. init restores the time limits before each test
 * function, because one test lowers them.
 */
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/Inet.h"
#include "tests/support/Ftp_Server.h"

namespace {

// Runs one command and waits (handling events) for its last state.
int Run(Inet& inet, const QString& command, const QStringList& arguments, int timeout_ms = 20000)
{
    // The spy exists before Execute is called, so a state emitted while Execute is still running
    // is recorded too.
    QSignalSpy spy(&inet, &Inet::StateChanged);
    inet.Execute(command, arguments);
    // Scans every recorded emission, not only the newest, and returns the first terminal state.
    // Intermediate states are skipped, and 0 means no terminal state has arrived yet.
    const auto last = [&spy] {
        for (const QList<QVariant>& s : spy)
            if (s.at(0).toInt() == Inet::icError || s.at(0).toInt() == Inet::icResponseCompleted)
                return s.at(0).toInt();
        return 0;
    };
    QElapsedTimer timer;
    timer.start();
    // spy.wait runs the event loop for up to 100 ms at a time so Inet's asynchronous work can
    // progress. On timeout Run returns 0, which matches neither terminal state, so the caller's
    // QCOMPARE fails.
    while (last() == 0 && timer.elapsed() < timeout_ms)
        spy.wait(100);
    return last();
}

QByteArray Read(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, so a comparison with the expected content
    // fails rather than the test aborting.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class Inet_Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function and every data row, so a limit lowered by one test does not
    // carry into the next.
    void init() { Inet::Set_Time_Limits(30, 60); }

    void get_and_delete_reach_the_server_intact_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("server_name");
        QTest::addColumn<QString>("remote");
        // server_name is the file as the test server stores it, and remote is the path given to
        // the command. The rows cover a leading slash, blanks, URL-reserved signs, a literal "%20"
        // and non-ASCII text, and each must reach the server unchanged.
        QTest::newRow("plain") << "leads" << "secret" << "today.csv" << "today.csv";
        QTest::newRow("absolute path") << "leads" << "secret" << "in/today.csv" << "/in/today.csv";
        QTest::newRow("blanks and signs") << "lead user" << "p@ss w:rd/%#?" << "new leads/a b&c #1%20.csv"
                                          << "new leads/a b&c #1%20.csv";
        QTest::newRow("non-ascii") << QString::fromUtf8("zoë") << QString::fromUtf8("über")
                                   << QString::fromUtf8("Müller.csv") << QString::fromUtf8("Müller.csv");
    }
    void get_and_delete_reach_the_server_intact()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, server_name);
        QFETCH(QString, remote);
        // The server accepts only this row's user and password.
        Ftp_Server server(user, password);
        QVERIFY(server.Started());
        const QByteArray content = "John,Q,Public,john@example.com\r\n";
        server.Write_File(server_name, content);
        QTemporaryDir local_dir;
        const QString local = local_dir.path() + "/ldata1234.txt";

        Inet inet;
        inet.URL = "ftp://" + server.Host();
        inet.UserName = user;
        inet.Password = password;
        // GET takes the remote name first and the local path second.
        QCOMPARE(Run(inet, "GET", {remote, local}), int(Inet::icResponseCompleted));
        QCOMPARE(Read(local), content);
        // GET leaves the remote file in place; only the DELETE below removes it.
        QVERIFY(server.Has_File(server_name));

        QCOMPARE(Run(inet, "DELETE", {remote}), int(Inet::icResponseCompleted));
        QVERIFY(!server.Has_File(server_name));
        // CLOSE takes no arguments and also ends in icResponseCompleted.
        QCOMPARE(Run(inet, "CLOSE", {}), int(Inet::icResponseCompleted));
    }

    void failures_report_an_error_state_with_code_and_text_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("remote");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // Each row gives the FTP reply code expected from Response_Code and a fragment of the
        // readable text from Response_Info.
        QTest::newRow("wrong password") << "wrong" << "today.csv" << "GET" << 530
                                        << "refused the user name or password";
        QTest::newRow("missing remote file") << "secret" << "none.csv" << "GET" << 550
                                             << "not found on the FTP server";
        QTest::newRow("delete missing file") << "secret" << "none.csv" << "DELETE" << 550
                                             << "did not delete the file";
    }
    void failures_report_an_error_state_with_code_and_text()
    {
        QFETCH(QString, password);
        QFETCH(QString, remote);
        QFETCH(QString, command);
        QFETCH(int, code);
        QFETCH(QString, text);
        // The rows rely on the default server accepting user leads with password secret, so only
        // the wrong-password row fails at login.
        Ftp_Server server;
        QVERIFY(server.Started());
        server.Write_File("today.csv", "x\r\n");
        QTemporaryDir local_dir;
        const QString local = local_dir.path() + "/copy.txt";
        Inet inet;
        inet.URL = "ftp://" + server.Host();
        inet.UserName = "leads";
        inet.Password = password;
        // DELETE takes only the remote name, and GET takes the remote name and a local path.
        const QStringList arguments = command == "GET" ? QStringList{remote, local} : QStringList{remote};
        QCOMPARE(Run(inet, command, arguments), int(Inet::icError));
        QCOMPARE(inet.Response_Code(), code);
        QVERIFY2(inet.Response_Info().contains(text), qPrintable(inet.Response_Info()));
        // A failed GET must not create the local file, even partly.
        QVERIFY(!QFile::exists(local));   // no half file left behind
        // Neither a failed GET nor a failed DELETE touches the file already on the server.
        QVERIFY(server.Has_File("today.csv"));
    }

    void an_existing_local_file_is_never_overwritten()
    {
        Ftp_Server server;
        QVERIFY(server.Started());
        server.Write_File("today.csv", "new\r\n");
        QTemporaryDir local_dir;
        const QString local = local_dir.path() + "/copy.txt";
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
        file.close();
        Inet inet;
        inet.URL = "ftp://" + server.Host();
        inet.UserName = "leads";
        inet.Password = "secret";
        // GET refuses to write over an existing local file. The code is Inet::Local_File_Exists
        // rather than an FTP reply, and the old content stays.
        QCOMPARE(Run(inet, "GET", {"today.csv", local}), int(Inet::icError));
        QCOMPARE(inet.Response_Code(), Inet::Local_File_Exists);
        QCOMPARE(Read(local), QByteArray("old"));
    }

    void a_silent_or_refusing_server_ends_the_wait_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::newRow("accepts and says nothing") << int(Ftp_Server::Mode::Silent) << "did not answer in time";
        QTest::newRow("stops answering at RETR") << int(Ftp_Server::Mode::Stall_Retr) << "did not answer in time";
        // A mode of -1 means no server is started. The host is then a port from Closed_Port, so
        // the connection is refused.
        QTest::newRow("refuses") << -1 << "Could not connect";
    }
    void a_silent_or_refusing_server_ends_the_wait()
    {
        QFETCH(int, mode);
        QFETCH(QString, text);
        // With both limits at 2 the silent cases end well within the 15 s bound checked below.
        // init restores the limits afterwards.
        Inet::Set_Time_Limits(2, 2);
        std::unique_ptr<Ftp_Server> server;
        QString host = QString("127.0.0.1:%1").arg(Closed_Port());
        if (mode >= 0) {
            server = std::make_unique<Ftp_Server>("leads", "secret", Ftp_Server::Mode(mode));
            QVERIFY(server->Started());
            server->Write_File("today.csv", "x\r\n");
            host = server->Host();
        }
        QTemporaryDir local_dir;
        Inet inet;
        inet.URL = "ftp://" + host;
        inet.UserName = "leads";
        inet.Password = "secret";
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(Run(inet, "GET", {"today.csv", local_dir.path() + "/copy.txt"}), int(Inet::icError));
        // The elapsed time appears in the failure message, so a slow failure shows how long it
        // took.
        QVERIFY2(timer.elapsed() < 15000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY2(inet.Response_Info().contains(text), qPrintable(inet.Response_Info()));
        // Once the error is reported, no command is left in progress.
        QVERIFY(!inet.Still_Executing());
    }

    void commands_are_refused_while_one_runs_or_when_unusable()
    {
        // A silent server never answers, so the GET below stays in progress long enough to try a
        // second command.
        Ftp_Server server("leads", "secret", Ftp_Server::Mode::Silent);
        QVERIFY(server.Started());
        QTemporaryDir local_dir;
        Inet inet;
        inet.URL = "ftp://" + server.Host();
        inet.Execute("GET", {"today.csv", local_dir.path() + "/copy.txt"});
        QVERIFY(inet.Still_Executing());
        // A second Execute while one is running throws Inet_Error; it is not queued.
        QVERIFY_THROWS_EXCEPTION(Inet_Error, inet.Execute("DELETE", {"today.csv"}));
        // Cancel ends the running GET. The end is polled for up to 10 s, and Response_Info must
        // then mention the cancellation.
        inet.Cancel();
        QTRY_VERIFY_WITH_TIMEOUT(!inet.Still_Executing(), 10000);
        QVERIFY(inet.Response_Info().contains("cancelled"));

        // Commands refused before any transfer: the unknown command PUT, an empty remote name, a
        // remote name containing CR LF that would carry a second FTP command, and a URL whose
        // scheme is not ftp.
        QVERIFY_THROWS_EXCEPTION(Inet_Error, inet.Execute("PUT", {"a", "b"}));
        QVERIFY_THROWS_EXCEPTION(Inet_Error, inet.Execute("GET", {"", local_dir.path() + "/x"}));
        QVERIFY_THROWS_EXCEPTION(Inet_Error, inet.Execute("DELETE", {"a\r\nDELE b"}));
        inet.URL = "http://" + server.Host();
        QVERIFY_THROWS_EXCEPTION(Inet_Error, inet.Execute("DELETE", {"a"}));
    }

    void a_control_destroyed_while_waiting_returns_promptly()
    {
        // With 30 s limits a time limit cannot end the wait early, so only prompt teardown keeps
        // the elapsed time under 5 s.
        Inet::Set_Time_Limits(30, 30);
        Ftp_Server server("leads", "secret", Ftp_Server::Mode::Silent);
        QVERIFY(server.Started());
        QTemporaryDir local_dir;
        QElapsedTimer timer;
        timer.start();
        {
            Inet inet;
            inet.URL = "ftp://" + server.Host();
            inet.Execute("GET", {"today.csv", local_dir.path() + "/copy.txt"});
            // Gives the GET time to start before the control goes out of scope.
            QTest::qWait(200);
        }
        // Destroying the control while it waits on a silent server must not block until the time
        // limit.
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication, which gives the event loop that Run and the QTRY
// macros rely on.
QTEST_GUILESS_MAIN(Inet_Test)
#include "tst_inet.moc"
