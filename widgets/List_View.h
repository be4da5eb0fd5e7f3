#pragma once
// A list in report view: flat rows under titled columns, each row known by its
// item key (the first column's Qt::UserRole), whose first column holds only
// the row's icon. The rows are held compactly by the list's own model, so a
// list of many thousand rows costs little more than their texts. A click on
// a column header sorts by it: the same column again reverses the order, a
// new column keeps the order in use. Once sorted, rows added later take their
// place in the sort order.

#include <QBrush>
#include <QIcon>
#include <QList>
#include <QPair>
#include <QString>
#include <QTreeView>
#include <memory>

#include "core/Main_Window_Lists.h"

class List_Model;
struct List_Rows;
class Key_Index;

// A row in the form a list holds it. Made on any thread (Pack_List_Row), so
// the rows of a long list are made off the window's thread and listed as they are.
struct Packed_List_Row {
    QString fields;          // the key, then the texts, as List_Item keeps them
    QString icon;            // the icon key, empty for none
    quint16 bold = 0;        // bit n: column n bold
    quint16 coloured = 0;    // bit n: column n in the highlight colour
};
Packed_List_Row Pack_List_Row(const List_Row& row);

// One row of a list, valid while it is listed. Columns as in the list: the
// first one (0) holds the icon and no text.
class List_Item {
public:
    QString text(int column) const;
    void setText(int column, const QString& text);
    QIcon icon(int column) const;
    void setIcon(int column, const QIcon& icon);
    // The row's texts take one colour, in the columns given it (a null brush: none).
    QBrush foreground(int column) const;
    void setForeground(int column, const QBrush& brush);

private:
    friend class List_Model;
    friend class List_View;
    friend class Key_Index;
    List_Item(List_Model* model, const Packed_List_Row& row);

    QStringView Field(int field) const;
    QStringView Key() const { return Field(0); }
    QStringView Text_View(int column) const { return column > 0 ? Field(column) : QStringView(); }

    // The key, then the texts: each a length (one character; a longer one
    // 0xFFFF and two characters), then its characters. One allocation a row.
    QString fields_;
    List_Model* model_;
    quint16 bold_ = 0;          // bit n: column n bold (16 columns at most)
    quint16 coloured_ = 0;      // bit n: column n in the row's colour
    quint16 colour_ = 0;        // the model's brush number + 1
    quint16 icon_ = 0;          // the model's icon number + 1; 0 for none
};

class List_View : public QTreeView {
    Q_OBJECT
public:
    explicit List_View(const QString& name, QWidget* parent = nullptr);
    ~List_View() override;

    // Columns as header text and width in twips, the first one the icon column.
    void Set_Columns(const QList<QPair<QString, int>>& columns);
    // Other widths (pixels) for the columns, in place of the ones the twips gave.
    void Set_Column_Widths(const QList<int>& pixels);
    // Columns wider together than the list shrink, each in its share, so that
    // all of them stay in sight (none below its header text); until the user
    // drags a column border, after which the widths are the user's.
    void Fit_Columns();

    // Adds a row; a key already listed is refused (nullptr).
    List_Item* Add_Row(const List_Row& row);
    // The same at a 1-based position (past the end: the last); a sorted list
    // puts the row in its sort order instead.
    List_Item* Add_Row_At(const List_Row& row, int position);
    // Adds many rows as Add_Row one by one would (a key already listed, or
    // given before in rows, is left out), in one insertion; the rows added.
    int Add_Rows(const QList<List_Row>& rows);
    int Add_Rows(const QList<Packed_List_Row>& rows);
    // The same in two steps, for rows that come in parts: the rows made
    // now, and listed later in one insertion.
    class Made_Rows {
    public:
        Made_Rows();
        ~Made_Rows();
        Made_Rows(const Made_Rows&) = delete;
        Made_Rows& operator=(const Made_Rows&) = delete;

    private:
        friend class List_View;
        std::unique_ptr<List_Rows> rows_;
    };
    void Make_Rows(const QList<List_Row>& rows, Made_Rows& made);
    void Make_Rows(const QList<Packed_List_Row>& rows, Made_Rows& made);
    int Add_Made_Rows(Made_Rows& made);
    // Removes the row with the key; its 1-based position, 0 when none.
    int Remove_Key(const QString& key);
    // Removes every row.
    void clear();
    List_Item* Find_Key(const QString& key) const;
    int Position_Of(const List_Item* item) const;   // 1-based, 0 when not listed
    List_Item* Row_At(int position) const;          // 1-based
    QString Key_At(int position) const;
    int Row_Count() const;
    int columnCount() const;
    // Selects the row at a 1-based position (the last row when past the end).
    List_Item* Select_At(int position);
    void Select_Item(List_Item* item);
    List_Item* currentItem() const;
    void scrollToItem(const List_Item* item, ScrollHint hint = EnsureVisible);
    QRect visualItemRect(const List_Item* item) const;

    static QString Item_Key(const List_Item* item);

    // Sorting by a column, as a click on its header does.
    void Column_Sort(int column);
    bool Is_Sorted() const { return sorted_; }
    int Sort_Key() const { return sort_column_; }
    Qt::SortOrder Sort_Order() const { return sort_order_; }

    // Marks of a row's sub-items (1-based sub-item = column).
    static void Set_Bold(List_Item* item, int sub_item, bool bold);
    static bool Is_Bold(const List_Item* item, int sub_item);

Q_SIGNALS:
    // The user chose a row (mouse or keyboard), not a selection made by the program.
    void Item_Click(List_Item* item);
    // The user clicked a column header (0-based column).
    void Column_Click(int column);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <typename Row>
    void Make(const QList<Row>& rows, Made_Rows& made);
    void Redraw_Item(const List_Item* item);
    void Show_Sort_Indicator();

    List_Model* model_;
    QList<int> widths_;            // the columns' own widths, in pixels
    bool user_sized_ = false;
    bool header_pressed_ = false;  // the mouse is down on the header
    bool fitting_ = false;
    bool sorted_ = false;
    int sort_column_ = 0;
    Qt::SortOrder sort_order_ = Qt::AscendingOrder;
};
