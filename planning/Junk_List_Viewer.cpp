/*
 * Edits one database table's single text column as a one-column grid. Form_Load fills the model
 * with one item per row, keeping the row's ID and its stored text in item roles, and can add a
 * trailing blank row for new entries. Each edit reaches Entry_Changed through the model's
 * itemChanged signal, which checks the text and writes it by ID. The writing_ flag tells
 * Entry_Changed to ignore changes the code makes itself. The Delete key is caught by an event
 * filter on the grid and removes the current entry from the table and then from the model.
 */
#include "planning/Junk_List_Viewer.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "core/Data_Access.h"
#include "core/Shared_Routines.h"
#include "planning/Data_Grid.h"
#include "planning/Planning_Common.h"
#include "platform/Dialogs.h"

namespace {

// The entry's key and the text it has in the table.
const int Id_Role = Qt::UserRole;
// The stored text is what the table holds, so an edit can be compared with it and undone by
// Restore.
const int Stored_Role = Qt::UserRole + 1;

} // namespace

Junk_List_Viewer::Junk_List_Viewer(QWidget* parent, const QString& name, const QString& caption,
                                   const QString& label, const QString& grid_caption, const QString& table,
                                   const QString& column, int column_twips, int longest, bool adds_entries)
    : QWidget(parent, Qt::Window)
    , table_(table)
    , column_(column)
    , longest_(longest)
    , adds_entries_(adds_entries)
{
    setObjectName(name);
    setWindowTitle(caption);
    Close_On_Escape(this);
    auto* layout = new QVBoxLayout(this);
    model_ = new QStandardItemModel(this);
    // The grid has a single column, named after the table column, with the given width in twips.
    DataGrid1 = Add_Data_Grid(layout, label, grid_caption, {{column, column_twips}}, model_);
    DataGrid1->setToolTip(adds_entries ? "Type a new entry in the last row; the Delete key removes the selected entry."
                                       : "Type over an entry to change it; the Delete key removes the selected entry.");
    // AnyKeyPressed lets typing start an edit in the current cell without a double click.
    DataGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                               | QAbstractItemView::AnyKeyPressed);
    DataGrid1->installEventFilter(this);
    // Looked up by object name among the window's children; it stays null if no such label exists.
    Label1 = findChild<QLabel*>("Label1");
    connect(model_, &QStandardItemModel::itemChanged, this, &Junk_List_Viewer::Entry_Changed);
    // Twips over ten, plus room for the frame. For example, 3000 twips gives 420 pixels, and
    // anything under 2000 twips gives the 320 minimum.
    resize(qMax(320, column_twips / 10 + 120), 420);
}

Junk_List_Viewer::~Junk_List_Viewer()
{
    // A cell still being typed in hands its text over as the grid goes: no
    // entry is written by a window half gone.
    model_->disconnect(this);
}

void Junk_List_Viewer::Form_Load()
{
    // Any itemChanged raised while the rows are rebuilt must not be taken for a user edit.
    writing_ = true;
    model_->removeRows(0, model_->rowCount());
    try {
        for (const QSqlRecord& row : Open_Database().Select("SELECT ID, " + column_ + " FROM " + table_
                                                            + " ORDER BY " + column_ + ", ID")) {
            auto* item = new QStandardItem(Null_To_Empty(row.value(1)));
            item->setData(row.value(0), Id_Role);
            item->setData(item->text(), Stored_Role);
            model_->appendRow(item);
            // A blank vertical header keeps the "*" for the new-entry row only.
            model_->setVerticalHeaderItem(model_->rowCount() - 1, new QStandardItem(""));
        }
    } catch (const Program_Error& e) {
        Message_Box("Error on reading the list: " + e.Description());
    }
    // Counted before the new-entry row is added, so List_Read gets only the stored entries. After
    // a read error that is zero.
    const int entries = model_->rowCount();
    Add_New_Entry_Row();
    writing_ = false;
    DataGrid1->setCurrentIndex(model_->index(0, 0));
    List_Read(entries);
}

void Junk_List_Viewer::Add_New_Entry_Row()
{
    if (!adds_entries_)
        return;
    // This is called both with writing_ already set (from Form_Load and Entry_Changed) and without
    // it, so the old value is put back rather than cleared.
    const bool was_writing = writing_;
    writing_ = true;
    model_->appendRow(new QStandardItem(""));
    model_->setVerticalHeaderItem(model_->rowCount() - 1, new QStandardItem("*"));
    writing_ = was_writing;
}

bool Junk_List_Viewer::Is_New_Entry_Row(int row) const
{
    return adds_entries_ && row == model_->rowCount() - 1;
}

void Junk_List_Viewer::Restore(QStandardItem* item)
{
    writing_ = true;
    item->setText(item->data(Stored_Role).toString());
    writing_ = false;
}

void Junk_List_Viewer::Entry_Changed(QStandardItem* item)
{
    // Changes that leave the text as stored, such as the code's own setData calls on other roles,
    // are ignored.
    if (writing_ || item->text() == item->data(Stored_Role).toString())
        return;
    const bool is_new = Is_New_Entry_Row(item->row());
    QString value = item->text();
    // For example, with longest_ 5, "Spam Inc" is cut to "Spam ".
    if (longest_ > 0)
        value = value.left(longest_);
    if (value.trimmed().isEmpty()) {
        // A new-entry row left blank is put back silently; clearing a stored entry needs the
        // message.
        if (!is_new)
            Message_Box("An empty entry cannot be stored. Use the Delete key to remove the entry.");
        Restore(item);
        return;
    }
    // On the new-entry row this is null. With "ID IS NOT ?" given null, every row is then
    // compared.
    QVariant id = item->data(Id_Role);
    try {
        Database db = Open_Database();
        // The column compares without regard to case, as the import's look-ups do.
        if (!db.Select_First("SELECT ID FROM " + table_ + " WHERE " + column_ + " = ? AND ID IS NOT ?",
                             {value, id})
                 .isEmpty()) {
            Message_Box(value + " is already in the list.");
            Restore(item);
            return;
        }
        // Insert returns the new row's ID, which is kept in the item below so later edits update
        // that row.
        if (is_new)
            id = db.Insert("INSERT INTO " + table_ + " (" + column_ + ") VALUES (?)", {value});
        else
            db.Execute("UPDATE " + table_ + " SET " + column_ + " = ? WHERE ID = ?", {value, id});
    } catch (const Program_Error& e) {
        Message_Box("Error on saving the entry: " + e.Description());
        Restore(item);
        return;
    }
    // Setting any of the item's data reports it changed again.
    writing_ = true;
    item->setData(id, Id_Role);
    item->setText(value);
    item->setData(value, Stored_Role);
    if (is_new) {
        // The row written becomes an ordinary entry, and a fresh "*" row is added under it.
        model_->setVerticalHeaderItem(item->row(), new QStandardItem(""));
        Add_New_Entry_Row();
    }
    writing_ = false;
}

void Junk_List_Viewer::Delete_Current_Entry()
{
    const QModelIndex current = DataGrid1->currentIndex();
    if (!current.isValid() || Is_New_Entry_Row(current.row()))
        return;
    QStandardItem* item = model_->item(current.row());
    // The stored text is named, not any text still being typed in the cell.
    if (Message_Box("Do you want to Delete " + item->data(Stored_Role).toString() + "?", vbYesNo | vbDefaultButton2,
                    windowTitle())
        != vbYes)
        return;
    try {
        Open_Database().Execute("DELETE FROM " + table_ + " WHERE ID = ?", {item->data(Id_Role)});
    } catch (const Program_Error& e) {
        Message_Box("Error on deleting the entry: " + e.Description());
        return;
    }
    // The row leaves the model only after the database delete succeeded.
    model_->removeRow(current.row());
}

bool Junk_List_Viewer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DataGrid1 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // A cell being edited has the keyboard itself: the key reaches the grid only outside it.
        Delete_Current_Entry();
        // The key is consumed, so the grid does nothing more with it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
