/*
 * Pairs a drop-down box of paths with a Key_Toolbar whose button and menu entries both reach
 * Run_Command. Run_Command asks the guard first, then adds a picked file or removes the shown
 * entry, and only these user commands emit Entries_Changed; Set_Paths, Add_Path and Clear change
 * the entries silently. Every change to the box ends in Show_All_Names, so its placeholder and tip
 * always follow the current entries.
 */
#include "widgets/Attachment_Pick_List.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>

#include "platform/Dialogs.h"
#include "widgets/Key_Toolbar.h"
#include "widgets/Named_Controls.h"

Attachment_Pick_List::Attachment_Pick_List(const Attachment_Pick_List_Shape& shape, QWidget* parent)
    : QWidget(parent)
    , shape_(shape)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    box_ = Choice_Box(shape.list_name, false);
    // Paths are long: the box shows their ends in a tip and takes the room it gets.
    box_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box_->setMinimumContentsLength(12);
    toolbar_ = new Key_Toolbar(QString::fromLatin1(shape.toolbar_name));
    QAction* clip = toolbar_->Add_Button("Add", "", shape.button_tip, "Clip");
    toolbar_->Add_Menu_Entry(clip, "Add", shape.add_text);
    toolbar_->Add_Menu_Entry(clip, "Remove", shape.remove_text);
    layout->addWidget(box_, 1);
    layout->addWidget(toolbar_);
    connect(toolbar_, &Key_Toolbar::Button_Click, this, &Attachment_Pick_List::Run_Command);
    connect(toolbar_, &Key_Toolbar::Button_Menu_Click, this, &Attachment_Pick_List::Run_Command);
    // Picking another entry changes the text, which renews the tip.
    connect(box_, &QComboBox::currentTextChanged, this, &Attachment_Pick_List::Show_All_Names);
}

void Attachment_Pick_List::Show_All_Names()
{
    const QStringList paths = Paths();
    QStringList names;
    for (const QString& path : paths)
        names << QFileInfo(path).fileName();
    // The entries go with the next item whether or not one is shown.
    box_->setPlaceholderText(names.join(", "));
    // The tip is the shown entry's full path, or every path on its own line when no entry is
    // shown.
    box_->setToolTip(box_->currentIndex() >= 0 ? box_->currentText() : paths.join('\n'));
}

QStringList Attachment_Pick_List::Paths() const
{
    QStringList paths;
    for (int i = 0; i < box_->count(); ++i)
        paths << box_->itemText(i);
    return paths;
}

int Attachment_Pick_List::Count() const
{
    return box_->count();
}

void Attachment_Pick_List::Set_Paths(const QStringList& paths)
{
    box_->clear();
    box_->addItems(paths);
    // An empty list leaves no entry shown and an empty placeholder.
    if (!paths.isEmpty())
        box_->setCurrentIndex(0);
    Show_All_Names();
}

void Attachment_Pick_List::Add_Path(const QString& path)
{
    const int shown = box_->currentIndex();
    box_->addItem(path);
    // Adding to an empty box makes the new item current; with show_added false the earlier index,
    // possibly -1, is put back so the box keeps showing the names.
    box_->setCurrentIndex(shape_.show_added ? box_->count() - 1 : shown);
    Show_All_Names();
}

void Attachment_Pick_List::Clear()
{
    box_->clear();
    Show_All_Names();
}

void Attachment_Pick_List::Clear_Shown_Text()
{
    // Index -1 makes the box show its placeholder, the list of all names.
    box_->setCurrentIndex(-1);
    Show_All_Names();
}

void Attachment_Pick_List::Run_Command(const QString& Key)
{
    // A refused guard stops the command before any dialog or message.
    if (guard_ && !guard_())
        return;
    if (Key == "Add") {
        const QString path = Open_File_Dialog("Open Attachment", "All Files (*.*)");
        if (path.isEmpty())
            return;
        if (shape_.once_each) {
            // Cleaned absolute paths are compared, so "docs/../a.txt" and "a.txt" from the same
            // working directory count as one file.
            const QString file = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
            for (const QString& entry : Paths())
                if (QDir::cleanPath(QFileInfo(entry).absoluteFilePath()) == file)
                    return;
        }
        Add_Path(path);
        Q_EMIT Entries_Changed();
    } else if (Key == "Remove") {
        const int index = box_->currentIndex();
        // Index -1: no entry shown, so there is nothing to remove.
        if (index < 0) {
            if (!shape_.nothing_selected_message.isEmpty())
                Message_Box(shape_.nothing_selected_message);
            return;
        }
        // The box picks its own next shown entry after removal; the names and tip are then
        // refreshed.
        box_->removeItem(index);
        Show_All_Names();
        Q_EMIT Entries_Changed();
    }
}
