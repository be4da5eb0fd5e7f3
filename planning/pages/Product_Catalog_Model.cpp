/*
 * Holds the product table in memory, one Row of Column_Count values per product, with one more
 * empty row after them in catalog use where a new product's name is typed. Each edit goes through
 * setData, which checks the value for its column and then does one of two things: it refuses,
 * leaving a reason in refusal for the caller to read after the call, or it writes the database
 * first and updates the cached row only after that. Each change it stores is sent out through
 * Engine_Notices, and the handlers here apply changes sent from other models, so two grids over
 * the same table stay in step. Reload replaces every row with the table read again in name order.
 */
#include "planning/pages/Product_Catalog_Model.h"

#include <QLocale>
#include <algorithm>
#include <iterator>

#include "core/Data_Access.h"
#include "core/Engine_Notifier.h"
#include "core/Inventory.h"
#include "core/Shared_Routines.h"
#include "planning/Planning_Common.h"
#include "platform/Dialogs.h"

namespace {

// Indexed by Column. The names are also the SQL column names in Write_Field and the field names
// carried by notices, so their order must match Catalog_Select.
const char* const Field_Names[Product_Catalog_Model::Column_Count] = {
    "ID", "Product", "Part_Number", "Description", "Price", "Selected", "Order"};

const char* const Rename_With_Steps_Text =
    "There is a Workflow Series of events tied to this product name.\r\n"
    "To Change the name, you must first remove all the events and then change.\r\n"
    "Press Esc to cancel the change.";
const char* const Delete_With_Steps_Text =
    "You must remove this product's Workflow Procedures in order to delete it.";
const char* const No_Name_Text = "Enter a name for the product.";
// The grid's columns as stored, in Column order.
const char* const Catalog_Select =
    "SELECT ID, Product, Part_Number, Description, Price, Selected, \"Order\" FROM Products";
const char* const Delete_With_Inventory_Text =
    "This product has vehicles in the inventory. Delete them in the Inventory Listing before you delete the product.";

// True when any Events row carries this product name, whatever its event.
bool Has_Workflow_Steps(Database& db, const QString& product)
{
    return !db.Select_First("SELECT ID FROM Events WHERE Product = ?", {product}).isEmpty();
}

} // namespace

// Null or empty prices show as empty text; others show with two decimals, e.g. 12500 gives
// "12500.00".
QString Product_Price_Text(const QVariant& Price)
{
    if (Is_Null(Price) || Price.toString().isEmpty())
        return QString();
    return QString::number(Price.toDouble(), 'f', 2);
}

Product_Catalog_Model::Product_Catalog_Model(Use kind, QObject* parent)
    : QAbstractTableModel(parent)
    , use(kind)
{
    // Another grid's rename shows here too (the quote window's grid beside the catalog's).
    connect(&Engine_Notices(), &Engine_Notifier::Product_Name_Changed, this,
            &Product_Catalog_Model::Product_Name_Changed);
    connect(&Engine_Notices(), &Engine_Notifier::Product_Field_Changed, this,
            &Product_Catalog_Model::Product_Field_Changed);
    connect(&Engine_Notices(), &Engine_Notifier::Product_Deleted, this, &Product_Catalog_Model::Product_Deleted);
    connect(&Engine_Notices(), &Engine_Notifier::Product_Added, this, &Product_Catalog_Model::Product_Added);
}

// Linear search of the cached rows by ID; -1 when the product is not shown here.
int Product_Catalog_Model::Row_Of(qint64 id) const
{
    for (int row = 0; row < rows.size(); ++row)
        if (rows.at(row).values[ID].toLongLong() == id)
            return row;
    return -1;
}

void Product_Catalog_Model::Product_Name_Changed(qint64 id, const QString& name)
{
    Product_Field_Changed(id, Field_Names[Product], name);
}

void Product_Catalog_Model::Product_Field_Changed(qint64 id, const QString& field, const QVariant& value)
{
    // std::find yields the end when the name is unknown, which gives Column_Count and is turned
    // away below; "Price" gives 4.
    const int column = int(std::find(std::begin(Field_Names), std::end(Field_Names), field) - std::begin(Field_Names));
    // A quote's ticks and order are its own.
    if (column >= Column_Count || (use == Use::Quote && (column == Selected || column == Order)))
        return;
    const int row = Row_Of(id);
    // The equality check ends the echo of this model's own Write_Field and Rename_Product notices,
    // whose values are already cached.
    if (row < 0 || rows.at(row).values[column] == value)
        return;
    rows[row].values[column] = value;
    Q_EMIT dataChanged(index(row, column), index(row, column));
}

void Product_Catalog_Model::Product_Deleted(qint64 id)
{
    const int row = Row_Of(id);
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    rows.removeAt(row);
    endRemoveRows();
}

// This model's own Add_Product notice stops here, since the row is already present.
void Product_Catalog_Model::Product_Added(qint64 id)
{
    if (Row_Of(id) >= 0)
        return;
    const QSqlRecord record = Read_Product(id);
    if (record.isEmpty())
        return;
    // Appended after the stored rows, so in catalog use it lands just above the new-product row;
    // it is put in name order only by the next Reload.
    const int at = int(rows.size());
    beginInsertRows(QModelIndex(), at, at);
    rows << From_Record(record);
    endInsertRows();
}

Product_Catalog_Model::Row Product_Catalog_Model::From_Record(const QSqlRecord& record)
{
    Row row;
    // An empty record gives a row of null values.
    for (int column = 0; column < Column_Count && !record.isEmpty(); ++column)
        row.values[column] = record.value(column);
    return row;
}

QSqlRecord Product_Catalog_Model::Read_Product(qint64 id)
{
    try {
        // A read failure is swallowed and returns an empty record.
        return Open_Database().Select_First(QString(Catalog_Select) + " WHERE ID = ?", {id});
    } catch (const std::exception&) {
        // Stored all the same; the next show reads it.
        return QSqlRecord();
    }
}

// The raw cached value, without the display conversion of data(); null for a row or column out of
// range.
QVariant Product_Catalog_Model::Stored(int row, Column column) const
{
    if (row < 0 || row >= rows.size() || column < 0 || column >= Column_Count)
        return QVariant();
    return rows.at(row).values[column];
}

// On a read failure the error is shown, the grid is still reset to no stored rows, and false is
// returned.
bool Product_Catalog_Model::Reload()
{
    QList<QSqlRecord> records;
    bool read = true;
    try {
        records = Open_Database().Select(QString(Catalog_Select) + " ORDER BY Product");
    } catch (const std::exception& e) {
        Show_Planning_Error("Product Catalog", e);
        read = false;
    }
    beginResetModel();
    rows.clear();
    for (const QSqlRecord& record : records)
        rows << From_Record(record);
    endResetModel();
    return read;
}

int Product_Catalog_Model::rowCount(const QModelIndex& parent) const
{
    // One extra row past the stored ones in catalog use only; the quote grid has none.
    return parent.isValid() ? 0 : int(rows.size()) + (use == Use::Catalog ? 1 : 0);
}

int Product_Catalog_Model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Column_Count;
}

QVariant Product_Catalog_Model::data(const QModelIndex& index, int role) const
{
    // The new-product row shows nothing in any role.
    if (!index.isValid() || Is_New_Row(index.row()))
        return QVariant();
    const QVariant& value = rows.at(index.row()).values[index.column()];
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return index.column() == Price ? QVariant(Product_Price_Text(value)) : QVariant(Null_To_Empty(value));
    // Only the quote's Selected column has a check box; "Yes" in any case ticks it.
    if (role == Qt::CheckStateRole && use == Use::Quote && index.column() == Selected)
        return Null_To_Empty(value).compare("Yes", Qt::CaseInsensitive) == 0 ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::TextAlignmentRole && (index.column() == Price || index.column() == Order))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

QVariant Product_Catalog_Model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < Column_Count ? QVariant(QString(Field_Names[section])) : QVariant();
    // The row where a new product is typed.
    return Is_New_Row(section) ? QVariant(QString("*")) : QVariant(section + 1);
}

Qt::ItemFlags Product_Catalog_Model::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (use == Use::Quote) {
        // A quote ticks products and orders them; names are the catalog's.
        if (index.column() == Selected)
            return flags | Qt::ItemIsUserCheckable;
        // In a quote, ID and Product are read-only, Selected only takes ticks, and the other
        // columns take typed text.
        return index.column() == ID || index.column() == Product ? flags : flags | Qt::ItemIsEditable;
    }
    // A new product starts with its name; its other fields follow once it is stored.
    if (index.column() != ID && (!Is_New_Row(index.row()) || index.column() == Product))
        flags |= Qt::ItemIsEditable;
    return flags;
}

// The reason stays until the next setData clears it. A false return with no reason means a
// database error that has already been shown, or a cell that takes no edit.
bool Product_Catalog_Model::Refuse(const QString& reason)
{
    refusal = reason;
    return false;
}

bool Product_Catalog_Model::setData(const QModelIndex& index, const QVariant& value, int role)
{
    refusal.clear();
    // The tick path: Checked stores "Yes", anything else stores "No".
    if (role == Qt::CheckStateRole && index.isValid() && (flags(index) & Qt::ItemIsUserCheckable)) {
        const bool ticked = value.toInt() == Qt::Checked;
        return Write_Field(index.row(), index.column(), QString(ticked ? "Yes" : "No"));
    }
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const QString text = value.toString();
    if (Is_New_Row(index.row()))
        return text.trimmed().isEmpty() ? Refuse(No_Name_Text) : Add_Product(text);
    if (index.column() == Product)
        return Rename_Product(index.row(), text);

    QVariant stored = text;
    switch (index.column()) {
    case Price: {
        // "$12,500.00" becomes "12500.00" and then 12500; empty text stores null.
        QString number = text.trimmed();
        number.remove('$').remove(',');
        bool ok = true;
        const double price = number.toDouble(&ok);
        if (number.isEmpty())
            stored = QVariant();
        else if (!ok)
            return Refuse("Enter the price as a number, for example 12500.00.");
        else
            stored = price;
        break;
    }
    case Selected:
        // Only Yes or No, trimmed and in any case, are taken; they are stored capitalised.
        if (text.trimmed().compare("Yes", Qt::CaseInsensitive) == 0)
            stored = QString("Yes");
        else if (text.trimmed().compare("No", Qt::CaseInsensitive) == 0)
            stored = QString("No");
        else
            return Refuse("Selected takes Yes or No.");
        break;
    case Order: {
        int order = 0;
        // Bounds 0 to 999999999 are passed to Read_Whole_Number; " 42" is stored as 42 if that
        // routine accepts it.
        if (!Read_Whole_Number(text, 0, 999999999, &order))
            return Refuse("Order takes a whole number of 0 or more.");
        stored = order;
        break;
    }
    default: break;
    }
    return Write_Field(index.row(), index.column(), stored);
}

bool Product_Catalog_Model::Name_Taken(const QString& name, qint64 id)
{
    // Matches another product with this exact name, leaving out the row with the given ID.
    return !Open_Database().Select_First("SELECT ID FROM Products WHERE Product = ? AND ID <> ?", {name, id}).isEmpty();
}

bool Product_Catalog_Model::Add_Product(const QString& name)
{
    qint64 id = 0;
    try {
        if (Name_Taken(name, 0))
            return Refuse("There is already a product named " + name + ".");
        // Only the name is inserted; the other fields start as the database gives them.
        id = Open_Database().Insert("INSERT INTO Products (Product) VALUES (?)", {name});
    } catch (const std::exception& e) {
        Show_Planning_Error("Add Product", e);
        return false;
    }
    const QSqlRecord record = Read_Product(id);
    Row row = From_Record(record);
    // If the stored row cannot be read back, the cached row still gets its ID and name so later
    // edits reach it.
    if (record.isEmpty()) {
        row.values[ID] = id;
        row.values[Product] = name;
    }
    // The index of the new-product row, taken before the append, becomes the new product's row.
    const int at = int(rows.size());
    // The new row becomes the product's; a fresh new row opens below it.
    rows << row;
    // This row and its header ("*" becoming a number) are refreshed, and an empty new-product row
    // is then inserted below it at at + 1.
    Q_EMIT dataChanged(index(at, 0), index(at, Column_Count - 1));
    Q_EMIT headerDataChanged(Qt::Vertical, at, at);
    beginInsertRows(QModelIndex(), at + 1, at + 1);
    endInsertRows();
    Q_EMIT Products_Changed();
    // Other models append the product through Product_Added.
    Q_EMIT Engine_Notices().Product_Added(id);
    return true;
}

bool Product_Catalog_Model::Rename_Product(int row, const QString& name)
{
    const qint64 id = rows.at(row).values[ID].toLongLong();
    const QString old_name = Null_To_Empty(rows.at(row).values[Product]);
    // An unchanged name counts as stored without touching the database.
    if (name == old_name)
        return true;
    if (name.trimmed().isEmpty())
        return Refuse(No_Name_Text);
    // A blank old name is carried to no other table, since contacts without a product are not this
    // product's.
    const bool carried = !old_name.trimmed().isEmpty();
    try {
        Database db = Open_Database();
        // The check uses the old name, since the events are tied to it.
        if (Has_Workflow_Steps(db, old_name))
            return Refuse(Rename_With_Steps_Text);
        if (Name_Taken(name, id))
            return Refuse("There is already a product named " + name + ".");
        // Its contacts stay in their workflow and product group, its
        // history keeps counting towards their workflow position. A product
        // without a name has none of its own: an empty product is no product.
        Database_Transaction transaction(db);
        db.Execute("UPDATE Products SET Product = ? WHERE ID = ?", {name, id});
        if (carried) {
            db.Execute("UPDATE Contacts SET Product = ? WHERE Product = ?", {name, old_name});
            db.Execute("UPDATE Outbox SET Product_Name = ? WHERE Product_Name = ?", {name, old_name});
            db.Execute("UPDATE Eventhistory SET Event_Product = ? WHERE Event_Product = ?", {name, old_name});
        }
        transaction.Commit();
    } catch (const std::exception& e) {
        Show_Planning_Error("Rename Product", e);
        return false;
    }
    // The cache changes only after the commit; on any refusal or error above it keeps the old
    // name.
    rows[row].values[Product] = name;
    Q_EMIT dataChanged(index(row, Product), index(row, Product));
    // Product_Renamed is sent only when other tables were updated.
    if (carried)
        Q_EMIT Product_Renamed(old_name, name);
    Q_EMIT Products_Changed();
    Q_EMIT Engine_Notices().Product_Name_Changed(id, name);
    return true;
}

bool Product_Catalog_Model::Write_Field(int row, int column, const QVariant& value)
{
    try {
        // The column name is quoted because Order is an SQL keyword.
        Open_Database().Execute(QString("UPDATE Products SET \"%1\" = ? WHERE ID = ?").arg(Field_Names[column]),
                                {value, rows.at(row).values[ID]});
    } catch (const std::exception& e) {
        Show_Planning_Error("Product Catalog", e);
        return false;
    }
    rows[row].values[column] = value;
    Q_EMIT dataChanged(index(row, column), index(row, column));
    // The value is sent as stored (a double for Price, an int for Order), which is the form other
    // models compare against.
    Q_EMIT Engine_Notices().Product_Field_Changed(rows.at(row).values[ID].toLongLong(), Field_Names[column], value);
    return true;
}

bool Product_Catalog_Model::Delete_Product(int row)
{
    // A quote never deletes, and the new-product row holds nothing to delete.
    if (row < 0 || Is_New_Row(row) || use == Use::Quote)
        return false;
    const qint64 id = rows.at(row).values[ID].toLongLong();
    const QString name = Null_To_Empty(rows.at(row).values[Product]);
    try {
        Database db = Open_Database();
        QString question = "Are you sure you want to delete this Product?";
        // Contacts without a product are not this nameless product's.
        const int contacts = name.trimmed().isEmpty()
                                 ? 0
                                 : db.Scalar("SELECT count(*) FROM Contacts WHERE Product = ?", {name}).toInt();
        if (contacts > 0)
            question += "\r\n\r\n" + QString::number(contacts) +
                        (contacts == 1 ? " contact still has " : " contacts still have ") + name +
                        " as product: they keep it, but no workflow runs for them any more.";
        // Cancel is the default button; anything but OK stops the delete.
        if (Message_Box(question, vbOKCancel | vbDefaultButton2, "Delete Product") != vbOK)
            return false;
        // The workflow and inventory checks come after the question, each with its own message.
        if (Has_Workflow_Steps(db, name)) {
            Message_Box(Delete_With_Steps_Text);
            return false;
        }
        // Its vehicles would be left under no product.
        if (Product_Has_Inventory(name)) {
            Message_Box(Delete_With_Inventory_Text);
            return false;
        }
        db.Execute("DELETE FROM Products WHERE ID = ?", {id});
    } catch (const std::exception& e) {
        Show_Planning_Error("Delete Product", e);
        return false;
    }
    // The row leaves the grid only after the database delete succeeds.
    beginRemoveRows(QModelIndex(), row, row);
    rows.removeAt(row);
    endRemoveRows();
    Q_EMIT Products_Changed();
    // Other models drop the row through Product_Deleted; this one no longer finds it.
    Q_EMIT Engine_Notices().Product_Deleted(id);
    return true;
}
