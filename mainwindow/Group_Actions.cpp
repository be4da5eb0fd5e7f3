/*
 * Runs the group toolbar's commands and the removal of the shown contact. Group_Action_Panes gives
 * it the window's list, contact head, event list, frames, and the current group's clause and
 * caption. Each command first stores the shown contact's edits and does nothing if that fails. The
 * toolbar commands also do nothing while a broadcast runs. Block erases and deletes walk the
 * listed IDs from last to first and stop at Exit. Their done lambdas run on success and on failure
 * alike, so nothing that was removed stays on screen. A removed shown contact is replaced by a
 * listed neighbour, or by the welcome frame when none is left.
 */
#include "mainwindow/Group_Actions.h"

#include <QSqlRecord>

#include "core/Contact_Removal.h"
#include "core/Data_Access.h"
#include "core/Event_History.h"
#include "core/List_Rows.h"
#include "core/Main_Window_Lists.h"
#include "core/Shared_Routines.h"
#include "mainwindow/All_Points_Broadcast.h"
#include "mainwindow/Contact_Reports.h"
#include "mainwindow/dialogs/frmBlockDelete.h"
#include "mainwindow/dialogs/frmSelectProduct.h"
#include "mainwindow/dialogs/frmSelectRelationship.h"
#include "mainwindow/dialogs/frmSelectTimedEvents.h"
#include "mainwindow/Event_History_List.h"
#include "mainwindow/frames/Contact_Head_Frame.h"
#include "mainwindow/frames/Schedule_Frame.h"
#include "mainwindow/pages/ToDo_Page.h"
#include "mainwindow/Shown_Contact.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "widgets/Dialog_Wait.h"
#include "widgets/List_View.h"

const char* const New_Contact_Placeholder_Email = "new.contact@placeholder.invalid";

namespace {

const char* const Block_Title = "Confirm Delete of Contact Block";

// Gives no text for 0 entries, the singular sentence for 1, and for 3 entries "Its 3 entries in
// the outbox are deleted too."
QString Outbox_Note(int entries)
{
    if (entries == 0)
        return QString();
    return entries == 1 ? QString("\n\nIts entry in the outbox is deleted too.")
                        : QString("\n\nIts %1 entries in the outbox are deleted too.").arg(entries);
}

} // namespace

Group_Actions::Group_Actions(const Group_Action_Panes& panes, QWidget* window)
    : QObject(window)
    , panes_(panes)
    , window_(window)
{
    connect(&panes_.list, &Contacts_Page::Toolbar1_ButtonClick, this, &Group_Actions::Toolbar1_ButtonClick);
    connect(&panes_.list, &Contacts_Page::Toolbar1_ButtonMenuClick, this, &Group_Actions::Toolbar1_ButtonMenuClick);
    // Contact_ID is text; with no contact shown it reads as 0, which Remove_Current_Contact turns
    // away.
    connect(&panes_.head, &Contact_Head_Frame::Delete_Requested, this,
            [this] { Delete_Current_Contact(panes_.head.Contact_ID().toLongLong()); });
    connect(&panes_.head, &Contact_Head_Frame::Junk_Requested, this,
            [this] { Junk_Current_Contact(panes_.head.Contact_ID().toLongLong()); });
    // The frame learns through the Posted pointer whether the broadcast was posted.
    connect(&panes_.schedule, &Schedule_Frame::Broadcast_Wanted, this,
            [this](const QString& Subject, const QString& Message, const QDateTime& Due,
                   const QStringList& Attachments, bool* Posted) {
                *Posted = All_Points_Broadcast(panes_.list, window_, Subject, Message, Due, Attachments);
            });
}

// ---- The group toolbar -----------------------------------------------------------------

void Group_Actions::Toolbar1_ButtonClick(const QString& Key)
{
    // The group stays as it is while a broadcast to it runs.
    if (Broadcast_Running() || !panes_.shown.Save())
        return;
    try {
        // A key not named here does nothing.
        if (Key == "NewContact")
            New_Contact();
        else if (Key == "APB")
            Schedule_Broadcast();
        else if (Key == "EraseHistory")
            Erase_Group_History();
        else if (Key == "Delete")
            Delete_Group();
    } catch (const Program_Error& e) {
        Message_Box("Error on Group Actions: " + e.Description());
    }
}

void Group_Actions::Toolbar1_ButtonMenuClick(const QString& Key)
{
    if (Broadcast_Running() || !panes_.shown.Save())
        return;
    // Handed to the pickers, which call back with the clause and caption the user picked.
    const auto chosen = [this](const Where_Clause& Clause, const std::optional<QString>& Caption) {
        Choose_Group(Clause, Caption);
    };
    try {
        if (Key == "SelectAll") {
            // An empty clause lists every contact; nullopt keeps the current caption.
            Choose_Group({}, std::nullopt);
        } else if (Key == "SelectNew") {
            Choose_Group({"WHERE ((Contacts.New_Contact) = 1)", {}}, std::nullopt);
        } else if (Key == "SelectPending") {
            Main_Window().Set_Status_Panel_Visible(7, false);
            Choose_Group({"WHERE ((Contacts.Pending_Events_To_Read) = 1)", {}}, std::nullopt);
        } else if (Key == "SelectTimed") {
            // timed_ is a QPointer, so the one timed-events window is reused while it exists, and
            // a new one is made once it has been deleted.
            if (!timed_)
                timed_ = new frmSelectTimedEvents(window_, chosen);
            timed_->show();
            timed_->raise();
            timed_->activateWindow();
        } else if (Key == "SelectProduct") {
            Wait_For_Dialog(new frmSelectProduct(window_, chosen));
        } else if (Key == "SelectRelationship") {
            Wait_For_Dialog(new frmSelectRelationship(window_, chosen));
        } else if (Key == "PrintDetails") {
            Print_Group(false);
        } else if (Key == "PrintEvents") {
            Print_Group(true);
        }
    } catch (const Program_Error& e) {
        Message_Box("Error on Group_Actions_Menu: " + e.Description());
    }
}

void Group_Actions::Choose_Group(const Where_Clause& Clause, const std::optional<QString>& Caption)
{
    // Stores the edits again, because the pickers call this later, after the toolbar's own store.
    if (!panes_.shown.Save())
        return;
    // Stored before listing, so later printing and relisting use the new group.
    panes_.clause = Clause;
    if (Caption)
        panes_.caption = *Caption;
    // An empty group leaves the shown contact in its boxes.
    panes_.shown.Setup_The_Contacts_Tree(panes_.clause);
}

void Group_Actions::New_Contact()
{
    // Found by its address: while it keeps the placeholder address no second one is made.
    qint64 ID = Find_Contact_By_Email(New_Contact_Placeholder_Email);
    List_View* list = panes_.list.List();
    if (ID == 0) {
        const QDateTime now = Now();
        ID = Open_Database().Insert(
            "INSERT INTO Contacts (FirstName, LastName, Email, Contact_Received_Date, Workflow_Start_Date, "
            "Import_Source) VALUES (?, ?, ?, ?, ?, ?)",
            {QString("**Firstname"), QString("Lastname"), QString(New_Contact_Placeholder_Email), now, now,
             QString("Manual Entry")});
    }
    // Added only when not yet listed, so pressing the button twice does not list the contact
    // twice.
    if (!list->Find_Key(Make_Contact_Key(ID))) {
        const QSqlRecord contact = Open_Database().Select_First("SELECT * FROM Contacts WHERE ID = ?", {ID});
        panes_.list.Add_Contact_List_Row(ID, Db_Text(contact, "FirstName"), Db_Text(contact, "LastName"),
                                         Db_Text(contact, "Email"), Db_Text(contact, "Product"),
                                         Db_Text(contact, "Contact_Relationship"));
        panes_.list.Show_Contact_Count();
    }
    if (List_Item* row = list->Find_Key(Make_Contact_Key(ID))) {
        list->Select_Item(row);
        list->scrollToItem(row);
    }
    // If the record cannot be shown, the event list and head stay as they were.
    if (!panes_.shown.Show_Current_Contact_Record(ID))
        return;
    panes_.events.Show_Contact_Events(ID);
    panes_.head.Start_Typing();
}

void Group_Actions::Schedule_Broadcast()
{
    // Gets the shown contact's ID, or 0 when none is shown.
    panes_.schedule.Open_For_Group(panes_.head.Contact_ID().toLongLong());
    panes_.head.hide();
    Q_EMIT Frame_Wanted(&panes_.schedule);
    panes_.schedule.Start_Typing();
}

bool Group_Actions::Block_Delete_Confirmed(const QString& Question)
{
    // No is the default button, and the password is asked only after Yes.
    if (Message_Box(Question, vbYesNo | vbDefaultButton2, Block_Title) != vbYes)
        return false;
    return Ask_Block_Delete_Password(window_);
}

void Group_Actions::Erase_Group_History()
{
    if (!Block_Delete_Confirmed("Do you want to remove all the events from the current group?"))
        return;
    // The contacts listed when the user confirmed.
    const QList<qint64> IDs = panes_.list.Listed_Contact_IDs();
    const QString shown = panes_.head.Contact_ID();
    // Runs on success and before a failure is rethrown; the reader is closed only when a contact
    // was shown in a visible head.
    const auto done = [&] {
        panes_.events.clear();
        // An erased event may be open in the reader.
        if (!shown.isEmpty() && panes_.head.isVisible())
            Q_EMIT Frame_Wanted(&panes_.details);
    };
    try {
        // Exit stops it between two contacts.
        for (auto ID = IDs.crbegin(); ID != IDs.crend() && !Program_Ending(); ++ID) {
            Erase_Contact_History(*ID);
            panes_.list.Set_Pending_Mark(*ID, false);
            // The head's pending mark is cleared only when the contact just erased is the shown
            // one; the two IDs are compared as text.
            if (QString::number(*ID) == shown)
                panes_.head.Set_Pending_Events(false);
        }
    } catch (...) {
        done();
        throw;
    }
    done();
}

void Group_Actions::Delete_Group()
{
    if (!Block_Delete_Confirmed("Confirm DELETE of current group!"))
        return;
    const QList<qint64> IDs = panes_.list.Listed_Contact_IDs();
    // Whatever was deleted before a failure is off the screen too.
    const auto done = [this] {
        // The welcome frame is shown even when no contact was shown before.
        Show_Nothing();
        panes_.list.Show_Contact_Count();
    };
    try {
        for (auto ID = IDs.crbegin(); ID != IDs.crend() && !Program_Ending(); ++ID) {
            Delete_Contact_Records(*ID);
            panes_.list.Remove_Contact_Row(*ID);
        }
    } catch (...) {
        done();
        throw;
    }
    done();
}

void Group_Actions::Print_Group(bool With_Events)
{
    ::Print_Group(panes_.clause, With_Events, "Group_Actions_Menu");
}

void Group_Actions::Show_Nothing()
{
    panes_.events.clear();
    Q_EMIT Welcome_Wanted();
}

// ---- The shown contact's removal ---------------------------------------------------------

void Group_Actions::Delete_Current_Contact(qint64 ID)
{
    Remove_Current_Contact(ID, false);
}

void Group_Actions::Junk_Current_Contact(qint64 ID)
{
    Remove_Current_Contact(ID, true);
}

void Group_Actions::Remove_Current_Contact(qint64 ID, bool Junk)
{
    // An ID of 0 or less means no contact is shown.
    if (ID <= 0 || !panes_.shown.Save())
        return;
    const QString what = Junk ? "Error on Junk Contact: " : "Error on Delete Contact: ";
    try {
        if (Junk) {
            // A junk contact's outbox entries go with it: nothing is sent to it later.
            const QString note = Outbox_Note(Contact_Outbox_Entry_Count(ID));
            if (Message_Box("Confirm adding record to Junk: " + note, vbYesNo | vbDefaultButton2, "Confirm Junk")
                != vbYes)
                return;
            Delete_Contact_Records(ID, panes_.head.Shown_Email());
        } else {
            if (Message_Box("Confirm DELETE of Contact " + panes_.head.Shown_Name(), vbYesNo | vbDefaultButton2,
                            "Confirm Delete")
                != vbYes)
                return;
            // Asked before anything goes, so the contact and what goes with it go together.
            const bool with_outbox = Contact_Outbox_Emails_To_Delete(ID);
            Delete_Contact_Records(ID, QString(), with_outbox);
        }
    } catch (const Database_Error& e) {
        // Nothing of the contact was removed: it stays on screen.
        Message_Box(what + e.Description());
        return;
    } catch (const Program_Error& e) {
        Message_Box(what + e.Description());
    }
    Remove_Contact_Row(ID);
}

void Group_Actions::Remove_Contact_Row(qint64 ID)
{
    List_View* list = panes_.list.List();
    const QString key = Make_Contact_Key(ID);
    // Positions count from 1; 0 means the key is not listed.
    const int p = list->Position_Of(list->Find_Key(key));
    const int n = list->Row_Count();
    // Not listed (shown from the to-do list): no other row is touched.
    if (p == 0 || n == 1) {
        panes_.list.Remove_Contact_Row(ID);
        panes_.list.Show_Contact_Count();
        Show_Nothing();
        return;
    }
    // Takes the row below, or the row above when the removed row is the last one: with 5 rows, p =
    // 5 takes row 4 and p = 2 takes row 3. Dropping the key's first three characters leaves the
    // ID.
    const qint64 neighbour = list->Key_At(p == n ? p - 1 : p + 1).mid(3).toLongLong();
    panes_.list.Remove_Contact_Row(ID);
    panes_.list.Show_Contact_Count();
    panes_.shown.Show_Current_Contact_Record(neighbour);
    panes_.events.Show_Contact_Events(neighbour);
    panes_.list.Select_Contact(neighbour);
}
