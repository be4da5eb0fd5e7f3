/*
 * Routes the contact head's commands (compose, schedule, record, print) and the frames' endings to
 * the frames that carry them out. It asks the main window for a frame through Frame_Wanted, or for
 * the welcome page through Welcome_Wanted. Actions on the shown contact go through
 * On_Shown_Contact, which needs a positive contact ID in the head and a successful Save of the
 * shown contact. A Program_Error from any action is shown in a message box and goes no further. A
 * to-do entry chosen in the list loads its contact and opens the entry in the record frame.
 */
#include "mainwindow/Contact_Actions.h"

#include <functional>

#include "core/List_Rows.h"
#include "mainwindow/Contact_Reports.h"
#include "mainwindow/Event_History_List.h"
#include "mainwindow/frames/Contact_Details_Frame.h"
#include "mainwindow/frames/Contact_Head_Frame.h"
#include "mainwindow/frames/Email_Composer_Frame.h"
#include "mainwindow/frames/Event_Reader_Frame.h"
#include "mainwindow/frames/Frame_Command.h"
#include "mainwindow/frames/Record_Call_Frame.h"
#include "mainwindow/frames/Schedule_Frame.h"
#include "mainwindow/pages/ToDo_Page.h"
#include "mainwindow/Shown_Contact.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"

Contact_Actions::Contact_Actions(const Contact_Action_Panes& panes, QObject* parent)
    : QObject(parent)
    , panes_(panes)
{
    Contact_Head_Frame* head = &panes_.head;
    connect(head, &Contact_Head_Frame::Compose_Requested, this, &Contact_Actions::Compose);
    connect(head, &Contact_Head_Frame::Schedule_Requested, this, &Contact_Actions::Schedule);
    connect(head, &Contact_Head_Frame::Record_Requested, this, &Contact_Actions::Record);
    connect(head, &Contact_Head_Frame::Print_Requested, this, &Contact_Actions::Print);

    // These endings carry a contact ID; Back_To_Contact shows that contact again, or the welcome
    // page for 0.
    connect(&panes_.composer, &Email_Composer_Frame::Closed, this, &Contact_Actions::Back_To_Contact);
    connect(&panes_.schedule, &Schedule_Frame::Closed, this, &Contact_Actions::Back_To_Contact);
    connect(&panes_.record, &Record_Call_Frame::Cancelled, this, &Contact_Actions::Back_To_Contact);
    connect(&panes_.record, &Record_Call_Frame::Recorded, this, [this] { Q_EMIT Frame_Wanted(&panes_.details); });
    // Its row comes as a new event's does: it is read, though.
    connect(&panes_.record, &Record_Call_Frame::Event_Recorded, &panes_.events, &Event_History_List::Mark_Event_Read);
    connect(&panes_.record, &Record_Call_Frame::ToDo_Entry_Recorded, this, &Contact_Actions::ToDo_Entry_Recorded);
    connect(&panes_.todo, &ToDo_Page::Entry_Chosen, this, &Contact_Actions::Display_Calls);
    connect(&panes_.todo, &ToDo_Page::List_Emptied, this, [this] { Q_EMIT Frame_Wanted(&panes_.details); });
    connect(&panes_.reader, &Event_Reader_Frame::Reply_Wanted, this, &Contact_Actions::Reply);
}

void Contact_Actions::On_Shown_Contact(const std::function<void(qint64 ID)>& Action)
{
    bool ok = false;
    // The head's ID is text: a non-number or an ID of 0 or less ends the action silently, and so
    // does a Save that returns false.
    const qint64 ID = panes_.head.Contact_ID().toLongLong(&ok);
    if (!ok || ID <= 0 || !panes_.shown.Save())
        return;
    try {
        Action(ID);
    } catch (const Program_Error& e) {
        Message_Box("Error on Tool_Contact_Action: " + e.Description());
    }
}

void Contact_Actions::Compose()
{
    // A second click would start the e-mail afresh: what was typed goes only when the user says so.
    if (auto* texts = panes_.composer.findChild<Typed_Texts*>(QString(), Qt::FindDirectChildrenOnly);
        texts && panes_.composer.isVisible() && !texts->May_Discard())
        return;
    On_Shown_Contact([this](qint64 ID) {
        // The composer frame is asked for only when Compose_Email_To_Contact returns true;
        // Start_Typing comes after Frame_Wanted in each action.
        if (panes_.composer.Compose_Email_To_Contact(ID)) {
            Q_EMIT Frame_Wanted(&panes_.composer);
            panes_.composer.Start_Typing();
        }
    });
}

void Contact_Actions::Schedule(const QString& Type)
{
    // Capturing Type by reference holds because On_Shown_Contact runs the action before Schedule
    // returns.
    On_Shown_Contact([this, &Type](qint64 ID) {
        panes_.schedule.Open_For_Contact(ID, Type);
        Q_EMIT Frame_Wanted(&panes_.schedule);
        panes_.schedule.Start_Typing();
    });
}

void Contact_Actions::Record(const QString& Type)
{
    On_Shown_Contact([this, &Type](qint64 ID) {
        // Any type other than these two exact strings sets up a custom event.
        if (Type == "Outgoing Call")
            panes_.record.Setup_Record_Outgoing_Call(ID);
        else if (Type == "Incoming Call")
            panes_.record.Setup_Record_Incoming_Call(ID);
        else
            panes_.record.Setup_Custom_Event(ID);
        Q_EMIT Frame_Wanted(&panes_.record);
        panes_.record.Start_Typing();
    });
}

void Contact_Actions::Print(bool With_Events)
{
    // The caption goes into the printouts' error messages.
    On_Shown_Contact([With_Events](qint64 ID) {
        if (With_Events)
            Print_Contact_Events(ID, "Tool_Contact_Action");
        else
            Print_Contact_Details(ID, "Tool_Contact_Action");
    });
}

void Contact_Actions::Back_To_Contact(qint64 ID)
{
    // An ID of 0 means no contact to go back to.
    if (ID == 0) {
        Q_EMIT Welcome_Wanted();
        return;
    }
    panes_.shown.Show_Current_Contact_Record(ID);
}

void Contact_Actions::Reply(qint64 Contact_ID, const QString& Subject, const QString& Message)
{
    // Unlike the head's commands, a reply saves nothing first and takes its contact ID from the
    // reader's signal.
    try {
        panes_.composer.Open_Reply(Contact_ID, Subject, Message);
        Q_EMIT Frame_Wanted(&panes_.composer);
        panes_.composer.Start_Typing();
    } catch (const Program_Error& e) {
        Message_Box("Error on Tool Event Actions: " + e.Description());
    }
}

void Contact_Actions::Display_Calls(const QString& Key, const QString& Type)
{
    // Showing the entry's contact leaves the contact on show.
    if (!panes_.shown.Save())
        return;
    try {
        // Get_Key_ID gives the contact part of the entry key, read here as a number.
        const qint64 ID = Get_Key_ID(Key).toLongLong();
        if (!panes_.shown.Load_And_Show_Contact(ID)) {
            Message_Box("The contact related to this Todo no longer exists!");
            return;
        }
        // When the entry is gone, its contact stays shown and the record frame is not asked for.
        if (!panes_.record.Show_ToDo_Entry(Key, Type)) {
            Message_Box("This call or to-do is no longer in the outbox.");
            return;
        }
        Q_EMIT Frame_Wanted(&panes_.record);
        // The contact's event list is refilled after the record frame is asked for.
        panes_.events.Show_Contact_Events(ID);
    } catch (const Program_Error& e) {
        Message_Box("Error on Display_Calls: " + e.Description());
    }
}

void Contact_Actions::ToDo_Entry_Recorded(qint64 Contact_ID, const QDateTime& Date_Sent_To_Outbox)
{
    try {
        // The to-do entry is found by contact ID and the date it went to the outbox.
        panes_.todo.Complete_ToDo_Entry(Contact_ID, Date_Sent_To_Outbox);
    } catch (const Program_Error& e) {
        Message_Box("Error on Tool Record: " + e.Description());
    }
}
