#include "mail/Mapi_Send.h"

#include <new>

#include "core/Data_Access.h"
#include "core/Settings.h"
#include "mail/Mapi_Fetch.h"
#include "mail/Outbox_Sending.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

namespace {

// The error number the message names: the mail client's own failure
// (32002, after which the session is opened afresh), the database's, a file's.
constexpr int Mail_Client_Failure = 32002;

qint64 Error_Number(const std::exception& error)
{
    if (dynamic_cast<const MAPI_Error*>(&error))
        return Mail_Client_Failure;
    if (dynamic_cast<const Database_Error*>(&error))
        return -2147467259;   // the provider's unspecified failure
    if (dynamic_cast<const File_Error*>(&error))
        return 75;            // path or file access error
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return 7;             // out of memory
    return 5;                 // invalid procedure call
}

// The mail client as the send loop's transport: each message composed and
// handed to the mail program.
class Mail_Client_Transport final : public Outbox_Transport {
public:
    Outbox_Sender Sender() const override { return Outbox_Sender::Mail_Client; }

    bool Send_Despite_Unfiled(const QString& Failure) override
    {
        // The database does not take the filing now: the due rows would fare no better.
        Message_Box(Failure, vbOKOnly);
        return false;
    }

    bool Begin(int Count) override
    {
        // Said before the mail store is looked for: with nothing to send it does not matter.
        if (Count == 0) {
            Message_Box("There is nothing to send: the outbox holds no e-mail that is due.", vbOKOnly);
            return false;
        }
        if (MAPISession1().SessionID() == 0)
            Mapi_Sign_On();
        return true;
    }

    // The row's own sender where it has one, else the settings'; with none
    // (or the shipped placeholder) the mail program gives the sender.
    void Prepare(Outbox_Message& Message) const override { Take_Settings_Sender(Message); }

    Result Send(const Outbox_Message& Message) override
    {
        MAPIMessages& messages = MAPIMessages1();
        messages.Compose();
        messages.RecipAddress = Message.To_Address;
        messages.RecipDisplayName = Message.To_Name;
        messages.ComposeSubject = Message.Subject;
        messages.ComposeNoteText = Message.Text;
        messages.ComposeMessageID = Message.Message_ID;
        messages.ComposeFromAddress = Message.From_Address;
        messages.ComposeFromName = Message.From_Name;
        for (const Outgoing_Mail::File& file : Message.Files)
            messages.Add_Attachment(file.Path, file.Name);
        try {
            messages.Send();
        } catch (const Mail_Program_Error& e) {
            // No message would go: said once, and the batch ends.
            Message_Box(e.Description(), vbOKOnly);
            return Result::Stop;
        } catch (const MAPI_Error& e) {
            // This one cannot go (no address, a file that cannot be read, refused by
            // the mail program); it stays, and the others still go.
            not_sent_ << Not_Sent_Line(Message, e.Description());
            return Result::Not_Sent;
        }
        return Result::Sent;
    }

    // Every event of one run carries the moment the run began; no sender.
    Sent_Filing Filing(const QSqlRecord&, const QDateTime& Bound) const override
    {
        return Sent_Filing{Bound, QString("")};
    }

    void End(bool) override { Tell_Not_Sent(); }

    void Failed(const std::exception& Error) override
    {
        const qint64 number = Error_Number(Error);
        Message_Box("Error on Send All Messages: " + Error_Description(Error) + " ERROR: " + QString::number(number),
                    vbOKOnly);
        Tell_Not_Sent();
        if (number != Mail_Client_Failure)
            return;
        MAPISession1().SignOff();
        try {
            Mapi_Sign_On();
        } catch (const MAPI_Error&) {
            // Said already; the next run signs on again.
        }
    }

private:
    static QString Not_Sent_Line(const Outbox_Message& message, const QString& why)
    {
        const QString to = message.To_Address.trimmed().isEmpty() ? QString("with no address")
                                                                  : "to " + message.To_Address.trimmed();
        return (message.Copy ? "the copy " + to + " (it waits in the outbox as an e-mail of its own)" : to)
               + ", \"" + message.Subject + "\": " + why.simplified();
    }

    // The e-mails of the batch that could not go, each named once.
    void Tell_Not_Sent()
    {
        if (not_sent_.isEmpty())
            return;
        Message_Box(QString(not_sent_.size() == 1 ? "This e-mail could not be sent; it stays in the outbox:"
                                                  : "These e-mails could not be sent; they stay in the outbox:")
                        + "\n\n" + not_sent_.join("\n"),
                    vbOKOnly);
        not_sent_.clear();
    }

    QStringList not_sent_;
};

} // namespace

void Send_All_Mapi_Messages()
{
    // A second click while this run waits on the mail program.
    if (Outbox_Sending() == Outbox_Sender::Mail_Client)
        return;
    // The automatic sender is in the middle of a batch; between its batches
    // the outbox may go through the mail client.
    if (Outbox_Sending() != Outbox_Sender::None) {
        Message_Box("The outbox is being sent by the automatic sender. Send through the mail client "
                    "when it has stopped.",
                    vbOKOnly);
        return;
    }
    Mail_Client_Transport transport;
    Outbox_Send_Loop(transport).Run();
}
