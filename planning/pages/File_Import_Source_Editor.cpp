/*
 * Edits the file import sources kept in ContactSources: the tree lists one node per Name_Of_Site,
 * a source's first click adds its Import Now and Delete children, and showing a source fills the
 * editor from its row. The editor holds one box per field position of Source_Position_Captions,
 * plus the path, FTP access, delimiter, system and two flags; the hidden ID box names the shown
 * row, and Save writes every value back by that ID. Pending edits are committed before another
 * source is shown or added, and Hide_Editor empties the editor whenever its row is deleted or
 * gone. Read_First_Line fetches a lead file's first line for display.
 */
#include "planning/pages/File_Import_Source_Editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QVBoxLayout>

#include "core/Data_Access.h"
#include "core/Shared_Routines.h"
#include "leadimport/Import_Source.h"
#include "leadimport/Lead_Line.h"
#include "planning/Planning_Common.h"
#include "planning/Planning_Tree.h"
#include "platform/Dialogs.h"
#include "widgets/Password_Entry.h"

namespace {

// Column numbers of a lead file line: the import reads at most 40 fields.
constexpr int Highest_Position = 40;

// The position that opens the editor's second column of boxes.
constexpr const char* Second_Column_From = "Title_Position";

// Object name of a position's box: "Firstname_Position" gives "txtFileImport_Firstname".
QString Box_Name(const QString& field)
{
    return "txtFileImport_" + QString(field).remove("_Position");
}

QComboBox* New_List(const QString& name, const QStringList& entries)
{
    auto* list = new QComboBox;
    list->setObjectName(name);
    // The user may also type a value of his own; it is stored as typed.
    list->setEditable(true);
    // NoInsert keeps a typed value out of the entries: it stays only as the edit text, which Save
    // reads through currentText.
    list->setInsertPolicy(QComboBox::NoInsert);
    list->addItems(entries);
    return list;
}

} // namespace

// Reads the first line of Path, at most Max_Chars characters, into Line; returns false with Error
// set when the file cannot be opened or read. The line ends at the first CR or LF, and an empty
// file gives an empty line.
bool Read_First_Line(const QString& Path, int Max_Chars, QString* Line, QString* Error)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly)) {
        *Error = file.errorString();
        return false;
    }
    // Only as much of the file as its first line needs, and no more than
    // Max_Chars characters of it take (a byte-order mark, four bytes each).
    Max_Chars = qMax(Max_Chars, 1);
    // Byte budget: up to four UTF-8 bytes per character plus three for the mark; with QLineEdit's
    // default maxLength of 32767 this is 131071 bytes.
    const qsizetype limit = qsizetype(Max_Chars) * 4 + 3;
    QByteArray bytes;
    qsizetype end = -1;
    // Reads chunks of at most 4096 bytes until a line end is found, the budget is used up or the
    // file ends.
    while (end < 0 && bytes.size() < limit && !file.atEnd()) {
        const qsizetype searched = bytes.size();
        const QByteArray chunk = file.read(qMin<qsizetype>(4096, limit - bytes.size()));
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError) {
                *Error = file.errorString();
                return false;
            }
            break;
        }
        bytes += chunk;
        // Only the bytes just appended are searched, since the earlier ones held no line end.
        for (qsizetype at = searched; at < bytes.size() && end < 0; ++at)
            if (bytes.at(at) == '\r' || bytes.at(at) == '\n')
                end = at;
    }
    // True when the budget ran out with no line end found, so the line may continue past what was
    // read.
    const bool cut_short = end < 0 && bytes.size() >= limit;
    if (end >= 0)
        bytes.truncate(end);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // UTF-8, else the Western Windows code page, as the import reads the file.
    // Cut short, the last character may lack bytes: the decoder keeps them back.
    QStringDecoder utf8(QStringDecoder::Utf8, cut_short ? QStringDecoder::Flag::Default
                                                        : QStringDecoder::Flag::Stateless);
    *Line = utf8(bytes);
    if (utf8.hasError())
        *Line = QStringDecoder("windows-1252")(bytes);
    // Trims to Max_Chars UTF-16 units, one fewer when the cut would split a surrogate pair: with
    // Max_Chars 3 and "ab" followed by an emoji (four units), at(2) is a high surrogate and the
    // line becomes "ab".
    if (Line->size() > Max_Chars)
        Line->truncate(Line->at(Max_Chars - 1).isHighSurrogate() ? Max_Chars - 1 : Max_Chars);
    return true;
}

File_Import_Source_Editor::File_Import_Source_Editor(QWidget* parent)
    : Editor_Page(Stored_On::Tab_Change, parent)
{
    setObjectName("frameImportSources");
    TreeImportSources = new Planning_Tree("TreeImportSources");
    Add_Import_Source = new QPushButton("&Add Import Source");
    Add_Import_Source->setObjectName("Add_Import_Source");
    auto* tree_side = new QWidget;
    auto* tree_layout = new QVBoxLayout(tree_side);
    tree_layout->setContentsMargins(0, 0, 0, 0);
    tree_layout->addWidget(TreeImportSources);
    tree_layout->addWidget(Add_Import_Source);
    // Build_Editor creates frameFileImport, which the layout call below needs.
    Build_Editor();
    Lay_Out_Tree_And_Editor(this, tree_side, frameFileImport);
    // Starts empty and hidden, with no row ID, so Save has nothing to write until a source is
    // shown.
    Hide_Editor();

    connect(TreeImportSources, &Planning_Tree::Node_Click, this, &File_Import_Source_Editor::TreeImportSources_NodeClick);
    connect(Add_Import_Source, &QPushButton::clicked, this, &File_Import_Source_Editor::Add_Import_Source_Click);
}

void File_Import_Source_Editor::Build_Editor()
{
    frameFileImport = new QWidget;
    frameFileImport->setObjectName("frameFileImport");
    auto* layout = new QVBoxLayout(frameFileImport);
    lblFrameImportHeading = New_Heading("lblFrameImportHeading");
    layout->addWidget(lblFrameImportHeading);

    auto* path_box = new QGroupBox("File Import Path");
    auto* path_grid = new QGridLayout(path_box);
    txtFileImport_Path_For_File = New_Line("txtFileImport_Path_For_File");
    Find_Import_File = new QPushButton("&Browse...");
    Find_Import_File->setObjectName("Find_Import_File");
    Display_First_LIne = new QPushButton("Display 1st Li&ne");
    Display_First_LIne->setObjectName("Display_First_LIne");
    txtFileImport_Firstline = New_Line("txtFileImport_Firstline");
    txtFileImport_Firstline->setReadOnly(true);
    path_grid->addWidget(txtFileImport_Path_For_File, 0, 0);
    path_grid->addWidget(Find_Import_File, 0, 1);
    path_grid->addWidget(txtFileImport_Firstline, 1, 0);
    path_grid->addWidget(Display_First_LIne, 1, 1);
    layout->addWidget(path_box);

    auto* columns = new QHBoxLayout;
    auto* position_box = new QGroupBox("Field Position in Record");
    auto* position_grid = new QGridLayout(position_box);
    position_grid->setVerticalSpacing(2);
    // Next free row of each of the two editor columns.
    int rows[2] = {0, 0};
    int editor_column = 0;
    // The lead import knows the captions too: a heading line of a lead file is told by them.
    for (const Position_Caption& field : Source_Position_Captions) {
        // From this caption on, every box goes to the second column; the switch is one-way, so the
        // captions' order decides the split.
        if (qstrcmp(field.position, Second_Column_From) == 0)
            editor_column = 1;
        QLineEdit* box = New_Line(Box_Name(field.position));
        box->setMaximumWidth(box->fontMetrics().horizontalAdvance("0000") + 16);
        box->setToolTip("The number of the field in a line (1 the first), 0 for none; at most 40");
        // Each editor column takes two grid columns, caption then box: 0-1 and 2-3.
        const int column = editor_column * 2;
        position_grid->addWidget(new QLabel(field.caption), rows[editor_column], column);
        position_grid->addWidget(box, rows[editor_column]++, column + 1);
        // positions keeps each field name, caption and box in caption order; Fill and Save walk it
        // to read and write the columns the field names.
        positions << Position_Box{field.position, field.caption, box};
        // Each keystroke is checked at once; Save checks again before writing.
        connect(box, &QLineEdit::textChanged, this, [this, box] { Check_Position(box); });
    }
    position_grid->setColumnMinimumWidth(2, 12);
    // The stretch under the first column's last row keeps the boxes packed at the top.
    position_grid->setRowStretch(rows[0], 1);
    columns->addWidget(position_box);

    auto* source_box = new QGroupBox;
    auto* source_grid = new QGridLayout(source_box);
    chkAutoImport = new QCheckBox("Auto &Import");
    chkAutoImport->setObjectName("chkAutoImport");
    chkDel_When_Imported = new QCheckBox("Auto De&lete");
    chkDel_When_Imported->setObjectName("chkDel_When_Imported");
    chkDel_When_Imported->setToolTip("Delete the lead file once it is imported (on an FTP server: once downloaded)");
    lstType_Of_Source = New_List("lstType_Of_Source", {"Local File", "FTP"});
    lstField_Delimiter = New_List("lstField_Delimiter", {"Comma", "Tab"});
    lstFrom_System = New_List("lstFrom_System", {"MS-Windows", "Linux", "Unix", "Other"});
    txtFileImport_Domain_Name = New_Line("txtFileImport_Domain_Name");
    txtFileImport_Username = New_Line("txtFileImport_Username");
    txtFileImport_Password = Password_Box("txtFileImport_Password");
    source_grid->addWidget(chkAutoImport, 0, 0, 1, 2);
    source_grid->addWidget(chkDel_When_Imported, 1, 0, 1, 2);
    const QList<QPair<QString, QWidget*>> captioned = {
        {"T&ype of Import", lstType_Of_Source}, {"Deli&miter", lstField_Delimiter}, {"Syst&em", lstFrom_System},
        {"D&omain", txtFileImport_Domain_Name}, {"&Username", txtFileImport_Username},
        {"Pass&word", txtFileImport_Password}};
    int row = 2;
    for (const auto& [caption, box] : captioned) {
        QLabel* label = New_Caption(caption, box);
        source_grid->addWidget(label, row, 0);
        source_grid->addWidget(box, row++, 1);
        // Domain, username and password, with their captions, are gathered for Show_FTP_Boxes; the
        // other rows always show.
        if (box == txtFileImport_Domain_Name || box == txtFileImport_Username || box == txtFileImport_Password)
            ftp_widgets << label << box;
    }
    source_grid->setRowStretch(row, 1);
    columns->addWidget(source_box, 1);
    layout->addLayout(columns);

    layout->addStretch();

    // Hidden ID of the shown row; empty means no source is shown, and Save then writes nothing.
    txtFileImport_ID = New_Line("txtFileImport_ID");
    txtFileImport_ID->setParent(frameFileImport);
    txtFileImport_ID->hide();

    for (QLineEdit* box : {txtFileImport_Path_For_File, txtFileImport_Domain_Name, txtFileImport_Username,
                           txtFileImport_Password})
        connect(box, &QLineEdit::textChanged, this, &File_Import_Source_Editor::Edited);
    for (QComboBox* list : {lstField_Delimiter, lstFrom_System})
        connect(list, &QComboBox::currentTextChanged, this, &File_Import_Source_Editor::Edited);
    // Picked or typed: the FTP boxes follow the type.
    connect(lstType_Of_Source, &QComboBox::currentTextChanged, this, [this](const QString& type) {
        Show_FTP_Boxes(type == "FTP");
        Edited();
    });
    for (QCheckBox* check : {chkAutoImport, chkDel_When_Imported})
        connect(check, &QCheckBox::toggled, this, &File_Import_Source_Editor::Edited);
    connect(Find_Import_File, &QPushButton::clicked, this, &File_Import_Source_Editor::Find_Import_File_Click);
    connect(Display_First_LIne, &QPushButton::clicked, this, &File_Import_Source_Editor::Display_First_LIne_Click);
}

void File_Import_Source_Editor::Load()
{
    // Rebuilds the top level only; the action nodes come back on each source's first click.
    TreeImportSources->clear();
    try {
        const QList<QSqlRecord> sources =
            Open_Database().Select("SELECT Name_Of_Site FROM ContactSources ORDER BY ID");
        for (const QSqlRecord& row : sources) {
            const QString name = Db_Text(row, "Name_Of_Site");
            TreeImportSources->Add_Node(nullptr, "IFS" + name, name, "InMail");
        }
    } catch (const std::exception& e) {
        Show_Planning_Error("File Import Sources", e);
    }
}

void File_Import_Source_Editor::Check_Position(QLineEdit* Box)
{
    // Marks the page edited before any check, so even a refused value counts as an edit.
    Edited();
    const QString text = Box->text().trimmed();
    // An empty box passes here; Save stores it as 0.
    if (text.isEmpty())
        return;
    bool numeric = false;
    const double value = text.toDouble(&numeric);
    if (!numeric) {
        // A non-numeric text is kept after the warning, for the user to correct.
        Message_Box("Plese enter a numeric value between 0 and 40");
    } else if (value < 0 || value > Highest_Position) {
        Message_Box("Enter a value greater than 0 but less that 40");
        // Out of range, e.g. 41, the box is set to 0; that fires textChanged again, and "0" then
        // passes.
        Box->setText("0");
    }
}

void File_Import_Source_Editor::Show_FTP_Boxes(bool FTP)
{
    for (QWidget* widget : ftp_widgets)
        widget->setVisible(FTP);
}

void File_Import_Source_Editor::Add_Import_Source_Click()
{
    // The source shown keeps its edits.
    if (!Commit_Edits())
        return;
    const QString name = Input_Box("Enter the name of the new File Import Site.", "New Site File Import Addition");
    if (name.isEmpty())
        return;
    try {
        Database db = Open_Database();
        // Name_Of_Site is the key used to show and delete a source, so a duplicate is refused
        // here.
        if (!db.Select_First("SELECT ID FROM ContactSources WHERE Name_Of_Site = ?", {name}).isEmpty()) {
            Message_Box("A File Import Site with that name already exists!");
            return;
        }
        // A new source starts as a local, comma-delimited MS-Windows file with first name, middle
        // initial, last name and e-mail in fields 1 to 4.
        db.Insert("INSERT INTO ContactSources (Name_Of_Site, Type_Of_Source, Path_For_File, Domain_Name, Username, "
                  "Password, Field_Delimiter, From_System, Firstname_Position, MiddleInitial_Position, "
                  "Lastname_Position, Email_Position) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, 2, 3, 4)",
                  {name, QString("Local File"), QString(""), QString(""), QString(""), QString(""),
                   QString("Comma"), QString("MS-Windows")});
    } catch (const std::exception& e) {
        Show_Planning_Error("Add Import Source", e);
        return;
    }
    // The tree gets the node only after a successful insert, and the node is then selected.
    QTreeWidgetItem* node = TreeImportSources->Add_Node(nullptr, "IFS" + name, name, "InMail");
    TreeImportSources->Select_Node(node);
}

void File_Import_Source_Editor::TreeImportSources_NodeClick(QTreeWidgetItem* Node)
{
    // The key is read before committing, since the commit may hide the editor or change the tree.
    const QString key = Planning_Tree::Node_Key(Node);
    if (!Commit_Edits())
        return;
    // Looked up again by key so that a node removed during the commit is not used.
    Node = TreeImportSources->Find_Node(key);
    if (!Node)
        return;
    const QString kind = Planning_Tree::Key_Kind(key);
    const QString name = Planning_Tree::Key_Data(key);
    if (kind == "IFD") {
        // An IFD node's parent is its source node, which Delete_Source removes along with the row.
        Delete_Source(name, Node->parent());
    } else if (kind == "IFP") {
        // The import says its own failures; a database that fails it before or
        // between them (locked by another program) is said here.
        try {
            Import_From_Source(name);
        } catch (const std::exception& e) {
            Show_Planning_Error("Import Now", e);
        }
    } else if (kind == "IFS") {
        // Action children are added on the first click only; later clicks just toggle the node.
        if (Node->childCount() == 0) {
            TreeImportSources->Add_Node(Node, "IFP" + name, "*** Import Now", "Imported");
            TreeImportSources->Add_Node(Node, "IFD" + name, "*** Delete this File Import Source", "Erase");
        }
        Planning_Tree::Toggle(Node);
        Show_File_Import_Source(name);
    }
}

void File_Import_Source_Editor::Delete_Source(const QString& Name, QTreeWidgetItem* Source)
{
    // The node's text names the source; Name is the fallback when no node is given. OK is
    // required, and Cancel is the default.
    if (Message_Box("REMOVE IMPORT SITE: " + (Source ? Source->text(0) : Name), vbOKCancel | vbDefaultButton2) != vbOK)
        return;
    try {
        Open_Database().Execute("DELETE FROM ContactSources WHERE Name_Of_Site = ?", {Name});
    } catch (const std::exception& e) {
        Show_Planning_Error("Delete Import Source", e);
        return;
    }
    // Deleting the item removes it and its two action children from the tree.
    delete Source;
    // The deleted source may be the one shown, so the editor is emptied and hidden either way.
    Hide_Editor();
}

void File_Import_Source_Editor::Show_File_Import_Source(const QString& Name)
{
    QSqlRecord row;
    try {
        row = Open_Database().Select_First("SELECT * FROM ContactSources WHERE Name_Of_Site = ?", {Name});
    } catch (const std::exception& e) {
        Show_Planning_Error("Show Import Source", e);
        return;
    }
    if (row.isEmpty()) {
        Message_Box("Error with the ContactSources database.");
        return;
    }
    lblFrameImportHeading->setText("Import Screen for " + Name);
    Fill_File_Import_Fields(row);
    // Called here as well because setEditText emits no change when the type's text matches the
    // previous one, so the FTP boxes would otherwise keep the last source's state.
    Show_FTP_Boxes(Db_Text(row, "Type_Of_Source") == "FTP");
    // The fill's changes do not count as edits.
    Set_Modified(false);
    frameFileImport->show();
}

void File_Import_Source_Editor::Fill_File_Import_Fields(const QSqlRecord& Row)
{
    // filling marks the programmatic changes below, which fire the boxes' change signals.
    filling = true;
    txtFileImport_ID->setText(Db_Text(Row, "ID"));
    for (const Position_Box& position : positions)
        position.box->setText(Db_Text(Row, position.field));
    txtFileImport_Path_For_File->setText(Db_Text(Row, "Path_For_File"));
    txtFileImport_Domain_Name->setText(Db_Text(Row, "Domain_Name"));
    txtFileImport_Username->setText(Db_Text(Row, "Username"));
    txtFileImport_Password->setText(Db_Text(Row, "Password"));
    // setEditText shows a stored value even when it is not one of the list entries.
    lstType_Of_Source->setEditText(Db_Text(Row, "Type_Of_Source"));
    lstField_Delimiter->setEditText(Db_Text(Row, "Field_Delimiter"));
    lstFrom_System->setEditText(Db_Text(Row, "From_System"));
    // Flags are stored as numbers; any nonzero value checks the box.
    chkAutoImport->setChecked(Row.value("Automatically_Import").toLongLong() != 0);
    chkDel_When_Imported->setChecked(Row.value("Delete_Remote_File_When_Done").toLongLong() != 0);
    filling = false;
}

bool File_Import_Source_Editor::Save()
{
    const QString id = txtFileImport_ID->text();
    // No source shown: nothing to write, and the page is marked unmodified.
    if (id.isEmpty()) {
        Set_Modified(false);
        return true;
    }
    QStringList assignments;
    QVariantList values;
    for (const Position_Box& position : positions) {
        int value = 0;
        const QString text = position.box->text();
        // An empty box is stored as 0; any other text must be a whole number from 0 to 40,
        // otherwise the save is refused, the box is focused and false is returned.
        if (!text.trimmed().isEmpty() && !Read_Whole_Number(text, 0, Highest_Position, &value)) {
            Message_Box(position.caption + ": enter a whole number from 0 to 40 (0 when the file has no such field).");
            Focus_Refused_Box(position.box);
            return false;
        }
        assignments << position.field + " = ?";
        values << value;
    }
    // These assignments must stay in the same order as the values below; the ID comes last for the
    // WHERE clause.
    assignments << "Path_For_File = ?" << "Domain_Name = ?" << "Username = ?" << "Password = ?"
                << "Type_Of_Source = ?" << "Field_Delimiter = ?" << "From_System = ?" << "Automatically_Import = ?"
                << "Delete_Remote_File_When_Done = ?";
    values << txtFileImport_Path_For_File->text() << txtFileImport_Domain_Name->text()
           << txtFileImport_Username->text() << txtFileImport_Password->text() << lstType_Of_Source->currentText()
           << lstField_Delimiter->currentText() << lstFrom_System->currentText() << chkAutoImport->isChecked()
           << chkDel_When_Imported->isChecked() << id.toLongLong();
    int stored = 0;
    try {
        stored = Open_Database().Execute("UPDATE ContactSources SET " + assignments.join(", ") + " WHERE ID = ?",
                                         values);
    } catch (const std::exception& e) {
        Show_Planning_Error("Save Import Source", e);
        return false;
    }
    Set_Modified(false);
    // 0 rows updated means the row was deleted elsewhere; the edits are dropped along with the
    // editor, and true is still returned.
    if (stored == 0) {
        Message_Box("This file import source is no longer in the database: its changes could not be saved.");
        Hide_Editor();
    }
    return true;
}

void File_Import_Source_Editor::Display_First_LIne_Click()
{
    const QString path = txtFileImport_Path_For_File->text();
    // isFile also fails for a folder or an empty path.
    if (!QFileInfo(path).isFile()) {
        Message_Box("The file " + path + " does not exist to display the first line.");
        return;
    }
    QString line;
    QString error;
    // The display box's maxLength bounds how much is read.
    if (!Read_First_Line(path, txtFileImport_Firstline->maxLength(), &line, &error)) {
        Message_Box("The file " + path + " cannot be read: " + error);
        return;
    }
    txtFileImport_Firstline->setText(line);
    // The cursor goes to the start so the beginning of the line is what shows.
    txtFileImport_Firstline->setCursorPosition(0);
}

void File_Import_Source_Editor::Find_Import_File_Click()
{
    // The dialog opens in the folder of the current path; an empty result (nothing picked) leaves
    // the path as it was.
    const QString file = Open_File_Dialog("Open", "All Files (*)", QFileInfo(txtFileImport_Path_For_File->text()).path());
    if (!file.isEmpty())
        txtFileImport_Path_For_File->setText(file);
}

void File_Import_Source_Editor::Hide_Editor()
{
    // filling covers the clearing, so emptying the boxes does not count as an edit.
    filling = true;
    txtFileImport_ID->clear();
    for (const Position_Box& position : positions)
        position.box->clear();
    for (QLineEdit* box : {txtFileImport_Path_For_File, txtFileImport_Domain_Name, txtFileImport_Username,
                           txtFileImport_Password, txtFileImport_Firstline})
        box->clear();
    filling = false;
    // Discard then drops whatever was pending, so a later commit writes nothing for the removed
    // source.
    Discard();
    lblFrameImportHeading->setText("Contact Import Screen ");
    frameFileImport->hide();
}
