/*
 * Records a call or custom event, or marks a to-do entry done, as a new Eventhistory row. The
 * three Setup_ methods open a blank entry of a fixed type through Open_New_Event. Show_ToDo_Entry
 * fills the frame from an outbox row found by contact ID and posting time. Hidden boxes carry the
 * contact ID, type, workflow step and posting time from opening to Record_Event_From_Frame, which
 * reads them back; a posting time present marks a to-do entry. Record and Cancel run through
 * Run_Frame_Command, and their outcome leaves through signals.
 */
#include "mainwindow/frames/Record_Call_Frame.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlRecord>
#include <QVBoxLayout>

#include "core/Attachment_Store.h"
#include "core/Data_Access.h"
#include "core/Event_History.h"
#include "core/List_Rows.h"
#include "core/Shared_Routines.h"
#include "mainwindow/frames/Email_Templates.h"
#include "mainwindow/frames/Frame_Command.h"
#include "mainwindow/Pending_Edits.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "widgets/Attachment_Pick_List.h"
#include "widgets/Key_Toolbar.h"
#include "widgets/Named_Controls.h"

Record_Call_Frame::Record_Call_Frame(Pending_Edits& edits, QWidget* parent)
    : QFrame(parent)
    , edits_(edits)
{
    setObjectName("frameRecordCall");
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    lblRecordCall_MainHeader = Named(new QLabel("Record Outgoing Call"), "lblRecordCall_MainHeader");
    QFont heading = lblRecordCall_MainHeader->font();
    heading.setBold(true);
    // The header is 1.2 times the default size.
    heading.setPointSizeF(heading.pointSizeF() * 1.2);
    lblRecordCall_MainHeader->setFont(heading);
    layout->addWidget(lblRecordCall_MainHeader);

    auto* form = new QGridLayout;
    lblCustomEventLabel = Named(new QLabel("C&ustom Event"), "lblCustomEventLabel");
    txtRecord_Custom_Event = Text_Box("txtRecord_Custom_Event");
    lblCustomEventLabel->setBuddy(txtRecord_Custom_Event);
    txtFrameRecordCall_Subject = Text_Box("txtFrameRecordCall_Subject");
    Take_Any_Length({txtFrameRecordCall_Subject, txtRecord_Custom_Event});
    lblDueDate = Named(new QLabel("Due Date"), "lblDueDate");
    txtFrameRecordCall_Date_to_Be_Executed = Text_Box("txtFrameRecordCall_Date_to_Be_Executed");
    // The due date comes only from the outbox entry and is never typed.
    txtFrameRecordCall_Date_to_Be_Executed->setReadOnly(true);
    lblDueDate->setBuddy(txtFrameRecordCall_Date_to_Be_Executed);
    Custom_Attachments = new Attachment_Pick_List({"Combo_Record_Custom_Attachments", "ToolCustomCreateAttachment",
                                                   "Add/Remove Attachment (s)", "Add Attachment",
                                                   "Remove Attachment", true, QString()});
    Combo_Record_Custom_Attachments = Custom_Attachments->Box();
    ToolCustomCreateAttachment = Custom_Attachments->Toolbar();
    txtFrameRecordCall_Message = Named(new QPlainTextEdit, "txtFrameRecordCall_Message");
    txtFrameRecordCall_Message->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves the focus on instead of inserting a tab.
    txtFrameRecordCall_Message->setTabChangesFocus(true);
    Set_Least_Lines(txtFrameRecordCall_Message, 6);
    // These carry the entry's identity to recording time and are never placed in the layout.
    txtFrameRecordCall_ContactID = Hidden_Box("txtFrameRecordCall_ContactID", this);
    txtFrameRecordCall_Type = Hidden_Box("txtFrameRecordCall_Type", this);
    txtFrameRecordCall_Timeline = Hidden_Box("txtFrameRecordCall_Timeline", this);
    txtFrameRecordCall_Date_Sent = Hidden_Box("txtFrameRecordCall_Date_Sent", this);
    ToolRecord = new Key_Toolbar("ToolRecord");
    ToolRecord->Add_Button("Cancel", "Cancel", "Cancel the recording", "DeleteCross");
    ToolRecord->Add_Button("Record", "Record", "Record the data for this contact", "WritePad");

    form->addWidget(lblCustomEventLabel, 0, 0);
    form->addWidget(txtRecord_Custom_Event, 0, 1);
    form->addWidget(Caption("Su&bject:", txtFrameRecordCall_Subject), 1, 0);
    form->addWidget(txtFrameRecordCall_Subject, 1, 1);
    form->addWidget(lblDueDate, 2, 0);
    form->addWidget(txtFrameRecordCall_Date_to_Be_Executed, 2, 1);
    form->addWidget(Caption("Attachments:", Combo_Record_Custom_Attachments), 3, 0);
    form->addWidget(Custom_Attachments, 3, 1);
    form->setColumnStretch(1, 1);
    layout->addLayout(form);
    layout->addWidget(txtFrameRecordCall_Message, 1);
    layout->addWidget(ToolRecord);

    // Its command while the frame is shown, the others while it holds the keyboard.
    Key_Toolbar::Give_Shortcut(ToolRecord->Button("Record"), QKeySequence(Qt::CTRL | Qt::Key_Return), this,
                               Qt::WindowShortcut);
    // Escape cancels too, asking first when text was typed.
    new Typed_Texts(this, ToolRecord->Button("Cancel"));
    // Both buttons arrive here with their key.
    connect(ToolRecord, &Key_Toolbar::Button_Click, this, &Record_Call_Frame::ToolRecord_ButtonClick);
}

namespace {

// The outbox entry of a to-do row: the contact's, posted at that moment.
QSqlRecord ToDo_Entry(qint64 Contact_ID, const QDateTime& Date_Sent_To_Outbox)
{
    // The row must match both the posting moment and the contact. If several match, the lowest ID
    // wins; if none does, the record is empty.
    return Open_Database().Select_First(
        "SELECT * FROM Outbox WHERE Date_Sent_To_Outbox = ? AND Out_Contact_ID = ? ORDER BY ID LIMIT 1",
        {Date_Sent_To_Outbox, Contact_ID});
}

} // namespace

// ---- Opening ----------------------------------------------------------------------

void Record_Call_Frame::Show_Custom_Controls(bool shown)
{
    // A null entry in the list is skipped.
    for (QWidget* control : std::initializer_list<QWidget*>{lblCustomEventLabel, txtRecord_Custom_Event,
                                                            Custom_Attachments,
                                                            Caption_Of(this, Combo_Record_Custom_Attachments)})
        if (control)
            control->setVisible(shown);
}

void Record_Call_Frame::Show_Due_Date(bool shown)
{
    lblDueDate->setVisible(shown);
    txtFrameRecordCall_Date_to_Be_Executed->setVisible(shown);
}

// The type is cleared too, so a later Record returns at once. The custom name and file list are
// left alone.
void Record_Call_Frame::Clear_Entry()
{
    for (QLineEdit* box : {txtFrameRecordCall_ContactID, txtFrameRecordCall_Type, txtFrameRecordCall_Subject,
                           txtFrameRecordCall_Timeline, txtFrameRecordCall_Date_Sent,
                           txtFrameRecordCall_Date_to_Be_Executed})
        box->clear();
    txtFrameRecordCall_Message->clear();
    ToolRecord->Button("Record")->setEnabled(false);
}

// Step "0" and an empty posting time mark a new event rather than a to-do entry. The due date is
// hidden, since a new event has none.
void Record_Call_Frame::Open_New_Event(qint64 ID, const QString& Type, const QString& Header, bool Custom)
{
    ToolRecord->Button("Record")->setEnabled(true);
    txtFrameRecordCall_Type->setText(Type);
    lblRecordCall_MainHeader->setText(Header);
    Show_Custom_Controls(Custom);
    // For a call, the custom name and files are only hidden, not cleared. Record_Event_From_Frame
    // ignores them unless the type is "Custom Event".
    if (Custom) {
        txtRecord_Custom_Event->clear();
        Custom_Attachments->Clear();
    }
    txtFrameRecordCall_ContactID->setText(QString::number(ID));
    txtFrameRecordCall_Subject->clear();
    txtFrameRecordCall_Message->clear();
    txtFrameRecordCall_Timeline->setText("0");
    txtFrameRecordCall_Date_Sent->clear();
    txtFrameRecordCall_Date_to_Be_Executed->clear();
    Show_Due_Date(false);
}

void Record_Call_Frame::Setup_Record_Outgoing_Call(qint64 ID)
{
    Open_New_Event(ID, "Outgoing Call", "Record Outgoing Call", false);
}

void Record_Call_Frame::Setup_Record_Incoming_Call(qint64 ID)
{
    Open_New_Event(ID, "Incoming Call", "Record Incoming Call", false);
}

void Record_Call_Frame::Setup_Custom_Event(qint64 ID)
{
    Open_New_Event(ID, "Custom Event", "Create Custom Event", true);
}

bool Record_Call_Frame::Show_ToDo_Entry(const QString& Key, const QString& Type)
{
    // The key's ID part is the contact and its tail is the posting time. On an empty result the
    // frame keeps its previous contents.
    const qint64 ID = Get_Key_ID(Key).toLongLong();
    const QDateTime sent = Key_Date(Get_Key_Tail(Key));
    const QSqlRecord entry = ToDo_Entry(ID, sent);
    if (entry.isEmpty())
        return false;
    ToolRecord->Button("Record")->setEnabled(true);
    txtFrameRecordCall_ContactID->setText(QString::number(ID));
    Show_Custom_Controls(false);
    Show_Due_Date(true);
    // The entry is done under its own outbox type; the workflow moves on by its step number.
    if (Type == "Call Out")
        lblRecordCall_MainHeader->setText("Record Outgoing Call");
    else if (Type == "To Do")
        lblRecordCall_MainHeader->setText("To Do");
    // The type is stored as given, so "Call Out" or "To Do" becomes the history event's type. Any
    // other type keeps the previous header.
    txtFrameRecordCall_Type->setText(Type);
    txtFrameRecordCall_Subject->setText(Db_Text(entry, "Subject"));
    txtFrameRecordCall_Message->setPlainText(Db_Text(entry, "Message"));
    txtFrameRecordCall_Timeline->setText(QString::number(entry.value("Out_Timeline_Event_Number").toInt()));
    // The time is written back through Key_Date_Text so that Key_Date can read it again at
    // recording time.
    txtFrameRecordCall_Date_Sent->setText(Key_Date_Text(sent));
    const QDateTime due = Db_To_Date(entry.value("Date_To_Execute_Event"));
    // Same layout as the event reader: two-digit year, 24-hour clock.
    txtFrameRecordCall_Date_to_Be_Executed->setText(due.isValid() ? due.toString("MM/dd/yy HH:mm:ss") : QString());
    return true;
}

// ---- Commands ---------------------------------------------------------------------

void Record_Call_Frame::ToolRecord_ButtonClick(const QString& Key)
{
    // Cancel empties the typed boxes and files but keeps the hidden type. Showing the contact is
    // left to the Cancelled receiver.
    Run_Frame_Command(*ToolRecord, edits_, "Tool Record", [this, &Key] {
        if (Key == "Record") {
            Record_Event_From_Frame();
        } else if (Key == "Cancel") {
            txtFrameRecordCall_Message->clear();
            txtFrameRecordCall_Subject->clear();
            Custom_Attachments->Clear();
            txtRecord_Custom_Event->clear();
            Q_EMIT Cancelled(txtFrameRecordCall_ContactID->text().toLongLong());
        }
    });
}

bool Record_Call_Frame::Record_Event_From_Frame()
{
    const QString type = txtFrameRecordCall_Type->text();
    // Cleared: the entry shown last was recorded, and nothing has come in its place.
    if (type.isEmpty())
        return false;
    const qint64 ID = txtFrameRecordCall_ContactID->text().toLongLong();
    // Equals the type Setup_Custom_Event passes in.
    const bool custom = type == "Custom Event";
    const QString date_sent = txtFrameRecordCall_Date_Sent->text();
    const bool todo_entry = !date_sent.isEmpty();
    // Only a custom event takes the files: its list is not shown for a call.
    const QStringList files = custom ? Custom_Attachments->Paths() : QStringList();
    // The custom event's name leads its subject, so the name is kept with it.
    QString subject = txtFrameRecordCall_Subject->text();
    const QString name = custom ? txtRecord_Custom_Event->text().trimmed() : QString();
    // The name is trimmed, but a non-blank subject is joined as typed. For example, name "Visit"
    // and subject "Plans" give "Visit - Plans", while a blank or space-only subject gives "Visit".
    if (!name.isEmpty())
        subject = subject.trimmed().isEmpty() ? name : name + " - " + subject;

    QString product;
    // New events carry step 0 from Open_New_Event.
    int step = txtFrameRecordCall_Timeline->text().toInt();
    if (todo_entry) {
        // Done once: an entry no longer in the outbox was recorded already, or deleted.
        const QSqlRecord entry = ToDo_Entry(ID, Key_Date(date_sent));
        // The outbox is read again at recording time, so an entry recorded twice is refused on the
        // second try.
        if (entry.isEmpty()) {
            Message_Box("This call or to-do is no longer in the outbox.");
            Clear_Entry();
            return false;
        }
        // The workflow step of the entry's own product, even where the
        // contact has moved to another product since it was posted.
        product = Db_Text(entry, "Product_Name");
        step = entry.value("Out_Timeline_Event_Number").toInt();
    } else {
        // A new event takes the contact's current product; a null value becomes empty text.
        product = Null_To_Empty(Read_Contact(ID).value("Product"));
    }
    const QDateTime now = Now();
    // This number becomes the event's unique ID and part of its row key.
    const QString unique = QString::number(Create_Unique_Number());
    // Both dates are now, the event is stored as read, and the file count is recorded with it.
    const qint64 event = Add_Event_History(ID, now, product, type, step, "", subject,
                                           txtFrameRecordCall_Message->toPlainText(), true, now, unique, false,
                                           int(files.size()));
    // Not added (the contact is gone; its message is shown): no file is
    // stored for no event, and a to-do entry stays in the outbox.
    if (event == 0)
        return false;
    // Files are copied only once the event exists, each under its ID.
    for (const QString& path : files)
        Copy_File_To_Event_Attachments(event, path);
    Custom_Attachments->Clear();
    // The key has the "evt" + unique + separator + contact ID shape that Event_Reader_Frame reads.
    Q_EMIT Event_Recorded("evt" + unique + Key_Separator + QString::number(ID));
    if (todo_entry) {
        // The next entry takes its place when it can be shown.
        Clear_Entry();
        Q_EMIT ToDo_Entry_Recorded(ID, Key_Date(date_sent));
    } else {
        Q_EMIT Recorded();
    }
    return true;
}

void Record_Call_Frame::Start_Typing()
{
    // Visibility is checked relative to the frame, so this works even before the frame itself is
    // shown. The name box is visible only for a custom event.
    if (txtRecord_Custom_Event->isVisibleTo(this))
        txtRecord_Custom_Event->setFocus();
    else
        txtFrameRecordCall_Subject->setFocus();
}
