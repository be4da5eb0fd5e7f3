#include "tests/support/Msmtp_Sendmail.h"

#include <QDir>
#include <QFile>

Msmtp_Sendmail::Msmtp_Sendmail(int port)
{
    const QString rc = dir_.filePath("msmtprc");
    QFile file(rc);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(rc));
    file.write(QString("defaults\nauth off\ntls off\n\naccount default\nhost 127.0.0.1\nport %1\n"
                       "from sales@dealer.example\n")
                   .arg(port)
                   .toUtf8());
    file.close();
    // msmtp refuses a configuration others may read.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // -t takes the recipients from the message headers and -i keeps a line holding only a dot from
    // ending the message.
    qputenv("SENDMAIL", QFile::encodeName("/usr/bin/msmtp -C " + rc + " -t -i"));
}

Msmtp_Sendmail::~Msmtp_Sendmail()
{
    qunsetenv("SENDMAIL");
}

Recording_Sendmail::Recording_Sendmail()
{
    QDir(dir_.path()).mkdir("mail");
    const QString script = dir_.filePath("sendmail.sh");
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(script));
    // Each message under the next number, whole once it is there.
    file.write("#!/bin/sh\n"
               "dir=\"$(dirname \"$0\")/mail\"\n"
               "n=$(ls \"$dir\" | grep -c '\\.eml$')\n"
               "cat > \"$dir/part\" && mv \"$dir/part\" \"$dir/$((n + 1)).eml\"\n");
    file.close();
    // The script is run through /bin/sh, so it needs no execute permission; the -t and -i passed
    // to it are not used by the script.
    qputenv("SENDMAIL", QFile::encodeName("/bin/sh " + script + " -t -i"));
}

Recording_Sendmail::~Recording_Sendmail()
{
    qunsetenv("SENDMAIL");
}

QList<QByteArray> Recording_Sendmail::Messages() const
{
    QList<QByteArray> messages;
    // The count starts at 1 because the script names its first message 1.eml.
    for (int n = 1;; ++n) {
        QFile file(dir_.filePath(QString("mail/%1.eml").arg(n)));
        // Reading stops at the first missing number; a message still being written sits under
        // "part" and is not read.
        if (!file.open(QIODevice::ReadOnly))
            break;
        messages << file.readAll();
    }
    return messages;
}
