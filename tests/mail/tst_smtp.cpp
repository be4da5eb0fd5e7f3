#include <QtTest>

#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>

#include "core/GlobalVariables.h"
#include "core/Settings.h"
#include "mail/SMTP_Session.h"
#include "platform/Dialogs.h"
#include "platform/dsSocket.h"
#include "platform/Mail_Parse.h"
#include "tests/support/Smtp_Test_Server.h"
#include "tests/support/Test_Support.h"

namespace {

// Sends one message and waits for its end as the sending window does.
bool Send(SMTP_Session& session, const QString& to, const QString& subject, const QString& message,
          const QString& from = "me@example.com", const QString& to_name = "Ann Lee")
{
    // Send_SMTP_Mail only starts the exchange; the result comes from polling afterwards.
    session.Send_SMTP_Mail(from, "Me Myself", to, to_name, subject, message);
    // The result of Wait_Until is ignored, so a wait that runs out still reads Message_Accepted(),
    // and a timed-out send shows up as a false return.
    Wait_Until([&session] { return !session.Busy(); }, 120);
    return session.Message_Accepted();
}

QList<QByteArray> Lines(const QByteArray& data)
{
    // Splits on LF alone, so every line but a final fragment keeps its CR; callers compare against
    // text ending in "\r" or count the CR in a length.
    return data.split('\n');
}

// The value of a header field, unfolded, as it stands on the wire.
QByteArray Header_Value(const QByteArray& data, const QByteArray& name)
{
    // Only the text before the first blank line is searched. Turning CR LF followed by a blank or
    // tab into one blank joins folded lines, so "Subject: a\r\n b" reads as "Subject: a b". With
    // no blank line, indexOf gives -1 and left(-1) keeps the whole data.
    const QByteArray header = data.left(data.indexOf("\r\n\r\n")).replace("\r\n ", " ").replace("\r\n\t", " ");
    // The match is case sensitive and needs the colon right after the name; trimmed() also drops
    // the CR each split line still carries.
    for (const QByteArray& line : header.split('\n'))
        if (line.startsWith(name + ":"))
            return line.mid(name.size() + 1).trimmed();
    return QByteArray();
}

// The display name of the To field, its encoded words decoded by GMime.
QString Decoded_To_Name(const QByteArray& data)
{
    // The directory and the file written into it are removed when the function returns, after the
    // parse has read them.
    QTemporaryDir dir;
    QFile file(dir.filePath("to.eml"));
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // Read back as a From field: the parser gives the sender's name.
    QByteArray swapped = "From: " + Header_Value(data, "To") + "\r\nSubject: x\r\n\r\nx\r\n";
    file.write(swapped);
    file.close();
    // Name is the display name of the From field, which in this file holds the original To value.
    return Parse_Mail_File(file.fileName(), "to", dir.filePath("att")).Name;
}

// A peer, the test clock and dialogs, and a session pointed at the peer.
struct Session_Fixture {
    // Members are built in declaration order and destroyed in reverse, so the peer is running
    // before the session exists and the session is destroyed first.
    Smtp_Test_Server server;
    Test_Clock clock;
    Scripted_Dialogs dialogs;
    SMTP_Session session;

    // The mode picks how the peer behaves; the default is a plain conforming SMTP server.
    explicit Session_Fixture(Smtp_Test_Server::Mode mode = Smtp_Test_Server::Mode::Smtp)
        : server(mode)
    {
        // The peer is a process of its own, slow on a busy machine: the
        // session's waits are real time.
        clock.real_time_waits = true;
        // The setting names only a host, so the port comes from the override set next;
        // a_server_on_its_own_port names the port in the setting instead and sets no override.
        Update_Settings([&](Program_Settings& s) { s.SMTP_Server = "127.0.0.1"; });
        // The override is static and is read by every session; init and cleanup put it back to 0.
        SMTP_Session::Set_Port_Override(server.Port());
    }
};

} // namespace

// Each private slot is one test; a slot ending in _data fills the rows of the table for the slot
// of the same name, which QTest then runs once per row.
class Smtp_Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { SMTP_Session::Set_Port_Override(0); }
    void cleanup() { SMTP_Session::Set_Port_Override(0); }

    void the_standard_port_is_25()
    {
        // With the override at 0, as init leaves it, the standard port is used.
        QCOMPARE(SMTP_Session::Smtp_Port(), 25);
        // Any non-zero override takes precedence over the standard port.
        SMTP_Session::Set_Port_Override(2525);
        QCOMPARE(SMTP_Session::Smtp_Port(), 2525);
    }

    void a_message_is_accepted_as_an_internet_message_with_dot_stuffing()
    {
        Session_Fixture f;
        QVERIFY(f.server.Started());
        auto& [server, clock, dialogs, session] = f;

        // The text mixes LF, CR LF and a lone CR as line ends; each is to become CR LF on the
        // wire. The lines ".", "..two dots" and ".starts with a dot" are each to gain one leading
        // dot.
        const QString text = "First line\n.\n..two dots\r\n.starts with a dot\rlast";
        QVERIFY(Send(session, "ann@example.com", "Your car", text));
        QVERIFY(dialogs.messages.isEmpty());

        // On the wire: CR LF line ends, every line starting with "." doubled.
        const QByteArray block = session.SMTP_Message_Block();
        // The last line gets its own CR LF before the "." that ends the data.
        QVERIFY(block.endsWith("\r\nlast\r\n.\r\n"));
        QVERIFY(block.contains("\r\n\r\nFirst line\r\n..\r\n...two dots\r\n..starts with a dot\r\n"));
        // left(size - 2) drops the final CR LF, so the ending "\r\n.\r\n" is no longer found
        // there; any earlier line holding only a dot would still be found.
        QVERIFY(!block.contains("\n\n") && !block.left(block.size() - 2).contains("\r\n.\r\n"));

        QTRY_COMPARE_WITH_TIMEOUT(server.Messages().size(), 1, 30000);
        const Received_Mail mail = server.Messages().first();
        QCOMPARE(mail.from, QString("me@example.com"));
        QCOMPARE(mail.to, QStringList({"ann@example.com"}));
        // indexOf points at the CR that ends the last header line; keeping one more byte includes
        // that CR. Each split line therefore ends in "\r", and no empty piece is left at the end.
        QByteArrayList header = Lines(mail.data.left(mail.data.indexOf("\r\n\r\n") + 1));
        // Sorting bytewise removes the dependence on the order in which the session writes its
        // fields. "Content-Transfer-Encoding" sorts before "Content-Type", and "MIME-Version"
        // before "Message-Id" because uppercase letters sort first. A count of 8 also shows that
        // no field was folded.
        std::sort(header.begin(), header.end());
        QCOMPARE(header.size(), 8);
        QCOMPARE(header[0], QByteArray("Content-Transfer-Encoding: 7bit\r"));
        QCOMPARE(header[1], QByteArray("Content-Type: text/plain; charset=utf-8\r"));
        // The local time of sending, with the local zone's offset (as +hhmm).
        const QByteArray offset = QDateTime(QDate(2026, 12, 10), QTime(10, 0)).toString(Qt::RFC2822Date).right(5).toLatin1();
        QCOMPARE(header[2], "Date: Thu, 10 Dec 2026 10:00:00 " + offset + "\r");
        QCOMPARE(header[3], QByteArray("From: Me Myself <me@example.com>\r"));
        QCOMPARE(header[4], QByteArray("MIME-Version: 1.0\r"));
        // The local part may be anything without angle brackets, "@" or a blank; the domain is
        // that of the sender's address.
        QVERIFY2(QRegularExpression("^Message-Id: <[^<>@ ]+@example\\.com>\r$").match(header[5]).hasMatch(),
                 header[5].constData());
        QCOMPARE(header[6], QByteArray("Subject: Your car\r"));
        QCOMPARE(header[7], QByteArray("To: Ann Lee <ann@example.com>\r"));
        // The peer has undone the dot stuffing and removed the final ".", so the body it kept is
        // the text with CR LF line ends only.
        QCOMPARE(mail.data.mid(mail.data.indexOf("\r\n\r\n") + 4),
                 QByteArray("First line\r\n.\r\n..two dots\r\n.starts with a dot\r\nlast\r\n"));

        // A second message on the same session: a new connection, accepted
        // too, with a Message-ID of its own unless it is given one.
        QVERIFY(Send(session, "bob@example.com", "Again", "Text"));
        session.Send_SMTP_Mail("me@example.com", "Me", "cy@example.com", "Cy", "Third", "Text", "given.7@example.com");
        QVERIFY(Wait_Until([&session] { return !session.Busy(); }, 120) && session.Message_Accepted());
        // QUIT is sent by hand after the third message; none of the sends above issues it.
        session.Send_Command("QUIT");
        QTRY_COMPARE_WITH_TIMEOUT(server.Messages().size(), 3, 30000);
        const QByteArray id_1 = Header_Value(server.Messages()[0].data, "Message-Id");
        const QByteArray id_2 = Header_Value(server.Messages()[1].data, "Message-Id");
        // An empty id would mean the field is missing; the two generated ids must differ.
        QVERIFY(!id_1.isEmpty() && id_1 != id_2);
        // A given id is used as it stands instead of a generated one.
        QCOMPARE(Header_Value(server.Messages()[2].data, "Message-Id"), QByteArray("<given.7@example.com>"));
    }

    // A server slowed by a busy machine has the whole of every wait, in real time.
    void a_slow_server_is_waited_for()
    {
        // In Slow mode the peer delays its replies; the fixture's real-time waits mean the
        // session's wait counts wall-clock time.
        Session_Fixture f(Smtp_Test_Server::Mode::Slow);
        QVERIFY(f.server.Started());
        auto& [server, clock, dialogs, session] = f;
        QVERIFY(Send(session, "ann@example.com", "Slowly", "Text"));
        QVERIFY(dialogs.messages.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(server.Messages().size(), 1, 30000);
    }

    // What a mail client makes of the message: GMime reads it back.
    void names_subjects_and_texts_arrive_readable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("text");
        // Non-ASCII text in the name, the subject and the body has to be encoded for the wire and
        // must read back unchanged.
        QTest::newRow("accented name and subject") << "José Müller" << "Ihr Angebot für José" << "Grüße\nJosé";
        QTest::newRow("other scripts") << "Łukasz Żółw" << "Предложение 車" << "Привет, мир\n車のご案内";
        // A 1500-character line is longer than the 998 characters SMTP allows, so the message on
        // the wire cannot carry it as one line.
        QTest::newRow("plain with a long line") << "Ann Lee" << "Plain" << QString(1500, 'a') + "\n.dot line";
        // A body line "=3D" already looks like an encoded sequence and must still read back
        // exactly as written.
        QTest::newRow("long text with a dot line") << "Zoë" << "Ça va" << "é" + QString(1200, 'b') + "\n.é\n=3D";
    }
    void names_subjects_and_texts_arrive_readable()
    {
        QFETCH(QString, name);
        QFETCH(QString, subject);
        QFETCH(QString, text);
        Session_Fixture f;
        QVERIFY(f.server.Started());
        auto& [server, clock, dialogs, session] = f;
        // The name goes in as the recipient's display name; the sender name stays "Me Myself".
        QVERIFY(Send(session, "ann@example.com", subject, text, "me@example.com", name));
        QTRY_COMPARE_WITH_TIMEOUT(server.Messages().size(), 1, 30000);
        const QByteArray data = server.Messages().first().data;
        // Every byte ASCII and every line within the standard's limit: any server takes it.
        for (const QByteArray& line : Lines(data)) {
            // 999 counts the CR that each split line keeps, i.e. 998 characters before CR LF.
            QVERIFY2(line.size() <= 999, line.left(80).constData());
            for (const char c : line)
                QVERIFY2(uchar(c) < 0x80, line.left(80).constData());
        }
        QVERIFY(data.contains("Content-Type: text/plain; charset=utf-8\r\n"));
        QTemporaryDir dir;
        QFile file(dir.filePath("mail.eml"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
        file.close();
        // The sender's own name and address are read the same way as the recipient's.
        const Mail_Content read = Parse_Mail_File(file.fileName(), "mail", dir.filePath("att"));
        QCOMPARE(read.Subject, subject);
        QCOMPARE(read.Name, QString("Me Myself"));
        // The parsed text has CR LF line ends and one trailing CR LF after the last line.
        QCOMPARE(read.Text, QString(text).replace("\n", "\r\n") + "\r\n");
        QVERIFY(Header_Value(data, "To").contains("<ann@example.com>"));
        // The encoded recipient name decodes back to the name that was given.
        QCOMPARE(Decoded_To_Name(data), name);
    }

    void header_values_cannot_add_lines()
    {
        Session_Fixture f;
        QVERIFY(f.server.Started());
        auto& [server, clock, dialogs, session] = f;

        // A CR LF inside the subject and an LF inside the name must not start new header fields.
        // The header names collected below are exactly the usual eight, and the body is just
        // "Text".
        QVERIFY(Send(session, "ann@example.com", "Hello\r\nBCC: evil@example.com\r\n\r\nfake body", "Text",
                     "me@example.com", "Ann\nX-Injected: yes"));
        QTRY_COMPARE_WITH_TIMEOUT(server.Messages().size(), 1, 30000);
        const Received_Mail mail = server.Messages().first();
        QCOMPARE(mail.to, QStringList({"ann@example.com"}));
        const QByteArray header = mail.data.left(mail.data.indexOf("\r\n\r\n"));
        QStringList names;
        // Lines starting with a blank or tab continue a folded field and are skipped; every other
        // line contributes the text before its colon.
        for (const QByteArray& line : Lines(header))
            if (!line.startsWith(' ') && !line.startsWith('\t'))
                names << QString::fromLatin1(line.left(line.indexOf(':')));
        names.sort();
        QCOMPARE(names, QStringList({"Content-Transfer-Encoding", "Content-Type", "Date", "From", "MIME-Version",
                                     "Message-Id", "Subject", "To"}));
        QVERIFY(mail.data.endsWith("\r\n\r\nText\r\n"));

        // An address with a line break cannot slip in a second recipient.
        Send(session, "ann@example.com\r\nRCPT TO: <evil@example.com>", "S", "T");
        // The pause gives the peer process time to record anything it received before the
        // recipients are checked.
        QTest::qWait(200);
        for (const Received_Mail& m : server.Messages())
            QVERIFY(!m.to.contains("evil@example.com"));
    }

    void a_551_reply_gives_the_forward_path()
    {
        Session_Fixture f;
        QVERIFY(f.server.Started());
        auto& [server, clock, dialogs, session] = f;

        // The peer answers RCPT for this address with a 551 naming another mailbox. The message is
        // still accepted and goes to that mailbox.
        QVERIFY(Send(session, "moved@example.com", "S", "T"));
        // SMTP_ToEmail is left holding the forward path taken from the 551.
        QCOMPARE(session.SMTP_ToEmail, QString("forwarded@example.com"));
        QTRY_COMPARE_WITH_TIMEOUT(server.Messages().size(), 1, 30000);
        QCOMPARE(server.Messages().first().to, QStringList({"forwarded@example.com"}));
        QVERIFY(dialogs.messages.isEmpty());
    }

    void an_error_reply_ends_the_message_at_once_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("shown");
        // Each row names the address that makes the peer refuse at one stage (RCPT, a 551 with no
        // path, or the reply after the data) and the text the dialog must show.
        QTest::newRow("recipient refused") << "me@example.com" << "refuse@example.com" << "5.1.1 Mailbox unavailable";
        QTest::newRow("551 without a forward path") << "me@example.com" << "lost@example.com" << "5.1.6 User not local";
        QTest::newRow("message refused after the data") << "reject@example.com" << "ann@example.com" << "5.6.0 Message refused";
    }
    void an_error_reply_ends_the_message_at_once()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, shown);
        Session_Fixture f;
        QVERIFY(f.server.Started());
        auto& [server, clock, dialogs, session] = f;

        // Send returns false because the message was not accepted.
        QVERIFY(!Send(session, to, "S", "T", from));
        // The refusal ended the message, not the wait.
        QVERIFY(!session.Busy());
        // Refused is the outcome for an error reply; a peer that goes silent ends as Given_Up
        // instead.
        QCOMPARE(session.Last_Outcome(), SMTP_Session::Outcome::Refused);
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages[0].title, QString("Error From Server"));
        QCOMPARE(dialogs.messages[0].text, shown);
        // The peer kept nothing, not even in the row refused after its data.
        QVERIFY(server.Messages().isEmpty());
    }

    void a_server_that_never_answers_is_given_up_after_120_seconds()
    {
        // In Silent mode the peer accepts the connection and then says nothing at all.
        Session_Fixture f(Smtp_Test_Server::Mode::Silent);
        QVERIFY(f.server.Started());
        auto& [server, clock, dialogs, session] = f;

        session.Send_SMTP_Mail("me@example.com", "Me", "ann@example.com", "Ann", "S", "T");
        QVERIFY(session.Busy());
        // Connected; the peer says nothing more, so the wait may run out at once.
        clock.real_time_waits = false;
        const QDateTime start = clock.Now();
        QVERIFY(!Wait_Until([&session] { return !session.Busy(); }, 120));
        // At least 120 seconds went by on the clock before Wait_Until gave up.
        QVERIFY(start.secsTo(clock.Now()) >= 120);
        // After the wait runs out, Give_Up ends the session without showing a dialog.
        session.Give_Up();
        QVERIFY(!session.Busy());
        QCOMPARE(session.Last_Outcome(), SMTP_Session::Outcome::Given_Up);
        QVERIFY(dialogs.messages.isEmpty());
    }

    // The message names the host and the port it tried, or what is wrong
    // with the setting.
    void an_unreachable_server_is_a_connection_problem_data()
    {
        QTest::addColumn<QString>("setting");   // %1: a port where nothing listens
        QTest::addColumn<QString>("shown");
        // The text names the host and the port from the setting, and the system's reason for the
        // failure.
        QTest::newRow("nothing listens") << "127.0.0.1:%1" << "Problem with Connection\n\nNo connection could be made to "
                                            "the SMTP server 127.0.0.1 on port %1: Connection refused.";
        // "25x" is rejected while the setting is parsed, so no connection is tried; the text
        // explains the accepted forms.
        QTest::newRow("not a port") << "127.0.0.1:25x" << "Problem with Connection\n\nThe SMTP server setting "
                                       "\"127.0.0.1:25x\" cannot be used: \"25x\" is not a port from 1 to 65535. Write it "
                                       "as host, host:port or [IPv6 address]:port.";
    }
    void an_unreachable_server_is_a_connection_problem()
    {
        QFETCH(QString, setting);
        QFETCH(QString, shown);
        // No peer is started; Unused_Port gives a local port where nothing listens.
        Test_Clock clock;
        Scripted_Dialogs dialogs;
        const QString port = QString::number(Unused_Port());
        Update_Settings([&](Program_Settings& s) { s.SMTP_Server = setting.arg(port); });
        SMTP_Session session;

        session.Send_SMTP_Mail("me@example.com", "Me", "ann@example.com", "Ann", "S", "T");
        // By the time Send_SMTP_Mail returns, the refused connection has ended the session.
        QVERIFY(!session.Busy());
        QCOMPARE(session.Last_Outcome(), SMTP_Session::Outcome::No_Connection);
        QCOMPARE(dialogs.Texts(), QStringList({shown.arg(port)}));
        // A connection problem is shown under the program's title, not under "Error From Server".
        QCOMPARE(dialogs.messages[0].title, QString(Program_Title));
    }

    void the_server_setting_names_host_and_port_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");        // 0: the setting cannot be used
        QTest::newRow("a name") << "smtp.example.com" << "smtp.example.com" << 25;
        QTest::newRow("a name and port") << "smtp.example.com:2525" << "smtp.example.com" << 2525;
        QTest::newRow("blanks around") << " 10.0.0.1:587 " << "10.0.0.1" << 587;
        QTest::newRow("an IPv4 address") << "192.168.0.1" << "192.168.0.1" << 25;
        // A port after an IPv6 address is allowed only when the address is in brackets.
        QTest::newRow("IPv6 with a port") << "[::1]:2525" << "::1" << 2525;
        QTest::newRow("IPv6 in brackets") << "[2001:db8::1]" << "2001:db8::1" << 25;
        // Without brackets, colons do not split off a port: the whole text is the host and port 25
        // is used.
        QTest::newRow("bare IPv6") << "2001:db8::25" << "2001:db8::25" << 25;
        QTest::newRow("highest port") << "mail:65535" << "mail" << 65535;
        QTest::newRow("port 0") << "mail:0" << "mail" << 0;
        QTest::newRow("port too high") << "mail:65536" << "mail" << 0;
        QTest::newRow("no port after the colon") << "mail:" << "mail" << 0;
        QTest::newRow("letters for a port") << "mail:smtp" << "mail" << 0;
        QTest::newRow("a sign") << "mail:+25" << "mail" << 0;
        QTest::newRow("no host") << ":2525" << "" << 0;
        QTest::newRow("empty") << "" << "" << 0;
        QTest::newRow("an unclosed bracket") << "[::1:2525" << "" << 0;
        // Text after the closing bracket that does not start with ":" makes the setting unusable.
        QTest::newRow("text after the bracket") << "[::1]2525" << "::1" << 0;
    }
    void the_server_setting_names_host_and_port()
    {
        QFETCH(QString, setting);
        QFETCH(QString, host);
        QFETCH(int, port);
        const SMTP_Session::Server_Address address = SMTP_Session::Parse_Server(setting);
        // Problem is empty exactly for the rows whose expected port is above 0; host and port are
        // checked only in those rows.
        QCOMPARE(address.Problem.isEmpty(), port > 0);
        if (port > 0) {
            QCOMPARE(address.Host, host);
            QCOMPARE(address.Port, port);
        }
    }

    // A real server on a port other than 25, named in the setting.
    void a_server_on_its_own_port_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("setting");
        // The mode goes through the table as an int and is cast back to the enum when fetched.
        QTest::newRow("IPv4") << int(Smtp_Test_Server::Mode::Smtp) << "127.0.0.1:%1";
        QTest::newRow("IPv6") << int(Smtp_Test_Server::Mode::Smtp_IPv6) << "[::1]:%1";
    }
    void a_server_on_its_own_port()
    {
        QFETCH(int, mode);
        QFETCH(QString, setting);
        // No Session_Fixture here: the port comes from the setting, and init has left the override
        // at 0.
        Smtp_Test_Server server{Smtp_Test_Server::Mode(mode)};
        QVERIFY(server.Started());
        // A port other than 25 shows that the port named in the setting is the one used.
        QVERIFY(server.Port() != 25);
        Test_Clock clock;
        clock.real_time_waits = true;
        Scripted_Dialogs dialogs;
        Update_Settings([&](Program_Settings& s) { s.SMTP_Server = setting.arg(server.Port()); });
        SMTP_Session session;
        QVERIFY(Send(session, "ann@example.com", "On its own port", "Text"));
        QVERIFY(dialogs.messages.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(server.Messages().size(), 1, 30000);
        QCOMPARE(server.Messages()[0].to, QStringList({"ann@example.com"}));
    }

    // A scripted peer in this process: what the client sends, and replies cut
    // into pieces the way TCP may deliver them.
    void replies_arrive_whole_however_they_were_split()
    {
        // Port 0 lets the system choose a free port, which serverPort() then gives.
        QTcpServer peer;
        QVERIFY(peer.listen(QHostAddress::LocalHost, 0));
        QByteArray heard;
        // QPointer becomes null if the socket is destroyed; the lambdas capture it by reference so
        // that later steps write to the connection made here.
        QPointer<QTcpSocket> conn;
        connect(&peer, &QTcpServer::newConnection, this, [&] {
            conn = peer.nextPendingConnection();
            connect(conn, &QTcpSocket::readyRead, this, [&] { heard += conn->readAll(); });
            // The greeting is cut in the middle of its second line; the rest follows 100 ms later,
            // as TCP may deliver it.
            conn->write("220-mail.example.com ESMTP\r\n220-second li");
            conn->flush();
            // The socket is the timer's context, so the timer is dropped if the socket goes first.
            QTimer::singleShot(100, conn, [&] {
                conn->write("ne\r\n220 last line\r\n");
                conn->flush();
            });
        });
        Test_Clock clock;
        clock.real_time_waits = true;
        Scripted_Dialogs dialogs;
        Update_Settings([&](Program_Settings& s) { s.SMTP_Server = "127.0.0.1"; });
        SMTP_Session::Set_Port_Override(peer.serverPort());
        SMTP_Session session;
        QList<QByteArray> replies;
        // Each Receive signal from the session's socket is recorded; a split multi-line reply must
        // arrive as a single Receive.
        connect(&session.dsSocket1, &dsSocket::Receive, this, [&](const QByteArray& r) { replies << r; });

        // The sender address has two "@"; this checks how the HELO domain is taken from it.
        session.Send_SMTP_Mail("me@sales@example.com", "Me", "ann@example.com", "Ann", "S", "T");
        // Waits for the first complete line the client sends, which is its HELO.
        QTRY_VERIFY_WITH_TIMEOUT(heard.contains("\r\n"), 30000);
        QCOMPARE(replies.size(), 1);
        QCOMPARE(replies[0], QByteArray("220-mail.example.com ESMTP\r\n220-second line\r\n220 last line\r\n"));
        // Everything after the first "@" is the HELO domain.
        QCOMPARE(heard, QByteArray("HELO sales@example.com\r\n"));

        // A "250-" reply is one reply with the 250 it continues.
        heard.clear();
        conn->write("250-hello\r\n250 SIZE 100\r\n");
        conn->flush();
        QTRY_VERIFY_WITH_TIMEOUT(heard.contains("\r\n"), 30000);
        // MAIL FROM carries the whole address, both "@" included, in angle brackets.
        QCOMPARE(heard, QByteArray("MAIL FROM: <me@sales@example.com>\r\n"));
        QCOMPARE(replies.size(), 2);
        // The session is still waiting for the reply to MAIL FROM; Give_Up ends that wait.
        QVERIFY(session.Busy());
        session.Give_Up();
        QCOMPARE(session.Last_Outcome(), SMTP_Session::Outcome::Given_Up);
    }

    // Each reply answers the command before it, in order; the message counts
    // as sent only on the 250 to its final ".". What the server heard and kept
    // shows that nothing was taken for sent that was not, and nothing said twice.
    void misbehaving_servers_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("shown");       // "Error From Server" text, empty: none
        QTest::addColumn<int>("kept");            // messages whose data the server received
        QTest::addColumn<QStringList>("heard");   // the command lines the server heard, in order
        using M = Smtp_Test_Server::Mode;
        using O = SMTP_Session::Outcome;
        const QString helo = "HELO example.com", mail = "MAIL FROM: <me@example.com>",
                      rcpt = "RCPT TO: <ann@example.com>";
        // A 250 where 354 was due is a protocol error, and nothing more is sent after DATA.
        QTest::newRow("DATA answered 250") << int(M::Data_Answered_250) << int(O::Protocol_Error)
            << "The server's reply to DATA was not the 354 due: 250 OK" << 0
            << QStringList({helo, mail, rcpt, "DATA"});
        // The surplus reply arrives while MAIL FROM is outstanding, so the session stops right
        // after sending it.
        QTest::newRow("an extra reply after HELO") << int(M::Extra_Reply_After_Helo) << int(O::Protocol_Error)
            << "The server sent a reply nobody asked for: 250 one more" << 0 << QStringList({helo, mail});
        // A second greeting gets no second HELO, and 251 answers as 250 does,
        // the final "." included.
        QTest::newRow("a second greeting") << int(M::Second_Greeting) << int(O::Accepted) << "" << 1
            << QStringList({helo, mail, rcpt, "DATA"});
        QTest::newRow("251 to every command and the final dot") << int(M::Replies_251) << int(O::Accepted) << ""
            << 1 << QStringList({helo, mail, rcpt, "DATA"});
        // A 421 greeting ends the session before HELO is sent.
        QTest::newRow("421 greeting") << int(M::Greeting_421) << int(O::Unavailable)
            << "4.3.2 Service not available, closing channel" << 0 << QStringList();
        QTest::newRow("421 to MAIL FROM") << int(M::Mail_421) << int(O::Unavailable)
            << "4.7.0 Try again later, closing channel" << 0 << QStringList({helo, mail});
        // The peer has the data but closes without a reply, so the message counts as Unconfirmed
        // rather than Accepted.
        QTest::newRow("closed after the final dot") << int(M::Close_After_Dot) << int(O::Unconfirmed) << ""
            << 1 << QStringList({helo, mail, rcpt, "DATA"});
        // Here the peer stays connected but never replies to the final "."; only the wait running
        // out ends the message.
        QTest::newRow("no reply to the final dot") << int(M::No_Reply_To_Dot) << int(O::Unconfirmed) << ""
            << 1 << QStringList({helo, mail, rcpt, "DATA"});
    }
    void misbehaving_servers()
    {
        QFETCH(int, mode);
        QFETCH(int, outcome);
        QFETCH(QString, shown);
        QFETCH(int, kept);
        QFETCH(QStringList, heard);
        // No row's list of commands contains QUIT: nothing follows the message's end.
        Session_Fixture f{Smtp_Test_Server::Mode(mode)};
        QVERIFY(f.server.Started());
        auto& [server, clock, dialogs, session] = f;
        // A peer that keeps the data without a word: the wait for its reply runs out.
        const Clock_Jump in_vain(clock, [&] { return kept > 0 && !server.Messages().isEmpty(); }, 121);

        session.Send_SMTP_Mail("me@example.com", "Me", "ann@example.com", "Ann", "S", "T");
        // Give_Up runs only when the wait runs out. The outcome it leaves is what the no-reply row
        // expects.
        if (!Wait_Until([&session] { return !session.Busy(); }, 120))
            session.Give_Up();
        QCOMPARE(int(session.Last_Outcome()), outcome);
        QCOMPARE(session.Message_Accepted(), outcome == int(SMTP_Session::Outcome::Accepted));
        QCOMPARE(dialogs.Texts(), shown.isEmpty() ? QStringList() : QStringList({shown}));
        if (!shown.isEmpty())
            QCOMPARE(dialogs.messages[0].title, QString("Error From Server"));
        // Waited for because the peer is another process and its record can lag behind the
        // session.
        QTRY_COMPARE_WITH_TIMEOUT(server.Commands(), heard, 30000);
        QCOMPARE(server.Messages().size(), kept);
        // Nothing more is said on that connection.
        QTest::qWait(100);
        // After the 100 ms pause the peer's command list is unchanged: no retry and no QUIT.
        QCOMPARE(server.Commands(), heard);
    }

    void an_endless_reply_line_ends_the_session()
    {
        // In Endless_Line mode the peer sends one reply line that never ends.
        Session_Fixture f(Smtp_Test_Server::Mode::Endless_Line);
        QVERIFY(f.server.Started());
        auto& [server, clock, dialogs, session] = f;

        session.Send_SMTP_Mail("me@example.com", "Me", "ann@example.com", "Ann", "S", "T");
        QVERIFY(Wait_Until([&session] { return !session.Busy(); }, 120));
        QCOMPARE(session.Last_Outcome(), SMTP_Session::Outcome::Protocol_Error);
        // The dialog shows the line limit in bytes.
        QCOMPARE(dialogs.Texts(), QStringList({"The server sent a reply line longer than 4096 bytes."}));
        // The client hung up long before the peer's 256 MB went out.
        QTRY_VERIFY_WITH_TIMEOUT(server.Endless_Bytes_Sent() >= 0, 30000);
        QVERIFY2(server.Endless_Bytes_Sent() < 64 * 1024 * 1024, qPrintable(QString::number(server.Endless_Bytes_Sent())));
        // No command was sent because no complete greeting ever arrived.
        QVERIFY(server.Commands().isEmpty());
    }

    // A scripted peer in this process: the limits of a reply, to the byte.
    void reply_length_limits_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("taken");
        // "220 " (4 bytes), Max_Reply_Line - 6 x's and CR LF (2 bytes) make a line of exactly
        // Max_Reply_Line bytes.
        const QByteArray line = "220 " + QByteArray(dsSocket::Max_Reply_Line - 6, 'x') + "\r\n";
        QTest::newRow("a line at the limit") << line << true;
        // Adds one "x" to the same line, making it one byte over the limit.
        QTest::newRow("a line one byte longer") << "220 x" + line.mid(4) << false;
        QByteArray many;
        // Each continuation line is 206 bytes, within the line limit. Lines are added until the
        // total passes Max_Reply, so only the size of the whole reply is over.
        while (many.size() <= dsSocket::Max_Reply)
            many += "220-" + QByteArray(200, 'y') + "\r\n";
        QTest::newRow("too many lines") << many + "220 end\r\n" << false;
    }
    void reply_length_limits()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, taken);
        QTcpServer peer;
        QVERIFY(peer.listen(QHostAddress::LocalHost, 0));
        QByteArray heard;
        connect(&peer, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* conn = peer.nextPendingConnection();
            // The socket pointer is captured by value; it stays with the connection that
            // newConnection handed over.
            connect(conn, &QTcpSocket::readyRead, this, [&heard, conn] { heard += conn->readAll(); });
            conn->write(reply);
        });
        Test_Clock clock;
        clock.real_time_waits = true;
        Scripted_Dialogs dialogs;
        Update_Settings([&](Program_Settings& s) { s.SMTP_Server = "127.0.0.1"; });
        SMTP_Session::Set_Port_Override(peer.serverPort());
        SMTP_Session session;
        session.Send_SMTP_Mail("me@example.com", "Me", "ann@example.com", "Ann", "S", "T");
        if (taken) {
            // A reply within the limits is answered with HELO, and the session then waits for the
            // next reply.
            QTRY_COMPARE_WITH_TIMEOUT(heard, QByteArray("HELO example.com\r\n"), 30000);
            QVERIFY(session.Busy());
            session.Give_Up();
        } else {
            // A reply over the limits ends the session without any wait running out; 60 only
            // bounds the test.
            QVERIFY(Wait_Until([&session] { return !session.Busy(); }, 60));
            QCOMPARE(session.Last_Outcome(), SMTP_Session::Outcome::Protocol_Error);
            QCOMPARE(dialogs.messages.size(), 1);
            // Nothing was sent because the over-long greeting was never taken as a greeting.
            QVERIFY(heard.isEmpty());
        }
    }

    void helo_domain_without_an_at_sign_is_a_placeholder()
    {
        QTcpServer peer;
        QVERIFY(peer.listen(QHostAddress::LocalHost, 0));
        QByteArray heard;
        connect(&peer, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* conn = peer.nextPendingConnection();
            connect(conn, &QTcpSocket::readyRead, this, [&heard, conn] { heard += conn->readAll(); });
            conn->write("220 hi\r\n");
        });
        Test_Clock clock;
        clock.real_time_waits = true;
        Scripted_Dialogs dialogs;
        Update_Settings([&](Program_Settings& s) { s.SMTP_Server = "127.0.0.1"; });
        SMTP_Session::Set_Port_Override(peer.serverPort());
        SMTP_Session session;
        // The sender has no "@", so there is no domain to take for HELO.
        session.Send_SMTP_Mail("nobody", "Me", "ann@example.com", "Ann", "S", "T");
        QTRY_VERIFY_WITH_TIMEOUT(heard.endsWith("\r\n"), 30000);
        // With no domain available, "localhost" is sent in its place.
        QCOMPARE(heard, QByteArray("HELO localhost\r\n"));
        session.Give_Up();
    }

    void dotted_quads_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("quad");
        QTest::newRow("plain") << "192.168.0.1" << true;
        QTest::newRow("blanks around") << " 10.0.0.255 " << true;
        // A part with a leading zero does not count, so "01" makes the address not a dotted quad.
        QTest::newRow("leading zero") << "10.01.0.1" << false;
        QTest::newRow("above 255") << "10.0.0.256" << false;
        QTest::newRow("three parts") << "10.0.1" << false;
        QTest::newRow("five parts") << "1.2.3.4.5" << false;
        // Digits in the first label alone do not make a host name a dotted quad.
        QTest::newRow("numeric first label") << "123.mail.example.com" << false;
        QTest::newRow("name") << "smtp.example.com" << false;
    }
    void dotted_quads()
    {
        QFETCH(QString, host);
        QFETCH(bool, quad);
        QCOMPARE(SMTP_Session::Is_Dotted_Quad(host), quad);
    }

    void tokens()
    {
        // Get_Token gives the n-th field, counting from 1, of the text split at the separator.
        QCOMPARE(SMTP_Session::Get_Token("HELO example.com", ' ', 1), QString("HELO"));
        // With no separator in the text, the whole text is field 1.
        QCOMPARE(SMTP_Session::Get_Token("DATA", ' ', 1), QString("DATA"));
        // Field 2 runs from after the first "<" to the next "<" or the end, so the ">" stays in
        // it.
        QCOMPARE(SMTP_Session::Get_Token("551 try <a@b>", '<', 2), QString("a@b>"));
        // A field number past the last field gives an empty string.
        QCOMPARE(SMTP_Session::Get_Token("a,b", ',', 3), QString());
    }
};

// The test runs with a QCoreApplication and no GUI; including the moc file is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(Smtp_Test)
#include "tst_smtp.moc"
