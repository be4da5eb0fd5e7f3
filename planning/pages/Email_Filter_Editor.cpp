/*
 * Edits the e-mail contact import filters: a tree lists the filters and, under each, the fields
 * that have a rule and those that do not, while a form beside it edits one rule at a time and a
 * tester runs a filter's stored rules over pasted text. Tree nodes get their children from the
 * database when they are clicked while they have none, and each click first commits pending edits
 * through Commit_Edits. Show_Import_Email_Field fills the form with the filling guard set and
 * starts it unmodified. The hidden ID boxes name the rule that Save writes, and Hide_Editor
 * empties them so later saves write nothing. Import_Rule_Test_Report builds the test report,
 * splitting composite fields by the two part tables.
 */
#include "planning/pages/Email_Filter_Editor.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <span>

#include "core/Data_Access.h"
#include "core/Field_Rules.h"
#include "core/List_Rows.h"
#include "core/Shared_Routines.h"
#include "planning/Planning_Common.h"
#include "planning/Planning_Tree.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

namespace {

// The labels the editor offers: the label table but its empty last row.
constexpr int Offered_Labels = Email_Field_Label_Count - 1;

// Builds a tree key from a kind prefix, a filter ID and a field label: kind "ISH", id "7" and
// label "Zip" give "ISH7", the separator, then "Zip". This file reads the ID and label back with
// Get_Key_ID and Get_Key_Tail.
QString Field_Key(const QString& kind, const QString& id, const QString& label)
{
    return kind + id + Key_Separator + label;
}

bool Holds_Label(const QStringList& labels, const QString& label)
{
    // The database compares the labels without regard to case.
    return labels.contains(label, Qt::CaseInsensitive);
}

// How the tester takes one part of a composite label.
enum class Extract {
    Value,              // Label_Search_Value up to the separator
    Word,               // Label_Search_Word after the separator
    First_Word,
    Second_Word,
    Third_Word,
    After_First_Word,
};

// One row of the part tables: a rule whose Event_Field equals event_field exactly yields one
// report line named part, taken as how says; separator and word are used only by
// Label_Search_Value and Label_Search_Word.
struct Test_Part {
    const char* event_field;
    const char* part;
    Extract how;
    const char* separator;
    int word;
};

// The parts of the composite labels searched by label, in the order listed.
const Test_Part Label_Search_Parts[] = {
    {"City, State", "City", Extract::Value, ",", 0},       {"City, State", "State", Extract::Word, ",", 1},
    {"State Zip", "State", Extract::Value, " ", 0},         {"State Zip", "Zip", Extract::Word, " ", 0},
    {"City, State Zip", "City", Extract::Value, ",", 0},   {"City, State Zip", "State", Extract::Word, ",", 1},
    {"City, State Zip", "Zip", Extract::Word, ",", 2},     {"Year Make", "Year", Extract::Value, " ", 0},
    {"Year Make", "Make", Extract::Word, " ", 0},           {"Year Make Model", "Year", Extract::Value, " ", 0},
    {"Year Make Model", "Make", Extract::Word, " ", 0},     {"Year Make Model", "Model", Extract::Word, " ", 1},
    {"Year Model", "Year", Extract::Value, " ", 0},         {"Year Model", "Model", Extract::Word, " ", 0},
    {"Make Model", "Make", Extract::Value, " ", 0},         {"Make Model", "Model", Extract::Word, " ", 0},
    {"Name", "Firstname", Extract::Value, " ", 0},          {"Name", "Lastname", Extract::Word, " ", 0},
    {"Mr/Mrs Name", "Firstname", Extract::Word, " ", 0},    {"Mr/Mrs Name", "Lastname", Extract::Word, " ", 1},
};

// The parts of the composite labels taken from the line a line instance search found.
const Test_Part Line_Instance_Parts[] = {
    {"City, State", "City", Extract::Value, ",", 0},         {"City, State", "State", Extract::Word, ",", 1},
    {"State Zip", "State", Extract::First_Word, "", 0},       {"State Zip", "Zip", Extract::Second_Word, "", 0},
    {"City, State Zip", "City", Extract::Value, ",", 0},     {"City, State Zip", "State", Extract::Word, ",", 1},
    {"City, State Zip", "Zip", Extract::Word, ",", 2},       {"Year Make", "Year", Extract::First_Word, "", 0},
    {"Year Make", "Make", Extract::Second_Word, "", 0},       {"Year Make Model", "Year", Extract::First_Word, "", 0},
    {"Year Make Model", "Make", Extract::Second_Word, "", 0}, {"Year Make Model", "Model", Extract::Third_Word, "", 0},
    {"Year Model", "Year", Extract::First_Word, "", 0},       {"Year Model", "Model", Extract::After_First_Word, "", 0},
    {"Make Model", "Make", Extract::First_Word, "", 0},       {"Make Model", "Model", Extract::After_First_Word, "", 0},
    {"Name", "Firstname", Extract::First_Word, "", 0},        {"Name", "Lastname", Extract::After_First_Word, "", 0},
    {"Mr/Mrs Name", "Firstname", Extract::Second_Word, "", 0}, {"Mr/Mrs Name", "Lastname", Extract::After_First_Word, "", 0},
};

// One part of a rule: by label over the text, or over the line a line
// instance search found (then with an empty label and, for words, empty
// delimiters).
QString Extract_Part(const Test_Part& part, const Email_Field_Rule& rule, const QString& text, bool by_label)
{
    // The word routines trim their argument: each works on its own copy.
    QString words = text;
    switch (part.how) {
    case Extract::Value:
        // For a line instance search the label is passed empty, since text is already the found
        // line; After_Label is still passed through.
        return Label_Search_Value(text, by_label ? rule.Label : QString(""), rule.After_Label,
                                  QString::fromLatin1(part.separator));
    case Extract::Word:
        // Label_Search_Word gets the part's separator and word index; in the line instance case
        // every label argument is empty.
        return by_label ? Label_Search_Word(2, text, rule.Label, rule.After_Label, rule.End_Label,
                                            QString::fromLatin1(part.separator), part.word)
                        : Label_Search_Word(2, text, QString(""), QString(""), QString(""),
                                            QString::fromLatin1(part.separator), part.word);
    case Extract::First_Word:
        return Get_First_Word(words);
    case Extract::Second_Word:
        return Get_Second_Word(words);
    case Extract::Third_Word:
        return Get_Third_Word(words);
    case Extract::After_First_Word:
        return Get_After_First_Word(words);
    }
    // Reached only with a value outside the enum; add leaves the empty result out of the report.
    return QString();
}

} // namespace

QString Import_Rule_Test_Report(const QList<Email_Field_Rule>& Rules, const QString& Text)
{
    // The report starts with a fixed heading, a row of 44 dashes and a blank line, all with CRLF
    // line ends.
    QString report = "Fields from Labels Analyzed: \r\n" + QString(44, '-') + "\r\n\r\n";
    // Empty values are skipped, so a part or field that matched nothing leaves no line at all.
    const auto add = [&report](const QString& part, const QString& value) {
        if (!value.isEmpty())
            report += part + " = " + value + "\r\n";
    };
    for (const Email_Field_Rule& rule : Rules) {
        // Import_Type must equal one of the two search type names exactly; a rule of any other
        // type, an empty one included, adds nothing.
        const bool by_label = rule.Import_Type == "Label Search";
        if (!by_label && rule.Import_Type != "Line Instance Search")
            continue;
        // A line instance search first picks one line from the rule's Label and End_Label, and
        // every part of that rule is taken from that line alone.
        const QString searched = by_label ? Text : Line_Instance_Search_Value(Text, rule.Label, rule.End_Label);
        bool composite = false;
        // The table follows the rule's type: label searches split by a separator, line instance
        // searches split by words.
        for (const Test_Part& part : by_label ? std::span<const Test_Part>(Label_Search_Parts)
                                              : std::span<const Test_Part>(Line_Instance_Parts)) {
            // Exact, case-sensitive match: a composite field spelled any other way falls through
            // to the single value below.
            if (rule.Event_Field != QLatin1String(part.event_field))
                continue;
            // Set even when every part comes out empty, so a composite rule never falls back to
            // one whole value; "City, State Zip" by label can give City, State and Zip lines, or
            // none.
            composite = true;
            add(part.part, Extract_Part(part, rule, searched, by_label));
        }
        // A plain field gives one line: by label, the value after Label up to End_Label, sought
        // after After_Label when that is set; by line instance, the whole found line.
        if (!composite)
            add(rule.Event_Field,
                by_label ? Label_Search_Value(Text, rule.Label, rule.After_Label, rule.End_Label) : searched);
    }
    return report;
}

// The page's edits are stored on every tab change, as well as on tree clicks and before a test.
Email_Filter_Editor::Email_Filter_Editor(QWidget* parent)
    : Editor_Page(Stored_On::Tab_Change, parent)
{
    setObjectName("frameEmailFilters");
    TreeEmailFilters = new Planning_Tree("TreeEmailFilters");
    Build_Editor();
    Lay_Out_Tree_And_Editor(this, TreeEmailFilters, frameImportEmail);
    connect(TreeEmailFilters, &Planning_Tree::Node_Click, this, &Email_Filter_Editor::TreeEmailFilters_NodeClick);
    // The form stays hidden until Show_Import_Email_Field finds a rule to show.
    frameImportEmail->hide();
}

void Email_Filter_Editor::Build_Editor()
{
    frameImportEmail = new QWidget;
    frameImportEmail->setObjectName("frameImportEmail");
    auto* grid = new QGridLayout(frameImportEmail);
    lblImportEmail_Header = New_Heading("lblImportEmail_Header");
    grid->addWidget(lblImportEmail_Header, 0, 0, 1, 4);

    txtFrameImportEmail_Subject_Line = New_Line("txtFrameImportEmail_Subject_Line");
    grid->addWidget(New_Caption("Subject Search &Key", txtFrameImportEmail_Subject_Line), 1, 0);
    grid->addWidget(txtFrameImportEmail_Subject_Line, 1, 1, 1, 3);
    lstFrameImportEmail_Search_Type = new QComboBox;
    lstFrameImportEmail_Search_Type->setObjectName("lstFrameImportEmail_Search_Type");
    // These two texts are the stored Import_Type values: Show_Import_Email_Field finds them with
    // findText, Save stores currentText and the test report compares against them, so renaming one
    // affects all three.
    lstFrameImportEmail_Search_Type->addItems({"Line Instance Search", "Label Search"});
    grid->addWidget(New_Caption("Search T&ype", lstFrameImportEmail_Search_Type), 2, 0);
    grid->addWidget(lstFrameImportEmail_Search_Type, 2, 1);
    txtFrameImportEmail_Label = New_Line("txtFrameImportEmail_Label");
    grid->addWidget(New_Caption("&Label", txtFrameImportEmail_Label), 2, 2);
    grid->addWidget(txtFrameImportEmail_Label, 2, 3);
    txtFrameImportEmail_End_Label = New_Line("txtFrameImportEmail_End_Label");
    txtFrameImportEmail_End_Label->setToolTip(
        "Label Search: the text that ends the value (empty: the end of the line). "
        "Line Instance Search: which non-empty line after the label's line (1, 2, ...).");
    grid->addWidget(New_Caption("E&nd Delimiter", txtFrameImportEmail_End_Label), 3, 0);
    grid->addWidget(txtFrameImportEmail_End_Label, 3, 1);
    txtFrameImportEmail_Begin_At_Section = New_Line("txtFrameImportEmail_Begin_At_Section");
    txtFrameImportEmail_Begin_At_Section->setToolTip("When not empty, the label is sought only after this text.");
    grid->addWidget(New_Caption("Section &Begin", txtFrameImportEmail_Begin_At_Section), 3, 2);
    grid->addWidget(txtFrameImportEmail_Begin_At_Section, 3, 3);

    txtFrameImportEmail_Test_Pattern = new QPlainTextEdit;
    txtFrameImportEmail_Test_Pattern->setObjectName("txtFrameImportEmail_Test_Pattern");
    // Tab moves focus instead of typing a tab into the pasted message.
    txtFrameImportEmail_Test_Pattern->setTabChangesFocus(true);
    txtFrameImportEmail_Test_Pattern->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtFrameImportEmail_Result = new QPlainTextEdit;
    txtFrameImportEmail_Result->setObjectName("txtFrameImportEmail_Result");
    // The result box only shows the last report and is bound to no stored field.
    txtFrameImportEmail_Result->setReadOnly(true);
    txtFrameImportEmail_Result->setTabChangesFocus(true);
    txtFrameImportEmail_Result->setLineWrapMode(QPlainTextEdit::NoWrap);
    grid->addWidget(New_Caption("Test P&attern", txtFrameImportEmail_Test_Pattern), 4, 0, 1, 2);
    grid->addWidget(New_Caption("Test &Result", txtFrameImportEmail_Result), 4, 2, 1, 2);
    grid->addWidget(txtFrameImportEmail_Test_Pattern, 5, 0, 1, 2);
    grid->addWidget(txtFrameImportEmail_Result, 5, 2, 1, 2);
    Test_Import_Email_Rules = new QPushButton("T&est");
    Test_Import_Email_Rules->setObjectName("Test_Import_Email_Rules");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Test_Import_Email_Rules);
    grid->addLayout(buttons, 6, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(5, 1);

    // Which filter and rule are shown.
    txtFrameImportEmail_SiteID = New_Line("txtFrameImportEmail_SiteID");
    txtFrameImportEmail_LabelID = New_Line("txtFrameImportEmail_LabelID");
    for (QLineEdit* box : {txtFrameImportEmail_SiteID, txtFrameImportEmail_LabelID}) {
        // These two boxes are never laid out, so they take the frame as parent to be owned by it;
        // Save and the test read the IDs from them, and empty means no rule is shown.
        box->setParent(frameImportEmail);
        box->hide();
    }

    // textChanged also fires on setText, so the code that fills these boxes sets filling first;
    // the ID boxes and the result box are not connected, so changing them is never an edit.
    for (QLineEdit* box : {txtFrameImportEmail_Subject_Line, txtFrameImportEmail_Label,
                           txtFrameImportEmail_End_Label, txtFrameImportEmail_Begin_At_Section})
        connect(box, &QLineEdit::textChanged, this, &Email_Filter_Editor::Edited);
    connect(txtFrameImportEmail_Test_Pattern, &QPlainTextEdit::textChanged, this, &Email_Filter_Editor::Edited);
    // Choosing a search type alone is an edit of the rule too.
    connect(lstFrameImportEmail_Search_Type, &QComboBox::currentIndexChanged, this,
            &Email_Filter_Editor::Edited);
    connect(Test_Import_Email_Rules, &QPushButton::clicked, this, &Email_Filter_Editor::Test_Import_Email_Rules_Click);
}

// Only the root is added; filters and their fields are read when their nodes are clicked.
// current_key is cleared along with the tree it pointed into.
void Email_Filter_Editor::Load()
{
    TreeEmailFilters->clear();
    current_key.clear();
    TreeEmailFilters->Add_Node(nullptr, "IEM", "E-Mail Contact Import Filters", "InMail");
}

void Email_Filter_Editor::TreeEmailFilters_NodeClick(QTreeWidgetItem* Node)
{
    // The key is read before the commit and the item is looked up by it again afterwards; if no
    // item has that key then, the click does nothing.
    const QString key = Planning_Tree::Node_Key(Node);
    // A refused or failed save keeps the edited rule shown and ignores the click.
    if (!Commit_Edits())
        return;
    Node = TreeEmailFilters->Find_Node(key);
    if (!Node)
        return;
    const QString kind = Planning_Tree::Key_Kind(key);
    const QString key_data = Planning_Tree::Key_Data(key);
    // The filter ID comes from Get_Key_ID, or from the data after the kind when that returns
    // empty.
    const QString id = Get_Key_ID(key).isEmpty() ? key_data : Get_Key_ID(key);
    // Kinds: IEM is the root, ISC a filter, ISD, ISN, ISL and ISR the delete filter, new filter,
    // remove rule and add rule actions, ISF and ISG the groups of fields with and without a rule,
    // ISH a field with a rule and ISK one without; children are built on a click while a node has
    // none.
    if (kind == "IEM") {
        if (Node->childCount() == 0)
            Open_Root(Node);
    } else if (kind == "ISC") {
        if (Node->childCount() == 0)
            Open_Filter(Node);
        Planning_Tree::Toggle(Node);
    } else if (kind == "ISD") {
        Delete_Filter(key_data);
    } else if (kind == "ISF" || kind == "ISG") {
        if (Node->childCount() == 0) {
            if (kind == "ISF")
                Show_Import_Source_Fields_Setup(key_data);
            else
                Show_Import_Source_Fields_Not_Setup(key_data);
        }
        Planning_Tree::Toggle(Node);
    } else if (kind == "ISH") {
        if (Node->childCount() == 0) {
            // A rule's node gets a single Remove action keyed ISL with the same ID and label, left
            // collapsed.
            TreeEmailFilters->Add_Node(Node, Field_Key("ISL", id, Get_Key_Tail(key)), "Remove", "Remove");
            Node->setExpanded(false);
        }
        Show_Import_Email_Field(key);
        Planning_Tree::Toggle(Node);
    } else if (kind == "ISK") {
        // A field without a rule gets a single Add action keyed ISR.
        if (Node->childCount() == 0)
            TreeEmailFilters->Add_Node(Node, Field_Key("ISR", id, Get_Key_Tail(key)), "Add to Fields to Analyze",
                                       "Add");
        Planning_Tree::Toggle(Node);
    } else if (kind == "ISL") {
        Remove_Rule(id, Node);
    } else if (kind == "ISN") {
        Create_Filter();
    } else if (kind == "ISR") {
        Add_Rule(id, Get_Key_Tail(key), Node);
    }
}

void Email_Filter_Editor::Open_Root(QTreeWidgetItem* Root)
{
    // The create action is added before the read, so after a failed read the root already has a
    // child and is not read again until Load.
    TreeEmailFilters->Add_Node(Root, "ISN", "*** Create a new E-Mail Import Source", "Add", true);
    try {
        const QList<QSqlRecord> filters =
            Open_Database().Select("SELECT ID, Name_Of_Site FROM EmailContactImports ORDER BY ID");
        for (const QSqlRecord& row : filters)
            TreeEmailFilters->Add_Node(Root, "ISC" + Db_Text(row, "ID"), Db_Text(row, "Name_Of_Site"), "InMail", true);
    } catch (const std::exception& e) {
        Show_Planning_Error("Email Import Filters", e);
    }
    Root->setExpanded(true);
}

void Email_Filter_Editor::Open_Filter(QTreeWidgetItem* Filter)
{
    const QString id = Planning_Tree::Key_Data(Planning_Tree::Node_Key(Filter));
    // Each child key is its kind followed directly by the filter ID, such as ISD12, ISF12 and
    // ISG12.
    TreeEmailFilters->Add_Node(Filter, "ISD" + id, "*** Delete this Import Source", "Erase");
    TreeEmailFilters->Add_Node(Filter, "ISF" + id, "Import Source Fields - Already Setup", "FieldNote");
    TreeEmailFilters->Add_Node(Filter, "ISG" + id, "Import Source Fields - Not Setup", "FieldsNotSetup");
}

// Appends the filter's rule labels to Labels; returns false after the error message when the read
// failed. An ID that is not a number is sent as 0.
bool Email_Filter_Editor::Read_Rule_Labels(const QString& ID, QStringList& Labels)
{
    try {
        for (const QSqlRecord& row : Open_Database().Select(
                 "SELECT Event_Field FROM EmailImportFieldsInfo WHERE Email_Import_ID = ?", {ID.toLongLong()}))
            Labels << Db_Text(row, "Event_Field");
    } catch (const std::exception& e) {
        Show_Planning_Error("Email Import Filters", e);
        return false;
    }
    return true;
}

void Email_Filter_Editor::Show_Import_Source_Fields_Setup(const QString& ID)
{
    Init_Email_Field_Names();
    QStringList labels;
    if (!Read_Rule_Labels(ID, labels))
        return;
    // With no rules the group stays empty, so the next click reads it again.
    if (labels.isEmpty()) {
        Message_Box("There are no fields setup for this source.");
        return;
    }
    QTreeWidgetItem* group = TreeEmailFilters->Find_Node("ISF" + ID);
    // Nodes follow the label table's order and spelling, not the database's; a stored label
    // outside the offered labels gets no node.
    for (int i = 0; i < Offered_Labels && group; ++i) {
        const QString label = Email_Field_Label_Table[i].Label;
        if (Holds_Label(labels, label))
            TreeEmailFilters->Add_Node(group, Field_Key("ISH", ID, label), label, "FieldNote", true);
    }
}

void Email_Filter_Editor::Show_Import_Source_Fields_Not_Setup(const QString& ID)
{
    Init_Email_Field_Names();
    QStringList labels;
    if (!Read_Rule_Labels(ID, labels))
        return;
    QTreeWidgetItem* group = TreeEmailFilters->Find_Node("ISG" + ID);
    for (int i = 0; i < Offered_Labels && group; ++i) {
        const QString label = Email_Field_Label_Table[i].Label;
        // Every offered label without a rule gets a node; when all have rules the group stays
        // empty and no message is shown.
        if (!Holds_Label(labels, label))
            TreeEmailFilters->Add_Node(group, Field_Key("ISK", ID, label), label, "FieldsNotSetup", true);
    }
}

void Email_Filter_Editor::Delete_Filter(const QString& ID)
{
    QTreeWidgetItem* filter = TreeEmailFilters->Find_Node("ISC" + ID);
    // The name in the question comes from the tree and is empty if the node is gone.
    const QString name = filter ? filter->text(0) : QString();
    // Cancel is the default button, and any answer other than OK keeps the filter.
    if (Message_Box("DO YOU WANT TO DELETE SOURCE: " + name, vbOKCancel | vbDefaultButton2) != vbOK)
        return;
    try {
        Database db = Open_Database();
        // The rules and their filter go together, or neither does.
        Database_Transaction transaction(db);
        db.Execute("DELETE FROM EmailImportFieldsInfo WHERE Email_Import_ID = ?", {ID.toLongLong()});
        db.Execute("DELETE FROM EmailContactImports WHERE ID = ?", {ID.toLongLong()});
        transaction.Commit();
    } catch (const std::exception& e) {
        Show_Planning_Error("Delete Email Import Filter", e);
        return;
    }
    // The form is hidden whether or not it showed a rule of this filter; the click already
    // committed any pending edits.
    TreeEmailFilters->Remove_Node("ISC" + ID);
    Hide_Editor();
}

void Email_Filter_Editor::Create_Filter()
{
    const QString name = Input_Box("Enter the name of the new Email Import Site.", "New Site Email Filtering Addition");
    // An empty name creates nothing.
    if (name.isEmpty())
        return;
    qint64 id = 0;
    try {
        Database db = Open_Database();
        // A name that is already stored is refused with a message, and nothing is inserted.
        if (!db.Select_First("SELECT ID FROM EmailContactImports WHERE Name_Of_Site = ?", {name}).isEmpty()) {
            Message_Box("An E-mail import site with that name already exists!");
            return;
        }
        // The new filter starts with an empty subject search key; Insert returns its ID, which
        // keys its node.
        id = db.Insert("INSERT INTO EmailContactImports (Name_Of_Site, Search_String_On_Subject_Line) VALUES (?, ?)",
                       {name, QString("")});
    } catch (const std::exception& e) {
        Show_Planning_Error("New Email Import Filter", e);
        return;
    }
    // Added under the root, so the new filter appears without the list being read again.
    TreeEmailFilters->Add_Node(TreeEmailFilters->Find_Node("IEM"), "ISC" + QString::number(id), name, "InMail", true);
}

void Email_Filter_Editor::Add_Rule(const QString& ID, const QString& Label, QTreeWidgetItem* Action)
{
    try {
        // Only the filter ID and field name are written; the search settings hold whatever the
        // database sets until the form saves them.
        Open_Database().Insert("INSERT INTO EmailImportFieldsInfo (Email_Import_ID, Event_Field) VALUES (?, ?)",
                               {ID.toLongLong(), Label});
    } catch (const std::exception& e) {
        Show_Planning_Error("Add Email Import Field", e);
        return;
    }
    // The ISK node, and the Add action under it, are deleted only at the very end, so Action stays
    // usable until then.
    const QString field_key = Field_Key("ISH", ID, Label);
    QTreeWidgetItem* group = TreeEmailFilters->Find_Node("ISF" + ID);
    // A group not yet read is read whole, which now includes the new rule; a group already read
    // gets only the missing node.
    if (group && group->childCount() == 0)
        Show_Import_Source_Fields_Setup(ID);
    else if (group && !TreeEmailFilters->Find_Node(field_key))
        TreeEmailFilters->Add_Node(group, field_key, Label, "FieldNote", true);
    QTreeWidgetItem* field = TreeEmailFilters->Find_Node(field_key);
    // The new rule becomes current and is shown at once, with its node expanded and selected.
    Make_Current(field);
    Show_Import_Email_Field(field_key);
    if (field) {
        field->setExpanded(true);
        TreeEmailFilters->Select_Node(field);
    }
    // The label leaves the group of fields without a rule.
    delete Action->parent();
}

void Email_Filter_Editor::Remove_Rule(const QString& ID, QTreeWidgetItem* Action)
{
    // Action is the Remove node; its parent is the rule's field node, whose text is the label.
    QTreeWidgetItem* field = Action->parent();
    if (!field)
        return;
    const QString label = field->text(0);
    if (Message_Box("DO YOU WANT TO REMOVE FIELD: " + label + " ?", vbOKCancel | vbDefaultButton2,
                    "Removing E-mail Filter Field")
        != vbOK)
        return;
    try {
        Open_Database().Execute("DELETE FROM EmailImportFieldsInfo WHERE Email_Import_ID = ? AND Event_Field = ?",
                                {ID.toLongLong(), label});
    } catch (const std::exception& e) {
        Show_Planning_Error("Remove Email Import Field", e);
        return;
    }
    // The label returns to the fields without a rule: the group is read whole if not yet read, or
    // else gets the missing node.
    QTreeWidgetItem* not_set_up = TreeEmailFilters->Find_Node("ISG" + ID);
    if (not_set_up && not_set_up->childCount() == 0)
        Show_Import_Source_Fields_Not_Setup(ID);
    else if (not_set_up && !TreeEmailFilters->Find_Node(Field_Key("ISK", ID, label)))
        TreeEmailFilters->Add_Node(not_set_up, Field_Key("ISK", ID, label), label, "FieldsNotSetup", true);
    // Deleting the rule's node also deletes the Remove action, so Action is not used after this.
    // The ISF group has no action children, hence 0; a result of 1 means a neighbouring rule
    // became current and is shown.
    if (Remove_Email_Filter_Node("ISF" + ID, 0, Field_Key("ISH", ID, label)) == 1)
        Show_Import_Email_Field(current_key);
    else
        Hide_Editor();   // no rule of the filter is left to show
}

// Deletes Node_Key's node from under Parent_Key and makes a neighbour current: the next sibling,
// or the previous one when the node was last. Of children A, B and C, removing C makes B current,
// and removing A makes B current too. When the node was the parent's only child besides
// Action_Nodes action children, or is not under the parent, the parent becomes current. Returns 1
// only when a sibling became current.
int Email_Filter_Editor::Remove_Email_Filter_Node(const QString& Parent_Key, int Action_Nodes, const QString& Node_Key)
{
    QTreeWidgetItem* parent = TreeEmailFilters->Find_Node(Parent_Key);
    QTreeWidgetItem* node = TreeEmailFilters->Find_Node(Node_Key);
    int result = 0;
    QTreeWidgetItem* next_current = parent;
    if (parent && node && node->parent() == parent) {
        if (parent->childCount() != Action_Nodes + 1) {
            // The neighbour is picked before the delete shifts the indexes.
            const int at = parent->indexOfChild(node);
            next_current = at == parent->childCount() - 1 ? parent->child(at - 1) : parent->child(at + 1);
            result = 1;
        }
        delete node;
    }
    Make_Current(next_current);
    TreeEmailFilters->Select_Node(next_current);
    return result;
}

void Email_Filter_Editor::Make_Current(QTreeWidgetItem* Node)
{
    current_key = Planning_Tree::Node_Key(Node);
}

void Email_Filter_Editor::Show_Import_Email_Field(const QString& Key)
{
    QSqlRecord row;
    try {
        // The rule is found by the filter ID and field name taken from the key; if two rules share
        // a name, the one with the lowest rule ID is shown. No row hides the form.
        row = Open_Database().Select_First(
            "SELECT EmailContactImports.Name_Of_Site, EmailContactImports.Search_String_On_Subject_Line, "
            "EmailContactImports.Test_Pattern, EmailImportFieldsInfo.ID, EmailImportFieldsInfo.Email_Import_ID, "
            "EmailImportFieldsInfo.Event_Field, EmailImportFieldsInfo.Import_Type, EmailImportFieldsInfo.Label, "
            "EmailImportFieldsInfo.After_Label, EmailImportFieldsInfo.End_Label "
            "FROM EmailContactImports INNER JOIN EmailImportFieldsInfo "
            "ON EmailContactImports.ID = EmailImportFieldsInfo.Email_Import_ID "
            "WHERE EmailContactImports.ID = ? AND EmailImportFieldsInfo.Event_Field = ? "
            "ORDER BY EmailImportFieldsInfo.ID",
            {Get_Key_ID(Key).toLongLong(), Get_Key_Tail(Key)});
    } catch (const std::exception& e) {
        Show_Planning_Error("Show Email Import Field", e);
        return;
    }
    if (row.isEmpty()) {
        Hide_Editor();
        return;
    }
    // filling keeps the setText calls from counting as edits, and the modified flag is cleared
    // after them so the form starts unmodified.
    filling = true;
    // An Import_Type that is neither of the two names gives index -1, a blank choice.
    lstFrameImportEmail_Search_Type->setCurrentIndex(
        lstFrameImportEmail_Search_Type->findText(Db_Text(row, "Import_Type")));
    txtFrameImportEmail_Label->setText(Db_Text(row, "Label"));
    txtFrameImportEmail_End_Label->setText(Db_Text(row, "End_Label"));
    txtFrameImportEmail_Begin_At_Section->setText(Db_Text(row, "After_Label"));
    txtFrameImportEmail_Test_Pattern->setPlainText(Db_Text(row, "Test_Pattern"));
    txtFrameImportEmail_Subject_Line->setText(Db_Text(row, "Search_String_On_Subject_Line"));
    txtFrameImportEmail_LabelID->setText(Db_Text(row, "ID"));
    txtFrameImportEmail_SiteID->setText(Db_Text(row, "Email_Import_ID"));
    // The test result box keeps whatever it showed before.
    lblImportEmail_Header->setText("Import Field: " + Db_Text(row, "Event_Field"));
    filling = false;
    Set_Modified(false);
    frameImportEmail->show();
}

bool Email_Filter_Editor::Save()
{
    // The hidden ID boxes name the rule shown; if either is empty, nothing is stored and true lets
    // the caller go on.
    const QString site = txtFrameImportEmail_SiteID->text();
    const QString rule = txtFrameImportEmail_LabelID->text();
    if (site.isEmpty() || rule.isEmpty()) {
        Set_Modified(false);
        return true;
    }
    int stored = 0;
    try {
        Database db = Open_Database();
        // The filter's shared settings and the rule's own settings are written together or not at
        // all.
        Database_Transaction transaction(db);
        db.Execute("UPDATE EmailContactImports SET Test_Pattern = ?, Search_String_On_Subject_Line = ? WHERE ID = ?",
                   {Stored_Lines(txtFrameImportEmail_Test_Pattern->toPlainText()),
                    txtFrameImportEmail_Subject_Line->text(), site.toLongLong()});
        // Only the rule update's count is checked: 0 means the rule row is gone.
        stored = db.Execute("UPDATE EmailImportFieldsInfo SET Import_Type = ?, Label = ?, After_Label = ?, "
                            "End_Label = ? WHERE ID = ? AND Email_Import_ID = ?",
                            {lstFrameImportEmail_Search_Type->currentText(), txtFrameImportEmail_Label->text(),
                             txtFrameImportEmail_Begin_At_Section->text(), txtFrameImportEmail_End_Label->text(),
                             rule.toLongLong(), site.toLongLong()});
        transaction.Commit();
    } catch (const std::exception& e) {
        Show_Planning_Error("Save Email Import Field", e);
        // On a database error the edits stay pending and the caller keeps the page.
        return false;
    }
    Set_Modified(false);
    // A vanished rule drops its edits and hides the form but still returns true, so the tab change
    // or click goes ahead.
    if (stored == 0) {
        Message_Box("This import field is no longer in the database: its changes could not be saved.");
        Hide_Editor();
    }
    return true;
}

void Email_Filter_Editor::Test_Import_Email_Rules_Click()
{
    // Edits are committed first because the test reads the rules back from the database, not from
    // the form.
    if (!Commit_Edits())
        return;
    // The rules tested belong to the filter named by the hidden box; with no rule shown, nothing
    // runs.
    const QString site = txtFrameImportEmail_SiteID->text();
    if (site.isEmpty())
        return;
    QList<Email_Field_Rule> rules;
    try {
        // Rules come sorted by field name and then ID, which becomes the report's order.
        for (const QSqlRecord& row : Open_Database().Select(
                 "SELECT Event_Field, Import_Type, Label, After_Label, End_Label FROM EmailImportFieldsInfo "
                 "WHERE Email_Import_ID = ? ORDER BY Event_Field, ID",
                 {site.toLongLong()}))
            rules << Email_Field_Rule{Db_Text(row, "Event_Field"), Db_Text(row, "Import_Type"), row.value("Label"),
                                      row.value("After_Label"), row.value("End_Label")};
    } catch (const std::exception& e) {
        Show_Planning_Error("Test Email Import Rules", e);
        return;
    }
    // A pasted message may be megabytes long: it is searched aside while the
    // window answers the user, and its report shown only if the same filter
    // is still shown then, and no later test was asked for meanwhile.
    const QString pattern = txtFrameImportEmail_Test_Pattern->toPlainText();
    const int test = ++tests_asked_;
    QString report;
    // pattern is a copy, so typing during the run does not change what is searched; rules and
    // report are captured by reference and live until the call returns.
    Run_Letting_Events([&] { report = Import_Rule_Test_Report(rules, Stored_Lines(pattern)); });
    if (Program_Ending() || txtFrameImportEmail_SiteID->text() != site || test != tests_asked_)
        return;
    txtFrameImportEmail_Result->setPlainText(report);
}

void Email_Filter_Editor::Hide_Editor()
{
    // Clearing with filling set is not an edit; the empty ID boxes then make Save and the test do
    // nothing until a rule is shown again.
    filling = true;
    for (QLineEdit* box : {txtFrameImportEmail_Subject_Line, txtFrameImportEmail_Label, txtFrameImportEmail_End_Label,
                           txtFrameImportEmail_Begin_At_Section, txtFrameImportEmail_SiteID,
                           txtFrameImportEmail_LabelID})
        box->clear();
    txtFrameImportEmail_Test_Pattern->clear();
    txtFrameImportEmail_Result->clear();
    // Index -1 leaves the search type blank.
    lstFrameImportEmail_Search_Type->setCurrentIndex(-1);
    lblImportEmail_Header->clear();
    filling = false;
    // Discard drops any pending edits, since the form no longer holds the rule they belong to.
    Discard();
    frameImportEmail->hide();
}
