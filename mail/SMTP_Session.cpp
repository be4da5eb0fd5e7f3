/*
 * Runs one SMTP dialogue per message over dsSocket1. Send_SMTP_Mail stores the flattened header
 * values, builds the dot-stuffed data block and connects; then each Receive signal moves awaiting_
 * on through greeting, HELO, MAIL FROM, RCPT TO, DATA and the end of the data. Each reply is
 * checked against the awaited step and against the socket's send count, and a mismatch is a
 * protocol error. Each outcome goes through Finish, which clears busy_, records the outcome, emits
 * Finished and wakes waits, so the first outcome of a message is the one kept.
 */
#include "mail/SMTP_Session.h"

#include <QRegularExpression>

#include "core/Engine_Hooks.h"
#include "core/Process_State.h"
#include "core/Settings.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Mail_Compose.h"
#include "platform/Program_Error.h"

namespace {

// Holds the port given to Set_Port_Override; zero means none, and Reset returns it to that.
struct Smtp_Port {
    int override_port = 0;
    void Reset() { override_port = 0; }
};

// Returns a reference into the owned state, so a value set through it is what every later
// Smtp_Port call reads.
int& Port_Override()
{
    return Owned_State<Smtp_Port>().override_port;
}

// Sent in HELO when the sender address names no domain.
const char* const Placeholder_Helo_Domain = "localhost";

// The number the text begins with (at most its first three characters).
int Reply_Code(const QByteArray& data)
{
    // Stops at the first non-digit: "250-ok" gives 250, "25 x" gives 25 and "OK" gives 0, which
    // dsSocket1_Receive treats as a reply nobody asked for.
    int code = 0;
    for (int i = 0; i < 3 && i < data.size() && data[i] >= '0' && data[i] <= '9'; ++i)
        code = code * 10 + (data[i] - '0');
    return code;
}

bool Is_Decimal_Byte(const QString& part)
{
    if (part.isEmpty() || part.size() > 3)
        return false;
    bool ok = false;
    const int value = part.toInt(&ok);
    // The round trip turns away leading zeros and signs: "010" parses as 10, but "10" differs from
    // "010", so it is false.
    return ok && value >= 0 && value <= 255 && QString::number(value) == part;
}

} // namespace

SMTP_Session::SMTP_Session(QObject* parent)
    : QObject(parent)
{
    connect(&dsSocket1, &dsSocket::Receive, this, &SMTP_Session::dsSocket1_Receive);
    connect(&dsSocket1, &dsSocket::Connect, this, &SMTP_Session::dsSocket1_Connect);
    connect(&dsSocket1, &dsSocket::Close, this, &SMTP_Session::dsSocket1_Close);
    connect(&dsSocket1, &dsSocket::SendReady, this, &SMTP_Session::dsSocket1_SendReady);
    connect(&dsSocket1, &dsSocket::Failed, this, &SMTP_Session::dsSocket1_Failed);
}

int SMTP_Session::Smtp_Port()
{
    // Port 25 unless an override above zero was set.
    return Port_Override() > 0 ? Port_Override() : 25;
}

void SMTP_Session::Set_Port_Override(int Port)
{
    Port_Override() = Port;
}

SMTP_Session::Server_Address SMTP_Session::Parse_Server(const QString& Setting)
{
    const QString text = Setting.trimmed();
    Server_Address address;
    QString port;
    bool port_given = false;
    // "[::1]:587" gives host "::1" and port 587; "[::1]" alone takes the default port.
    if (text.startsWith('[')) {
        const int end = text.indexOf(']');
        if (end < 0) {
            address.Problem = "it opens a \"[\" that it does not close";
            return address;
        }
        address.Host = text.mid(1, end - 1).trimmed();
        const QString rest = text.mid(end + 1);
        if (!rest.isEmpty() && !rest.startsWith(':')) {
            address.Problem = "only \":\" and a port may follow the \"]\"";
            return address;
        }
        // "[::1]:" counts as a given port that is empty, which the digit check below then turns
        // away.
        port_given = !rest.isEmpty();
        port = rest.mid(1);
    } else if (text.count(':') == 1) {
        const int colon = text.indexOf(':');
        address.Host = text.left(colon).trimmed();
        port = text.mid(colon + 1);
        port_given = true;
    } else {
        address.Host = text;   // a name, an IPv4 address, or an IPv6 address without a port
    }
    if (address.Host.isEmpty()) {
        address.Problem = "it names no server";
        return address;
    }
    if (!port_given) {
        address.Port = Smtp_Port();
        return address;
    }
    // At most five digits, so toInt cannot overflow; "99999" passes here but fails the range
    // check, and so does "0".
    static const QRegularExpression digits("^[0-9]{1,5}$");
    const int number = digits.match(port.trimmed()).hasMatch() ? port.trimmed().toInt() : 0;
    if (number < 1 || number > 65535) {
        address.Problem = "\"" + port + "\" is not a port from 1 to 65535";
        return address;
    }
    address.Port = number;
    return address;
}

QString SMTP_Session::One_Line(const QString& Value)
{
    // Each run of CR and LF becomes one space: "a\r\nb" gives "a b".
    static const QRegularExpression breaks("[\\r\\n]+");
    QString text = Value;
    return text.replace(breaks, " ");
}

void SMTP_Session::Send_SMTP_Mail(const QString& FromEmail, const QString& FromEmailName,
                                  const QString& ToEmail, const QString& ToEmailName,
                                  const QString& Subject, const QString& Message,
                                  const QString& Message_ID, const QList<Outgoing_Mail::File>& Files)
{
    Server_Host = Current_Settings().SMTP_Server;
    // Values from outside must not add lines to the dialogue or the header.
    SMTP_FromEmail = One_Line(FromEmail);
    SMTP_FromEmailName = One_Line(FromEmailName);
    SMTP_ToEmail = One_Line(ToEmail);
    SMTP_ToEmailName = One_Line(ToEmailName);
    SMTP_Subject = One_Line(Subject);
    // The body is not flattened; Compose_Message_Block turns its line ends into CR LF and stuffs
    // its dots.
    SMTP_Message = Message;
    SMTP_Files = Files;
    const int at = SMTP_FromEmail.indexOf('@');
    // A given Message-ID is kept, so a row that goes again keeps its ID; otherwise one is made
    // from the domain after the sender's "@", or from an empty domain.
    SMTP_Message_ID = !Message_ID.isEmpty() ? Message_ID
                                            : New_Message_ID(at < 0 ? QString() : SMTP_FromEmail.mid(at + 1));
    Greeting_Answered = false;
    outcome_ = Outcome::None;
    failure_.clear();
    data_sent_ = false;
    busy_ = true;
    // Replies may come in while the connection is awaited; the first is the greeting.
    awaiting_ = Awaiting::Greeting;
    // The send count now; a reply counted before this many sends answers something older.
    awaiting_sends_ = dsSocket1.Sends();
    try {
        // A message that cannot be composed ends as Unreadable with the error's description,
        // before any connection is tried.
        block_ = Compose_Message_Block();
    } catch (const Program_Error& e) {
        block_.clear();
        failure_ = e.Description();
        Finish(Outcome::Unreadable);
        return;
    }

    const Server_Address server = Parse_Server(Server_Host);
    QString why;
    if (!server.Problem.isEmpty()) {
        why = "The SMTP server setting \"" + Server_Host.trimmed() + "\" cannot be used: " + server.Problem
              + ". Write it as host, host:port or [IPv6 address]:port.";
    } else {
        const int result = Socket_Connect(server.Port, server.Host, 30);
        // busy_ can already be false here when a reply, such as a refused greeting, ended the
        // session while the connection was awaited; that outcome stands and no connection message
        // is shown.
        if (result == 0 || !busy_)
            return;
        // Result 2 is a timeout; 4 is a failed connection, described by connect_error_.
        why = "No connection could be made to the SMTP server " + server.Host + " on port "
              + QString::number(server.Port) + ": "
              + (result == 2 ? QString("it did not answer within 30 seconds.") : connect_error_ + ".");
    }
    Restore_Mouse_Pointer();
    Finish(Outcome::No_Connection);
    Socket_Disconnect();
    failure_ = why;
    Message_Box("Problem with Connection\n\n" + why, vbInformation | vbOKOnly, Program_Title);
}

int SMTP_Session::Socket_Connect(int Port, const QString& Host, int Timeout_Seconds)
{
    // Action(1) closes any earlier connection before the new one is set up.
    dsSocket1.Action(1);
    dsSocket1.Set_RemotePort(Port);
    if (Is_Dotted_Quad(Host))
        dsSocket1.Set_RemoteDotAddr(Host);
    else
        dsSocket1.Set_RemoteHost(Host.trimmed());
    Socket_Connected = false;
    connect_failed_ = false;
    connect_error_ = "the address cannot be used";
    // When the connect cannot even be started, connect_error_ keeps its default text and 4 is
    // returned.
    if (!dsSocket1.Action(2))
        return 4;
    // Ends on connection, on a failure signal, or when the session has finished; a plain timeout
    // leaves both flags false and gives 2.
    Wait_Until([this] { return Socket_Connected || connect_failed_ || !busy_; }, Timeout_Seconds);
    if (Socket_Connected)
        return 0;
    return connect_failed_ ? 4 : 2;
}

void SMTP_Session::Socket_Disconnect()
{
    dsSocket1.Action(1);
    Socket_Connected = false;
}

void SMTP_Session::Give_Up()
{
    // Once the data is out the server may have taken it, so giving up counts as Unconfirmed
    // instead of Given_Up.
    if (busy_)
        Finish(data_sent_ ? Outcome::Unconfirmed : Outcome::Given_Up);
    Socket_Disconnect();
}

void SMTP_Session::Send_Command(const QString& Line)
{
    // The first space-delimited word: "MAIL" from "MAIL FROM: <a>".
    Last_SMTP_Verb = Get_Token(Line, ' ', 1);
    Socket_Send_Data((Line + "\r\n").toUtf8());
}

void SMTP_Session::Send_Step(Awaiting Step, const QString& Line)
{
    Send_Command(Line);
    awaiting_ = Step;
    // Taken after the send, so the count includes this command; a reply counted before it cannot
    // answer this step.
    awaiting_sends_ = dsSocket1.Sends();
}

void SMTP_Session::Socket_Send_Data(const QByteArray& Data)
{
    // The socket queues what it cannot send at once; without a connection
    // the data is dropped, as a send error would drop it.
    Socket_Send_Ready = false;
    dsSocket1.Send(Data);
}

bool SMTP_Session::Is_Dotted_Quad(const QString& Host)
{
    const QStringList parts = Host.trimmed().split('.');
    if (parts.size() < 4)
        return false;
    // Three parts before a point each, the rest judged as one number.
    const QString rest = QStringList(parts.mid(3)).join('.');
    for (int i = 0; i < 3; ++i)
        if (!Is_Decimal_Byte(parts[i]))
            return false;
    return Is_Decimal_Byte(rest);
}

// N counts from 1: ("a<b>c", '<', 2) gives "b>c"; a missing delimiter before the Nth token gives
// an empty string.
QString SMTP_Session::Get_Token(const QString& Text, QChar Delimiter, int N)
{
    QString rest = Text;
    for (int i = 1; i < N; ++i) {
        const int at = rest.indexOf(Delimiter);
        if (at < 0)
            return QString();
        rest = rest.mid(at + 1);
    }
    const int end = rest.indexOf(Delimiter);
    return end < 0 ? rest : rest.left(end);
}

QByteArray SMTP_Session::Compose_Message_Block() const
{
    Outgoing_Mail mail;
    mail.From_Address = SMTP_FromEmail;
    mail.From_Name = SMTP_FromEmailName;
    mail.To_Address = SMTP_ToEmail;
    mail.To_Name = SMTP_ToEmailName;
    mail.Subject = SMTP_Subject;
    mail.Text = SMTP_Message;
    mail.Date = Now();
    mail.Message_ID = SMTP_Message_ID;
    mail.Files = SMTP_Files;
    // Every line end goes out as CR LF, and a line that begins with "." gets
    // one more, so that no line of the message can end the data early.
    QByteArrayList lines = Compose_Mail(mail).split('\n');
    // The trailing newline would otherwise leave an empty last element and add a blank line before
    // the terminator.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QByteArray block;
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        // ".sig" goes out as "..sig".
        if (line.startsWith('.'))
            block += '.';
        block += line + "\r\n";
    }
    block += ".\r\n";
    return block;
}

void SMTP_Session::Finish(Outcome How)
{
    // Later calls are ignored, so the first outcome of a message is the one kept.
    if (!busy_)
        return;
    busy_ = false;
    awaiting_ = Awaiting::Nothing;
    Greeting_Answered = false;
    outcome_ = How;
    // Listeners see the outcome before any waiting loop resumes.
    Q_EMIT Finished(How == Outcome::Accepted);
    Wake_Waits();
}

void SMTP_Session::dsSocket1_Connect()
{
    Socket_Connected = true;
}

void SMTP_Session::Fail(Outcome How, const QString& Text)
{
    if (!busy_)
        return;
    Restore_Mouse_Pointer();
    failure_ = Text;
    // Once the data is out, only the server's own refusal says it was not taken.
    if (data_sent_ && (How == Outcome::Protocol_Error || How == Outcome::Closed))
        How = Outcome::Unconfirmed;
    // After a broken dialogue or a server that goes away nothing more is said.
    if (How != Outcome::Refused)
        Socket_Disconnect();
    Finish(How);
    // Closed, Unconfirmed and Given_Up outcomes show no box here; the caller reports those.
    if (How == Outcome::Refused || How == Outcome::Unavailable || How == Outcome::Protocol_Error)
        Message_Box(Text, vbInformation | vbOKOnly, "Error From Server");
}

void SMTP_Session::dsSocket1_Close()
{
    Socket_Connected = false;
    // Fail does nothing when the session is not busy, as when the server closes after QUIT.
    Fail(Outcome::Closed, "The server closed the connection.");
}

void SMTP_Session::dsSocket1_SendReady()
{
    Socket_Send_Ready = true;
}

void SMTP_Session::dsSocket1_Failed(const QString& Description)
{
    // Setting connect_failed_ ends Socket_Connect's wait with result 4; after that, the failure
    // ends the session only when it is a reply fault or when the connection was already up.
    connect_failed_ = true;
    connect_error_ = Description;
    const bool was_connected = Socket_Connected;
    Socket_Connected = false;
    if (Description.startsWith("The server sent a reply"))
        Fail(Outcome::Protocol_Error, Description);
    else if (was_connected)
        Fail(Outcome::Closed, Description);
}

QString SMTP_Session::Awaited_Answer(Awaiting Step)
{
    switch (Step) {
    case Awaiting::Nothing: break;
    case Awaiting::Greeting: return "the connection";
    case Awaiting::Helo: return "HELO";
    case Awaiting::Mail: return "MAIL FROM";
    case Awaiting::Rcpt: return "RCPT TO";
    case Awaiting::Data: return "DATA";
    case Awaiting::Message_End: return "the end of the data";
    }
    return QString();
}

void SMTP_Session::dsSocket1_Receive(const QByteArray& Data)
{
    // Kept even for late replies, so the reply to QUIT is still recorded.
    Last_Reply_Code = Reply_Code(Data);
    if (!busy_)
        return;   // a late reply (to QUIT, or after giving up)
    const int code = Last_Reply_Code;
    const QString text = QString::fromUtf8(Data).trimmed();
    const QString told = QString::fromUtf8(Data.mid(3)).trimmed();
    const Awaiting step = awaiting_;

    // A second greeting on the connection is not answered again.
    if (code == 220 && Greeting_Answered)
        return;
    // A reply that was in before its command went out answers something else.
    if (step == Awaiting::Nothing || dsSocket1.Sends_Before_Reply() < awaiting_sends_ || code < 100) {
        Fail(Outcome::Protocol_Error, "The server sent a reply nobody asked for: " + text);
        return;
    }
    // 421 means the server is closing, whatever step was awaited.
    if (code == 421) {
        Fail(Outcome::Unavailable, told);
        return;
    }
    auto unexpected = [&](const char* expected) {
        Fail(Outcome::Protocol_Error,
             QString("The server's reply to %1 was not the %2 due: %3").arg(Awaited_Answer(step), expected, text));
    };

    switch (step) {
    case Awaiting::Nothing:
        break;
    case Awaiting::Greeting:
        if (code >= 400)
            Fail(Outcome::Unavailable, told);
        else if (code != 220)
            unexpected("220");
        else {
            Greeting_Answered = true;
            // The greeting proves the connection even if the Connect signal has not yet come.
            Socket_Connected = true;
            const int at = SMTP_FromEmail.indexOf('@');
            // A sender without "@" greets with the placeholder domain.
            const QString domain = at < 0 ? QString(Placeholder_Helo_Domain) : SMTP_FromEmail.mid(at + 1);
            Send_Step(Awaiting::Helo, "HELO " + domain);
        }
        break;
    case Awaiting::Helo:
        // A failed HELO makes the server Unavailable, but a refused MAIL FROM below is Refused:
        // only the row rests.
        if (code >= 400)
            Fail(Outcome::Unavailable, told);
        else if (code != 250 && code != 251)
            unexpected("250");
        else
            Send_Step(Awaiting::Mail, "MAIL FROM: <" + SMTP_FromEmail + ">");
        break;
    case Awaiting::Mail:
        if (code >= 400)
            Fail(Outcome::Refused, told);
        else if (code != 250 && code != 251)
            unexpected("250");
        else
            Send_Step(Awaiting::Rcpt, "RCPT TO: <" + SMTP_ToEmail + ">");
        break;
    case Awaiting::Rcpt:
        if (code == 250 || code == 251) {
            Send_Step(Awaiting::Data, "DATA");
        } else if (code == 551) {
            // "551 not here; try <b@host>" gives "b@host>", and RCPT TO is then sent again to
            // b@host.
            const QString path = Get_Token(QString::fromUtf8(Data), '<', 2);
            const int end = path.indexOf('>');
            if (end < 0) {
                // Refused without a forward path: nothing more can come of it.
                Fail(Outcome::Refused, told);
                return;
            }
            SMTP_ToEmail = One_Line(path.left(end));
            Send_Step(Awaiting::Rcpt, "RCPT TO: <" + SMTP_ToEmail + ">");
        } else if (code >= 400) {
            Fail(Outcome::Refused, told);
        } else {
            unexpected("250");
        }
        break;
    case Awaiting::Data:
        if (code >= 400) {
            Fail(Outcome::Refused, told);
        } else if (code != 354) {
            unexpected("354");
        } else {
            // Set before the block goes, so any failure from here on is judged Unconfirmed by Fail
            // and Give_Up.
            data_sent_ = true;
            Socket_Send_Data(block_);
            awaiting_ = Awaiting::Message_End;
            awaiting_sends_ = dsSocket1.Sends();
        }
        break;
    case Awaiting::Message_End:
        if (code >= 400) {
            // The server said it did not take it.
            data_sent_ = false;
            Fail(Outcome::Refused, told);
        } else if (code != 250 && code != 251) {
            unexpected("250");
        } else {
            Restore_Mouse_Pointer();
            Finish(Outcome::Accepted);
        }
        break;
    }
}
