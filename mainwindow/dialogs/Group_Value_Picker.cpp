/*
 * A dialog, described by a Kind, that lists the non-empty values of one query field, plus a first
 * row standing for the empty value, and hands the callback a Where_Clause for the chosen value. A
 * click stores the row's key in Selected_Item_Key, and Select, a double-click and Enter all pass
 * it to Apply_Selection and then close with accept. Each row key begins with either empty_code or
 * row_prefix. Apply_Selection tells the two apart by the key's first three characters, builds the
 * clause on the Kind's contacts column and gives the caption to show.
 */
#include "mainwindow/dialogs/Group_Value_Picker.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QSqlRecord>
#include <QVBoxLayout>

#include "core/Data_Access.h"
#include "platform/Dialogs.h"
#include "widgets/Key_Toolbar.h"
#include "widgets/List_View.h"

Group_Value_Picker::Group_Value_Picker(QWidget* parent, const Kind& kind, Group_Chosen chosen)
    : QDialog(parent)
    , kind_(kind)
    , chosen_(std::move(chosen))
{
    setWindowTitle(kind_.caption);
    auto* layout = new QVBoxLayout(this);
    Toolbar1 = new Key_Toolbar("Toolbar1");
    Toolbar1->Add_Button("Select", "Select", kind_.select_tip, kind_.select_icon);
    Toolbar1->Add_Button(kind_.cancel_key, "Cancel", kind_.cancel_tip, "Cancel");
    layout->addWidget(Toolbar1);
    List = new List_View(kind_.list_name);
    layout->addWidget(List);
    connect(Toolbar1, &Key_Toolbar::Button_Click, this, &Group_Value_Picker::Toolbar1_ButtonClick);
    // A click on empty space, which gives no item, keeps the key chosen before.
    connect(List, &List_View::Item_Click, this, [this](List_Item* item) {
        if (item)
            Selected_Item_Key = List_View::Item_Key(item);
    });
    connect(List, &QAbstractItemView::doubleClicked, this, &Group_Value_Picker::List_DblClick);
    connect(List, &List_View::Column_Click, List, &List_View::Column_Sort);
    List->installEventFilter(this);
    Fill_List();
    // Wide enough for the window's frame to show the whole title beside its buttons.
    QFont title_font = font();
    title_font.setBold(true);
    // At least 340 wide: a caption 300 pixels wide in bold gives 440.
    resize(qMax(340, QFontMetrics(title_font).horizontalAdvance(kind_.caption) + 140), 380);
}

void Group_Value_Picker::Fill_List()
{
    List->clear();
    List->Set_Columns({{"", 1}, {kind_.column_caption, 3000}});
    // The empty row's key is empty_code itself, and its caption is first_row_text.
    List->Add_Row({kind_.empty_code, {kind_.first_row_text}, {}, {}, {}});
    try {
        for (const QSqlRecord& record : Open_Database().Select(kind_.query)) {
            // The empty value has the first row; a value listed twice keeps its first row.
            const QString value = Db_Text(record, kind_.field);
            if (!value.isEmpty())
                List->Add_Row({kind_.row_prefix + value + "-:::-", {value}, {}, {}, {}});
        }
    } catch (const Program_Error& e) {
        Message_Box("Error on " + kind_.caption + ": " + e.Description());
    }
    // Sorted once, after every row is in.
    List->Column_Sort(1);
}

bool Group_Value_Picker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == List && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter takes the current row even if it was never clicked.
            if (List_Item* item = List->currentItem())
                Selected_Item_Key = List_View::Item_Key(item);
            Toolbar1_ButtonClick("Select");
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Group_Value_Picker::Toolbar1_ButtonClick(const QString& Key)
{
    if (Key == "Select") {
        Apply_Selection(Selected_Item_Key);
        accept();
    } else if (Key == kind_.cancel_key) {
        reject();
    }
}

void Group_Value_Picker::List_DblClick()
{
    Apply_Selection(Selected_Item_Key);
    accept();
}

void Group_Value_Picker::Apply_Selection(const QString& Key)
{
    if (Key.isEmpty()) {
        Message_Box("You must first select an item from the list!");
        return;
    }
    const QString column = "Contacts." + kind_.column;
    // Only the first three characters decide the kind of row, so empty_code and row_prefix must
    // differ within them.
    if (Key.left(3) == kind_.empty_code) {
        // The empty group matches both empty text and NULL.
        chosen_({"WHERE ((" + column + " = '') OR (" + column + " IS NULL))", {}}, kind_.empty_caption);
    } else if (Key.left(3) == kind_.row_prefix) {
        // The value as the row shows it: a value may hold any text, the key's separator too.
        const List_Item* row = List->Find_Key(Key);
        const QString value = row ? row->text(1) : QString();
        // The value goes in as a bound parameter and also becomes the caption.
        chosen_({"WHERE (" + column + " = ?)", {value}}, value);
    }
}
