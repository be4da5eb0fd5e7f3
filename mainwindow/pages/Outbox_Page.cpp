#include "mainwindow/pages/Outbox_Page.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSqlRecord>
#include <QTextEdit>
#include <QVBoxLayout>

#include "core/Attachment_Store.h"
#include "core/Data_Access.h"
#include "core/Event_History.h"
#include "core/GlobalVariables.h"
#include "core/List_Rows.h"
#include "core/Outbox_Removal.h"
#include "core/Settings.h"
#include "mail/Mapi_Send.h"
#include "mail/Outbox_List_Rows.h"
#include "mail/Outbox_Sending.h"
#include "mainwindow/Contact_Record.h"
#include "mainwindow/List_Recordset.h"
#include "mainwindow/Pending_Edits.h"
#include "platform/Dialogs.h"
#include "widgets/Attachment_Pick_List.h"
#include "widgets/Image_List.h"
#include "widgets/Key_Toolbar.h"
#include "widgets/List_View.h"
#include "widgets/Named_Controls.h"

namespace {

const char* const Outbox_Fields_Caption =
    "Name                         Email                          Attachments         Subject     "
    "                  Message";

// Only these types are listed and sent; calls and to-dos belong to the to-do page.
const char* const Listed_Types = "Out_Event_Type IN ('Email Out', 'Sent Quote')";

// The sender has the row in hand (it may wait on a slow server): it goes as
// it was read, so it is neither changed nor deleted under the sender.
bool Row_Being_Sent(qint64 id)
{
    const QSqlRecord row = Outbox_Row_Being_Sent();
    return !row.isEmpty() && row.value("ID").toLongLong() == id;
}

bool Entry_Being_Sent(const QString& key)
{
    const QSqlRecord row = Outbox_Row_Being_Sent();
    return !row.isEmpty() && Db_Text(row, "ToEmail").compare(Get_Key_ID(key), Qt::CaseInsensitive) == 0
           && Db_To_Date(row.value("Date_Sent_To_Outbox")) == Key_Date(Get_Key_Tail(key));
}

QString Date_Text(const QVariant& stored)
{
    const QDateTime date = Db_To_Date(stored);
    return date.isValid() ? Key_Date_Text(date) : QString();
}

} // namespace

Outbox_Page::Outbox_Page(Pending_Edits& edits, QWidget* parent)
    : List_Detail_Page("Outbox", "frameOutbox", parent)
    , edits_(edits)
{
    ToolOutboxAll = new Key_Toolbar("ToolOutboxAll");
    ToolOutboxAll->Add_Button("MapiSend", "Send All", "Send E-Mail Using MAPI", "Mail");
    ToolOutboxAll->Add_Button("DeleteAll", "Delete All", "Delete All Emails in the outbox", "DeleteCross");
    ListOutbox = new List_View("ListOutbox");
    ListOutbox->Set_Columns({{"", 200}, {"Name", 1500}, {"Address", 1500}, {"Subject", 3000}});

    auto* editor = new QWidget;
    auto* editor_layout = new QVBoxLayout(editor);
    editor_layout->setContentsMargins(0, 0, 0, 0);
    ToolOutbox = new Key_Toolbar("ToolOutbox");
    ToolOutbox->Add_Button("Delete", "Delete", "Delete this Email from the outbox", "DeleteCross");
    editor_layout->addWidget(ToolOutbox);
    lblOutboxFields = Named(new QLabel, "lblOutboxFields");
    // Its caption comes with the first entry shown; a narrow window cuts it
    // rather than growing for it.
    lblOutboxFields->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    editor_layout->addWidget(lblOutboxFields);

    auto* form = new QGridLayout;
    txtFrameOutbox_Name = Text_Box("txtFrameOutbox_Name");
    txtFrameOutbox_Email = Text_Box("txtFrameOutbox_Email");
    txtFrameOutbox_Subject = Text_Box("txtFrameOutbox_Subject");
    txtFrameOutbox_Product = Text_Box("txtFrameOutbox_Product");
    txtFrameOutbox_Date_Due = Text_Box("txtFrameOutbox_Date_Due");
    txtFrameOutbox_Date_Due->setReadOnly(true);
    // The entry goes to the address it was posted with; the box only shows it.
    txtFrameOutbox_Email->setReadOnly(true);
    txtFrameOutbox_Message = Named(new QTextEdit, "txtFrameOutbox_Message");
    txtFrameOutbox_Message->setAcceptRichText(false);
    Outbox_Attachments = new Attachment_Pick_List(
        {"List_Outbox_Attachments", "ToolOutboxAttachmentActions", "Add an attachment", "Add", "Remove", true, QString()});
    List_Outbox_Attachments = Outbox_Attachments->Box();
    ToolOutboxAttachmentActions = Outbox_Attachments->Toolbar();
    txtFrameOutbox_ID = Hidden_Box("txtFrameOutbox_ID", this);
    txtFrameOutboxDateSent = Hidden_Box("txtFrameOutboxDateSent", this);

    // The name and the address have a row each, as wide as the editor: a
    // small window shows them whole.
    txtFrameOutbox_Email->setMinimumWidth(Text_Box_Width(txtFrameOutbox_Email, Usual_Email_Address));
    form->addWidget(Caption("Name:", txtFrameOutbox_Name), 0, 0);
    form->addWidget(txtFrameOutbox_Name, 0, 1, 1, 3);
    form->addWidget(Caption("Email:", txtFrameOutbox_Email), 1, 0);
    form->addWidget(txtFrameOutbox_Email, 1, 1, 1, 3);
    form->addWidget(Caption("Product:", txtFrameOutbox_Product), 2, 0);
    form->addWidget(txtFrameOutbox_Product, 2, 1);
    form->addWidget(Caption("Due:", txtFrameOutbox_Date_Due), 2, 2);
    form->addWidget(txtFrameOutbox_Date_Due, 2, 3);
    form->addWidget(Caption("Attachments:", List_Outbox_Attachments), 3, 0);
    form->addWidget(Outbox_Attachments, 3, 1, 1, 3);
    form->addWidget(Caption("Subject:", txtFrameOutbox_Subject), 4, 0);
    form->addWidget(txtFrameOutbox_Subject, 4, 1, 1, 3);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    editor_layout->addLayout(form);
    editor_layout->addWidget(txtFrameOutbox_Message, 1);
    Place(ToolOutboxAll, ListOutbox, editor);

    const std::initializer_list<QLineEdit*> edited = {txtFrameOutbox_Name, txtFrameOutbox_Product,
                                                      txtFrameOutbox_Subject};
    Take_Any_Length(edited);
    Take_Any_Length({txtFrameOutbox_Email});
    for (QLineEdit* box : edited)
        connect(box, &QLineEdit::textChanged, this, [this] { modified_ = true; });
    connect(txtFrameOutbox_Message, &QTextEdit::textChanged, this, [this] { modified_ = true; });
    connect(ListOutbox, &List_View::Item_Click, this, &Outbox_Page::ListOutbox_ItemClick);
    connect(ListOutbox, &List_View::Column_Click, this, &Outbox_Page::ListOutbox_ColumnClick);
    connect(ToolOutbox, &Key_Toolbar::Button_Click, this, &Outbox_Page::ToolOutbox_ButtonClick);
    connect(ToolOutboxAll, &Key_Toolbar::Button_Click, this, &Outbox_Page::ToolOutboxAll_ButtonClick);
    // The files of an entry change only while one is shown.
    Outbox_Attachments->Set_Command_Guard([this] { return !txtFrameOutbox_ID->text().isEmpty(); });
    connect(Outbox_Attachments, &Attachment_Pick_List::Entries_Changed, this, [this] {
        modified_ = true;
        if (List_Item* row = ListOutbox->Find_Key(Outbox_Shown_Key))
            row->setIcon(0, Image_List_Icon(List_Outbox_Attachments->count() > 0 ? "Clip" : "Remove"));
    });
    // Rows come and go from the senders and the posting as well as from here.
    QAbstractItemModel* rows = ListOutbox->model();
    connect(rows, &QAbstractItemModel::rowsInserted, this, &Outbox_Page::Enable_Commands);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, &Outbox_Page::Enable_Commands);
    connect(rows, &QAbstractItemModel::modelReset, this, &Outbox_Page::Enable_Commands);
    Enable_Commands();
}

// The list's model outlives this page's part of the object while the child
// widgets are torn down, and empties itself on the way.
Outbox_Page::~Outbox_Page()
{
    ListOutbox->model()->disconnect(this);
}

void Outbox_Page::Enable_Commands()
{
    const bool shown = !txtFrameOutbox_ID->text().isEmpty();
    for (QWidget* field : std::initializer_list<QWidget*>{txtFrameOutbox_Name, txtFrameOutbox_Email,
                                                          txtFrameOutbox_Subject, txtFrameOutbox_Product,
                                                          txtFrameOutbox_Date_Due, txtFrameOutbox_Message,
                                                          Outbox_Attachments})
        field->setEnabled(shown);
    ToolOutbox->Button("Delete")->setEnabled(shown);
    ToolOutboxAll->Button("DeleteAll")->setEnabled(ListOutbox->Row_Count() > 0);
}

void Outbox_Page::Fill_Outbox_List()
{
    const QList<QSqlRecord> rows = Open_List_Recordset(
        QString("SELECT ID, ToEmailName, Subject, ToEmail, Date_Sent_To_Outbox, Date_To_Execute_Event "
                "FROM Outbox WHERE %1 ORDER BY Date_To_Execute_Event, ID")
            .arg(Listed_Types));
    if (!rows.isEmpty())
        Display_Outgoing_Email(Make_Outbox_Key(Db_Text(rows.first(), "ToEmail"),
                                               Db_To_Date(rows.first().value("Date_Sent_To_Outbox"))));
    for (const QSqlRecord& row : rows)
        ListOutbox->Add_Row(Outbox_List_Row(row.value("ID").toLongLong(), Db_Text(row, "ToEmailName"),
                                            Db_Text(row, "ToEmail"), Db_To_Date(row.value("Date_Sent_To_Outbox")),
                                            Db_Text(row, "Subject")));
}

void Outbox_Page::Clear_Outbox_Editor()
{
    for (QLineEdit* box : {txtFrameOutbox_Email, txtFrameOutbox_Date_Due, txtFrameOutbox_ID,
                           txtFrameOutbox_Product, txtFrameOutbox_Subject, txtFrameOutbox_Name})
        box->clear();
    txtFrameOutbox_Message->clear();
    List_Outbox_Attachments->clear();
    Outbox_Shown_Key.clear();
    modified_ = false;
    Enable_Commands();
}

void Outbox_Page::Display_Outgoing_Email(const QString& Key)
{
    const QList<QSqlRecord> rows = Open_List_Recordset(
        QString("SELECT * FROM Outbox WHERE ToEmail = ? AND Date_Sent_To_Outbox = ? AND %1 "
                "ORDER BY ID LIMIT 1")
            .arg(Listed_Types),
        {Get_Key_ID(Key), Key_Date(Get_Key_Tail(Key))});
    if (rows.isEmpty()) {
        // Sent or deleted meanwhile: nothing of it is left to edit.
        Clear_Outbox_Editor();
        return;
    }
    const QSqlRecord& row = rows.first();
    txtFrameOutbox_Name->setText(Db_Text(row, "ToEmailName"));
    txtFrameOutbox_Email->setText(Db_Text(row, "ToEmail"));
    txtFrameOutbox_Subject->setText(Db_Text(row, "Subject"));
    txtFrameOutbox_Message->setPlainText(Db_Text(row, "Message"));
    txtFrameOutbox_Product->setText(Db_Text(row, "Product_Name"));
    const QDateTime due = Db_To_Date(row.value("Date_To_Execute_Event"));
    txtFrameOutbox_Date_Due->setText(due.isValid() ? due.toString(Workflow_Date_Format) : QString());
    txtFrameOutbox_ID->setText(row.value("ID").toString());
    txtFrameOutboxDateSent->setText(Date_Text(row.value("Date_Sent_To_Outbox")));
    Outbox_Shown_Key = Key;

    modified_ = false;
    List_Outbox_Attachments->clear();
    const QList<QSqlRecord> files = Open_List_Recordset(
        "SELECT Attachment_Path FROM Outbox_Attachments WHERE Outbox_ID = ? ORDER BY ID", {row.value("ID")});
    lblOutboxFields->setText(Outbox_Fields_Caption);
    Outbox_Attachments->setVisible(true);
    for (const QSqlRecord& file : files)
        List_Outbox_Attachments->addItem(Db_Text(file, "Attachment_Path"));
    if (List_Outbox_Attachments->count() > 0)
        List_Outbox_Attachments->setCurrentIndex(0);
    Enable_Commands();
}

void Outbox_Page::ListOutbox_ItemClick(List_Item* item)
{
    if (modified_ && !Save_Outbox_Email()) {
        // The edits that could not be stored stay on screen, with their entry.
        if (List_Item* shown = ListOutbox->Find_Key(Outbox_Shown_Key))
            ListOutbox->Select_Item(shown);
        return;
    }
    if (item)
        Display_Outgoing_Email(List_View::Item_Key(item));
}

void Outbox_Page::ListOutbox_ColumnClick(int column)
{
    if (!edits_.Save_Pending_Edits_Outbox_First())
        return;
    ListOutbox->Column_Sort(column);
}

bool Outbox_Page::Save_Outbox_Email()
{
    const qint64 id = txtFrameOutbox_ID->text().toLongLong();
    if (id <= 0) {
        modified_ = false;
        return true;
    }
    if (Row_Being_Sent(id)) {
        // The edits stay in the editor: should it not go, they can be stored then.
        Message_Box("This e-mail is being sent now, as it was before your changes; they were not stored.");
        return false;
    }
    // A file the user picked stays theirs: the entry keeps a copy in the
    // attachment store, which deleting or sending the entry may remove. The
    // copies wait beside the store until their rows are stored, so no file
    // lies in the store without a row.
    const QString store = QDir::cleanPath(Attachments_Folder());
    QStringList paths;
    // The name each file goes out under: a copy made now is named after the
    // user's file, not after the numbered name it may get in the store.
    QStringList names;
    QStringList waiting;
    bool stored = false;
    const auto drop_waiting = [&waiting] {
        for (const QString& copy : std::as_const(waiting))
            Drop_Incoming(copy);
    };
    try {
        for (int i = 0; i < List_Outbox_Attachments->count(); ++i) {
            const QString path = List_Outbox_Attachments->itemText(i);
            if (QDir::cleanPath(QFileInfo(path).absolutePath()) == store) {
                paths << path;
                names << QString();   // the entry's own row names it
                continue;
            }
            const QString copy = Attachment_Free_Name(path);
            try {
                Copy_To_Incoming(path, copy);
            } catch (const File_Error&) {
                drop_waiting();
                Message_Box("Error on Save Outbox Email. Could not copy the attachment: " + path);
                return false;
            }
            waiting << copy;
            paths << copy;
            names << QFileInfo(path).fileName();
        }

        Database db = Open_Database();
        QStringList old_files;
        {
            Database_Transaction transaction(db);
            const int changed = db.Execute(
                "UPDATE Outbox SET ToEmailName = ?, Message = ?, Subject = ?, Product_Name = ? WHERE ID = ?",
                {txtFrameOutbox_Name->text(), txtFrameOutbox_Message->toPlainText(), txtFrameOutbox_Subject->text(),
                 txtFrameOutbox_Product->text(), id});
            if (changed == 0) {
                drop_waiting();
                modified_ = false;
                Message_Box("This e-mail is no longer in the outbox (it has been sent or deleted); the "
                            "changes were not stored.");
                return true;
            }
            // A file kept from before keeps the name it was given, which its
            // stored copy may not bear (another file of that name came first).
            QHash<QString, QString> old_names;
            for (const QSqlRecord& file : db.Select(
                     "SELECT Attachment_Path, Attachment_Name FROM Outbox_Attachments WHERE Outbox_ID = ? "
                     "ORDER BY ID",
                     {id})) {
                old_files << Db_Text(file, "Attachment_Path");
                if (!old_names.contains(old_files.last()))
                    old_names.insert(old_files.last(), Db_Text(file, "Attachment_Name"));
            }
            db.Execute("DELETE FROM Outbox_Attachments WHERE Outbox_ID = ?", {id});
            for (qsizetype i = 0; i < paths.size(); ++i) {
                QString name = names.at(i);
                if (name.isEmpty())
                    name = old_names.value(paths.at(i));
                if (name.isEmpty())
                    name = QFileInfo(paths.at(i)).fileName();
                db.Execute("INSERT INTO Outbox_Attachments (Outbox_ID, Attachment_Name, Attachment_Path) "
                           "VALUES (?, ?, ?)",
                           {id, name, paths.at(i)});
            }
            transaction.Commit();
        }
        stored = true;
        for (const QString& copy : std::as_const(waiting)) {
            try {
                Move_From_Incoming(copy);
            } catch (const File_Error&) {
                // Its row is stored: the copy moves in at the next start.
            }
        }
        for (int i = 0; i < List_Outbox_Attachments->count() && i < paths.size(); ++i)
            List_Outbox_Attachments->setItemText(i, paths.at(i));
        modified_ = false;
        // The store's copies the entry no longer names go; a file of the user's own stays.
        QStringList dropped;
        for (const QString& path : std::as_const(old_files))
            if (!paths.contains(path) && QDir::cleanPath(QFileInfo(path).absolutePath()) == store)
                dropped << path;
        Report_Files_Left(Remove_Unreferenced_Files(db, dropped));
        return true;
    } catch (const Program_Error& e) {
        // Not stored: the edits stay in the editor, and its mark stays set.
        if (!stored)
            drop_waiting();
        Message_Box("Error on Save Outbox Email: " + e.Description());
        return stored;
    }
}

void Outbox_Page::Select_Outbox_Item_At(int& Position)
{
    Select_Row_At(Position);
}

void Outbox_Page::Show_Entry(const QString& Key)
{
    Display_Outgoing_Email(Key);
}

void Outbox_Page::Show_No_Entry()
{
    const QString date_sent = txtFrameOutboxDateSent->text();
    Clear_Outbox_Editor();
    txtFrameOutboxDateSent->setText(date_sent);
}

void Outbox_Page::ToolOutbox_ButtonClick(const QString& Key)
{
    if (Key != "Delete")
        return;
    try {
        const qint64 id = txtFrameOutbox_ID->text().toLongLong();
        if (id <= 0)
            return;
        if (Current_Settings().Confirm_Email_Deletes
            && Message_Box("Delete this outgoing e-mail?", vbOKCancel | vbDefaultButton2) == vbCancel)
            return;
        const QString key = Outbox_Shown_Key;
        if (Entry_Being_Sent(key)) {
            Message_Box("This e-mail is being sent now; it cannot be deleted.");
            return;
        }
        int position = ListOutbox->Position_Of(ListOutbox->Find_Key(key));
        // Every row of that address and posting moment: the list shows them as one.
        Delete_Outbox_Entries({{Get_Key_ID(key), Key_Date(Get_Key_Tail(key))}});
        ListOutbox->Remove_Key(key);
        Select_Outbox_Item_At(position);
        modified_ = false;
    } catch (const Program_Error& e) {
        Message_Box("Error on Tool Outbox: " + e.Description());
    }
}

void Outbox_Page::ToolOutboxAll_ButtonClick(const QString& Key)
{
    if (Key == "MapiSend") {
        Send_Outbox_Through_Mail_Client();
        return;
    }
    if (Key != "DeleteAll")
        return;
    if (!edits_.Save_Pending_Edits_Outbox_First())
        return;
    try {
        if (ListOutbox->Row_Count() == 0)
            return;
        if (Message_Box("Do you want to remove all the messages on the Outbox?", vbYesNo | vbDefaultButton2) != vbYes)
            return;
        if (!Outbox_Row_Being_Sent().isEmpty()) {
            Message_Box("An e-mail of the outbox is being sent now; nothing was deleted. Delete the messages "
                        "once it has gone.");
            return;
        }
        QList<Outbox_Entry> entries;
        for (int position = 1; position <= ListOutbox->Row_Count(); ++position) {
            const QString key = ListOutbox->Key_At(position);
            entries << Outbox_Entry{Get_Key_ID(key), Key_Date(Get_Key_Tail(key))};
        }
        // All or nothing: an entry never goes out without the files it was given.
        Delete_Outbox_Entries(entries, Listed_Types);
        ListOutbox->clear();
        Clear_Outbox_Editor();
    } catch (const Program_Error& e) {
        Message_Box("Error on Tool Outbox All: " + e.Description());
    }
}

void Outbox_Page::Send_Outbox_Through_Mail_Client()
{
    if (!edits_.Save_Pending_Edits_Outbox_First())
        return;
    // The shown entry stays shown unless it is sent (Outbox_Entry_Gone).
    Send_All_Mapi_Messages();
}

void Outbox_Page::ToolOutboxAttachmentActions_ButtonMenuClick(const QString& Key)
{
    Outbox_Attachments->Run_Command(Key);
}

void Outbox_Page::Outbox_Entry_Gone(qint64 Outbox_ID)
{
    if (Outbox_ID > 0 && txtFrameOutbox_ID->text().toLongLong() == Outbox_ID)
        Clear_Outbox_Editor();
}
