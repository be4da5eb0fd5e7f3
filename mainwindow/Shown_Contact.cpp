/*
 * Keeps one contact on display across the contacts list, the head and details frames, the event
 * history list and the event reader, whose signals the constructor wires together. The methods
 * that refill the head and details frames first call Save and stop when it fails, so edits in them
 * are handled before being overwritten. Modified and Set_Modified treat the two frames as one.
 * Choosing a contact shows its record and its events. Choosing an event shows it in the reader and
 * clears the contact's pending mark once none of its events is unread. Frame_Wanted asks for the
 * frame to bring forward.
 */
#include "mainwindow/Shown_Contact.h"

#include <QSqlRecord>

#include "core/Data_Access.h"
#include "core/List_Rows.h"
#include "mainwindow/Contact_Record.h"
#include "mainwindow/Event_History_List.h"
#include "mainwindow/frames/Contact_Details_Frame.h"
#include "mainwindow/frames/Contact_Head_Frame.h"
#include "mainwindow/frames/Event_Reader_Frame.h"
#include "mainwindow/pages/Contacts_Page.h"
#include "platform/Dialogs.h"

Shown_Contact::Shown_Contact(Contacts_Page& list, Contact_Head_Frame& head, Contact_Details_Frame& details,
                             Event_History_List& events, Event_Reader_Frame& reader, QObject* parent)
    : QObject(parent)
    , list_(list)
    , head_(head)
    , details_(details)
    , events_(events)
    , reader_(reader)
{
    connect(&list_, &Contacts_Page::Contact_Chosen, this, &Shown_Contact::ListContacts_ItemClick);
    connect(&events_, &Event_History_List::Event_Chosen, this, &Shown_Contact::ListEvents_ItemClick);
    // A read event is marked in the history list directly, without passing through this class.
    connect(&reader_, &Event_Reader_Frame::Event_Read, &events_, &Event_History_List::Mark_Event_Read);
    connect(&reader_, &Event_Reader_Frame::Event_Deleted, this, &Shown_Contact::Event_Deleted);
    // A list column edited in the head is copied into the shown contact's row of the contacts
    // list.
    connect(&head_, &Contact_Head_Frame::List_Column_Edited, this, [this](int sub_item, const QString& text) {
        list_.Set_Contact_Column(head_.Contact_ID(), sub_item, text);
    });
    connect(&head_, &Contact_Head_Frame::Details_Requested, this, [this] { Q_EMIT Frame_Wanted(&details_); });
}

// When the clause matches no contact, the history list stays empty and the head and details frames
// keep their old contents.
void Shown_Contact::Setup_The_Contacts_Tree(const Where_Clause& clause)
{
    // The refill shows another contact: the shown one's edits go first.
    if (!Save())
        return;
    events_.clear();
    const qint64 first = list_.Fill_Contact_List(clause);
    if (first) {
        Show_Current_Contact_Record(first);
        events_.Show_Contact_Events(first);
        list_.Select_Contact(first);
    }
}

// Returns 1 once the contact is shown. It returns 0 when Save fails, the row is gone or a database
// error is reported. The list marks the contact current before the record is read, so a missing
// row still leaves it marked.
int Shown_Contact::Show_Current_Contact_Record(qint64 ID)
{
    // Every way to a contact comes through here, and the boxes are about to be
    // refilled from the database: the shown contact's edits go first.
    if (!Save())
        return 0;
    try {
        list_.Mark_Current_Contact(ID);
        Database db = Open_Database();
        const QSqlRecord record = db.Select_First("SELECT * FROM Contacts WHERE ID = ?", {ID});
        if (record.isEmpty())
            return 0;
        if (Contact_Flag(record, "Pending_Events_To_Read"))
            list_.Set_Pending_Mark(ID, true);
        // A contact stops being new the first time it is shown.
        if (Contact_Flag(record, "New_Contact"))
            db.Execute("UPDATE Contacts SET New_Contact = 0 WHERE ID = ?", {ID});
        Show_Contact_Fields(record);
        head_.show();
        Q_EMIT Frame_Wanted(&details_);
        // The freshly filled boxes start out unedited.
        Set_Modified(false);
        return 1;
    } catch (const Program_Error& e) {
        Message_Box("Error on Show_Current_Record: " + e.Description());
        return 0;
    }
}

// Shows the fields alone: no list mark, no flag changes and no Frame_Wanted, and database errors
// are not caught here.
int Shown_Contact::Load_And_Show_Contact(qint64 ID)
{
    if (!Save())
        return 0;
    const QSqlRecord record = Open_Database().Select_First("SELECT * FROM Contacts WHERE ID = ?", {ID});
    if (record.isEmpty())
        return 0;
    Show_Contact_Fields(record);
    head_.show();
    Set_Modified(false);
    return 1;
}

void Shown_Contact::Show_Contact_Fields(const QSqlRecord& contact)
{
    head_.Show_Contact(contact);
    details_.Show_Contact(contact);
}

bool Shown_Contact::Modified() const
{
    return head_.Modified() || details_.Modified();
}

void Shown_Contact::Set_Modified(bool modified)
{
    head_.Set_Modified(modified);
    details_.Set_Modified(modified);
}

// The head's changes are read first and the details' into the same Contact_Changes. A false from
// the details or a failed update returns false with the modified flags left set, so the edits stay
// on screen.
bool Shown_Contact::Save_Contact_Record()
{
    bool id_ok = false;
    const qint64 ID = head_.Contact_ID().toLongLong(&id_ok);
    if (!id_ok) {
        // No contact on display: there is nothing to store the boxes into.
        Set_Modified(false);
        return true;
    }
    Contact_Changes changes;
    head_.Read_Changes(changes);
    if (!details_.Read_Changes(changes))
        return false;
    try {
        Update_Contact(ID, changes);
    } catch (const Program_Error& e) {
        Message_Box("Error on Save_Contact_Record: " + e.Description());
        return false;
    }
    Set_Modified(false);
    return true;
}

void Shown_Contact::ListContacts_ItemClick(qint64 ID)
{
    if (!Show_Current_Contact_Record(ID))
        return;
    events_.Show_Contact_Events(ID);
    // A contact flagged as pending with no events listed has the flag cleared: the database first,
    // so a failed write leaves the head and list marks as they were.
    if (events_.Row_Count() == 0 && head_.Pending_Events()) {
        try {
            Open_Database().Execute("UPDATE Contacts SET Pending_Events_To_Read = 0 WHERE ID = ?", {ID});
            head_.Set_Pending_Events(false);
            list_.Set_Pending_Mark(ID, false);
        } catch (const Program_Error& e) {
            Message_Box("Error on ListContacts_ItemClick: " + e.Description());
        }
    }
}

void Shown_Contact::ListEvents_ItemClick(const QString& Key)
{
    // The key's tail is the contact's ID, compared as text with the head's ID below.
    const QString contact = Get_Key_Tail(Key);
    reader_.Display_Event_History(Key);
    Q_EMIT Frame_Wanted(&reader_);

    // The contact's news are read once no event of it is left unread.
    if (events_.Has_Unread_Event())
        return;
    // The list mark goes before the database write, so a failed write still leaves the row
    // unmarked.
    list_.Set_Pending_Mark(contact.toLongLong(), false);
    try {
        Open_Database().Execute("UPDATE Contacts SET Pending_Events_To_Read = 0 WHERE ID = ?",
                                {contact.toLongLong()});
        if (head_.Contact_ID() == contact)
            head_.Set_Pending_Events(false);
    } catch (const Program_Error& e) {
        Message_Box("Error on ListEvents_ItemClick: " + e.Description());
    }
}

void Shown_Contact::Event_Deleted(const QString& Key)
{
    List_Item* row = events_.Find_Key(Key);
    // Not listed (the list was filled again meanwhile): no other row is touched.
    if (!row) {
        reader_.Clear_Event();
        return;
    }
    const int position = events_.Position_Of(row);
    const int rows = events_.Row_Count();
    if (rows == 1) {
        reader_.Clear_Event();
    } else {
        // The row below, or above when it was the last.
        const QString next = events_.Key_At(position == rows ? position - 1 : position + 1);
        reader_.Display_Event_History(next);
        events_.Select_Item(events_.Find_Key(next));
    }
    // Removed last, after the reader and the selection have moved to the neighbouring row.
    events_.Remove_Key(Key);
}
