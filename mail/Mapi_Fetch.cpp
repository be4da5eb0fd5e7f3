/*
 * Keeps the program's one mail session and message set in owned intake state, and fetches and
 * files mail through them. Each fetch path first takes an Intake_Guard, so a call that comes while
 * an intake runs (from a wait inside it) fetches nothing. Sign_On_And_Get_All_Mail opens the
 * session afresh and fetches every message. The tab-strip check fetches unread mail only. Reset
 * signs off, replaces the message set and clears the intake's lists.
 */
#include "mail/Mapi_Fetch.h"

#include "core/Main_Window_Lists.h"
#include "core/Process_State.h"
#include "mail/Mail_Intake_State.h"
#include "mail/Mail_Integration.h"
#include "platform/Dialogs.h"

namespace {

// Marks the intake as running for as long as it lives.
class Intake_Guard {
public:
    // entered_ is true only when no intake was running, and only such a guard clears the flag when
    // destroyed, so a nested guard leaves the outer run marked as running.
    Intake_Guard() : entered_(!Mail_Intake().Running) { Mail_Intake().Running = true; }
    ~Intake_Guard()
    {
        if (entered_)
            Mail_Intake().Running = false;
    }
    bool Entered() const { return entered_; }

private:
    bool entered_;
};

} // namespace

void Mail_Intake_State::Reset()
{
    Session.SignOff();
    // The new message set has no session bound; Mapi_Sign_On binds it again.
    Messages = std::make_unique<MAPIMessages>();
    Running = false;
    Reported.clear();
    Known_Filed.clear();
    Kept_In_Store.clear();
}

Mail_Intake_State& Mail_Intake()
{
    return Owned_State<Mail_Intake_State>();
}

MAPISession& MAPISession1()
{
    return Mail_Intake().Session;
}

MAPIMessages& MAPIMessages1()
{
    return *Mail_Intake().Messages;
}

bool Mail_Intake_Running()
{
    return Mail_Intake().Running;
}

void Mapi_Sign_On()
{
    MAPISession1().SignOn();
    // The message set is bound only after the sign-on has succeeded, since SignOn throws on
    // failure.
    MAPIMessages1().Set_Session(&MAPISession1());
    Register_Mail_Store_Deleter();
}

bool Get_Mapi_Email(Intake_Result* Result)
{
    Intake_Guard guard;
    if (!guard.Entered())
        return false;
    MAPIMessages1().FetchUnreadOnly = false;
    MAPIMessages1().Fetch();
    Mail_Intake().Known_Filed.clear();
    const Intake_Result result = Integrate_Mapi_Emails(MAPIMessages1());
    if (Result)
        *Result = result;
    return true;
}

bool MDICheck_Email_And_Integrate_If_Needed()
{
    Intake_Guard guard;
    // Another intake is running, so nothing is fetched, and the check still counts as done.
    if (!guard.Entered())
        return true;
    try {
        MAPIMessages1().FetchUnreadOnly = true;
        MAPIMessages1().Fetch();
    } catch (const MAPI_Error&) {
        // The failure is left silent; the next click tries again.
        return false;
    }
    // Unread mail in the store, filed now or before, shows the sign; with none it keeps its state.
    if (MAPIMessages1().MsgCount() >= 1) {
        Integrate_Mapi_Emails(MAPIMessages1());
        Main_Window().Set_Status_Panel_Visible(7, true);
    }
    return true;
}

bool Sign_On_And_Get_All_Mail(bool Report_In_Box)
{
    // Nothing is fetched while another intake runs, and the call still counts as a success.
    if (Mail_Intake_Running())
        return true;
    try {
        // An open session (nonzero id) is signed off first, so the sign-on below starts afresh.
        if (MAPISession1().SessionID() > 0)
            MAPISession1().SignOff();
        Mapi_Sign_On();
        Intake_Result result;
        // Only the command says what it did; the start-up window has its own.
        if (Get_Mapi_Email(&result) && Report_In_Box)
            Main_Window().Set_Status_Panel(1, Intake_Status_Text(result));
    } catch (const MAPI_Error& e) {
        if (Report_In_Box)
            Message_Box("Error on Get eMail: " + e.Description(), vbOKOnly);
        else
            Main_Window().Set_Status_Panel(5, "No incoming mail: " + e.Description());
        return false;
    }
    return true;
}
