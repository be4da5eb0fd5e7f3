#pragma once
// msmtp as the sendmail interface, configured for the test SMTP server on
// 127.0.0.1 (no authentication, no TLS); set as $SENDMAIL while it lives.
// Or a sendmail that only records each message it is handed, as it was handed.

#include <QByteArray>
#include <QList>
#include <QTemporaryDir>

class Msmtp_Sendmail {
public:
    explicit Msmtp_Sendmail(int port);
    ~Msmtp_Sendmail();

private:
    QTemporaryDir dir_;
};

class Recording_Sendmail {
public:
    Recording_Sendmail();
    ~Recording_Sendmail();
    // The messages handed to it so far, in order.
    QList<QByteArray> Messages() const;

private:
    QTemporaryDir dir_;
};
