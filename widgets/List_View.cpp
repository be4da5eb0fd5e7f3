/*
 * A flat list view on QTreeView whose rows are found by a string key. Each row keeps its key and
 * column texts packed into one string with length prefixes; its bold and coloured columns are bit
 * sets, and its icon and brush are numbers into tables the model holds once. List_Rows keeps the
 * rows in order, with a Key_Index hash table over their keys. Make_Rows builds rows apart from the
 * list, and Add_Made_Rows merges them in, dropping keys already listed. Sorting is stable on one
 * column's text, and column widths given in twips are fitted to the viewport until the user drags
 * a border.
 */
#include "widgets/List_View.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>
#include <functional>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "widgets/Image_List.h"

namespace {

// List columns are given in twips; a tenth of them gives widths that fit
// their texts at the usual font sizes.
int Twips_To_Pixels(int twips)
{
    // The floor of 2 matches the header's minimum section size set in the constructor. Example:
    // 1500 twips give 150 pixels.
    return qMax(2, twips / 10);
}

// A length prefix of this value marks a long field. Two more characters then hold its length, high
// half first.
constexpr char16_t Long_Field = 0xFFFF;

qsizetype Field_Room(QStringView field)
{
    // A field of 5 characters needs 6; one of 70000 characters needs 70003.
    return field.size() + (field.size() < Long_Field ? 1 : 3);
}

// Writes the field's length and characters at; past them.
QChar* Put_Field(QChar* at, QStringView field)
{
    const qsizetype size = field.size();
    // Example: length 5 is written as the single character 5. Length 70000 is written as 0xFFFF,
    // then 1, then 4464, since 70000 = 65536 + 4464.
    if (size < Long_Field) {
        *at++ = QChar(char16_t(size));
    } else {
        *at++ = QChar(Long_Field);
        *at++ = QChar(char16_t(size >> 16));
        *at++ = QChar(char16_t(size & 0xFFFF));
    }
    std::copy(field.begin(), field.end(), at);
    return at + size;
}

// The fields laid out as List_Item keeps them, in one allocation of their size.
QString Packed_Fields(QStringView key, const QStringList& texts)
{
    // The sizes are summed first so the string is allocated once and filled in place. The key is
    // field 0 and the texts are fields 1 on, so Field(column) is that column's text.
    qsizetype room = Field_Room(key);
    for (const QString& text : texts)
        room += Field_Room(text);
    // Leaving the string uninitialised is sound because the Field_Room sums equal the characters
    // Put_Field writes, so every character is set.
    QString fields(room, Qt::Uninitialized);
    QChar* at = Put_Field(fields.data(), key);
    for (const QString& text : texts)
        at = Put_Field(at, text);
    return fields;
}

// Marks of a row's columns, one bit each; a list has fewer columns than bits.
constexpr int Marked_Columns = 16;

quint16 Column_Bits(const QList<int>& columns)
{
    // Columns outside 0 to 15 are ignored. Example: columns {1, 3} give binary 1010, that is 10.
    quint16 bits = 0;
    for (int column : columns)
        if (column >= 0 && column < Marked_Columns)
            bits |= quint16(1u << column);
    return bits;
}

} // namespace

// The rows by their keys: open addressing over slots that hold each key's
// hash beside its row, so neither a look-up nor a growth visits the rows
// whose hashes differ, and no row costs an allocation of its own.
class Key_Index {
public:
    size_t Size() const { return count_; }

    List_Item* Find(QStringView key) const
    {
        // Linear probing from the key's home slot. An empty slot ends the search, because Insert
        // fills the first free slot and Erase closes gaps. The loop always meets an empty slot,
        // since at most four fifths of the slots are used. Hashes are compared before the keys to
        // skip most string comparisons.
        if (slots_.empty())
            return nullptr;
        const size_t hash = qHash(key);
        for (size_t i = hash & Mask();; i = (i + 1) & Mask()) {
            const Slot& slot = slots_[i];
            if (!slot.item)
                return nullptr;
            if (slot.hash == hash && slot.item->Key() == key)
                return slot.item;
        }
    }

    // Adds the row unless its key is in already; the row that holds the key.
    List_Item* Insert(List_Item* item)
    {
        // Grows before the table would pass four fifths full. An empty table gets 16 slots on the
        // first insert; 16 slots hold 12 rows, and the 13th (13 × 5 = 65 > 64) doubles the table
        // to 32.
        if ((count_ + 1) * 5 > slots_.size() * 4)
            Grow(std::max<size_t>(16, slots_.size() * 2));
        const size_t hash = qHash(item->Key());
        size_t i = hash & Mask();
        // A key already present returns its holder and leaves the table unchanged. Callers compare
        // the result with the item to learn whether it went in.
        for (; slots_[i].item; i = (i + 1) & Mask())
            if (slots_[i].hash == hash && slots_[i].item->Key() == item->Key())
                return slots_[i].item;
        slots_[i] = {hash, item};
        ++count_;
        return item;
    }

    void Erase(const List_Item* item)
    {
        if (slots_.empty())
            return;
        // The row is found by pointer, not by key equality, so only that exact row is removed. A
        // row not in the table leaves the table unchanged.
        size_t i = qHash(item->Key()) & Mask();
        for (; slots_[i].item != item; i = (i + 1) & Mask())
            if (!slots_[i].item)
                return;
        // The rows after it in its run move back, each no further than its own place.
        for (size_t j = (i + 1) & Mask(); slots_[j].item; j = (j + 1) & Mask()) {
            const size_t home = slots_[j].hash & Mask();
            // The row at j may fill the gap at i only if its home slot is not in the cyclic range
            // (i, j]; otherwise it would sit before its home, where a search could not reach it.
            // Example with 16 slots and the gap at 14: a row at 1 whose home is 15 stays put,
            // while one whose home is 13 moves to 14 and slot 1 becomes the gap.
            const bool between = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (!between) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        slots_[i] = {};
        --count_;
    }

    void Reserve(size_t count)
    {
        // Picks the smallest power of two, at least 16, that keeps the count within four fifths.
        // Example: 100 rows give 128 slots, since 64 × 4 = 256 < 500 but 128 × 4 = 512 ≥ 500. It
        // only ever grows the table.
        size_t size = 16;
        while (size * 4 < count * 5)
            size *= 2;
        if (size > slots_.size())
            Grow(size);
    }

    void Clear()
    {
        // Swapping with an empty vector frees the memory, which clear() would keep.
        std::vector<Slot>().swap(slots_);
        count_ = 0;
    }

    void Swap(Key_Index& other)
    {
        slots_.swap(other.slots_);
        std::swap(count_, other.count_);
    }

private:
    struct Slot {
        size_t hash = 0;
        List_Item* item = nullptr;
    };

    // Valid only on a non-empty table, whose size is a power of two. Every caller checks for
    // emptiness first or grows the table first.
    size_t Mask() const { return slots_.size() - 1; }

    void Grow(size_t size)
    {
        // After the swap, slots_ is the new empty table, so Mask() uses the new size. The stored
        // hashes are reused, so no key is hashed again.
        std::vector<Slot> old(size);
        old.swap(slots_);
        for (const Slot& slot : old) {
            if (!slot.item)
                continue;
            size_t i = slot.hash & Mask();
            while (slots_[i].item)
                i = (i + 1) & Mask();
            slots_[i] = slot;
        }
    }

    std::vector<Slot> slots_;   // a power of two of them, at most four fifths used
    size_t count_ = 0;
};

// The rows in their order, and an index of them by key.
struct List_Rows {
    List_Rows() = default;
    // Copying is removed because the rows are owned as raw pointers, and two copies would each
    // delete them.
    List_Rows(const List_Rows&) = delete;
    List_Rows& operator=(const List_Rows&) = delete;
    ~List_Rows() { Delete_All(); }

    List_Item* Find(QStringView key) const { return keys.Find(key); }
    void Delete_All()
    {
        // The index points at these rows, so it is cleared together with them.
        for (List_Item* item : items)
            delete item;
        std::vector<List_Item*>().swap(items);
        keys.Clear();
    }

    std::vector<List_Item*> items;   // owned
    Key_Index keys;
};

// The list's rows as a table: the texts by column from 1 on, the key and the
// icon in column 0, bold and highlight marks by column.
class List_Model : public QAbstractTableModel {
public:
    // The changed callback is how a row's edits reach the view for redrawing. The highlight brush
    // colours the columns a List_Row marks as highlighted.
    List_Model(QObject* parent, const QBrush& highlight, std::function<void(const List_Item*)> changed)
        : QAbstractTableModel(parent)
        , highlight_(highlight)
        , changed_(std::move(changed))
    {
        bold_font_.setBold(true);
    }

    // The sort order of rows by a column's text; equal texts are not before each other.
    struct Before {
        Before(int column, Qt::SortOrder order)
            : column_(column)
            , ascending_(order == Qt::AscendingOrder)
        {
        }
        bool operator()(const List_Item* a, const List_Item* b) const
        {
            // Texts compare by character codes, not by locale. Descending order swaps the
            // arguments rather than negating the result, so equal texts stay unordered and stable
            // sorting keeps their order.
            return ascending_ ? a->Text_View(column_) < b->Text_View(column_)
                              : b->Text_View(column_) < a->Text_View(column_);
        }
        int column_;
        bool ascending_;
    };

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(rows_.items.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(captions_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const List_Item* item = rows_.items[index.row()];
        const int column = index.column();
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // Column 0 shows no text; it carries the key under UserRole and the icon. The texts
            // start at column 1.
            return column > 0 ? QVariant(item->text(column)) : QVariant();
        case Qt::UserRole:
            return column == 0 ? QVariant(item->Key().toString()) : QVariant();
        case Qt::DecorationRole:
            // An icon number of 0 means no icon; any other number is the table position plus one.
            return column == 0 && item->icon_ ? QVariant(icons_[item->icon_ - 1]) : QVariant();
        case Qt::FontRole:
            return Marked(item->bold_, column) ? QVariant(bold_font_) : QVariant();
        case Qt::ForegroundRole:
            // A row has one colour, shared by all its coloured columns. colour_ is set whenever a
            // coloured bit is on.
            return Marked(item->coloured_, column) ? QVariant(brushes_[item->colour_ - 1]) : QVariant();
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < captions_.size())
            return captions_[section];
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                               : Qt::NoItemFlags;
    }

    bool removeRows(int row, int count, const QModelIndex& parent = {}) override
    {
        // The rows removed are also deleted, through Remove.
        if (parent.isValid() || row < 0 || count < 1 || row + count > rowCount())
            return false;
        Remove(row, row + count - 1);
        return true;
    }

    static bool Marked(quint16 bits, int column)
    {
        return column >= 0 && column < Marked_Columns && (bits >> column) & 1u;
    }

    void Set_Columns(const QStringList& captions)
    {
        // A reset, because the column count may change. The rows are kept.
        beginResetModel();
        captions_ = captions;
        endResetModel();
    }
    QString Caption(int column) const { return captions_.value(column); }

    List_Rows& Rows() { return rows_; }
    const List_Rows& Rows() const { return rows_; }
    List_Item* Item(int row) const
    {
        return row >= 0 && row < rowCount() ? rows_.items[row] : nullptr;
    }

    // The icon's number + 1 for the item (0 for a null icon); the few icons
    // the rows show are each held once.
    quint16 Icon_Number(const QString& key)
    {
        // Icons are remembered by key, so each key is resolved through Image_List_Icon once. Icons
        // are matched by cacheKey, so the same QIcon is stored once, while two separately made
        // icons are stored apart.
        if (key.isEmpty())
            return 0;
        const auto known = icon_keys_.constFind(key);
        if (known != icon_keys_.cend())
            return *known;
        const quint16 number = Icon_Number(Image_List_Icon(key));
        icon_keys_.insert(key, number);
        return number;
    }
    quint16 Icon_Number(const QIcon& icon)
    {
        if (icon.isNull())
            return 0;
        for (qsizetype i = 0; i < icons_.size(); ++i)
            if (icons_[i].cacheKey() == icon.cacheKey())
                return quint16(i + 1);
        icons_ << icon;
        return quint16(icons_.size());
    }
    const QIcon& Icon(quint16 number) const { return icons_[number - 1]; }
    quint16 Brush_Number(const QBrush& brush)
    {
        // Brushes are matched by value.
        const qsizetype known = brushes_.indexOf(brush);
        if (known >= 0)
            return quint16(known + 1);
        brushes_ << brush;
        return quint16(brushes_.size());
    }
    const QBrush& Brush(quint16 number) const { return brushes_[number - 1]; }
    const QBrush& Highlight() const { return highlight_; }

    void Insert(List_Item* item, int row)
    {
        // The index keeps the first holder of a key and ignores later ones, so callers check that
        // the key is not listed before inserting.
        beginInsertRows({}, row, row);
        rows_.items.insert(rows_.items.begin() + row, item);
        rows_.keys.Insert(item);
        endInsertRows();
    }

    // Lists the items at the end; their keys are in the index already.
    void Append(std::vector<List_Item*>& items)
    {
        if (items.empty())
            return;
        const int first = rowCount();
        beginInsertRows({}, first, first + int(items.size()) - 1);
        // Swapping into an empty list avoids copying the pointers. In both branches the caller's
        // vector ends empty.
        if (rows_.items.empty())
            rows_.items.swap(items);
        else
            rows_.items.insert(rows_.items.end(), items.begin(), items.end());
        items.clear();
        endInsertRows();
    }

    void Remove(int first, int last)
    {
        // The range is inclusive. Each row leaves the index before it is deleted, because Erase
        // reads its key.
        beginRemoveRows({}, first, last);
        for (int row = first; row <= last; ++row) {
            rows_.keys.Erase(rows_.items[row]);
            delete rows_.items[row];
        }
        rows_.items.erase(rows_.items.begin() + first, rows_.items.begin() + last + 1);
        endRemoveRows();
    }

    void Clear()
    {
        beginResetModel();
        rows_.Delete_All();
        endResetModel();
    }

    // Equal texts keep their order; the current row and the selection follow their rows.
    void Sort(int column, Qt::SortOrder order)
    {
        // The current row and the selection are persistent indexes. Their rows are recorded by
        // pointer before the sort and looked up at their new places after it.
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList before = persistentIndexList();
        QList<List_Item*> held;
        held.reserve(before.size());
        for (const QModelIndex& index : before)
            held << rows_.items[index.row()];
        std::stable_sort(rows_.items.begin(), rows_.items.end(), Before(column, order));
        QHash<const List_Item*, int> rows;
        // The map from row to place is built only when there are persistent indexes to move.
        if (!held.isEmpty()) {
            rows.reserve(rowCount());
            for (int row = 0; row < rowCount(); ++row)
                rows.insert(rows_.items[row], row);
        }
        QModelIndexList after;
        after.reserve(before.size());
        for (qsizetype i = 0; i < before.size(); ++i)
            after << index(rows.value(held[i]), before[i].column());
        changePersistentIndexList(before, after);
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    // The place a row takes in rows sorted so: after its equals.
    int Sorted_Place(const List_Item* item, int column, Qt::SortOrder order) const
    {
        // Valid only while the rows are sorted by this column and order. Example: in ascending
        // rows "a", "b", "b", "c", a new "b" goes to place 3.
        const auto place = std::upper_bound(rows_.items.begin(), rows_.items.end(), item, Before(column, order));
        return int(place - rows_.items.begin());
    }

    // The item's row, -1 when it is not listed: the rows keep no number, as
    // every insertion would number those after it again.
    int Row_Of(const List_Item* item) const
    {
        // A linear search, so its cost grows with the list.
        const auto found = std::find(rows_.items.cbegin(), rows_.items.cend(), item);
        return found == rows_.items.cend() ? -1 : int(found - rows_.items.cbegin());
    }

    void Changed(const List_Item* item) const { changed_(item); }

private:
    List_Rows rows_;
    QStringList captions_;
    QList<QIcon> icons_;
    QHash<QString, quint16> icon_keys_;
    QList<QBrush> brushes_;
    QFont bold_font_;
    QBrush highlight_;
    // A row's marks or texts changed: the view draws it again when in sight.
    std::function<void(const List_Item*)> changed_;
};

// ---- List_Item -------------------------------------------------------------------------

Packed_List_Row Pack_List_Row(const List_Row& row)
{
    // Highlighted columns become coloured ones; the List_Item constructor gives them the model's
    // highlight brush.
    return {Packed_Fields(row.key, row.texts), row.icon, Column_Bits(row.bold), Column_Bits(row.highlighted)};
}

// The highlight brush is numbered only when some column is marked, and the icon key is resolved
// through the model's table.
List_Item::List_Item(List_Model* model, const Packed_List_Row& row)
    : fields_(row.fields)
    , model_(model)
    , bold_(row.bold)
    , coloured_(row.coloured)
    , colour_(coloured_ ? model->Brush_Number(model->Highlight()) : 0)
    , icon_(model->Icon_Number(row.icon))
{
}

QStringView List_Item::Field(int field) const
{
    const QChar* at = fields_.constData();
    const QChar* const end = at + fields_.size();
    // Walks the fields from the start, so reaching field n reads n length prefixes. Past the last
    // field it gives a null view. An empty field gives an empty but non-null view, so setText can
    // tell a missing text from an empty one.
    for (int i = 0; at < end; ++i) {
        qsizetype size = at->unicode();
        ++at;
        if (size == Long_Field) {
            // The two halves of a long field's length are read high first, as Put_Field writes
            // them.
            size = (qsizetype(at[0].unicode()) << 16) | at[1].unicode();
            at += 2;
        }
        if (i == field)
            return QStringView(at, size);
        at += size;
    }
    return {};
}

QString List_Item::text(int column) const
{
    return Text_View(column).toString();
}

void List_Item::setText(int column, const QString& text)
{
    // Column 0 is the key, which this never changes. An unchanged text returns without repacking
    // or redrawing.
    if (column < 1 || Text_View(column) == text)
        return;
    QStringList texts;
    for (int i = 1; !Field(i).isNull(); ++i)
        texts << Field(i).toString();
    // Missing texts up to the column are filled with empty ones. Example: a row with 2 texts given
    // setText(4, "x") gets texts "t1", "t2", "", "x".
    while (texts.size() < column)
        texts << QString();
    texts[column - 1] = text;
    // The index finds the row by its key's text, which stays the same.
    fields_ = Packed_Fields(Key().toString(), texts);
    model_->Changed(this);
}

QIcon List_Item::icon(int column) const
{
    return column == 0 && icon_ ? model_->Icon(icon_) : QIcon();
}

void List_Item::setIcon(int column, const QIcon& icon)
{
    // Only column 0 has an icon. A null icon gets number 0, which clears it.
    if (column != 0)
        return;
    icon_ = model_->Icon_Number(icon);
    model_->Changed(this);
}

QBrush List_Item::foreground(int column) const
{
    return List_Model::Marked(coloured_, column) ? model_->Brush(colour_) : QBrush();
}

void List_Item::setForeground(int column, const QBrush& brush)
{
    if (column < 0 || column >= Marked_Columns)
        return;
    // A row has one colour: giving a brush to one column recolours every coloured column of the
    // row. NoBrush clears only this column's bit.
    const quint16 bit = quint16(1u << column);
    if (brush.style() == Qt::NoBrush) {
        coloured_ &= quint16(~bit);
    } else {
        coloured_ |= bit;
        colour_ = model_->Brush_Number(brush);
    }
    model_->Changed(this);
}

// ---- List_View -------------------------------------------------------------------------

List_View::Made_Rows::Made_Rows() = default;
List_View::Made_Rows::~Made_Rows() = default;

List_View::List_View(const QString& name, QWidget* parent)
    : QTreeView(parent)
    , model_(new List_Model(this, palette().brush(QPalette::Highlight), [this](const List_Item* item) { Redraw_Item(item); }))
{
    setObjectName(name);
    setModel(model_);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Sorting is done by Column_Sort, not by the view; a header click only emits Column_Click, and
    // the caller decides whether to sort.
    setSortingEnabled(false);
    setIconSize(QSize(16, 16));
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    header()->setStretchLastSection(true);
    header()->setMinimumSectionSize(2);
    // Watching presses on the header tells a border dragged by the user from widths set by code;
    // header_pressed_ is true while the mouse button is down.
    header()->viewport()->installEventFilter(this);
    connect(header(), &QHeaderView::sectionResized, this, [this] {
        // A border dragged with the mouse: from now on the widths are the user's.
        if (!fitting_ && header_pressed_)
            user_sized_ = true;
    });
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { Q_EMIT Item_Click(model_->Item(index.row())); });
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
        // The header flips its own indicator on a click; the list's own sort
        // state decides what is shown.
        Show_Sort_Indicator();
        Q_EMIT Column_Click(column);
    });
}

List_View::~List_View() = default;

void List_View::Set_Columns(const QList<QPair<QString, int>>& columns)
{
    QStringList captions;
    for (const auto& column : columns)
        captions << column.first;
    model_->Set_Columns(captions);
    QList<int> pixels;
    for (int i = 0; i < columns.size(); ++i)
        pixels << (i == 0 ? qMax(22, Twips_To_Pixels(columns[i].second)) : Twips_To_Pixels(columns[i].second));
    Set_Column_Widths(pixels);
}

void List_View::Set_Column_Widths(const QList<int>& pixels)
{
    widths_ = pixels;
    // Giving new widths ends the user's sizing, so fitting resumes.
    user_sized_ = false;
    Fit_Columns();
}

void List_View::Fit_Columns()
{
    if (user_sized_ || widths_.isEmpty())
        return;
    fitting_ = true;
    // Only columns that have both a given width and a model column are set.
    const int count = qMin(int(widths_.size()), model_->columnCount());
    QList<int> widths = widths_.mid(0, count);
    int total = 0;
    for (int width : widths)
        total += width;
    const int room = viewport()->width();
    // Example: room 300 and widths 22, 200, 200 leave 278 for the two titled columns, 139 each. If
    // one column's header needs 150, the next pass holds that column at 150 and gives the other
    // 128.
    if (total > room && count > 1) {
        // The first (icon) column keeps its width; the titled ones share the
        // rest in proportion, none narrower than its header text. A column
        // held at its least width leaves the others the rest to share.
        const QFontMetrics metrics(header()->font());
        QList<int> least(count, 0);
        for (int i = 1; i < count; ++i) {
            const QString title = model_->Caption(i);
            least[i] = title.isEmpty() ? 2 : metrics.horizontalAdvance(title) + 12;
        }
        QList<bool> held(count, false);
        // Each pass either holds a new column at its least width or changes nothing, so the loop
        // ends after at most count passes.
        for (bool changed = true; changed;) {
            changed = false;
            int free_room = room - widths_[0];
            int free_total = 0;
            for (int i = 1; i < count; ++i) {
                if (held[i])
                    free_room -= least[i];
                else
                    free_total += widths_[i];
            }
            for (int i = 1; i < count; ++i) {
                if (held[i]) {
                    widths[i] = least[i];
                    continue;
                }
                // Free room below zero counts as zero. When every titled column is held,
                // free_total is 0 and each gets its least width.
                widths[i] = free_total > 0 ? int(double(widths_[i]) * qMax(0, free_room) / free_total) : least[i];
                if (widths[i] < least[i]) {
                    held[i] = true;
                    changed = true;
                }
            }
        }
    }
    for (int i = 0; i < count; ++i)
        setColumnWidth(i, widths[i]);
    // While fitting_ is set, sectionResized ignores these width changes, so they are not taken for
    // the user's.
    fitting_ = false;
}

bool List_View::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == header()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            header_pressed_ = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            header_pressed_ = false;
    }
    return QTreeView::eventFilter(watched, event);
}

bool List_View::viewportEvent(QEvent* event)
{
    // The base class handles the resize first, so the viewport already has its new width when the
    // columns are fitted.
    const bool handled = QTreeView::viewportEvent(event);
    if (event->type() == QEvent::Resize)
        Fit_Columns();
    return handled;
}

QString List_View::Item_Key(const List_Item* item)
{
    return item ? item->Key().toString() : QString();
}

List_Item* List_View::Find_Key(const QString& key) const
{
    return model_->Rows().Find(key);
}

List_Item* List_View::Add_Row(const List_Row& row)
{
    return Add_Row_At(row, Row_Count() + 1);
}

List_Item* List_View::Add_Row_At(const List_Row& row, int position)
{
    // A key already listed adds nothing and gives nullptr.
    if (Find_Key(row.key))
        return nullptr;
    auto* item = new List_Item(model_, Pack_List_Row(row));
    // The position is 1-based and clamped: 0 gives the first row, and 100 in a 5-row list gives
    // the end. On a sorted list the position is ignored and the row goes after its equals.
    model_->Insert(item, sorted_ ? model_->Sorted_Place(item, sort_column_, sort_order_)
                                 : std::clamp(position - 1, 0, Row_Count()));
    return item;
}

int List_View::Add_Rows(const QList<List_Row>& rows)
{
    Made_Rows made;
    Make_Rows(rows, made);
    return Add_Made_Rows(made);
}

int List_View::Add_Rows(const QList<Packed_List_Row>& rows)
{
    Made_Rows made;
    Make_Rows(rows, made);
    return Add_Made_Rows(made);
}

void List_View::Make_Rows(const QList<List_Row>& rows, Made_Rows& made)
{
    Make(rows, made);
}

void List_View::Make_Rows(const QList<Packed_List_Row>& rows, Made_Rows& made)
{
    Make(rows, made);
}

template <typename Row>
void List_View::Make(const QList<Row>& rows, Made_Rows& made)
{
    // Make_Rows may be called several times on one Made_Rows before Add_Made_Rows. Duplicate keys
    // within the batch keep their first row, and the later ones are deleted.
    if (!made.rows_)
        made.rows_ = std::make_unique<List_Rows>();
    List_Rows& fresh = *made.rows_;
    // No room made ahead for rows that come in many parts: an exact
    // reservation per part would copy every row made before it each time.
    if (fresh.items.empty()) {
        fresh.items.reserve(rows.size());
        fresh.keys.Reserve(rows.size());
    }
    for (const Row& row : rows) {
        List_Item* item;
        if constexpr (std::is_same_v<Row, Packed_List_Row>)
            item = new List_Item(model_, row);
        else
            item = new List_Item(model_, Pack_List_Row(row));
        if (fresh.keys.Insert(item) == item)
            fresh.items.push_back(item);
        else
            delete item;
    }
}

int List_View::Add_Made_Rows(Made_Rows& made)
{
    if (!made.rows_)
        return 0;
    List_Rows& fresh = *made.rows_;
    List_Rows& listed = model_->Rows();
    std::vector<List_Item*> added;
    // The smaller key set is hashed into the larger table, so merging a few rows into a long list,
    // or a long batch into a short list, costs about the smaller count of inserts.
    if (listed.keys.Size() < fresh.keys.Size()) {
        // Fewer rows listed than made: the listed keys go into the made ones,
        // and a made row whose key is listed already is left out.
        std::unordered_set<const List_Item*> dropped;
        for (List_Item* item : listed.items) {
            List_Item* holder = fresh.keys.Insert(item);
            if (holder == item)
                continue;
            dropped.insert(holder);
            // The made row with the same key is dropped, and the listed row takes its place in the
            // index.
            fresh.keys.Erase(holder);
            fresh.keys.Insert(item);
        }
        // The made rows' index, now holding the listed keys as well as the new ones, becomes the
        // list's index.
        listed.keys.Swap(fresh.keys);
        if (dropped.empty()) {
            added.swap(fresh.items);
        } else {
            added.reserve(fresh.items.size());
            for (List_Item* item : fresh.items) {
                if (dropped.count(item))
                    delete item;
                else
                    added.push_back(item);
            }
        }
    } else {
        added.reserve(fresh.items.size());
        for (List_Item* item : fresh.items) {
            if (listed.keys.Insert(item) == item)
                added.push_back(item);
            else
                delete item;
        }
    }
    // The rows now belong to the model or are deleted, so made is left empty and can be used
    // again.
    fresh.items.clear();
    fresh.keys.Clear();
    const int count = int(added.size());
    // Rows added to a sorted list take their places after their equals: the
    // order the sorted insertion one by one gives.
    const bool sort_all = sorted_ && Row_Count() > 0;
    if (sorted_ && !sort_all)
        std::stable_sort(added.begin(), added.end(), List_Model::Before(sort_column_, sort_order_));
    model_->Append(added);
    if (sort_all)
        model_->Sort(sort_column_, sort_order_);
    return count;
}

int List_View::Remove_Key(const QString& key)
{
    List_Item* item = Find_Key(key);
    if (!item)
        return 0;
    // Returns the removed row's 1-based position, or 0 when the key is not listed.
    const int row = model_->Row_Of(item);
    model_->Remove(row, row);
    return row + 1;
}

void List_View::clear()
{
    model_->Clear();
}

int List_View::Row_Count() const
{
    return model_->rowCount();
}

int List_View::columnCount() const
{
    return model_->columnCount();
}

int List_View::Position_Of(const List_Item* item) const
{
    // Positions are 1-based; a null item or one from another list gives 0.
    return item && item->model_ == model_ ? model_->Row_Of(item) + 1 : 0;
}

List_Item* List_View::Row_At(int position) const
{
    return model_->Item(position - 1);
}

QString List_View::Key_At(int position) const
{
    return Item_Key(Row_At(position));
}

List_Item* List_View::Select_At(int position)
{
    const int count = Row_Count();
    if (count == 0)
        return nullptr;
    // The position is clamped to 1 through the row count; an empty list selects nothing.
    List_Item* item = Row_At(qBound(1, position, count));
    Select_Item(item);
    return item;
}

void List_View::Select_Item(List_Item* item)
{
    const int row = item && item->model_ == model_ ? model_->Row_Of(item) : -1;
    if (row < 0)
        return;
    const QModelIndex index = model_->index(row, 0);
    // The selection is cleared and the row made current. Item_Click is not emitted, since this is
    // not a click.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

List_Item* List_View::currentItem() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? model_->Item(index.row()) : nullptr;
}

void List_View::scrollToItem(const List_Item* item, ScrollHint hint)
{
    const int row = item && item->model_ == model_ ? model_->Row_Of(item) : -1;
    if (row >= 0)
        scrollTo(model_->index(row, 0), hint);
}

QRect List_View::visualItemRect(const List_Item* item) const
{
    const int row = item && item->model_ == model_ ? model_->Row_Of(item) : -1;
    if (row < 0)
        return {};
    // The whole row, as the list draws it.
    const QRect first = visualRect(model_->index(row, 0));
    // The rectangle spans from the first column to the last.
    const QRect last = visualRect(model_->index(row, model_->columnCount() - 1));
    return first.united(last);
}

void List_View::Column_Sort(int column)
{
    // A click on the sorted column reverses the order; a new column is sorted in the order last
    // used.
    if (sorted_ && sort_column_ == column)
        sort_order_ = sort_order_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    sort_column_ = column;
    sorted_ = true;
    model_->Sort(sort_column_, sort_order_);
    Show_Sort_Indicator();
}

void List_View::Show_Sort_Indicator()
{
    // Signals are blocked while the indicator is set, so this does not emit the header's sort
    // indicator change.
    const QSignalBlocker blocker(header());
    header()->setSortIndicatorShown(sorted_);
    if (sorted_)
        header()->setSortIndicator(sort_column_, sort_order_);
}

void List_View::Set_Bold(List_Item* item, int sub_item, bool bold)
{
    // Columns outside 0 to 15 cannot be marked. An unchanged mark returns without redrawing.
    if (!item || sub_item < 0 || sub_item >= Marked_Columns)
        return;
    const quint16 bit = quint16(1u << sub_item);
    const quint16 marks = bold ? quint16(item->bold_ | bit) : quint16(item->bold_ & ~bit);
    if (marks == item->bold_)
        return;
    item->bold_ = marks;
    item->model_->Changed(item);
}

bool List_View::Is_Bold(const List_Item* item, int sub_item)
{
    return item && List_Model::Marked(item->bold_, sub_item);
}

void List_View::Redraw_Item(const List_Item* item)
{
    // The view's own answer to a changed row (dataChanged) looks for the row
    // among all rows, one by one: with a long list each mark would cost
    // milliseconds. The rows keep their height, so a row in sight is
    // repainted, no more; the rows in sight are few.
    if (!isVisible())
        return;
    const int top = indexAt(QPoint(0, 0)).row();
    // indexAt gives -1 below the last row, in which case the rows in sight run to the end of the
    // list. A top of -1 means no row is at the top, so the whole viewport is repainted.
    int bottom = indexAt(QPoint(0, viewport()->height() - 1)).row();
    if (bottom < 0)
        bottom = Row_Count() - 1;
    // With more than 1000 rows in sight, the viewport is repainted at once rather than searched.
    if (top < 0 || bottom - top > 1000) {
        viewport()->update();
        return;
    }
    for (int row = top; row <= bottom; ++row) {
        if (model_->Item(row) == item) {
            viewport()->update();
            return;
        }
    }
}

void List_View::keyPressEvent(QKeyEvent* event)
{
    List_Item* before = currentItem();
    QTreeView::keyPressEvent(event);
    // A key that moves the current row is reported as a click on the new row. A key that leaves
    // the current row unchanged emits nothing.
    if (currentItem() && currentItem() != before)
        Q_EMIT Item_Click(currentItem());
}
