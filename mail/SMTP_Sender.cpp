#include "mail/SMTP_Sender.h"

#include <QHash>
#include <QSet>
#include <QPointer>

#include "core/Data_Access.h"
#include "core/Engine_Hooks.h"
#include "core/GlobalVariables.h"
#include "core/Process_State.h"
#include "core/Settings.h"
#include "mail/Outbox_Sending.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

namespace {

const char* const No_Sender_Text =
    "The default e-mail address has not been set. Go to settings, set it, and run this option again.";

// How long the server gets to take one message; also how long a refused
// row, or an unreachable server, rests before it is tried again.
constexpr int Accept_Timeout_Seconds = 120;
// How long Exit lets the message in hand finish before it closes the connection.
constexpr int Exit_Grace_Seconds = 5;
// How often a message whose data went out without a confirmation is tried
// while the program runs; then it is held in the outbox.
constexpr int Unconfirmed_Tries = 3;

struct Smtp_Sender_State {
    QPointer<SMTP_Sender> running;
    // Rows the server refused, and when they may be tried again: a refusal
    // is not repeated (with its message) at every cycle.
    Outbox_Row_Memory<QHash<qint64, Clock_Deadline>> refused_until;
    // Rows whose data went out without a confirmation, and how often.
    Outbox_Row_Memory<QHash<qint64, int>> unconfirmed;
    // Rows that cannot go as they stand (a file that cannot be read): held
    // until the program starts again, not said again at every cycle.
    Outbox_Row_Memory<QSet<qint64>> held;

    void Reset()
    {
        if (running)
            running->Unload();
        running = nullptr;
        refused_until.Clear();
        unconfirmed.Clear();
        held.Clear();
    }
};

Smtp_Sender_State& State()
{
    return Owned_State<Smtp_Sender_State>();
}

} // namespace

SMTP_Sender::SMTP_Sender(QObject* parent)
    : QObject(parent)
{
}

SMTP_Sender::~SMTP_Sender()
{
    Unload();
}

QString SMTP_Sender::Panel_Text(int Panel) const
{
    return Panel == 1 || Panel == 2 ? panels_[Panel - 1] : QString();
}

void SMTP_Sender::Set_Panel(int panel, const QString& text)
{
    panels_[panel - 1] = text;
    Q_EMIT Panel_Changed(panel, text);
}

void SMTP_Sender::Set_Showing(bool showing)
{
    showing_ = showing;
    Q_EMIT Showing_Changed(showing);
}

void SMTP_Sender::Set_Progress_Visible(bool visible)
{
    progress_visible_ = visible;
    Q_EMIT Progress_Visible_Changed(visible);
}

bool SMTP_Sender::Running() const
{
    return GlobalVariables::Message_Center_Running && !unloaded_ && !Program_Ending();
}

void SMTP_Sender::Start()
{
    GlobalVariables::Message_Center_Running = true;
    unloaded_ = false;
    Set_Showing(true);
    // The caller goes on at once; the cycle runs from the event loop.
    Run_Outside_Waits(this, [this] {
        Pause_While_Running(3);
        Set_Showing(false);
        Main_Control();
    });
}

void SMTP_Sender::Main_Control()
{
    if (Running()) {
        // After a connection problem the server gets the time a message would have.
        if (Current_Settings().Automatically_Send_Emails && retry_after_.Passed())
            Send_All_Messages();
        if (Running())
            Pause_While_Running(5);
    }
    if (!Running()) {
        Unload();
        if (State().running == this)
            State().running = nullptr;
        Q_EMIT Cycle_Ended();
        deleteLater();
        return;
    }
    // The next cycle starts from the event loop, so waits never pile up; not
    // inside the wait of other work (an import begun meanwhile), which its
    // pauses would hold up: it starts once that work has ended.
    Run_Outside_Waits(this, [this] { Main_Control(); });
}

// The cycle's pauses, in short steps: once the program ends, the cycle
// stops within half a second instead of keeping the process for the rest
// of its pause.
void SMTP_Sender::Pause_While_Running(double seconds)
{
    for (double left = seconds; left > 0 && Running(); left -= 0.5)
        Time_Pause(qMin(left, 0.5));
}

void SMTP_Sender::Progress_Update()
{
    progress_ = Progress_Maximum - 1 > progress_ ? progress_ + 1 : 0;
    Q_EMIT Progress_Changed(progress_);
}

void SMTP_Sender::Unload()
{
    unloaded_ = true;
    Session.Give_Up();
    Restore_Mouse_Pointer();
}

bool SMTP_Sender::Settings_Ready()
{
    const QString server = Current_Settings().SMTP_Server.trimmed();
    if (server.isEmpty()) {
        Message_Box("There is no valid SMTP server to send e-mail to.", vbOKOnly, Program_Title);
        return false;
    }
    if (server == "NetSMTPServer") {
        Message_Box("The SMTP Server settings have not been set. Go to setting and set the SMTP.",
                    vbOKOnly, Program_Title);
        return false;
    }
    const QString sender = Current_Settings().DefaultEmailAddress.trimmed();
    if (sender.isEmpty() || Is_Placeholder_Sender(sender)) {
        Message_Box(No_Sender_Text, vbOKOnly, Program_Title);
        return false;
    }
    return true;
}

// Sends the message and waits for its end; false when the server did not
// take it in time (the connection is then given up).
bool SMTP_Sender::Send_And_Wait(const Outbox_Message& message)
{
    Session.Send_SMTP_Mail(message.From_Address, message.From_Name, message.To_Address, message.To_Name,
                           message.Subject, message.Text, message.Message_ID, message.Files);
    const bool ended = Wait_Until([this] { return !Session.Busy(); }, Accept_Timeout_Seconds);
    if (!ended)
        Session.Give_Up();
    return ended;
}

void SMTP_Sender::Finish_Message_In_Hand()
{
    // A few seconds, not the whole wait of a message: a server that hangs
    // does not hold up the exit, and the row stays for the next run.
    if (Session.Busy() && !Wait_Until([this] { return !Session.Busy(); }, Exit_Grace_Seconds))
        Session.Give_Up();
    if (loop_)
        loop_->Conclude_In_Hand(Session.Message_Accepted() ? Result::Sent : Result::Not_Sent);
}

// A row whose data went out but whose final reply never came: it rests and
// goes again (the same Message-ID) a few times, then it is held; each time
// the user is told.
void SMTP_Sender::Hold_Unconfirmed(qint64 id, const QString& to)
{
    int& tries = State().unconfirmed.Of_Current_Database()[id];
    ++tries;
    const QString why = Session.Failure_Text().isEmpty() ? QString("no reply came in time")
                                                         : Session.Failure_Text();
    if (tries < Unconfirmed_Tries)
        Message_Box("Send SMTP E-mail failed. The server took the e-mail to " + to
                    + " but did not confirm it (" + why + "). It stays in the outbox and goes again later as "
                    "the same message (try " + QString::number(tries) + " of " + QString::number(Unconfirmed_Tries)
                    + ").");
    else
        Message_Box("The e-mail to " + to + " was handed to the server " + QString::number(tries)
                    + " times and never confirmed (" + why + "); it may have arrived. It stays in the outbox "
                    "and is not sent again until the program starts again.");
}

bool SMTP_Sender::Send_Despite_Unfiled(const QString&)
{
    // Each was reported when it failed; one that still cannot be filed
    // waits for the next batch and holds back neither the others nor the sending.
    return true;
}

QList<qint64> SMTP_Sender::Rows_To_Send(const QList<qint64>& Due)
{
    QHash<qint64, Clock_Deadline>& refused = State().refused_until.Of_Current_Database();
    const QHash<qint64, int>& unconfirmed = State().unconfirmed.Of_Current_Database();
    QList<qint64> rows;
    for (const qint64 id : Due) {
        if (refused.contains(id) && !refused.value(id).Passed())
            continue;
        if (unconfirmed.value(id) >= Unconfirmed_Tries)
            continue;   // held: it may have arrived
        if (State().held.Of_Current_Database().contains(id))
            continue;
        refused.remove(id);
        rows << id;
    }
    return rows;
}

bool SMTP_Sender::Begin(int Count)
{
    Message_Counter = 1;
    Set_Panel(1, "Total # of Messages: " + QString::number(Count));
    Set_Progress_Visible(true);
    if (Count == 0)
        Set_Panel(1, "No Messages to be sent");
    return true;
}

void SMTP_Sender::Prepare(Outbox_Message& Message) const
{
    // A row posted before the sender was set goes from the settings' sender,
    // which Settings_Ready has found set.
    Take_Settings_Sender(Message);
    if (Message.Copy) {
        Message.To_Name = Message.To_Address;
        Message.Subject = "Cc:" + Message.Subject;
    }
}

SMTP_Sender::Result SMTP_Sender::Send(const Outbox_Message& Message)
{
    const qint64 id = Message.Row.value("ID").toLongLong();
    if (!Message.Copy)
        Set_Panel(2, "Sending Message #: " + QString::number(Message_Counter));
    const bool ended = Send_And_Wait(Message);
    const SMTP_Session::Outcome outcome = Session.Last_Outcome();
    if (outcome == SMTP_Session::Outcome::Accepted) {
        if (!Message.Copy) {
            any_accepted_ = true;
            State().unconfirmed.Of_Current_Database().remove(id);
        }
        return Result::Sent;
    }
    // A copy that did not go is put back into the outbox by the loop.
    if (Message.Copy)
        return Result::Not_Sent;
    // Exit stops the batch here, between two messages.
    if (!Running())
        return Result::Stop;
    if (outcome == SMTP_Session::Outcome::Unreadable) {
        State().held.Of_Current_Database().insert(id);
        Message_Box("The e-mail to " + Message.To_Address + " cannot be sent: " + Session.Failure_Text()
                    + " It stays in the outbox and is not tried again until the program starts again.");
        return Result::Not_Sent;
    }
    if (outcome == SMTP_Session::Outcome::Refused) {
        // The row stays and rests; the others still go.
        State().refused_until.Of_Current_Database().insert(id, Clock_Deadline(Accept_Timeout_Seconds));
        return Result::Not_Sent;
    }
    if (outcome == SMTP_Session::Outcome::Unconfirmed) {
        Hold_Unconfirmed(id, Message.To_Address);
    } else if (!ended) {
        Message_Box("Send SMTP E-mail failed. Connection Timed Out!");
        return Result::Stop;
    } else if (outcome == SMTP_Session::Outcome::Closed) {
        Message_Box("Send SMTP E-mail failed. The server closed the connection.");
    }
    // No connection ("Problem with Connection" has been shown), a server that
    // is not taking mail or broke the dialogue (its message has been shown,
    // once for the batch), or a message left unconfirmed: the server rests
    // before the next try.
    retry_after_ = Clock_Deadline(Accept_Timeout_Seconds);
    return Result::Stop;
}

// The event carries the sending time and the sender it went from.
Sent_Filing SMTP_Sender::Filing(const QSqlRecord& Row, const QDateTime&) const
{
    return Sent_Filing{Now(), Sending_Address(Db_Text(Row, "FromEmail"))};
}

void SMTP_Sender::Copy_Not_Sent(const Outbox_Message&)
{
    Message_Box("Send SMTP CC E-mail failed. Connection Timed Out! Adding CC to Outbox");
}

void SMTP_Sender::Row_Done(bool Sent)
{
    if (Sent)
        Progress_Update();
    ++Message_Counter;
}

void SMTP_Sender::End(bool Whole)
{
    if (Whole && any_accepted_)
        Session.Send_Command("QUIT");
    if (!Whole) {
        Session.Socket_Disconnect();
        Restore_Mouse_Pointer();
        return;
    }
    Set_Progress_Visible(false);
    Set_Panel(2, "All Messages Sent");
    Set_Panel(1, "Brackenlead is done");
    Pause_While_Running(3);
}

void SMTP_Sender::Failed(const std::exception& Error)
{
    Message_Box("Error on Send All Messages: " + Error_Description(Error));
    GlobalVariables::Message_Center_Running = false;
    Unload();
}

void SMTP_Sender::Send_All_Messages()
{
    // One sender at a time works through the outbox.
    if (batch_running_ || Outbox_Sending() != Outbox_Sender::None)
        return;
    sent_ = 0;
    if (!Settings_Ready())
        return;
    batch_running_ = true;
    any_accepted_ = false;
    Outbox_Send_Loop loop(*this);
    loop_ = &loop;
    sent_ = loop.Run();
    loop_ = nullptr;
    batch_running_ = false;
}

SMTP_Sender* Running_Smtp_Sender()
{
    return State().running;
}

SMTP_Sender& Start_Smtp_Sender()
{
    Smtp_Sender_State& state = State();
    if (GlobalVariables::Message_Center_Running && state.running)
        return *state.running;
    // A sender whose cycle was told to stop ends on its own; a new one starts.
    if (state.running)
        state.running->Unload();
    state.running = new SMTP_Sender();
    state.running->Start();
    return *state.running;
}

void Stop_Smtp_Sender()
{
    GlobalVariables::Message_Center_Running = false;
    SMTP_Sender* sender = State().running;
    if (!sender)
        return;
    sender->Finish_Message_In_Hand();
    sender->Unload();
}
