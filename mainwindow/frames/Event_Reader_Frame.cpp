/*
 * Shows one stored event read-only and acts on it. Display_Event_History loads an Eventhistory row
 * chosen by a row key and fills the date, type, subject and message boxes. It puts the row's ID,
 * contact ID and unique ID in hidden boxes and lists the row's attachment names. Every later
 * command reads those hidden boxes, so print, reply, delete and the attachment menu all act on the
 * event shown last. The event toolbar runs its commands through Run_Frame_Command. The attachment
 * menu names a file by the selected text plus its place among entries of the same name. Results
 * leave through the Event_Read, Reply_Wanted and Event_Deleted signals.
 */
#include "mainwindow/frames/Event_Reader_Frame.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSqlRecord>
#include <QTextEdit>
#include <QVBoxLayout>
#include <functional>

#include "core/Attachment_Store.h"
#include "core/Data_Access.h"
#include "core/Event_History.h"
#include "core/List_Rows.h"
#include "mainwindow/Contact_Reports.h"
#include "mainwindow/frames/Frame_Command.h"
#include "mainwindow/Pending_Edits.h"
#include "platform/Dialogs.h"
#include "widgets/Attachment_Copy.h"
#include "widgets/Key_Toolbar.h"
#include "widgets/Named_Controls.h"

namespace {

// Hands a double click on a widget to a handler.
class Double_Click_Filter : public QObject {
public:
    // The frame is the parent, so the filter is deleted with it.
    Double_Click_Filter(QObject* parent, std::function<void()> handler)
        : QObject(parent), handler_(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning true consumes the double click, so the box does not also handle it; every
        // other event goes on to the default handling and reaches the widget.
        if (event->type() == QEvent::MouseButtonDblClick) {
            handler_();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> handler_;
};

} // namespace

Event_Reader_Frame::Event_Reader_Frame(Pending_Edits& edits, QWidget* parent)
    : QGroupBox("Event Reader", parent)
    , edits_(edits)
{
    setObjectName("frameEventView");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    txtFrameEvent_Date = Text_Box("txtFrameEvent_Date");
    txtFrameEvent_Type = Text_Box("txtFrameEvent_Type");
    txtFrameEvent_Subject = Text_Box("txtFrameEvent_Subject");
    // Display only: nothing typed here is ever stored.
    for (QLineEdit* box : {txtFrameEvent_Date, txtFrameEvent_Type, txtFrameEvent_Subject})
        box->setReadOnly(true);
    txtFrameEvent_Message = Named(new QTextEdit, "txtFrameEvent_Message");
    txtFrameEvent_Message->setReadOnly(true);
    ListEventAttachments = Choice_Box("ListEventAttachments", false);
    ToolEventAttachmentActions = new Key_Toolbar("ToolEventAttachmentActions");
    // The clip button has no key or text of its own. Its menu entries carry the keys "Save" and
    // "Delete", and ToolEventAttachmentActions_ButtonMenuClick compares against those keys.
    QAction* clip = ToolEventAttachmentActions->Add_Button("", "", "Attachments of this event", "Clip");
    ToolEventAttachmentActions->Add_Menu_Entry(clip, "Save", "Save");
    ToolEventAttachmentActions->Add_Menu_Entry(clip, "Delete", "Delete");
    ToolEventActions = new Key_Toolbar("ToolEventActions");
    ToolEventActions->Add_Button("Print", "Print", "Print this event", "Print");
    ToolEventActions->Add_Button("Reply", "Reply", "Reply to this event", "SendEmail");
    ToolEventActions->Add_Button("Delete", "Delete", "Delete this event", "DeleteCross");
    // These keep the shown event's identity for the commands. They are children of the frame but
    // never placed in the layout.
    txtEventID = Hidden_Box("txtEventID", this);
    txtEventContactID = Hidden_Box("txtEventContactID", this);
    txtEventUnique_ID = Hidden_Box("txtEventUnique_ID", this);

    // Four columns of caption and value; the subject and the attachment row span columns 1 to 3.
    form->addWidget(Caption("Date:", txtFrameEvent_Date), 0, 0);
    form->addWidget(txtFrameEvent_Date, 0, 1);
    form->addWidget(Caption("Event:", txtFrameEvent_Type), 0, 2);
    form->addWidget(txtFrameEvent_Type, 0, 3);
    form->addWidget(Caption("Subject:", txtFrameEvent_Subject), 1, 0);
    form->addWidget(txtFrameEvent_Subject, 1, 1, 1, 3);
    ListEventAttachments_Caption = Caption("Attachments:", ListEventAttachments);
    form->addWidget(ListEventAttachments_Caption, 2, 0);
    auto* attachments = new QHBoxLayout;
    attachments->addWidget(ListEventAttachments, 1);
    attachments->addWidget(ToolEventAttachmentActions);
    form->addLayout(attachments, 2, 1, 1, 3);
    // The two value columns share any extra width equally.
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    layout->addWidget(ToolEventActions);
    layout->addLayout(form);
    // Stretch 1 gives the message all remaining height.
    layout->addWidget(txtFrameEvent_Message, 1);

    // A double click on the list saves the selected file, as the menu's Save does.
    ListEventAttachments->installEventFilter(
        new Double_Click_Filter(this, [this] { ListEventAttachments_DblClick(); }));
    // Keys while an event is shown.
    for (const auto& [key, keys] : {std::pair{"Reply", "Ctrl+R"}, std::pair{"Print", "Ctrl+Alt+P"},
                                    std::pair{"Delete", "Ctrl+Shift+D"}})
        Key_Toolbar::Give_Shortcut(ToolEventActions->Button(key), QKeySequence(QString::fromLatin1(keys)), this,
                                   Qt::WindowShortcut);
    connect(ToolEventActions, &Key_Toolbar::Button_Click, this, &Event_Reader_Frame::ToolEventActions_ButtonClick);
    connect(ToolEventAttachmentActions, &Key_Toolbar::Button_Menu_Click, this,
            &Event_Reader_Frame::ToolEventAttachmentActions_ButtonMenuClick);
}

// Only the visible text is emptied. The hidden identity boxes and the attachment list keep their
// values.
void Event_Reader_Frame::Clear_Event()
{
    for (QLineEdit* box : {txtFrameEvent_Date, txtFrameEvent_Subject, txtFrameEvent_Type})
        box->clear();
    txtFrameEvent_Message->clear();
}

// The key's ID part is matched against Event_Unique_ID and its tail, read as a number, against
// ContactID. This is the same "evt" + unique ID + separator + contact ID shape that Delete_Event
// emits.
void Event_Reader_Frame::Display_Event_History(const QString& Key)
{
    try {
        Database db = Open_Database();
        const QSqlRecord event = db.Select_First(
            "SELECT * FROM Eventhistory WHERE Event_Unique_ID = ? AND ContactID = ?",
            {Get_Key_ID(Key), Get_Key_Tail(Key).toLongLong()});
        // The method returns before any box is touched, so the reader keeps the previous event and
        // its hidden IDs.
        if (event.isEmpty()) {
            Message_Box("Error in Display_Event_History. EOF Encountered!");
            return;
        }
        // An invalid or null date leaves the box empty. Otherwise it is written with a two-digit
        // year and a 24-hour clock.
        const QDateTime date = Db_To_Date(event.value("EventDate"));
        txtFrameEvent_Date->setText(date.isValid() ? date.toString("MM/dd/yy HH:mm:ss") : QString());
        txtFrameEvent_Type->setText(Db_Text(event, "Event_Type"));
        txtFrameEvent_Message->setPlainText(Db_Text(event, "EventMessage"));
        txtFrameEvent_Subject->setText(Db_Text(event, "EventSubject"));
        const qint64 ID = event.value("ID").toLongLong();
        // The UPDATE runs only for an unread row. The signal below fires in both cases.
        if (event.value("EventRead").toLongLong() == 0)
            db.Execute("UPDATE Eventhistory SET EventRead = 1 WHERE ID = ?", {ID});
        // The hidden boxes are filled after this signal. A directly connected receiver that reads
        // this frame still sees the previous event's IDs.
        Q_EMIT Event_Read(Key);
        txtEventID->setText(QString::number(ID));
        txtEventContactID->setText(QString::number(event.value("ContactID").toLongLong()));
        txtEventUnique_ID->setText(Db_Text(event, "Event_Unique_ID"));

        // Link_Database 'E' matches the "E" passed when saving or deleting. Ordering by rowid
        // lists the files in one fixed order, so a repeated name keeps the same place each time.
        ListEventAttachments->clear();
        const QList<QSqlRecord> attachments = db.Select(
            "SELECT Attachment_Final_Name FROM Attachments WHERE Link_ID = ? AND Link_Database = 'E' "
            "ORDER BY rowid",
            {ID});
        for (const QSqlRecord& attachment : attachments)
            ListEventAttachments->addItem(Db_Text(attachment, "Attachment_Final_Name"));
        // With no attachments, the caption, list and clip toolbar are hidden together. The empty
        // list also makes both menu handlers refuse.
        for (QWidget* control : std::initializer_list<QWidget*>{ListEventAttachments, ToolEventAttachmentActions,
                                                                ListEventAttachments_Caption})
            control->setVisible(!attachments.isEmpty());
        // The first file is selected, so Save works without a pick.
        if (!attachments.isEmpty())
            ListEventAttachments->setCurrentIndex(0);
    } catch (const Program_Error& e) {
        // Fields filled before the failure keep their new values.
        Message_Box("Error in Display_Event_History: " + e.Description());
    }
}

void Event_Reader_Frame::ListEventAttachments_DblClick()
{
    // A double click on an empty list does nothing.
    if (ListEventAttachments->currentText().isEmpty())
        return;
    Save_Event_Attachment();
}

int Event_Reader_Frame::Selected_Occurrence() const
{
    QStringList entries;
    for (int i = 0; i < ListEventAttachments->count(); ++i)
        entries << ListEventAttachments->itemText(i);
    return Attachment_Occurrence(entries, ListEventAttachments->currentIndex());
}

void Event_Reader_Frame::Save_Event_Attachment()
{
    try {
        // The event ID comes from the hidden box, so the file belongs to the event shown last.
        Save_Attachment_Copy(txtEventID->text().toLongLong(), "E", ListEventAttachments->currentText(),
                             Selected_Occurrence());
    } catch (const Program_Error&) {
        // Ends quietly, as the dialog's Cancel does.
    }
}

// ---- The attachment menu ----------------------------------------------------------

void Event_Reader_Frame::ToolEventAttachmentActions_ButtonMenuClick(const QString& Key)
{
    // Both entries check for a selected name first, so an empty list never reaches the store.
    if (Key == "Save") {
        if (ListEventAttachments->currentText().isEmpty()) {
            Message_Box("First, select the attachment to save.");
            return;
        }
        Save_Event_Attachment();
    } else if (Key == "Delete") {
        if (ListEventAttachments->currentText().isEmpty()) {
            Message_Box("First select the attachment to remove.");
            return;
        }
        Delete_Event_Attachment();
    }
}

// The index is taken before the delete, so removeItem drops the very entry that was deleted.
void Event_Reader_Frame::Delete_Event_Attachment()
{
    const int index = ListEventAttachments->currentIndex();
    QString left;
    try {
        // The specific catches come first. Placed after the Program_Error catch, they would never
        // run for an exception derived from it.
        Delete_One_Attachment(txtEventID->text().toLongLong(), "E", ListEventAttachments->currentText(),
                              Selected_Occurrence());
    } catch (const File_Error& e) {
        // Its row is gone, the file stayed.
        left = e.Description();
    } catch (const Database_Error& e) {
        // Nothing deleted, and the user knows why.
        Message_Box("Error on Delete Attachment: " + e.Description());
        return;
    } catch (const Program_Error&) {
        // Nothing deleted: the attachment menu ends quietly.
        return;
    }
    // The event keeps its attachment mark: the list stays, empty or not.
    ListEventAttachments->removeItem(index);
    // The message comes after the removal, so the list already matches what is stored when the box
    // appears.
    if (!left.isEmpty())
        Message_Box("Error on Delete Attachment: " + left);
}

// ---- The event commands -----------------------------------------------------------

void Event_Reader_Frame::ToolEventActions_ButtonClick(const QString& Key)
{
    // Key is captured by reference. That holds because Run_Frame_Command calls the lambda before
    // returning.
    Run_Frame_Command(*ToolEventActions, edits_, "Tool Event Actions", [this, &Key] {
        if (Key == "Reply")
            Reply_To_Event_Email();
        else if (Key == "Print")
            Print_Event(txtEventID->text().toLongLong(), "Tool Event Actions");
        else if (Key == "Delete")
            Delete_Event();
    });
}

// Subject and message are read again from the database by ID, so the reply carries the stored
// text. The contact ID comes from the hidden box.
void Event_Reader_Frame::Reply_To_Event_Email()
{
    const QSqlRecord event = Open_Database().Select_First(
        "SELECT EventSubject, EventMessage FROM Eventhistory WHERE ID = ?", {txtEventID->text().toLongLong()});
    if (event.isEmpty()) {
        // The event was deleted elsewhere after it was shown.
        Message_Box("Error on Tool Event Actions: This event no longer exists.");
        return;
    }
    Q_EMIT Reply_Wanted(txtEventContactID->text().toLongLong(), Db_Text(event, "EventSubject"),
                        Db_Text(event, "EventMessage"));
}

void Event_Reader_Frame::Delete_Event()
{
    // An empty ID means no event has been shown yet.
    if (txtEventID->text().isEmpty())
        return;
    // The default button is No, so Enter keeps the event.
    if (Message_Box("Do you want to delete the selected event?", vbYesNo | vbDefaultButton2) != vbYes)
        return;
    // Not deleted (said): the event stays listed and shown.
    if (!Delete_Event_History(txtEventID->text().toLongLong()))
        return;
    // The key is rebuilt in the shape Display_Event_History receives, so a listener can find the
    // row to drop.
    Q_EMIT Event_Deleted("evt" + txtEventUnique_ID->text() + Key_Separator + txtEventContactID->text());
}
