/*
 * A base dialog that lists the non-empty values of one column of a lookup table and deletes the
 * selected value after asking. The table and column names are joined into the SQL text, and
 * subclasses give them through the protected constructor. Closing by OK, Escape or the close box
 * passes through done, and destruction passes through the destructor. Both set
 * Delete_Dialog_Closed, so an opener waiting on that flag goes on.
 */
#include "mainwindow/dialogs/Lookup_Delete_Dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Data_Access.h"
#include "core/GlobalVariables.h"
#include "core/Shared_Routines.h"
#include "platform/Dialogs.h"

Lookup_Delete_Dialog::Lookup_Delete_Dialog(QWidget* parent, const QString& caption, const QString& label,
                                           const QString& list_name, const QString& delete_caption,
                                           const QString& table, const QString& column)
    : QDialog(parent)
    , table_(table)
    , column_(column)
{
    setWindowTitle(caption);
    setModal(true);
    resize(320, 300);
    auto* layout = new QVBoxLayout(this);
    List = new QListWidget;
    List->setObjectName(list_name);
    Label1 = new QLabel(label);
    Label1->setObjectName("Label1");
    Label1->setBuddy(List);
    layout->addWidget(Label1);
    layout->addWidget(List, 1);
    Delete_Title = new QPushButton(delete_caption);
    Delete_Title->setObjectName("Delete_Title");
    auto* buttons = new QDialogButtonBox;
    OK = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    OK->setObjectName("OK");
    OK->setDefault(true);
    // The delete button stays by the list, apart from the dialog's own button.
    auto* row = new QHBoxLayout;
    row->addWidget(Delete_Title);
    row->addWidget(buttons, 1);
    layout->addLayout(row);
    connect(Delete_Title, &QPushButton::clicked, this, &Lookup_Delete_Dialog::Delete_Title_Click);
    connect(buttons, &QDialogButtonBox::accepted, this, &Lookup_Delete_Dialog::OK_Click);
    Load();
}

void Lookup_Delete_Dialog::Load()
{
    try {
        const QList<QSqlRecord> rows =
            Open_Database().Select("SELECT " + column_ + " FROM " + table_ + " ORDER BY rowid");
        for (const QSqlRecord& row : rows) {
            const QString value = Null_To_Empty(row.value(0));
            if (!value.isEmpty())
                List->addItem(value);
        }
    } catch (const Program_Error& e) {
        Message_Box("Error on reading the list: " + e.Description());
    }
    // The first row is made current so Delete acts on something; with an empty list the button is
    // disabled instead.
    if (List->count() > 0)
        List->setCurrentRow(0);
    Delete_Title->setEnabled(List->count() > 0);
}

void Lookup_Delete_Dialog::Delete_Title_Click()
{
    QListWidgetItem* selected = List->currentItem();
    if (!selected)
        return;
    const QString item = selected->text();
    // vbDefaultButton2 makes No the default answer.
    if (Message_Box("Do you want to Delete " + item + "?", vbYesNo | vbDefaultButton2, "Delete Title") != vbYes)
        return;
    try {
        // Deletes every row of the table holding this text, not only one.
        Open_Database().Execute("DELETE FROM " + table_ + " WHERE " + column_ + " = ?", {item});
    } catch (const Program_Error& e) {
        Message_Box("Error on deleting from the list: " + e.Description());
        return;
    }
    // The list row goes only after the database delete succeeded. takeItem hands back the item,
    // which is then deleted here.
    delete List->takeItem(List->row(selected));
    if (List->count() > 0)
        List->setCurrentRow(0);
    // Nothing left to delete.
    Delete_Title->setEnabled(List->count() > 0);
}

// Also set here, for a dialog destroyed without passing through done.
Lookup_Delete_Dialog::~Lookup_Delete_Dialog()
{
    GlobalVariables::Delete_Dialog_Closed = true;
}

void Lookup_Delete_Dialog::OK_Click()
{
    accept();
}

void Lookup_Delete_Dialog::done(int result)
{
    // OK, Escape and the window's close box all end the opener's wait.
    GlobalVariables::Delete_Dialog_Closed = true;
    QDialog::done(result);
}
