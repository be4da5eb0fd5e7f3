/*
 * Edits the product workflow: each catalog product is a tree node whose children are two action
 * nodes ("add a step", "delete the last step") followed by its Events rows in EventID order. Node
 * keys carry a prefix that marks the kind: PTB for a product, PTD for add, PTE for delete and PTF
 * for a step. Clicking a node first commits the shown step's edits, then expands the product, adds
 * a step, deletes the last one or loads a step into the editor. current_key names the highlighted
 * node, and shown_key names the step in the editor. Follow_Catalog brings the product nodes in
 * line with the Products table by ID.
 */
#include "planning/pages/Workflow_Editor.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHash>
#include <QSet>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include "core/Data_Access.h"
#include "core/GlobalVariables.h"
#include "core/List_Rows.h"
#include "core/Settings.h"
#include "core/Shared_Routines.h"
#include "planning/Planning_Common.h"
#include "planning/Planning_Tree.h"
#include "platform/Dialogs.h"
#include "platform/Spell_Check.h"

namespace {

// The product's ID rides on its node, so a renamed product is known again.
constexpr int Product_ID_Role = Qt::UserRole + 1;

// What the step boxes take: the original's 16-bit whole numbers from 0.
constexpr int Highest_Days_Or_Hours = 32767;

// The placeholders shown beside the message, one per line, for the user to copy.
const char* const Placeholder_List =
    "[Firstname],\n[Lastname],\n[Address],\n[City],\n[State],\n[Zip],\n[Company],\n[Product],\n"
    "[Referrer],\n[Homephone],\n[Workphone],\n[Received_Date],\n[Email],\n[Today-Short],\n"
    "[Today-Long],\n[Options]";

QString Step_Key(const QString& product, const QString& step)
{
    // A step key is "PTF", the product name, Key_Separator and the step number, which Step_Product
    // and Step_Number take apart.
    return "PTF" + product + Key_Separator + step;
}

// A step key is split where its step number begins, at the last separator:
// a product's name may hold the separator itself, the number never does.
int Step_Separator(const QString& key)
{
    const int at = key.lastIndexOf(QLatin1String(Key_Separator));
    // Index 3 is the first place a separator can stand after "PTF", and finding it there means the
    // product name is empty. Example: Step_Key("Widget", "4") splits back into "Widget" and "4".
    return at >= 3 ? at : -1;
}

QString Step_Product(const QString& key)
{
    const int at = Step_Separator(key);
    // The product is the text between the "PTF" prefix and the last separator.
    return at < 0 ? QString() : key.mid(3, at - 3);
}

QString Step_Number(const QString& key)
{
    const int at = Step_Separator(key);
    // The number is everything after the separator, skipping the separator's full length.
    return at < 0 ? QString() : key.mid(at + int(qstrlen(Key_Separator)));
}

QString Number_Text(const QVariant& value)
{
    return Null_To_Empty(value);
}

// A product without a name still has its node; its text says so, as an
// empty text leaves nothing to read or aim at.
QString Product_Node_Text(const QString& product)
{
    return product.isEmpty() ? QString("(no name)") : product;
}

QTreeWidgetItem* Add_Product_Node(Planning_Tree* tree, const QString& product, const QVariant& id)
{
    // The node key keeps the real name, possibly empty, while only the displayed text gets "(no
    // name)".
    QTreeWidgetItem* node = tree->Add_Node(nullptr, "PTB" + product, Product_Node_Text(product), "Factory");
    // The ID goes in its own role because Qt::UserRole holds the node key (Follow_Catalog rewrites
    // it there), and the ID is what Follow_Catalog matches products by.
    node->setData(0, Product_ID_Role, id);
    return node;
}

} // namespace

// Example: ("3", "Call Out", "2", "4") gives "Event#: 3 Type: Call Out Days: 2 Hours: 4".
QString Workflow_Step_Text(const QString& Step, const QString& Action, const QString& Days,
                           const QString& Hours)
{
    return "Event#: " + Step + " Type: " + Action + " Days: " + Days + " Hours: " + Hours;
}

Workflow_Editor::Workflow_Editor(QWidget* parent)
    : Editor_Page(Stored_On::Tab_Change, parent)
{
    setObjectName("frameProductWorkflow");
    TreeWorkflow = new Planning_Tree("TreeWorkflow");
    Build_Editor();
    Lay_Out_Tree_And_Editor(this, TreeWorkflow, frameCreateTimelineForProduct);

    connect(TreeWorkflow, &Planning_Tree::Node_Click, this, &Workflow_Editor::TreeWorkflow_NodeClick);
    // The editor stays hidden until Show_Workflow_Event has a step to show.
    frameCreateTimelineForProduct->hide();
}

void Workflow_Editor::Build_Editor()
{
    frameCreateTimelineForProduct = new QWidget;
    frameCreateTimelineForProduct->setObjectName("frameCreateTimelineForProduct");
    auto* grid = new QGridLayout(frameCreateTimelineForProduct);

    lblProductTimeline = New_Heading("lblProductTimeline");
    grid->addWidget(lblProductTimeline, 0, 0, 1, 4);

    lstProductAction = new QComboBox;
    lstProductAction->setObjectName("lstProductAction");
    lstProductAction->setEditable(false);
    lstProductAction->addItems({"Email Out", "Call Out", "To Do"});
    txtFrameCreateTimeline_Days = New_Line("txtFrameCreateTimeline_Days");
    txtFrameCreateTimeline_Hours = New_Line("txtFrameCreateTimeline_Hours");
    for (QLineEdit* box : {txtFrameCreateTimeline_Days, txtFrameCreateTimeline_Hours}) {
        box->setMaximumWidth(90);
        box->setToolTip("A whole number from 0 to 32767");
    }
    auto* numbers = new QHBoxLayout;
    numbers->addWidget(New_Caption("&Action", lstProductAction));
    numbers->addWidget(lstProductAction);
    numbers->addSpacing(12);
    numbers->addWidget(New_Caption("Da&ys After Contact", txtFrameCreateTimeline_Days));
    numbers->addWidget(txtFrameCreateTimeline_Days);
    numbers->addSpacing(12);
    numbers->addWidget(New_Caption("H&ours After Contact", txtFrameCreateTimeline_Hours));
    numbers->addWidget(txtFrameCreateTimeline_Hours);
    numbers->addStretch();
    grid->addLayout(numbers, 1, 0, 1, 4);

    txtFrameCreateTimeline_FromName = New_Line("txtFrameCreateTimeline_FromName");
    grid->addWidget(New_Caption("F&rom", txtFrameCreateTimeline_FromName), 2, 0);
    grid->addWidget(txtFrameCreateTimeline_FromName, 2, 1, 1, 2);
    txtFrameCreateTimeline_Subject = New_Line("txtFrameCreateTimeline_Subject");
    grid->addWidget(New_Caption("&Greeting", txtFrameCreateTimeline_Subject), 3, 0);
    grid->addWidget(txtFrameCreateTimeline_Subject, 3, 1, 1, 2);

    txtFrameCreateTimeline_Message = new QTextEdit;
    txtFrameCreateTimeline_Message->setObjectName("txtFrameCreateTimeline_Message");
    txtFrameCreateTimeline_Message->setAcceptRichText(false);
    txtFrameCreateTimeline_Message->setTabChangesFocus(true);
    auto* message_caption = New_Caption("&Message", txtFrameCreateTimeline_Message);
    message_caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(message_caption, 4, 0);
    grid->addWidget(txtFrameCreateTimeline_Message, 4, 1, 1, 2);

    // Read-only and unfocusable: the list is for reference only, and spans rows 2 to 4 beside the
    // From, Greeting and Message boxes.
    Text15 = new QPlainTextEdit(Placeholder_List);
    Text15->setObjectName("Text15");
    Text15->setReadOnly(true);
    Text15->setFocusPolicy(Qt::NoFocus);
    Text15->setToolTip("Placeholders replaced by the contact's values");
    Text15->setMaximumWidth(Text15->fontMetrics().horizontalAdvance("[Received_Date],") + 40);
    grid->addWidget(Text15, 2, 3, 3, 1);

    Product_Spell_Check = new QPushButton("Spe&ll Check");
    Product_Spell_Check->setObjectName("Product_Spell_Check");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Product_Spell_Check);
    grid->addLayout(buttons, 5, 1, 1, 3);

    // Not for the user to change: which step is shown.
    txtFrameCreateTimeline_Product = New_Line("txtFrameCreateTimeline_Product");
    txtFrameCreateTimeline_EventNumber = New_Line("txtFrameCreateTimeline_EventNumber");
    for (QLineEdit* box : {txtFrameCreateTimeline_Product, txtFrameCreateTimeline_EventNumber}) {
        // Parented to the frame but kept out of the layout and hidden, so the frame owns them
        // while they only record which step is loaded.
        box->setParent(frameCreateTimelineForProduct);
        box->setReadOnly(true);
        box->hide();
    }
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(4, 1);

    // Days, hours and action appear in the node text, so their changes also rewrite the node;
    // From, Greeting and Message only mark the page edited.
    connect(txtFrameCreateTimeline_Days, &QLineEdit::textChanged, this, &Workflow_Editor::Step_Value_Changed);
    connect(txtFrameCreateTimeline_Hours, &QLineEdit::textChanged, this, &Workflow_Editor::Step_Value_Changed);
    connect(lstProductAction, &QComboBox::currentIndexChanged, this, &Workflow_Editor::Step_Value_Changed);
    // Setting the step number is the last field a load fills, and it triggers the node text
    // update.
    connect(txtFrameCreateTimeline_EventNumber, &QLineEdit::textChanged, this, &Workflow_Editor::Update_Node_Text);
    connect(txtFrameCreateTimeline_FromName, &QLineEdit::textChanged, this, &Workflow_Editor::Edited);
    connect(txtFrameCreateTimeline_Subject, &QLineEdit::textChanged, this, &Workflow_Editor::Edited);
    connect(txtFrameCreateTimeline_Message, &QTextEdit::textChanged, this, &Workflow_Editor::Edited);
    connect(Product_Spell_Check, &QPushButton::clicked, this, &Workflow_Editor::Product_Spell_Check_Click);
}

bool Workflow_Editor::Read_Products(QList<QSqlRecord>& Products)
{
    try {
        // The catalog's own order, that of the rows as stored. A product
        // whose name is null has no name for a step to refer to.
        Products = Open_Database().Select("SELECT ID, Product FROM Products WHERE Product IS NOT NULL ORDER BY ID");
    } catch (const std::exception& e) {
        // On failure the tree is left as Load or Follow_Catalog found it.
        Show_Planning_Error("Product Workflow", e);
        return false;
    }
    return true;
}

void Workflow_Editor::Load()
{
    // Both are reset before reading, so a failed read leaves an empty tree with no current node.
    TreeWorkflow->clear();
    current_key.clear();
    QList<QSqlRecord> products;
    if (!Read_Products(products))
        return;
    for (const QSqlRecord& row : products)
        Add_Product_Node(TreeWorkflow, Db_Text(row, "Product"), row.value("ID"));
    QTreeWidgetItem* first = TreeWorkflow->topLevelItem(0);
    if (!first)
        return;
    current_key = Planning_Tree::Node_Key(first);
    // The first product is filled and expanded; when it has a step (a child past the two action
    // nodes), the first step is shown.
    Fill_Product_Node(first);
    first->setExpanded(true);
    if (first->childCount() > 2) {
        QTreeWidgetItem* step = first->child(2);
        current_key = Planning_Tree::Node_Key(step);
        TreeWorkflow->Select_Node(step);
        Show_Workflow_Event(current_key);
    }
}

void Workflow_Editor::Fill_Product_Node(QTreeWidgetItem* Product_Node)
{
    const QString product = Planning_Tree::Key_Data(Planning_Tree::Node_Key(Product_Node));
    // The two action nodes are always the first two children; the rest of the file counts them to
    // find the steps.
    TreeWorkflow->Add_Node(Product_Node, "PTD" + product, "Add Workflow Event", "Add");
    TreeWorkflow->Add_Node(Product_Node, "PTE" + product, "Delete Last Workflow Event", "Erase");
    try {
        const QList<QSqlRecord> steps = Open_Database().Select(
            "SELECT EventID, Event_Action, DaysAfterInitialContact, AdditionalHoursToAdd "
            "FROM Events WHERE Product = ? ORDER BY EventID",
            {product});
        // Each step node is keyed by its product and EventID, so a step's node can be found again
        // from its key.
        for (const QSqlRecord& step : steps) {
            const QString number = Number_Text(step.value("EventID"));
            TreeWorkflow->Add_Node(Product_Node, Step_Key(product, number),
                                   Workflow_Step_Text(number, Db_Text(step, "Event_Action"),
                                                      Number_Text(step.value("DaysAfterInitialContact")),
                                                      Number_Text(step.value("AdditionalHoursToAdd"))),
                                   "Factory");
        }
    } catch (const std::exception& e) {
        Show_Planning_Error("Product Workflow", e);
    }
}

// Save failures keep the user on the shown step, with its node selected again.
void Workflow_Editor::TreeWorkflow_NodeClick(QTreeWidgetItem* Node)
{
    const QString key = Planning_Tree::Node_Key(Node);
    if (!Commit_Edits()) {
        // The step keeps the editor until its values can be stored.
        if (QTreeWidgetItem* shown = TreeWorkflow->Find_Node(shown_key))
            TreeWorkflow->Select_Node(shown);
        return;
    }
    // The save may have found the step gone and emptied the editor; the node clicked still stands.
    Node = TreeWorkflow->Find_Node(key);
    if (!Node)
        return;
    Make_Current(Node, true);

    const QString kind = Planning_Tree::Key_Kind(key);
    const QString product = Planning_Tree::Key_Data(key);
    if (kind == "PTB") {
        // A product node gets its children on first expansion; after a catalog rename
        // Follow_Catalog removes them and they are rebuilt here.
        if (Node->childCount() == 0)
            Fill_Product_Node(Node);
        // Collapsing a product also empties the editor, so no step of a hidden branch stays open.
        if (Node->isExpanded()) {
            Node->setExpanded(false);
            Clear_Editor();
        } else {
            Node->setExpanded(true);
        }
    } else if (kind == "PTD") {
        Add_Workflow_Event(product);
    } else if (kind == "PTE") {
        Delete_Last_Workflow_Event(product);
    } else if (kind == "PTF") {
        Show_Workflow_Event(key);
    }
}

void Workflow_Editor::Add_Workflow_Event(const QString& Product)
{
    QTreeWidgetItem* product_node = TreeWorkflow->Find_Node("PTB" + Product);
    int step = 1;
    try {
        Database db = Open_Database();
        // The product may have been deleted or renamed in the catalog since the tree was built;
        // the tree is resynced and nothing is inserted.
        if (db.Select_First("SELECT ID FROM Products WHERE Product = ?", {Product}).isEmpty()) {
            Message_Box("The product " + Product + " is no longer in the catalog.");
            Follow_Catalog();
            return;
        }
        const QVariant highest = db.Scalar("SELECT Max(EventID) FROM Events WHERE Product = ?", {Product});
        // The new step follows the highest existing one, with no gap filling. Example: steps 1, 2
        // and 5 give 6; no steps give 1.
        if (!Is_Null(highest))
            step = highest.toInt() + 1;
        const QString number = QString::number(step);
        db.Insert("INSERT INTO Events (EventID, Event_Action, DaysAfterInitialContact, AdditionalHoursToAdd, "
                  "Product, Subject, Message, SenderEmail, SenderEmailName) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  {step, QString("Email Out"), 0, 0, Product,
                   "Subject for Message #" + number + " for product name " + Product,
                   "Message number " + number + " for " + Product, Current_Settings().DefaultEmailAddress,
                   Current_Settings().DefaultEmailName});
    } catch (const std::exception& e) {
        Show_Planning_Error("Add Workflow Event", e);
        return;
    }
    // Removes the highlight from the action node that was just made current, before the new step
    // takes it.
    Set_Normal_Colours(TreeWorkflow->Find_Node(current_key));
    // Without a product node the row is stored, but no node is added for it.
    if (!product_node)
        return;
    const QString number = QString::number(step);
    QTreeWidgetItem* node = TreeWorkflow->Add_Node(
        product_node, Step_Key(Product, number), Workflow_Step_Text(number, "Unk", "Unk", "Unk"), "Factory");
    Make_Current(node, true);
    TreeWorkflow->Select_Node(node);
    Show_Workflow_Event(Planning_Tree::Node_Key(node));
}

void Workflow_Editor::Delete_Last_Workflow_Event(const QString& Product)
{
    QTreeWidgetItem* product_node = TreeWorkflow->Find_Node("PTB" + Product);
    if (!product_node)
        return;
    // Two children means only the action nodes, so there is no step to delete.
    if (product_node->childCount() == 2) {
        Message_Box("There are no workflow events to delete.");
        return;
    }
    if (Message_Box("DO YOU WANT TO DELETE THE LAST EVENT?", vbYesNo | vbDefaultButton2) != vbYes)
        return;
    QString last;
    try {
        Database db = Open_Database();
        // The row with the highest EventID is deleted, and its node is found by the key built from
        // that number.
        const QVariant highest = db.Scalar("SELECT Max(EventID) FROM Events WHERE Product = ?", {Product});
        if (Is_Null(highest))
            return;
        last = Number_Text(highest);
        db.Execute("DELETE FROM Events WHERE Product = ? AND EventID = ?", {Product, highest});
    } catch (const std::exception& e) {
        Show_Planning_Error("Delete Workflow Event", e);
        return;
    }
    Set_Normal_Colours(TreeWorkflow->Find_Node(current_key));
    // Remove_Workflow_Node returns 1 when the product keeps some step, which it has made current;
    // 0 leaves the product node current.
    if (Remove_Workflow_Node("PTB" + Product, 2, Step_Key(Product, last)) == 1)
        Show_Workflow_Event(current_key);
    else
        Clear_Editor();   // no step of the product is left: the editor holds none
    TreeWorkflow->Select_Node(TreeWorkflow->Find_Node(current_key));
}

int Workflow_Editor::Remove_Workflow_Node(const QString& Parent_Key, int Action_Nodes, const QString& Node_Key)
{
    // Removes a step node and makes a neighbour current. It returns 1 when another step remains
    // and 0 otherwise, including when the node is not under the parent; in that case the parent
    // becomes current.
    QTreeWidgetItem* parent = TreeWorkflow->Find_Node(Parent_Key);
    QTreeWidgetItem* node = TreeWorkflow->Find_Node(Node_Key);
    int result = 0;
    QTreeWidgetItem* next_current = parent;
    if (parent && node && node->parent() == parent) {
        // The node is the product's only step, so the parent stays as the next current node.
        if (parent->childCount() == Action_Nodes + 1) {
            result = 0;
        } else {
            const int at = parent->indexOfChild(node);
            // The following sibling takes over; for the last child, the one before it. Since more
            // than one step remains here, that is always a step and never an action node.
            next_current = at == parent->childCount() - 1 ? parent->child(at - 1) : parent->child(at + 1);
            result = 1;
        }
        delete node;
    }
    Make_Current(next_current, true);
    TreeWorkflow->Select_Node(next_current);
    return result;
}

void Workflow_Editor::Show_Workflow_Event(const QString& Key)
{
    // The step is read from the key, not from the hidden boxes, which may still hold the
    // previously shown step.
    QSqlRecord step;
    try {
        step = Open_Database().Select_First("SELECT * FROM Events WHERE Product = ? AND EventID = ?",
                                            {Step_Product(Key), Step_Number(Key).toInt()});
    } catch (const std::exception& e) {
        Show_Planning_Error("Show Workflow Event", e);
        return;
    }
    if (step.isEmpty()) {
        Clear_Editor();
        return;
    }
    // While filling is set, the textChanged signals below do not rewrite any node; shown_key is
    // assigned before the event number box, whose change would otherwise write the node.
    filling = true;
    txtFrameCreateTimeline_Days->setText(Number_Text(step.value("DaysAfterInitialContact")));
    txtFrameCreateTimeline_Hours->setText(Number_Text(step.value("AdditionalHoursToAdd")));
    txtFrameCreateTimeline_Message->setPlainText(Db_Text(step, "Message"));
    txtFrameCreateTimeline_Subject->setText(Db_Text(step, "Subject"));
    txtFrameCreateTimeline_FromName->setText(Db_Text(step, "SenderEmailName"));
    // An action that is none of the three shows as none chosen; a save then asks for one.
    lstProductAction->setCurrentIndex(lstProductAction->findText(Db_Text(step, "Event_Action")));
    lblProductTimeline->setText("Workflow for " + Db_Text(step, "Product"));
    txtFrameCreateTimeline_Product->setText(Db_Text(step, "Product"));
    shown_key = Key;
    txtFrameCreateTimeline_EventNumber->setText(Number_Text(step.value("EventID")));
    filling = false;
    Update_Node_Text();
    // Runs after the boxes are set, because their change signals have just marked the page edited.
    Set_Modified(false);
    frameCreateTimelineForProduct->show();
}

bool Workflow_Editor::Save()
{
    // With no step shown there is nothing to store, and the save counts as done.
    if (shown_key.isEmpty()) {
        Set_Modified(false);
        return true;
    }
    int days = 0;
    int hours = 0;
    const QString days_text = txtFrameCreateTimeline_Days->text();
    const QString hours_text = txtFrameCreateTimeline_Hours->text();
    // An empty box stores 0; anything else must read as a whole number from 0 to 32767, or the
    // save stops with focus on that box.
    if (!days_text.trimmed().isEmpty() && !Read_Whole_Number(days_text, 0, Highest_Days_Or_Hours, &days)) {
        Message_Box("Enter the days after contact as a whole number from 0 to 32767.");
        Focus_Refused_Box(txtFrameCreateTimeline_Days);
        return false;
    }
    if (!hours_text.trimmed().isEmpty() && !Read_Whole_Number(hours_text, 0, Highest_Days_Or_Hours, &hours)) {
        Message_Box("Enter the hours after contact as a whole number from 0 to 32767.");
        Focus_Refused_Box(txtFrameCreateTimeline_Hours);
        return false;
    }
    if (lstProductAction->currentIndex() < 0) {
        Message_Box("Choose the action of the step: Email Out, Call Out or To Do.");
        lstProductAction->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const QString product = txtFrameCreateTimeline_Product->text();
    const QString step = txtFrameCreateTimeline_EventNumber->text();
    int stored = 0;
    try {
        // The row is matched on the hidden product and step number, that is, the step loaded, not
        // whichever node is selected now.
        stored = Open_Database().Execute(
            "UPDATE Events SET DaysAfterInitialContact = ?, AdditionalHoursToAdd = ?, Message = ?, Subject = ?, "
            "SenderEmailName = ?, Event_Action = ? WHERE Product = ? AND EventID = ?",
            {days, hours, Stored_Lines(txtFrameCreateTimeline_Message->toPlainText()),
             txtFrameCreateTimeline_Subject->text(), txtFrameCreateTimeline_FromName->text(),
             lstProductAction->currentText(), product, step.toInt()});
    } catch (const std::exception& e) {
        Show_Planning_Error("Save Workflow Event", e);
        return false;
    }
    Set_Modified(false);
    // Zero rows updated means the step was deleted elsewhere. The save still reports success so
    // that navigation goes on, and the editor is emptied.
    if (stored == 0) {
        Message_Box("Workflow event " + step + " of " + product +
                    " is no longer in the database: its changes could not be saved.");
        Clear_Editor();
    }
    return true;
}

void Workflow_Editor::Follow_Catalog()
{
    QList<QSqlRecord> products;
    if (!Read_Products(products))
        return;
    QHash<qint64, QString> names;
    for (const QSqlRecord& row : products)
        names.insert(row.value("ID").toLongLong(), Db_Text(row, "Product"));
    const QString shown_product = Step_Product(shown_key);
    QSet<qint64> listed;
    // Walked from the end so that deleting a node does not shift the indexes still to be visited.
    for (int at = TreeWorkflow->topLevelItemCount() - 1; at >= 0; --at) {
        QTreeWidgetItem* node = TreeWorkflow->topLevelItem(at);
        const qint64 id = node->data(0, Product_ID_Role).toLongLong();
        const QString old_name = Planning_Tree::Key_Data(Planning_Tree::Node_Key(node));
        const auto found = names.constFind(id);
        // Same ID and same name: the node, with its children, is kept as it is.
        if (found != names.constEnd() && *found == old_name) {
            listed.insert(id);
            continue;
        }
        // The step in the editor belongs to a product that was renamed or deleted, so the editor
        // is emptied.
        if (!shown_key.isEmpty() && shown_product == old_name)
            Clear_Editor();
        if (found == names.constEnd()) {
            delete node;
            continue;
        }
        // Renamed: its children carried the old name; they come back on the next click.
        listed.insert(id);
        // The step nodes carry the old name in their keys, so they are dropped and the node is
        // collapsed; the next click rebuilds them.
        qDeleteAll(node->takeChildren());
        node->setExpanded(false);
        node->setText(0, Product_Node_Text(*found));
        node->setToolTip(0, Product_Node_Text(*found));
        node->setData(0, Qt::UserRole, "PTB" + *found);
    }
    // New products come last, as they do when the window opens again.
    for (const QSqlRecord& row : products) {
        const qint64 id = row.value("ID").toLongLong();
        if (listed.contains(id))
            continue;
        Add_Product_Node(TreeWorkflow, names.value(id), id);
    }
}

void Workflow_Editor::Make_Current(QTreeWidgetItem* Node, bool Highlight)
{
    // The old node's colours are cleared through its key before current_key moves.
    Reset_Current_Node_Highlight();
    current_key = Planning_Tree::Node_Key(Node);
    if (Node && Highlight) {
        // The highlight is painted on the item itself, so it is independent of the tree's
        // selection.
        Node->setBackground(0, palette().brush(QPalette::Active, QPalette::Highlight));
        Node->setForeground(0, QBrush(Qt::white));
    }
}

void Workflow_Editor::Set_Normal_Colours(QTreeWidgetItem* Node)
{
    if (!Node)
        return;
    // Clearing the roles returns the item to the tree's default colours.
    Node->setData(0, Qt::BackgroundRole, QVariant());
    Node->setData(0, Qt::ForegroundRole, QVariant());
}

void Workflow_Editor::Reset_Current_Node_Highlight()
{
    // Safe when the current node is gone: it is looked up by its key.
    Set_Normal_Colours(TreeWorkflow->Find_Node(current_key));
}

void Workflow_Editor::Step_Value_Changed()
{
    // Days, hours and action feed the node text, so a change marks the page edited and rewrites
    // the node.
    Edited();
    Update_Node_Text();
}

void Workflow_Editor::Update_Node_Text()
{
    // A load fills the boxes one by one while the editor still names the step
    // shown before: its node is written once the whole step is in.
    if (filling)
        return;
    // The node of the step in the editor, whichever node was clicked last.
    QTreeWidgetItem* node = shown_key.isEmpty() ? nullptr : TreeWorkflow->Find_Node(shown_key);
    if (!node)
        return;
    const QString text = Workflow_Step_Text(txtFrameCreateTimeline_EventNumber->text(),
                                            lstProductAction->currentText(),
                                            txtFrameCreateTimeline_Days->text(),
                                            txtFrameCreateTimeline_Hours->text());
    node->setText(0, text);
    node->setToolTip(0, text);
}

void Workflow_Editor::Clear_Editor()
{
    // The boxes are cleared under filling, after shown_key is emptied, so that no node is
    // rewritten with blanks.
    filling = true;
    shown_key.clear();
    for (QLineEdit* box : {txtFrameCreateTimeline_Days, txtFrameCreateTimeline_Hours,
                           txtFrameCreateTimeline_FromName, txtFrameCreateTimeline_Subject,
                           txtFrameCreateTimeline_Product, txtFrameCreateTimeline_EventNumber})
        box->clear();
    txtFrameCreateTimeline_Message->clear();
    lstProductAction->setCurrentIndex(-1);
    lblProductTimeline->clear();
    filling = false;
    // The cleared boxes are not edits; Discard comes last, after the clear calls have raised
    // Edited.
    Discard();
    frameCreateTimelineForProduct->hide();
}

void Workflow_Editor::Product_Spell_Check_Click()
{
    const QString checked = Spell_Check(txtFrameCreateTimeline_Message->toPlainText());
    // A check that hands back next to nothing leaves the message as it was.
    if (checked.size() > 5)
        txtFrameCreateTimeline_Message->setPlainText(checked);
    txtFrameCreateTimeline_Message->update();
}
