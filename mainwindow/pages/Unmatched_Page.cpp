/*
 * The page for received e-mails kept in NewEmails: a list ordered by sender name beside a
 * read-only display of one e-mail. It has commands to convert, reply to, print, delete or junk
 * that e-mail, to print or delete the whole list, and to save or delete attached files. Hidden
 * boxes hold the shown e-mail's key parts and row ID, and every command works from them. Removals
 * made elsewhere reach Unmatched_Row_Gone through the engine notifier, which takes the row out and
 * records its place in last_removed_at_; delete, junk and convert zero that place first and then
 * select what lands there. Replying makes the display editable and shows the emailing toolbar
 * until End_Reply.
 */
#include "mainwindow/pages/Unmatched_Page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlRecord>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "core/Attachment_Store.h"
#include "core/Data_Access.h"
#include "core/Engine_Notifier.h"
#include "core/List_Rows.h"
#include "core/Outbox_Posting.h"
#include "core/Outbox_Removal.h"
#include "core/Settings.h"
#include "core/Unmatched_Emails.h"
#include "mainwindow/List_Recordset.h"
#include "mainwindow/Pending_Edits.h"
#include "mainwindow/Reply_Quote.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Spell_Check.h"
#include "widgets/Attachment_Copy.h"
#include "widgets/Key_Toolbar.h"
#include "widgets/List_View.h"
#include "widgets/Named_Controls.h"

namespace {

// The received date as the page shows it, as in the list.
const char* const Shown_Date_Format = "MM/dd/yyyy hh:mm:ss";

} // namespace

Unmatched_Page::Unmatched_Page(Pending_Edits& edits, QWidget* parent)
    : List_Detail_Page("Unmatched", "frameUnmatched", parent)
    , edits_(edits)
{
    ToolUnmatchedAll = new Key_Toolbar("ToolUnmatchedAll");
    ToolUnmatchedAll->Add_Button("PrintAll", "Print All", "Print every unmatched e-mail", "Print");
    ToolUnmatchedAll->Add_Button("DeleteAll", "Delete All", "Delete every unmatched e-mail", "DeleteCross");
    ListUnmatched = new List_View("ListUnmatched");
    ListUnmatched->Set_Columns({{"", 200}, {"From", 1500}, {"Subject", 3000}, {"Received", 1500}});

    // This display frame holds the reply's key shortcuts and the hidden boxes.
    frameUnmatchedDisplay = Named(new QGroupBox("E-mail"), "frameUnmatchedDisplay");
    auto* display = new QVBoxLayout(frameUnmatchedDisplay);
    ToolUnmatchedActions = new Key_Toolbar("ToolUnmatchedActions");
    ToolUnmatchedActions->Add_Button("Convert", "Convert", "Convert E-mails to contact", "Imported");
    ToolUnmatchedActions->Add_Button("Reply", "Reply", "Reply to email without entering it into contacts", "WritePad");
    ToolUnmatchedActions->Add_Button("Print", "Print", "Print this e-mail", "Print");
    // The Delete button has a drop-down whose entries reach ToolUnmatchedActions_ButtonMenuClick
    // with their keys, Delete or SDelete.
    QAction* remove = ToolUnmatchedActions->Add_Button("Delete", "Delete", "Delete this e-mail", "DeleteCross");
    ToolUnmatchedActions->Add_Menu_Entry(remove, "Delete", "Delete this Email");
    ToolUnmatchedActions->Add_Menu_Entry(remove, "SDelete", "Delete E-mails with the same address");
    ToolUnmatchedActions->Add_Button("Junk", "Junk",
                                     "Junk this e-mail and never receive anything from \"it\" ever again!",
                                     "StopSign");
    display->addWidget(ToolUnmatchedActions);
    ToolUnmatchedEmailing = new Key_Toolbar("ToolUnmatchedEmailing");
    ToolUnmatchedEmailing->Add_Button("SendEmail", "Send", "Send ", "SendEmail");
    ToolUnmatchedEmailing->Add_Button("Spell", "Spell", "Spell Check this text", "FieldsNotSetup");
    ToolUnmatchedEmailing->Add_Button("Cancel", "Cancel", "Cancel this operation", "DeleteCross");
    display->addWidget(ToolUnmatchedEmailing);

    auto* form = new QGridLayout;
    UnmatchedName = Text_Box("UnmatchedName");
    UnmatchedEmail = Text_Box("UnmatchedEmail");
    UnmatchedDate = Text_Box("UnmatchedDate");
    UnmatchedSubject = Text_Box("UnmatchedSubject");
    for (QLineEdit* box : {UnmatchedName, UnmatchedEmail, UnmatchedDate, UnmatchedSubject})
        box->setReadOnly(true);
    UnmatchedMessage = Named(new QTextEdit, "UnmatchedMessage");
    UnmatchedMessage->setReadOnly(true);
    UnmatchedMessage->setAcceptRichText(false);
    ListUnmatchedAttachments = Named(new QListWidget, "ListUnmatchedAttachments");
    // A short box, so the message below takes the height that is left.
    ListUnmatchedAttachments->setMaximumHeight(60);
    ToolManageEmaiAttachment = new Key_Toolbar("ToolManageEmaiAttachment");
    QAction* clip = ToolManageEmaiAttachment->Add_Button("", "", "Manage the attachments", "Clip");
    ToolManageEmaiAttachment->Add_Menu_Entry(clip, "Save", "Save");
    ToolManageEmaiAttachment->Add_Menu_Entry(clip, "Delete", "Delete");
    // These hold the shown e-mail's unique ID and received-date text (the two parts of its list
    // key) and its NewEmails row ID, which links its attachments.
    txtUnmatchedUniqueID = Hidden_Box("txtUnmatchedUniqueID", frameUnmatchedDisplay);
    txtUnmatchedUniqueDate = Hidden_Box("txtUnmatchedUniqueDate", frameUnmatchedDisplay);
    txtUnmatched_ID = Hidden_Box("txtUnmatched_ID", frameUnmatchedDisplay);

    // One box a row, each as wide as the pane: a small window shows the
    // sender's name, address and the date whole.
    UnmatchedEmail->setMinimumWidth(Text_Box_Width(UnmatchedEmail, Usual_Email_Address));
    // The width is measured on a sample as wide as the shown date format.
    UnmatchedDate->setMinimumWidth(Text_Box_Width(UnmatchedDate, "00/00/0000 00:00:00"));
    form->addWidget(Caption("From:", UnmatchedName), 0, 0);
    form->addWidget(UnmatchedName, 0, 1);
    form->addWidget(Caption("Email:", UnmatchedEmail), 1, 0);
    form->addWidget(UnmatchedEmail, 1, 1);
    form->addWidget(Caption("Received:", UnmatchedDate), 2, 0);
    form->addWidget(UnmatchedDate, 2, 1);
    form->addWidget(Caption("Subject:", UnmatchedSubject), 3, 0);
    form->addWidget(UnmatchedSubject, 3, 1);
    form->addWidget(Caption("Attachments:", ListUnmatchedAttachments), 4, 0, Qt::AlignTop);
    auto* attachments = new QHBoxLayout;
    attachments->addWidget(ListUnmatchedAttachments, 1);
    attachments->addWidget(ToolManageEmaiAttachment, 0, Qt::AlignTop);
    form->addLayout(attachments, 4, 1);
    form->setColumnStretch(1, 1);
    display->addLayout(form);
    display->addWidget(UnmatchedMessage, 1);
    Place(ToolUnmatchedAll, ListUnmatched, frameUnmatchedDisplay);

    // Stays hidden until a reply starts.
    ToolUnmatchedEmailing->hide();
    // The e-mail's commands while the page holds the keyboard; the reply's
    // while the display does.
    for (const auto& [key, keys] : {std::pair{"Convert", "Ctrl+Shift+N"}, std::pair{"Reply", "Ctrl+R"},
                                    std::pair{"Print", "Ctrl+Alt+P"}, std::pair{"Delete", "Ctrl+Shift+D"},
                                    std::pair{"Junk", "Ctrl+J"}})
        Key_Toolbar::Give_Shortcut(ToolUnmatchedActions->Button(key), QKeySequence(QString::fromLatin1(keys)), this);
    // These keys stay live while the toolbar is hidden, which is why its click handler checks
    // replying_.
    Key_Toolbar::Give_Shortcut(ToolUnmatchedEmailing->Button("SendEmail"), QKeySequence(Qt::CTRL | Qt::Key_Return),
                               frameUnmatchedDisplay);
    Key_Toolbar::Give_Shortcut(ToolUnmatchedEmailing->Button("Spell"), QKeySequence(Qt::Key_F7), frameUnmatchedDisplay);
    Key_Toolbar::Give_Shortcut(ToolUnmatchedEmailing->Button("Cancel"), QKeySequence(Qt::Key_Escape),
                               frameUnmatchedDisplay);
    connect(ListUnmatched, &List_View::Item_Click, this, &Unmatched_Page::ListUnmatched_ItemClick);
    connect(ListUnmatched, &List_View::Column_Click, this, &Unmatched_Page::ListUnmatched_ColumnClick);
    connect(ToolUnmatchedActions, &Key_Toolbar::Button_Click, this, &Unmatched_Page::ToolUnmatchedActions_ButtonClick);
    connect(ToolUnmatchedActions, &Key_Toolbar::Button_Menu_Click, this,
            &Unmatched_Page::ToolUnmatchedActions_ButtonMenuClick);
    connect(ToolUnmatchedAll, &Key_Toolbar::Button_Click, this, &Unmatched_Page::ToolUnmatchedAll_ButtonClick);
    connect(ToolUnmatchedEmailing, &Key_Toolbar::Button_Click, this,
            &Unmatched_Page::ToolUnmatchedEmailing_ButtonClick);
    connect(ToolManageEmaiAttachment, &Key_Toolbar::Button_Menu_Click, this,
            &Unmatched_Page::ToolManageEmaiAttachment_ButtonMenuClick);
    // Rows removed by other code leave the list here as well.
    connect(&Engine_Notices(), &Engine_Notifier::Unmatched_Gone, this, &Unmatched_Page::Unmatched_Row_Gone);
}

void Unmatched_Page::Unmatched_Row_Gone(const QString& Key)
{
    // A positive result is the place the row held, while a key not in the list leaves the recorded
    // place unchanged. After several removals, the last one's place is kept.
    const int position = ListUnmatched->Remove_Key(Key);
    if (position > 0)
        last_removed_at_ = position;
}

void Unmatched_Page::Fill_Unmatched_List()
{
    // The page is first shown now, in the window's own size.
    Fit_List_Side();
    // Ordered by sender name, with ties broken by ID.
    const QList<QSqlRecord> rows = Open_List_Recordset(
        "SELECT Email_Unique_ID, Has_Attachments, Email_Subject, Email_Received_Date, Email_From_Name, "
        "Email_From FROM NewEmails ORDER BY Email_From_Name, ID");
    for (const QSqlRecord& row : rows)
        ListUnmatched->Add_Row(Unmatched_List_Row(row.value("Email_From_Name"), row.value("Email_Subject"),
                                                  Db_To_Date(row.value("Email_Received_Date")),
                                                  Db_Text(row, "Email_Unique_ID"),
                                                  row.value("Has_Attachments").toLongLong() != 0));
    // The first row is shown and selected, so the display does not start empty while the list has
    // rows.
    if (ListUnmatched->Row_Count() > 0) {
        Show_Unmatched_Email(ListUnmatched->Key_At(1));
        ListUnmatched->Select_At(1);
    }
    // Also needed for an empty list, where no e-mail is shown and so no reply is ended.
    ToolUnmatchedEmailing->hide();
}

void Unmatched_Page::Clear_Unmatched_Display()
{
    for (QLineEdit* box : {UnmatchedDate, UnmatchedEmail, UnmatchedName, UnmatchedSubject,
                           txtUnmatchedUniqueDate, txtUnmatchedUniqueID})
        box->clear();
    UnmatchedMessage->clear();
}

void Unmatched_Page::Show_Unmatched_Email(const QString& Key)
{
    // The key's ID part is the e-mail's unique ID and its tail is the received-date text. If
    // either is missing, the display is cleared.
    const QString id = Get_Key_ID(Key);
    const QString date = Get_Key_Tail(Key);
    QString message_id;
    // Whatever comes, a reply under way is dropped: its fields are the
    // e-mail's again, and no Send answers another e-mail's sender.
    const bool was_replying = replying_;
    End_Reply();
    if (id.isEmpty() || date.isEmpty()) {
        Clear_Unmatched_Display();
        // The row ID is cleared too, so message_id stays empty and the attachment widgets are
        // hidden below.
        txtUnmatched_ID->clear();
    } else {
        const QSqlRecord row = Open_Database().Select_First(
            "SELECT * FROM NewEmails WHERE Email_Unique_ID = ? AND Email_Received_Date = ? ORDER BY ID LIMIT 1",
            {id, Key_Date(date)});
        if (row.isEmpty()) {
            // A reply had replaced the message with quoted text, so the fields are cleared;
            // otherwise the display keeps the e-mail it had. Returning here leaves the attachment
            // list untouched.
            if (was_replying)
                Clear_Unmatched_Display();
            Message_Box("Error on accessing unmatched emails!");
            return;
        }
        UnmatchedName->setText(Db_Text(row, "Email_From_Name"));
        UnmatchedEmail->setText(Db_Text(row, "Email_From"));
        UnmatchedDate->setText(Db_To_Date(row.value("Email_Received_Date")).toString(Shown_Date_Format));
        UnmatchedSubject->setText(Db_Text(row, "Email_Subject"));
        UnmatchedMessage->setPlainText(Db_Text(row, "Email_Message"));
        txtUnmatchedUniqueDate->setText(date);
        txtUnmatchedUniqueID->setText(id);
        // This row ID links the attachment rows whose Link_Database is 'U'.
        message_id = Db_Text(row, "ID");
        txtUnmatched_ID->setText(message_id);
    }
    ListUnmatchedAttachments->clear();

    QList<QSqlRecord> files;
    if (!message_id.isEmpty())
        files = Open_List_Recordset(
            "SELECT Attachment_Final_Name FROM Attachments WHERE Link_ID = ? AND Link_Database = 'U' ORDER BY rowid",
            {message_id.toLongLong()});
    // The attachment box, its toolbar and its caption show only when the e-mail has files.
    ListUnmatchedAttachments->setVisible(!files.isEmpty());
    ToolManageEmaiAttachment->setVisible(!files.isEmpty());
    if (QLabel* caption = Caption_Of(frameUnmatchedDisplay, ListUnmatchedAttachments))
        caption->setVisible(!files.isEmpty());
    for (const QSqlRecord& file : files)
        ListUnmatchedAttachments->addItem(Db_Text(file, "Attachment_Final_Name"));
    if (!files.isEmpty())
        ListUnmatchedAttachments->setCurrentRow(0);
}

void Unmatched_Page::Select_Unmatched_Item_At(int& Position)
{
    Select_Row_At(Position);
}

void Unmatched_Page::Show_Entry(const QString& Key)
{
    Show_Unmatched_Email(Key);
}

void Unmatched_Page::Show_No_Entry()
{
    // Runs when the list has no row left: any reply ends and every trace of the last e-mail goes.
    End_Reply();
    Clear_Unmatched_Display();
    // Nor the files of the e-mail that went: they are gone with it.
    txtUnmatched_ID->clear();
    ListUnmatchedAttachments->clear();
    ListUnmatchedAttachments->hide();
    ToolManageEmaiAttachment->hide();
    if (QLabel* caption = Caption_Of(frameUnmatchedDisplay, ListUnmatchedAttachments))
        caption->hide();
}

void Unmatched_Page::ListUnmatched_ItemClick(List_Item* item)
{
    // A pending edit elsewhere is stored first; when it can't be stored, the click shows nothing.
    if (!edits_.Save_Pending_Edits())
        return;
    try {
        Show_Unmatched_Email(List_View::Item_Key(item));
    } catch (const Program_Error& e) {
        Message_Box("Error on Show Unmatched Email: " + e.Description());
    }
}

void Unmatched_Page::ListUnmatched_ColumnClick(int column)
{
    if (!edits_.Save_Pending_Edits())
        return;
    ListUnmatched->Column_Sort(column);
}

QString Unmatched_Page::Shown_Key() const
{
    // Rebuilt from the hidden boxes, so it names the e-mail last loaded even while a reply has
    // changed the visible fields.
    return Make_Unmatched_Key(Key_Date(txtUnmatchedUniqueDate->text()), txtUnmatchedUniqueID->text());
}

void Unmatched_Page::End_Reply()
{
    replying_ = false;
    // The address box is left out because Reply never unlocks it, so the reply always goes to the
    // address received.
    for (QLineEdit* box : {UnmatchedSubject, UnmatchedDate, UnmatchedName})
        box->setReadOnly(true);
    UnmatchedMessage->setReadOnly(true);
    ToolUnmatchedEmailing->hide();
}

// ---- The commands on the shown e-mail -------------------------------------------------

void Unmatched_Page::ToolUnmatchedActions_ButtonClick(const QString& Key)
{
    // Every command here waits until pending edits are stored, and any Program_Error ends in one
    // message.
    if (!edits_.Save_Pending_Edits())
        return;
    try {
        if (Key == "Convert")
            Convert_Unmatched_Email_To_Contact();
        else if (Key == "Reply")
            Reply_To_Unmatched_Email();
        else if (Key == "Print")
            Print_Unmatched_Email();
        else if (Key == "Junk")
            Junk_Unmatched_Email();
        else if (Key == "Delete")
            Delete_Unmatched_Email();
        else if (Key == "SDelete")
            Delete_All_Emails_From_Source();
    } catch (const Program_Error& e) {
        Message_Box("Error on Tool_Unmatched Actions: " + e.Description());
    }
}

// The drop-down's entries carry the keys of the commands they run.
void Unmatched_Page::ToolUnmatchedActions_ButtonMenuClick(const QString& Key)
{
    // Choosing Delete from the menu runs the same path as the button.
    ToolUnmatchedActions_ButtonClick(Key);
}

void Unmatched_Page::Convert_Unmatched_Email_To_Contact()
{
    if (txtUnmatchedUniqueID->text().isEmpty()) {
        Message_Box("There is no message to convert!");
        return;
    }
    // Zeroed so that, if no removal notice arrives, the selection below asks for place 0.
    // Select_Row_At raises that to 1, the first row.
    last_removed_at_ = 0;
    const Unmatched_Conversion done =
        ::Convert_Unmatched_Email_To_Contact(txtUnmatchedUniqueID->text(), Key_Date(txtUnmatchedUniqueDate->text()));
    // Only Converted goes on; the other outcomes give their message and leave the selection alone.
    switch (done.Result) {
    case Unmatched_Conversion::Outcome::No_Such_Email:
        Message_Box("Error on accessing unmatched emails!");
        return;
    case Unmatched_Conversion::Outcome::No_Sender_Address:
        Message_Box("This e-mail has no sender address to make a contact of!");
        return;
    case Unmatched_Conversion::Outcome::Converted:
        break;
    }
    // A filed e-mail means rows left the list, so the row now at the removed place is shown.
    if (done.Filed > 0)
        Select_Unmatched_Item_At(last_removed_at_);
    // Rows not filed stay listed, and Failure carries the reason given.
    if (done.Not_Filed > 0)
        Message_Box(QString("%1 e-mail(s) of this sender could not be filed under the contact and stay unmatched: ")
                        .arg(done.Not_Filed)
                    + done.Failure);
}

void Unmatched_Page::Delete_Unmatched_Email()
{
    if (txtUnmatchedUniqueID->text().isEmpty()) {
        Message_Box("There is no message to delete!");
        return;
    }
    // The question is asked only when the setting asks for delete confirmations.
    if (Current_Settings().Confirm_Email_Deletes
        && Message_Box("Do you want to delete the message?", vbOKCancel | vbDefaultButton2) != vbOK)
        return;
    // Filled with the files that could not be removed, which Report_Files_Left lists after the
    // selection has moved on.
    QStringList left;
    last_removed_at_ = 0;
    ::Delete_Unmatched_Email(txtUnmatchedUniqueID->text(), Key_Date(txtUnmatchedUniqueDate->text()), &left);
    // The rows are gone: the page shows that before the files left are said.
    Select_Unmatched_Item_At(last_removed_at_);
    Report_Files_Left(left);
}

void Unmatched_Page::Delete_All_Emails_From_Source()
{
    if (txtUnmatchedUniqueID->text().isEmpty()) {
        Message_Box("There are no messages to delete!");
        return;
    }
    if (Message_Box("Do you want to delete all the emails from this source?", vbYesNo | vbDefaultButton2) != vbYes)
        return;
    QStringList left;
    last_removed_at_ = 0;
    // Goes by the address shown, so every e-mail from that sender is deleted, not just this one.
    Delete_Unmatched_Emails_From(UnmatchedEmail->text(), &left);
    Select_Unmatched_Item_At(last_removed_at_);
    Report_Files_Left(left);
}

void Unmatched_Page::Junk_Unmatched_Email()
{
    if (txtUnmatchedUniqueID->text().isEmpty()) {
        Message_Box("There is no message to junk!");
        return;
    }
    // An empty junk address would stand for no sender at all.
    if (UnmatchedEmail->text().trimmed().isEmpty()) {
        Message_Box("This e-mail has no sender address to junk!");
        return;
    }
    if (Message_Box("Do you want to Junk this e-mail?", vbOKCancel | vbDefaultButton2) != vbOK)
        return;
    QStringList left;
    last_removed_at_ = 0;
    // Not on the junk list (said): the e-mails stay.
    if (Junk_Unmatched_Emails_From(UnmatchedEmail->text(), &left))
        Select_Unmatched_Item_At(last_removed_at_);
    Report_Files_Left(left);
}

void Unmatched_Page::Print_Unmatched_Email()
{
    if (txtUnmatchedUniqueID->text().isEmpty()) {
        Message_Box("There is no message to print!");
        return;
    }
    if (!::Print_Unmatched_Email(txtUnmatchedUniqueID->text(), Key_Date(txtUnmatchedUniqueDate->text())))
        Message_Box("Error on accessing unmatched emails!");
}

void Unmatched_Page::Reply_To_Unmatched_Email()
{
    if (txtUnmatchedUniqueID->text().isEmpty()) {
        Message_Box("There is no message to reply!");
        return;
    }
    // The quoted text replaces the message, and the name, subject and date become editable.
    UnmatchedMessage->setPlainText(Reply_Quote(UnmatchedMessage->toPlainText()));
    for (QLineEdit* box : {UnmatchedSubject, UnmatchedDate, UnmatchedName})
        box->setReadOnly(false);
    UnmatchedMessage->setReadOnly(false);
    replying_ = true;
    ToolUnmatchedEmailing->show();
    UnmatchedMessage->setFocus();
    // With focus and cursor at the start of the message, typing begins before the quoted text.
    UnmatchedMessage->moveCursor(QTextCursor::Start);
}

// ---- The reply ---------------------------------------------------------------------

void Unmatched_Page::ToolUnmatchedEmailing_ButtonClick(const QString& Key)
{
    // Its keys reach here while no reply is open too.
    if (!replying_)
        return;
    // The reply is posted to the outbox as an Email Out, stamped with Now(), from the default
    // sender address and name in the settings.
    if (Key == "SendEmail") {
        if (UnmatchedEmail->text().trimmed().isEmpty()) {
            Message_Box("There is no address to send this reply to!");
            return;
        }
        const Program_Settings& settings = Current_Settings();
        // A posting that failed has said so; the reply stays to be sent again.
        if (!Send_To_Outbox(0, UnmatchedEmail->text().trimmed(), UnmatchedName->text(), UnmatchedSubject->text(),
                            UnmatchedMessage->toPlainText(), settings.DefaultEmailAddress, settings.DefaultEmailName,
                            QString(), 0, "Email Out", Now(), 0))
            return;
        // Reloading the e-mail ends the reply and puts back its own text and fields.
        Show_Unmatched_Email(Shown_Key());
    } else if (Key == "Spell") {
        // Spell_Check's result replaces the whole message.
        UnmatchedMessage->setPlainText(Spell_Check(UnmatchedMessage->toPlainText()));
    } else if (Key == "Cancel") {
        // Cancel reloads the shown e-mail, which drops the reply, and selects its row again if it
        // is still listed.
        const QString key = Shown_Key();
        Show_Unmatched_Email(key);
        if (List_Item* row = ListUnmatched->Find_Key(key))
            ListUnmatched->Select_Item(row);
    }
}

// ---- The whole list ----------------------------------------------------------------

void Unmatched_Page::ToolUnmatchedAll_ButtonClick(const QString& Key)
{
    if (!edits_.Save_Pending_Edits())
        return;
    try {
        if (Key == "PrintAll") {
            Print_All_Unmatched_Emails();
        } else if (Key == "DeleteAll") {
            if (Message_Box("Do you want to Delete all Unmatched e-mails?", vbOKCancel | vbDefaultButton2,
                            "Deleting all Unmatched Emails")
                != vbOK)
                return;
            QStringList left;
            Delete_All_Unmatched_Emails(&left);
            // Each deleted row has left the list; an e-mail filed while the
            // delete waited is in the table and stays listed.
            int first = 1;
            // Place 1 is passed through the reference, which shows the first row left or empties
            // the display.
            Select_Unmatched_Item_At(first);
            Report_Files_Left(left);
        }
    } catch (const Program_Error& e) {
        Message_Box("Error on Tool_Unmatched All: " + e.Description());
    }
}

// ---- The attached files -----------------------------------------------------------

void Unmatched_Page::ToolManageEmaiAttachment_ButtonMenuClick(const QString& Key)
{
    QListWidgetItem* selected = ListUnmatchedAttachments->currentItem();
    // With no current item the name is empty, and both commands refuse that below.
    const QString name = selected ? selected->text() : QString();
    QStringList entries;
    for (int i = 0; i < ListUnmatchedAttachments->count(); ++i)
        entries << ListUnmatchedAttachments->item(i)->text();
    // Names need not be unique, so a number computed from all the names and the selected row goes
    // along with the name to pick one file.
    const int occurrence = Attachment_Occurrence(entries, ListUnmatchedAttachments->row(selected));
    try {
        if (Key == "Save") {
            if (name.isEmpty()) {
                Message_Box("There is either no attachment to save or no attachment has been selected!");
                return;
            }
            Save_Attachment_Copy(txtUnmatched_ID->text().toLongLong(), "U", name, occurrence);
        } else if (Key == "Delete") {
            if (name.isEmpty()) {
                Message_Box("First select the attachment to remove.");
                return;
            }
            // Kept for the Has_Attachments update when the list runs empty.
            const qint64 owner = txtUnmatched_ID->text().toLongLong();
            QString left;
            try {
                Delete_One_Attachment(owner, "U", name, occurrence);
            } catch (const File_Error& e) {
                // Its row is gone, the file stayed.
                left = e.Description();
            }
            // The entry leaves the list whether or not its file could be removed, since its row is
            // gone.
            delete ListUnmatchedAttachments->takeItem(ListUnmatchedAttachments->row(selected));
            if (!left.isEmpty())
                Message_Box("Error on Delete Attachment: " + left);
            // Once the last file is gone, the e-mail is marked as having none and its list row
            // loses its icon.
            if (ListUnmatchedAttachments->count() == 0) {
                Open_Database().Execute("UPDATE NewEmails SET Has_Attachments = 0 WHERE ID = ?", {owner});
                const QString key = Make_Unmatched_Key(Key_Date(txtUnmatchedUniqueDate->text()),
                                                       txtUnmatchedUniqueID->text());
                if (List_Item* row = ListUnmatched->Find_Key(key))
                    row->setIcon(0, QIcon());
            }
        }
    } catch (const Database_Error& e) {
        Message_Box("Error on " + QString(Key == "Save" ? "Save" : "Delete") + " Attachment: " + e.Description());
    } catch (const Program_Error&) {
        // The attachment menu ends quietly, as its dialogs' Cancel does.
    }
}
