/*
 * Runs the Python SMTP peer script as a child process and reads back what it recorded. The
 * constructor passes the mode's short name and a temporary folder to the script, then waits for a
 * "PORT n" line on its output; Port stays 0 when the script cannot start or never prints that
 * line. In the folder, received messages are numbered .eml/.env pairs, command lines are in
 * "commands" and the Endless_Line count is in "endless", and the readers here parse those files.
 * The destructor closes the peer's input and kills it if it does not end.
 */
#include "tests/support/Smtp_Test_Server.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>

#include "tests/support/Test_Support.h"

namespace {

QString Mode_Name(Smtp_Test_Server::Mode mode)
{
    using Mode = Smtp_Test_Server::Mode;
    switch (mode) {
    case Mode::Smtp: return "smtp";
    case Mode::Smtp_IPv6: return "smtp6";
    case Mode::Silent: return "silent";
    case Mode::Hang_Up_In_Data: return "hangup";
    case Mode::Data_Answered_250: return "data250";
    case Mode::Extra_Reply_After_Helo: return "extrahelo";
    case Mode::Second_Greeting: return "greeting2";
    case Mode::Replies_251: return "reply251";
    case Mode::Slow: return "slow";
    case Mode::No_Reply_To_Dot: return "nodot";
    case Mode::No_Reply_To_First_Cc: return "nodotcc";
    case Mode::Close_After_Dot: return "closedot";
    case Mode::Greeting_421: return "421greet";
    case Mode::Mail_421: return "421mail";
    case Mode::Endless_Line: return "endless";
    }
    // Reached only for a value outside the enumerators; it falls back to the plain server.
    return "smtp";
}

} // namespace

Smtp_Test_Server::Smtp_Test_Server(Mode mode)
{
    const QString script = Source_Dir() + "/tests/support/smtp_peer.py";
    // The peer's standard error goes to the test's own, so only standard output, where the port
    // line comes, is read here.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    End_With_This_Process(process_);
    process_.start("/usr/bin/python3",
                   {script, Mode_Name(mode), folder_.path()});
    if (!process_.waitForStarted(10000))
        return;
    // The peer says its port once it listens.
    QByteArray line;
    // Reads until a whole line has come; each wait allows 15 seconds, and a peer that stays silent
    // leaves the line incomplete and the port at 0.
    while (!line.endsWith('\n') && process_.waitForReadyRead(15000))
        line += process_.readLine();
    if (line.startsWith("PORT "))
        port_ = line.mid(5).trimmed().toInt();
}

Smtp_Test_Server::~Smtp_Test_Server()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    // The peer gets 5 seconds to end after its standard input closes, then is killed and given 2
    // more.
    process_.closeWriteChannel();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(2000);
    }
}

QList<Received_Mail> Smtp_Test_Server::Messages() const
{
    QList<Received_Mail> mails;
    // The first missing .eml or .env ends the list, so with pair 2 absent, pair 3 is never read.
    for (int n = 1;; ++n) {
        QFile data(folder_.path() + QString("/%1.eml").arg(n));
        QFile envelope(folder_.path() + QString("/%1.env").arg(n));
        if (!data.open(QIODevice::ReadOnly) || !envelope.open(QIODevice::ReadOnly))
            break;
        Received_Mail mail;
        // The first envelope line is the sender and each later line is a recipient:
        // "a@x\nb@y\nc@z\n" gives from a@x and to [b@y, c@z].
        const QStringList lines = QString::fromUtf8(envelope.readAll()).split('\n', Qt::SkipEmptyParts);
        mail.from = lines.value(0);
        mail.to = lines.mid(1);
        mail.data = data.readAll();
        mails << mail;
    }
    return mails;
}

QStringList Smtp_Test_Server::Commands() const
{
    QFile file(folder_.path() + "/commands");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

qint64 Smtp_Test_Server::Endless_Bytes_Sent() const
{
    QFile file(folder_.path() + "/endless");
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readAll().trimmed().toLongLong();
}

int Unused_Port()
{
    QTcpServer server;
    // Port 0 lets the system pick a free port, which is read and then released by closing the
    // server.
    server.listen(QHostAddress::LocalHost, 0);
    const int port = server.serverPort();
    server.close();
    return port;
}
