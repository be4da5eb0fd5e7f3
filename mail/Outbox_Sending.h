#pragma once
// The outbox sending pipeline that the SMTP sender and the mail-client sender
// share; each brings only its transport. A run takes the outbox for its
// sender, files first what it sent before but could not file, then picks the
// due e-mails, reads each row again right before it goes, sends it (and the
// copy to the Cc address) through its transport, files it and counts it.

#include <QDateTime>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <exception>

#include "core/GlobalVariables.h"
#include "platform/Mail_Compose.h"

// The address a row goes from: its own, or, where it has none or the shipped
// placeholder (it was posted before the sender was set), the settings'
// sender, as a posting now takes it; empty when the settings have none either.
QString Sending_Address(const QString& Row_From);

// The outbox rows the senders take: "Email Out" and "Sent Quote".
bool Is_Outbox_Email_Type(const QString& Event_Type);

enum class Outbox_Sender { None, Smtp, Mail_Client };

// The sender working through the outbox now; None between runs.
Outbox_Sender Outbox_Sending();

// Holds the outbox for one sender while it lives.
class Outbox_Sending_Guard {
public:
    explicit Outbox_Sending_Guard(Outbox_Sender Sender);
    ~Outbox_Sending_Guard();
    Outbox_Sending_Guard(const Outbox_Sending_Guard&) = delete;
    Outbox_Sending_Guard& operator=(const Outbox_Sending_Guard&) = delete;

private:
    Outbox_Sender previous_;
};

// The IDs of the e-mails due strictly before Bound, in ID order, without the
// rows sent already whose filing is still to be done.
QList<qint64> Due_Outbox_Emails(const QDateTime& Bound);

// The row as it stands now, right before it goes: while the sender waited on
// its transport it may have been edited, deleted, or sent by another copy of
// the program. Empty when it is gone.
QSqlRecord Outbox_Row_Now(qint64 Outbox_ID);

// The outbox row a sender has in hand: handed to its transport, which may
// wait on a slow server, and not yet filed. It goes as it was read, so it is
// not to be changed or deleted meanwhile. Empty when none.
QSqlRecord Outbox_Row_Being_Sent();

// Where the copy of a row goes: the Cc address while redirection is on; empty
// when it is off, there is no address, or the row goes to that address already.
QString Cc_Copy_Address(const QString& ToEmail);

// How a sender files what it sent: the event's date and sender.
struct Sent_Filing {
    QDateTime Event_Date;
    QString Sender;
};

// Files a row that went out, in one transaction: its event in the contact's
// history (when it has a contact) with the row's files handed over to it, and
// the row deleted from the outbox; then the row leaves the outbox list and the
// outbox editor. An event that cannot be written is reported and the row
// leaves all the same, or it would go again. When the row cannot be taken out
// of the outbox nothing is filed: the failure is reported, and the row is kept
// as sent but not filed, never sent again while the program runs; its filing
// is tried at the next run. False then.
bool File_Sent_Outbox_Row(const QSqlRecord& Row, const Sent_Filing& How);

// Files the rows sent before whose filing failed (as they were sent). False
// when one still cannot be filed; Failure then says which and why, for the
// sender that reports it.
bool File_Unfiled_Outbox_Rows(QString* Failure = nullptr);

// Adds the rows a run sent to the day's "Messages Sent" counter (none: no change).
void Count_Sent_Messages(int Sent);

// One e-mail of the outbox as the loop hands it to a transport: a row, or
// the copy of a row to the Cc address.
struct Outbox_Message {
    QSqlRecord Row;          // the outbox row, as it stood right before it went
    bool Copy = false;       // the copy to the Cc address
    QString From_Address, From_Name;
    QString To_Address, To_Name;
    QString Subject, Text;
    QList<Outgoing_Mail::File> Files;
    QString Message_ID;      // without angle brackets; the same at every try
};

// The message goes from Sending_Address, under the settings' name where that
// stands in for the row's sender.
void Take_Settings_Sender(Outbox_Message& Message);

// What each sender supplies to the send loop: its way of sending one
// message, and what it shows and decides around the loop's steps.
class Outbox_Transport {
public:
    // How one message fared.
    enum class Result {
        Sent,       // the transport took it
        Not_Sent,   // it stays in the outbox; the other rows still go
        Stop,       // it stays, and the batch ends here
    };
    virtual ~Outbox_Transport() = default;

    virtual Outbox_Sender Sender() const = 0;
    // Rows sent before could not all be filed (Failure says why): true to
    // send the due rows all the same.
    virtual bool Send_Despite_Unfiled(const QString& Failure) = 0;
    // Which of the due rows go now (a transport may let some rest).
    virtual QList<qint64> Rows_To_Send(const QList<qint64>& Due) { return Due; }
    // Before the first row, with the number to be sent; false ends the batch.
    virtual bool Begin(int Count) = 0;
    // True when the batch is to end before the next message (as it does after Exit).
    virtual bool Stopping() const { return false; }
    // The transport's own form of a message (sender, the copy's name and subject).
    virtual void Prepare(Outbox_Message& /*Message*/) const {}
    virtual Result Send(const Outbox_Message& Message) = 0;
    // How a sent row is filed; Bound is the moment the batch began.
    virtual Sent_Filing Filing(const QSqlRecord& Row, const QDateTime& Bound) const = 0;
    // A copy that did not go, just before it is put back into the outbox.
    virtual void Copy_Not_Sent(const Outbox_Message& /*Copy*/) {}
    // A row (and its copy) is done with, sent or not.
    virtual void Row_Done(bool /*Sent*/) {}
    // After the rows; Whole is false when the batch ended early.
    virtual void End(bool Whole) = 0;
    // A failure of the program's own (database, files) ended the batch.
    virtual void Failed(const std::exception& Error) = 0;
};

// The one outbox send loop: holds the outbox for the transport's sender,
// files the rows sent before and not filed, sends the due rows one by one,
// each read again right before it goes, with its files and its copy to the
// Cc address; files each sent row at once and counts them. A copy that does
// not go waits in the outbox as a row of its own, under its own Message-ID.
class Outbox_Send_Loop {
public:
    explicit Outbox_Send_Loop(Outbox_Transport& Transport);
    Outbox_Send_Loop(const Outbox_Send_Loop&) = delete;
    Outbox_Send_Loop& operator=(const Outbox_Send_Loop&) = delete;

    // One batch; the number of rows sent.
    int Run();
    // The message in hand ended while the loop still waits on its transport
    // (the program is ending): deals with it now, once. A sent row is
    // filed; a copy that did not go goes back into the outbox.
    void Conclude_In_Hand(Outbox_Transport::Result Result);
    int Sent() const { return sent_; }

private:
    // The transport's own stop, or Exit.
    bool Stopping() const;
    Outbox_Transport::Result Send_In_Hand(const Outbox_Message& Message);

    Outbox_Transport& transport_;
    QDateTime bound_;
    int sent_ = 0;
    Outbox_Message in_hand_;
    bool has_in_hand_ = false;
    bool concluded_ = true;
    bool filed_ = true;      // the last row sent was filed
};

// What a sender remembers of outbox rows by their IDs: it names rows of one
// database, and another database starts afresh.
template <typename Rows>
class Outbox_Row_Memory {
public:
    Rows& Of_Current_Database()
    {
        if (database_ != GlobalVariables::Database_Path) {
            database_ = GlobalVariables::Database_Path;
            rows_ = Rows();
        }
        return rows_;
    }
    void Clear()
    {
        rows_ = Rows();
        database_.clear();
    }

private:
    Rows rows_;
    QString database_;
};
