/*
 * Runs a Python FTP server script as a child process serving a temporary root folder, and learns
 * the port it listens on from the first line the script prints. Host gives the address to connect
 * to, while Write_File and Has_File work on the files under the root directly. The destructor
 * kills the process if it still runs. Closed_Port gives a local port with nothing listening on it.
 */
#include "tests/support/Ftp_Server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>

#include "tests/support/Test_Support.h"

Ftp_Server::Ftp_Server(const QString& user, const QString& password, Mode mode)
{
    const QString mode_name = mode == Mode::Silent ? "silent"
                            : mode == Mode::Stall_Retr ? "stall-retr" : "ftp";
    // The script's error output is thrown away, so only its standard output, which carries the
    // port line, is read.
    process_.setStandardErrorFile(QProcess::nullDevice());
    End_With_This_Process(process_);
    process_.start("/usr/bin/python3", {Source_Dir() + "/tests/support/ftp_server.py", "--root",
                                        root_.path(), "--user", user, "--password", password,
                                        "--mode", mode_name});
    // If the process does not start within ten seconds, the constructor returns without reading a
    // port.
    if (!process_.waitForStarted(10000))
        return;
    QByteArray line;
    // The output can come in pieces, so it is gathered until a newline arrives or ten seconds pass
    // with nothing to read.
    while (!line.contains('\n') && process_.waitForReadyRead(10000))
        line += process_.readAllStandardOutput();
    // toInt gives 0 for a line that is not a number, for instance when nothing came before the
    // timeout.
    port_ = line.trimmed().toInt();
}

Ftp_Server::~Ftp_Server()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

QString Ftp_Server::Host() const
{
    return QString("127.0.0.1:%1").arg(port_);
}

QString Ftp_Server::Root() const
{
    return root_.path() + "/";
}

QString Ftp_Server::Write_File(const QString& name, const QByteArray& content) const
{
    const QString path = Root() + name;
    // A name holding subfolders, such as "in/leads.txt", gets those folders made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed open or a short write ends the test program.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

bool Ftp_Server::Has_File(const QString& name) const
{
    return QFileInfo::exists(Root() + name);
}

// Port 0 lets the system pick a free local port; once the probe closes, nothing listens on it.
int Closed_Port()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}
