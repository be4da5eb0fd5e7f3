// The contact list and the contact editor: filling the list for a group,
// showing a contact, editing and saving it, the title and relationship lists,
// column sorting and leaving with pending edits.

#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QSqlRecord>
#include <QtTest>

#include "core/Data_Access.h"
#include "core/GlobalVariables.h"
#include "mainwindow/dialogs/frmDelete_Relationship.h"
#include "mainwindow/dialogs/frmDelete_Title.h"
#include "mainwindow/dialogs/Lookup_Delete_Dialog.h"
#include "mainwindow/frmContactSystem.h"
#include "tests/mainwindow/Main_Window_Test_Support.h"
#include "tests/support/Find_Control.h"
#include "tests/support/Test_Support.h"
#include "tests/support/Window_Test_Main.h"

namespace G = GlobalVariables;

namespace {

// Builds one INSERT from the map: each key is pasted into the SQL text as a column name, and each
// value is bound to a "?" mark. One loop fills the names, marks and values lists, so the three
// stay in the same order. With two fields the text reads "INSERT INTO Contacts (FirstName,
// LastName) VALUES (?, ?)". Keys must be real column names, because they are never bound. The
// result of db.Insert is what callers use as the new contact's ID.
qint64 Insert_Contact(Database db, const QVariantMap& fields)
{
    // names and marks grow together, so the column list and the placeholder list always have the
    // same count.
    QStringList names, marks;
    QVariantList values;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        names << it.key();
        marks << "?";
        values << it.value();
    }
    // Only the column names and commas are joined into the text; the field values reach the
    // database through the bound list.
    return db.Insert("INSERT INTO Contacts (" + names.join(", ") + ") VALUES (" + marks.join(", ") + ")", values);
}

// Reads one column of one contact straight from the table, bypassing the window, so tests can
// compare what was really written. The column name is pasted and the ID is bound. The raw QVariant
// is returned so that birthday_boxes can tell a NULL from a zero.
QVariant Stored(Database db, qint64 id, const QString& field)
{
    // A missing ID gives whatever Scalar returns for an empty result; every caller here passes an
    // ID that Insert_Contact returned.
    return db.Scalar("SELECT " + field + " FROM Contacts WHERE ID = ?", {id});
}


// Contact rows are keyed by "key" followed by the decimal ID, so contact 7 is looked up as "key7".
// Tests use the result both as a row to click and, inside QVERIFY, as a check that the contact is
// listed.
List_Item* Row_Of(frmContactSystem& w, qint64 id)
{
    return Control<List_View>(&w, "ListContacts")->Find_Key("key" + QString::number(id));
}

// Ann, with a workflow start and a purchase date, and Bob to move to.
std::pair<qint64, qint64> Dated_Contacts(Database db)
{
    // Abbot sorts before Baker, so the started window shows Ann, and the date tests type into her
    // boxes. She already has both dates stored, which lets a refused or empty entry be checked
    // against her unchanged values.
    const qint64 ann = Insert_Contact(db, {{"FirstName", "Ann"}, {"LastName", "Abbot"},
                                           {"Workflow_Start_Date", "2026-11-30 08:05:09"},
                                           {"Date_Product_Bought", "2025-07-04 00:00:00"}});
    // Ann is inserted first because her ID is computed in the statement above; the pair is
    // returned as (Ann, Bob).
    return {ann, Insert_Contact(db, {{"FirstName", "Bob"}, {"LastName", "Baker"}})};
}

// Ordered month, day, year, matching the index order of the bought lists in Type_Dates and in the
// date tests.
const char* const Bought_Boxes[] = {"txtBought_Month", "txtBoughtDay", "txtBought_Year"};

// Types the workflow start date and the purchase date's month, day and year.
void Type_Dates(frmContactSystem& w, const QString& workflow, const QStringList& bought)
{
    // setText is used rather than typed keys, yet the date tests still expect the contact to count
    // as modified afterwards. The bought list must hold at least three entries, because the loop
    // reads indexes 0 to 2 without checking.
    Control<QLineEdit>(&w, "txtWorkflowBeginDate")->setText(workflow);
    for (int i = 0; i < 3; ++i)
        Control<QLineEdit>(&w, Bought_Boxes[i])->setText(bought[i]);
}

// A contact with one e-mail event whose attachment "price list.pdf" is
// stored in the attachment store.
void Event_With_Stored_Attachment(Started_Window& s)
{
    // Has_Attachments is 1 and the Attachments row links back through Link_ID = event ID and
    // Link_Database 'E', so selecting the event should offer one attachment.
    const qint64 id = Insert_Contact(s.Db(), {{"FirstName", "Ann"}, {"LastName", "Abbot"}});
    const qint64 event = s.Db().Insert(
        "INSERT INTO Eventhistory (ContactID, EventDate, Event_Type, Event_Unique_ID, EventRead, "
        "Has_Attachments) VALUES (?, '2026-12-01 09:00:00', 'Email In', '21', 1, 1)",
        {id});
    // Write_File returns the full path, and that path is stored as the attachment's location. The
    // failed-save test rebuilds the same path with folder.Path to remove or replace the file.
    const QString stored = s.folder.Write_File("Attachments/price list.pdf", "the prices");
    s.Db().Execute("INSERT INTO Attachments (Link_ID, Link_Database, Attachment_Path_Name, "
                   "Attachment_Final_Name) VALUES (?, 'E', ?, 'price list.pdf')",
                   {event, stored});
}

// The event reader's Save entry of its attachment menu.
QAction* Save_Entry(frmContactSystem& w)
{
    // The attachment actions sit on the toolbar button whose key is empty; the Delete test reaches
    // its entry through the same button.
    auto* toolbar = Control<Key_Toolbar>(&w, "ToolEventAttachmentActions");
    return toolbar->Menu_Entry(toolbar->Button(QString()), "Save");
}

} // namespace

// Each case builds its own Started_Window, so every case starts from a fresh database and a fresh
// window. Rows inserted before s.Start() are what the window first lists. s.dialogs records
// message boxes, input prompts and file prompts instead of showing them, and answers them from
// queued replies.
class tst_contact_editor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void empty_table_lists_nothing()
    {
        // Start is called on an empty Contacts table to see what the window does with nothing to
        // show.
        Started_Window s;
        frmContactSystem& w = s.Start();
        QCOMPARE(s.dialogs.Texts(), QStringList{"There are no contacts for this selection"});
        // Cleared so that the later isEmpty check only sees messages raised by the typing and the
        // save.
        s.dialogs.messages.clear();
        QCOMPARE(Control<List_View>(&w, "ListContacts")->Row_Count(), 0);
        QCOMPARE(Control<QLabel>(&w, "StatusBar1_Panel2")->text(), QString("0"));
        QVERIFY(Control<QLineEdit>(&w, "txtContact_ID")->text().isEmpty());
        QVERIFY(Control<QFrame>(&w, "frameWelcomeMessage")->isVisible());
        QVERIFY(!Control<QFrame>(&w, "frameContact_Top_Screen")->isVisible());

        // Typing with no contact shown, then leaving, stores nothing and blocks nothing.
        QTest::keyClicks(Control<QLineEdit>(&w, "txtCity"), "Paris");
        // Typing marks the editor modified even though no contact is on display.
        QVERIFY(w.Contact_On_Display->Modified());
        // The save reports success and clears the mark, yet the row count below stays 0: with no
        // contact shown, nothing is inserted.
        QVERIFY(w.Contact_On_Display->Save_Contact_Record());
        QVERIFY(!w.Contact_On_Display->Modified());
        QVERIFY(s.dialogs.messages.isEmpty());
        QCOMPARE(s.Db().Scalar("SELECT COUNT(*) FROM Contacts").toInt(), 0);
        // Closing with no contact and no pending edit raises no dialog and is not blocked.
        w.close();
        QVERIFY(!w.isVisible());
    }

    // The group clause and its values travel apart: the clause keeps "?" marks and the values are
    // bound. A last name holding a single quote and double quotes must match exactly one row, and
    // a text that would select every row if pasted into the SQL must select none.
    void group_values_are_bound_not_pasted()
    {
        Started_Window s;
        // This contact's last name holds both quote kinds, which would break the statement if the
        // value were pasted into the text.
        const qint64 tricky = Insert_Contact(s.Db(), {{"FirstName", "Pat"}, {"LastName", "O'Brien \"Jr\""}});
        Insert_Contact(s.Db(), {{"FirstName", "Ann"}, {"LastName", "Lee"}});
        frmContactSystem& w = s.Start();
        QCOMPARE(Control<List_View>(&w, "ListContacts")->Row_Count(), 2);

        // Setup_The_Contacts_Tree takes a pair: a clause appended to the contact query, and the
        // values bound to its "?" marks in order.
        w.Contact_On_Display->Setup_The_Contacts_Tree({"WHERE Contacts.LastName = ?", {"O'Brien \"Jr\""}});
        QCOMPARE(Control<List_View>(&w, "ListContacts")->Row_Count(), 1);
        QVERIFY(Row_Of(w, tricky));
        // Refilling the list also shows its first row, so the editor switches to the only match.
        QCOMPARE(Control<QLineEdit>(&w, "txtContact_ID")->text(), QString::number(tricky));

        // The empty group: message, "0", and the shown contact stays in the boxes.
        w.Contact_On_Display->Setup_The_Contacts_Tree({"WHERE Contacts.LastName = ?", {"x' OR '1'='1"}});
        // The quoted text in the value is compared as a plain string, matches no last name and
        // gives the empty-group message.
        QVERIFY(s.dialogs.Shown("There are no contacts for this selection"));
        QCOMPARE(Control<List_View>(&w, "ListContacts")->Row_Count(), 0);
        QCOMPARE(Control<QLabel>(&w, "StatusBar1_Panel2")->text(), QString("0"));
        QCOMPARE(Control<QLineEdit>(&w, "txtContact_ID")->text(), QString::number(tricky));

        // A group whose query fails, read on the list's own thread: said once, nothing listed.
        s.dialogs.messages.clear();
        // No_Such_Column makes the query fail. The test expects exactly one message, so the
        // failure must not be reported twice, for example once from the loader and once from the
        // caller.
        w.Contact_On_Display->Setup_The_Contacts_Tree({"WHERE Contacts.No_Such_Column = ?", {1}});
        QCOMPARE(s.dialogs.messages.size(), 1);
        QVERIFY2(s.dialogs.messages.first().text.startsWith("Error on open temp record. msg: "),
                 qPrintable(s.dialogs.messages.first().text));
        // The message carries the database's own error text after the fixed prefix, which names
        // the bad column.
        QVERIFY(s.dialogs.messages.first().text.contains("No_Such_Column"));
        QCOMPARE(Control<List_View>(&w, "ListContacts")->Row_Count(), 0);
        // The list is whole again with the next fill.
        w.Contact_On_Display->Setup_The_Contacts_Tree({});
        QCOMPARE(Control<List_View>(&w, "ListContacts")->Row_Count(), 2);

        // Filled inside a transaction of the window's own: what it wrote is listed.
        {
            // The transaction is opened on the connection Open_Database returns. The row inserted
            // inside it is not committed yet, and the fill is still expected to list it, so the
            // list must read through that same connection.
            Database db = Open_Database();
            Database_Transaction transaction(db);
            const qint64 added = Insert_Contact(db, {{"FirstName", "Cy"}, {"LastName", "Dunn"}});
            w.Contact_On_Display->Setup_The_Contacts_Tree({});
            QCOMPARE(Control<List_View>(&w, "ListContacts")->Row_Count(), 3);
            QVERIFY(Row_Of(w, added));
            // Committed so that the row stays once the block ends.
            transaction.Commit();
        }
    }

    // Each of the three events joins the one contact, so the joined query yields three rows for a
    // single contact.
    void a_contact_joined_to_several_events_is_listed_once()
    {
        Started_Window s;
        const qint64 id = Insert_Contact(s.Db(), {{"FirstName", "Ann"}, {"LastName", "Lee"}});
        for (int i = 0; i < 3; ++i)
            s.Db().Execute("INSERT INTO Eventhistory (ContactID, Event_Type, Event_Unique_ID, EventRead) "
                           "VALUES (?, 'Email In', ?, 1)", {id, QString::number(100 + i)});
        frmContactSystem& w = s.Start();
        // The join clause makes the contact appear once per matching event, giving three result
        // rows.
        w.Contact_On_Display->Setup_The_Contacts_Tree({"INNER JOIN Eventhistory ON Eventhistory.ContactID = Contacts.ID "
                                   "WHERE Eventhistory.Event_Type = ?", {"Email In"}});
        // The list keeps one row per contact key, however many joined rows name it.
        QCOMPARE(Control<List_View>(&w, "ListContacts")->Row_Count(), 1);
        // Status panel 2 reads 3, the number of joined result rows, while the list holds one row.
        QCOMPARE(Control<QLabel>(&w, "StatusBar1_Panel2")->text(), QString("3"));
        // The events list of the shown contact holds all three events.
        QCOMPARE(Control<List_View>(&w, "ListEvents")->Row_Count(), 3);
    }

    // Each row gives a clause and its bound values. All four contacts inserted by the test match
    // every clause: each has Product Car, the new and pending marks set, and an 'Email In' event.
    // So every row must list the same four contacts in the same order.
    void equal_last_names_keep_their_stored_order_data()
    {
        QTest::addColumn<QString>("clause");
        QTest::addColumn<QVariantList>("values");
        QTest::newRow("every contact") << QString() << QVariantList();
        QTest::newRow("new contacts") << QString("WHERE ((Contacts.New_Contact) = 1)") << QVariantList();
        QTest::newRow("pending events") << QString("WHERE ((Contacts.Pending_Events_To_Read) = 1)") << QVariantList();
        // Only this clause has a "?" mark, so only it carries a value.
        QTest::newRow("a product") << QString("WHERE (Contacts.Product = ?)") << QVariantList{"Car"};
        QTest::newRow("joined to the events")
            << QString("INNER JOIN Eventhistory ON Eventhistory.ContactID = Contacts.ID "
                       "WHERE Eventhistory.Event_Type = ?")
            << QVariantList{"Email In"};
    }

    // By last name (without regard to case), equal ones as stored; the first of them is shown.
    void equal_last_names_keep_their_stored_order()
    {
        QFETCH(QString, clause);
        QFETCH(QVariantList, values);
        Started_Window s;
        QList<qint64> ids;
        // Inserted as Young, Lee, lee, Lee. Ignoring case, the three Lee names tie. They must keep
        // insertion order (Zoe, Amy, Max) rather than be ordered by first name or by letter case,
        // and Young comes last.
        for (const auto& [first, last] : {std::pair{"Ann", "Young"}, {"Zoe", "Lee"}, {"Amy", "lee"}, {"Max", "Lee"}}) {
            const qint64 id = Insert_Contact(s.Db(), {{"FirstName", first}, {"LastName", last}, {"Product", "Car"},
                                                      {"New_Contact", 1}, {"Pending_Events_To_Read", 1}});
            // The event's unique ID is the contact's ID as text, so each of the four events has
            // its own.
            s.Db().Execute("INSERT INTO Eventhistory (ContactID, Event_Type, Event_Unique_ID) VALUES (?, 'Email In', ?)",
                           {id, QString::number(id)});
            // ids keeps insertion order, so ids[1] to ids[3] are the three Lee contacts and ids[0]
            // is Young.
            ids << id;
        }
        frmContactSystem& w = s.Start();
        // The start showed the first contact, which is no longer new.
        s.Db().Execute("UPDATE Contacts SET New_Contact = 1");
        w.Contact_On_Display->Setup_The_Contacts_Tree({clause, values});
        auto* list = Control<List_View>(&w, "ListContacts");
        QStringList keys;
        // Key_At and Row_At count from 1, so the loop runs from 1 to Row_Count.
        for (int i = 1; i <= list->Row_Count(); ++i)
            keys << list->Key_At(i);
        // Expected keys: the Lee group in insertion order (ids 1, 2, 3), then Young (id 0).
        QCOMPARE(keys, (QStringList{"key" + QString::number(ids[1]), "key" + QString::number(ids[2]),
                                    "key" + QString::number(ids[3]), "key" + QString::number(ids[0])}));
        // The fill shows the first listed contact, Zoe Lee, and makes her row the current item.
        QCOMPARE(Control<QLineEdit>(&w, "txtContact_ID")->text(), QString::number(ids[1]));
        QCOMPARE(list->currentItem(), list->Row_At(1));
    }

    // One contact has every editable column set, and a second bare contact is there to move to.
    // The test then checks the text each box shows and how each column is formatted.
    void showing_a_contact_fills_every_box()
    {
        Started_Window s;
        // Stop_Timeline_Action and Finished_Timeline_Execution are stored as 1, and the two check
        // boxes below must come up checked.
        const qint64 id = Insert_Contact(
            s.Db(), {{"FirstName", "Ann"}, {"MiddleInitial", "Q"}, {"LastName", "Abbot"},
                     {"Best_Time_To_Contact", "Mornings"}, {"Stop_Timeline_Action", 1},
                     {"Referred_By", "Bob"}, {"Email", "ann@example.com"}, {"Workphone", "111"},
                     {"Homephone", "222"}, {"Cellphone", "333"}, {"Notes", "Line one\nLine two"},
                     {"Product", "Sedan"}, {"Contact_Title", "Dr"}, {"Contact_Relationship", "Friend"},
                     {"Address", "1 Main St"}, {"City", "Springfield"}, {"State", "IL"},
                     {"Zipcode", "62701"}, {"Company", "Acme"}, {"B_Day", 9}, {"B_Month", 3},
                     {"B_Year", 1980}, {"Import_Source", "Manual Entry"},
                     {"Date_Product_Bought", "2025-07-04 00:00:00"},
                     {"Finished_Timeline_Execution", 1}, {"Pending_Events_To_Read", 1},
                     {"Contact_Received_Date", "2026-11-29 17:45:00"},
                     {"Workflow_Start_Date", "2026-11-30 08:05:09"}, {"Options", "Sunroof"},
                     {"New_Contact", 1}});
        const qint64 other = Insert_Contact(s.Db(), {{"FirstName", "Zed"}, {"LastName", "Zimmer"},
                                                     {"New_Contact", 1}});
        frmContactSystem& w = s.Start();

        // The expected box texts show the formatting. The purchase date is split into month, day
        // and year with no leading zeros; the pending flag reads "True"; the received date uses a
        // two-digit year; the workflow start uses MM/dd/yyyy HH:mm:ss.
        const QList<QPair<const char*, QString>> expected = {
            {"txtContact_ID", QString::number(id)}, {"txtfirstname", "Ann"}, {"txtMiddle_Initials", "Q"},
            {"txtlastname", "Abbot"}, {"txtBest_Time_To_Contact", "Mornings"}, {"txtReferred_By", "Bob"},
            {"txtEmail", "ann@example.com"}, {"txtWorkphone", "111"}, {"txtHomephone", "222"},
            {"txtCellphone", "333"}, {"txtAddress", "1 Main St"}, {"txtCity", "Springfield"},
            {"txtState", "IL"}, {"txtZipcode", "62701"}, {"txtCompany", "Acme"}, {"txtB_Day", "9"},
            {"txtB_Month", "3"}, {"txtB_Year", "1980"}, {"txtSource", "Manual Entry"},
            {"txtBought_Month", "7"}, {"txtBoughtDay", "4"}, {"txtBought_Year", "2025"},
            {"txtPendingEvents", "True"}, {"txtContactReceivedDate", "11/29/26"},
            {"txtWorkflowBeginDate", "11/30/2026 08:05:09"}, {"txtOptions", "Sunroof"}};
        // Structured bindings over QPair give the box name and the expected text for each entry.
        for (const auto& [box, text] : expected)
            QCOMPARE(Control<QLineEdit>(&w, box)->text(), text);
        // The notes keep their newline in the plain-text box.
        QCOMPARE(Control<QPlainTextEdit>(&w, "txtNotes")->toPlainText(), QString("Line one\nLine two"));
        QCOMPARE(Control<QComboBox>(&w, "lstProduct")->currentText(), QString("Sedan"));
        QCOMPARE(Control<QComboBox>(&w, "Combo_Title")->currentText(), QString("Dr"));
        QCOMPARE(Control<QComboBox>(&w, "Combo_Relationship")->currentText(), QString("Friend"));
        QVERIFY(Control<QCheckBox>(&w, "chkTimeline_Enabled")->isChecked());
        QVERIFY(Control<QCheckBox>(&w, "chkWorkflowCompleted")->isChecked());
        // Filling the boxes from the record must not itself count as an edit.
        QVERIFY(!w.Contact_On_Display->Modified());
        QVERIFY(Control<QFrame>(&w, "frameContact_Top_Screen")->isVisible());
        // Current_Detail_Frame reports which detail group is in front; here it is the contact
        // details, not the event reader.
        QCOMPARE(w.Current_Detail_Frame(), static_cast<QWidget*>(Control<QGroupBox>(&w, "frameContactDetails")));
        QVERIFY(Control<QGroupBox>(&w, "frameContactDetails")->isVisible());
        QVERIFY(!Control<QFrame>(&w, "frameWelcomeMessage")->isVisible());

        // Shown once, no longer new; the other contact is still new.
        QCOMPARE(Stored(s.Db(), id, "New_Contact").toInt(), 0);
        QCOMPARE(Stored(s.Db(), other, "New_Contact").toInt(), 1);
        List_Item* first = Row_Of(w, id);
        // The shown new contact's row is drawn red and bold in column 1; column 3 holds the
        // e-mail.
        QCOMPARE(first->foreground(1).color(), QColor(255, 0, 0));
        QVERIFY(List_View::Is_Bold(first, 1));
        QCOMPARE(first->text(3), QString("ann@example.com"));

        // Another contact: the first row goes back to the ordinary colour, the
        // next one is red, and a null received date shows an empty box.
        Click_Row(Control<List_View>(&w, "ListContacts"), Row_Of(w, other));
        // A click on another contact's row shows that contact.
        QCOMPARE(Control<QLineEdit>(&w, "txtContact_ID")->text(), QString::number(other));
        // NoBrush means the first row's explicit colour was removed, not replaced with another
        // colour.
        QCOMPARE(first->foreground(1).style(), Qt::NoBrush);
        // The newly shown contact's row is red; column 2 is checked here, column 1 on the first
        // row.
        QCOMPARE(Row_Of(w, other)->foreground(2).color(), QColor(255, 0, 0));
        QVERIFY(Control<QLineEdit>(&w, "txtContactReceivedDate")->text().isEmpty());
        // A NULL purchase date leaves the month box empty; the workflow box below is empty for the
        // same reason.
        QVERIFY(Control<QLineEdit>(&w, "txtBought_Month")->text().isEmpty());
        QVERIFY(Control<QLineEdit>(&w, "txtWorkflowBeginDate")->text().isEmpty());
        // The second contact's new flag is cleared as soon as it is shown.
        QCOMPARE(Stored(s.Db(), other, "New_Contact").toInt(), 0);
    }

    // Edits to the city, first name and e-mail must reach the table only when another contact is
    // chosen. The stored dates are compared as exact strings to prove the save does not reformat
    // them.
    void an_edit_is_stored_when_another_contact_is_chosen()
    {
        Started_Window s;
        const qint64 ann = Insert_Contact(s.Db(), {{"FirstName", "Ann"}, {"LastName", "Abbot"},
                                                   {"Workflow_Start_Date", "2026-11-30 08:05:09"},
                                                   {"Date_Product_Bought", "2025-07-04 00:00:00"},
                                                   {"City", "Old"}});
        const qint64 bob = Insert_Contact(s.Db(), {{"FirstName", "Bob"}, {"LastName", "Baker"}});
        frmContactSystem& w = s.Start();
        QCOMPARE(Control<QLineEdit>(&w, "txtContact_ID")->text(), QString::number(ann));

        // The city box is cleared first, so the typed text replaces "Old" instead of being added
        // to it.
        Control<QLineEdit>(&w, "txtCity")->clear();
        QTest::keyClicks(Control<QLineEdit>(&w, "txtCity"), "Paris");
        // selectAll makes the typed name replace the whole old value.
        Control<QLineEdit>(&w, "txtfirstname")->selectAll();
        QTest::keyClicks(Control<QLineEdit>(&w, "txtfirstname"), "Anne");
        Control<QLineEdit>(&w, "txtEmail")->selectAll();
        QTest::keyClicks(Control<QLineEdit>(&w, "txtEmail"), "anne@example.com");
        QVERIFY(w.Contact_On_Display->Modified());
        // The name and address follow the typing in the list at once, before any save.
        QCOMPARE(Row_Of(w, ann)->text(1), QString("Anne"));
        QCOMPARE(Row_Of(w, ann)->text(3), QString("anne@example.com"));
        // Before the switch the table still holds the old city: typing alone does not save.
        QCOMPARE(Stored(s.Db(), ann, "City").toString(), QString("Old"));

        Click_Row(Control<List_View>(&w, "ListContacts"), Row_Of(w, bob));
        QCOMPARE(Control<QLineEdit>(&w, "txtContact_ID")->text(), QString::number(bob));
        // Clicking Bob first saves Ann's pending edit.
        QCOMPARE(Stored(s.Db(), ann, "City").toString(), QString("Paris"));
        QCOMPARE(Stored(s.Db(), ann, "FirstName").toString(), QString("Anne"));
        // The dates in the boxes went back exactly as they were.
        QCOMPARE(Stored(s.Db(), ann, "Workflow_Start_Date").toString(), QString("2026-11-30 08:05:09"));
        QCOMPARE(Stored(s.Db(), ann, "Date_Product_Bought").toString(), QString("2025-07-04 00:00:00"));
        // A normal save raises no message.
        QVERIFY(s.dialogs.messages.isEmpty());

        // Showing and leaving without typing stores nothing.
        s.Db().Execute("UPDATE Contacts SET City = 'Elsewhere' WHERE ID = ?", {bob});
        // Bob's city was changed in the table behind the window, while his boxes still show the
        // old empty text. If leaving an unedited contact wrote its boxes back, "Elsewhere" would
        // be lost.
        Click_Row(Control<List_View>(&w, "ListContacts"), Row_Of(w, ann));
        QCOMPARE(Stored(s.Db(), bob, "City").toString(), QString("Elsewhere"));
    }

    // Values far longer than a box normally holds, one with an embedded NUL, and one with CRLF
    // line ends must come back unchanged after a save that edits only State. QLineEdit's default
    // maximum length is 32767, so the 40000-character value would be cut if it passed through a
    // box unchanged.
    void long_and_odd_field_values_survive_an_edit_of_another_field()
    {
        Started_Window s;
        // 40003 characters, above QLineEdit's default maximum length of 32767.
        const QString long_text = QString(40000, QChar('o')) + "end";
        // QChar(0) puts a NUL in the middle, so any step that treats the text as NUL-terminated
        // would cut it at "before".
        const QString with_nul = QString("before") + QChar(0) + "after";
        const qint64 id = Insert_Contact(s.Db(), {{"FirstName", "Ann"}, {"LastName", "Abbot"},
                                                  {"Options", long_text}, {"Address", with_nul},
                                                  {"Company", QString(10000, QChar('c'))},
                                                  {"Notes", "line one\r\nline two"}});
        frmContactSystem& w = s.Start();
        QCOMPARE(Control<QLineEdit>(&w, "txtContact_ID")->text(), QString::number(id));
        QTest::keyClicks(Control<QLineEdit>(&w, "txtState"), "NY");
        // The save is called directly; it returns true on success.
        QVERIFY(w.Contact_On_Display->Save_Contact_Record());
        QCOMPARE(Stored(s.Db(), id, "State").toString(), QString("NY"));
        QCOMPARE(Stored(s.Db(), id, "Options").toString(), long_text);
        QCOMPARE(Stored(s.Db(), id, "Address").toString(), with_nul);
        QCOMPARE(Stored(s.Db(), id, "Company").toString().size(), 10000);
        // Only "line two" is looked for, so the CRLF may come back with another line ending.
        QVERIFY(Stored(s.Db(), id, "Notes").toString().contains("line two"));
    }

    // Showing the contact already on display must not reload its boxes from the table and lose the
    // typed State. The pending edit is stored either way.
    void showing_the_same_contact_again_keeps_its_edit()
    {
        Started_Window s;
        const qint64 id = Insert_Contact(s.Db(), {{"FirstName", "Ann"}, {"LastName", "Abbot"}});
        frmContactSystem& w = s.Start();
        QTest::keyClicks(Control<QLineEdit>(&w, "txtState"), "NY");
        // The call returns 1 here, for the contact already shown with a pending edit.
        QCOMPARE(w.Contact_On_Display->Show_Current_Contact_Record(id), 1);
        QCOMPARE(Control<QLineEdit>(&w, "txtState")->text(), QString("NY"));
        QCOMPARE(Stored(s.Db(), id, "State").toString(), QString("NY"));
    }

    // Both contacts carry the pending mark, but only busy has an unread event. Showing a contact
    // clears the mark only when it has no unread events left.
    void a_click_on_a_contact_without_events_clears_its_pending_mark()
    {
        Started_Window s;
        const qint64 quiet = Insert_Contact(s.Db(), {{"FirstName", "Ann"}, {"LastName", "Abbot"},
                                                     {"Pending_Events_To_Read", 1}});
        const qint64 busy = Insert_Contact(s.Db(), {{"FirstName", "Bob"}, {"LastName", "Baker"},
                                                    {"Pending_Events_To_Read", 1}});
        s.Db().Execute("INSERT INTO Eventhistory (ContactID, Event_Type, Event_Unique_ID, EventRead) "
                       "VALUES (?, 'Email In', '77', 0)", {busy});
        frmContactSystem& w = s.Start();
        QVERIFY(List_View::Is_Bold(Row_Of(w, quiet), 1));
        // The mark comes from the table, so the start showing quiet does not yet clear it from the
        // table or from the list row.
        Click_Row(Control<List_View>(&w, "ListContacts"), Row_Of(w, busy));
        // The unread event (EventRead 0) is listed and drawn bold.
        QCOMPARE(Control<List_View>(&w, "ListEvents")->Row_Count(), 1);
        QVERIFY(List_View::Is_Bold(Control<List_View>(&w, "ListEvents")->Row_At(1), 1));
        // An unread event remains, so busy keeps its stored mark and its bold row.
        QCOMPARE(Stored(s.Db(), busy, "Pending_Events_To_Read").toInt(), 1);
        QVERIFY(List_View::Is_Bold(Row_Of(w, busy), 1));

        // Going back to quiet, which has no events at all, clears its mark: the table holds 0, the
        // box reads "False" and both name columns are plain.
        Click_Row(Control<List_View>(&w, "ListContacts"), Row_Of(w, quiet));
        QCOMPARE(Stored(s.Db(), quiet, "Pending_Events_To_Read").toInt(), 0);
        QCOMPARE(Control<QLineEdit>(&w, "txtPendingEvents")->text(), QString("False"));
        QVERIFY(!List_View::Is_Bold(Row_Of(w, quiet), 1));
        QVERIFY(!List_View::Is_Bold(Row_Of(w, quiet), 2));
    }

    // Two unread events: opening one marks only that one read, and the contact's pending mark goes
    // only once no unread event remains.
    void opening_the_last_unread_event_clears_the_pending_mark()
    {
        Started_Window s;
        const qint64 id = Insert_Contact(s.Db(), {{"FirstName", "Ann"}, {"LastName", "Abbot"},
                                                  {"Pending_Events_To_Read", 1}});
        const qint64 older = s.Db().Insert(
            "INSERT INTO Eventhistory (ContactID, EventDate, Event_Type, EventSubject, EventMessage, "
            "Event_Unique_ID, EventRead) VALUES (?, '2026-12-01 09:00:00', 'Email In', 'First', 'Hello', '11', 0)",
            {id});
        s.Db().Execute("INSERT INTO Eventhistory (ContactID, EventDate, Event_Type, EventSubject, EventMessage, "
                       "Event_Unique_ID, EventRead) VALUES (?, '2026-12-02 10:30:00', 'Email In', 'Second', "
                       "'Again', '12', 0)",
                       {id});
        frmContactSystem& w = s.Start();
        QCOMPARE(Control<List_View>(&w, "ListEvents")->Row_Count(), 2);
        // Event rows are keyed "evt", the event's unique ID, "-:::-" and the contact ID, so unique
        // ID 11 of contact 5 is "evt11-:::-5".
        List_Item* first = Control<List_View>(&w, "ListEvents")->Find_Key("evt11-:::-" + QString::number(id));
        List_Item* second = Control<List_View>(&w, "ListEvents")->Find_Key("evt12-:::-" + QString::number(id));
        QVERIFY(first && second && List_View::Is_Bold(first, 1) && List_View::Is_Bold(second, 3));

        // One of two unread events: the reader shows it; the other is still
        // unread, so the contact keeps its mark.
        Click_Row(Control<List_View>(&w, "ListEvents"), first);
        // Clicking an event brings the event reader in front and hides the contact details.
        QCOMPARE(w.Current_Detail_Frame(), static_cast<QWidget*>(Control<QGroupBox>(&w, "frameEventView")));
        QVERIFY(Control<QGroupBox>(&w, "frameEventView")->isVisible());
        QVERIFY(!Control<QGroupBox>(&w, "frameContactDetails")->isVisible());
        // The event date is shown with a two-digit year and the time in seconds.
        QCOMPARE(Control<QLineEdit>(&w, "txtFrameEvent_Date")->text(), QString("12/01/26 09:00:00"));
        QCOMPARE(Control<QLineEdit>(&w, "txtFrameEvent_Type")->text(), QString("Email In"));
        QCOMPARE(Control<QLineEdit>(&w, "txtFrameEvent_Subject")->text(), QString("First"));
        QCOMPARE(Control<QTextEdit>(&w, "txtFrameEvent_Message")->toPlainText(), QString("Hello"));
        // txtEventID holds the Eventhistory row ID that Insert returned, not the Event_Unique_ID.
        QCOMPARE(Control<QLineEdit>(&w, "txtEventID")->text(), QString::number(older));
        QVERIFY(!List_View::Is_Bold(first, 1));
        // Opening the event writes EventRead = 1 for that row only.
        QCOMPARE(s.Db().Scalar("SELECT EventRead FROM Eventhistory WHERE ID = ?", {older}).toInt(), 1);
        QVERIFY(List_View::Is_Bold(Row_Of(w, id), 1) && List_View::Is_Bold(Row_Of(w, id), 2));
        QCOMPARE(Stored(s.Db(), id, "Pending_Events_To_Read").toInt(), 1);
        QCOMPARE(Control<QLineEdit>(&w, "txtPendingEvents")->text(), QString("True"));
        // This event has no attachments, so the attachment list stays hidden.
        QVERIFY(!Control<QComboBox>(&w, "ListEventAttachments")->isVisible());
        // The other event stays unread.
        QVERIFY(List_View::Is_Bold(second, 3));
        // Looked up by unique ID, since the second event's row ID was never kept.
        QCOMPARE(s.Db().Scalar("SELECT EventRead FROM Eventhistory WHERE Event_Unique_ID = '12'").toInt(), 0);
        QVERIFY(s.dialogs.messages.isEmpty());

        // Opening the last unread one takes the mark away.
        Click_Row(Control<List_View>(&w, "ListEvents"), second);
        // The reader switches to the second event.
        QCOMPARE(Control<QLineEdit>(&w, "txtFrameEvent_Subject")->text(), QString("Second"));
        // With no unread event left, both name columns of the contact row lose bold, the table's
        // mark is cleared and the box reads "False".
        QVERIFY(!List_View::Is_Bold(Row_Of(w, id), 1) && !List_View::Is_Bold(Row_Of(w, id), 2));
        QCOMPARE(Stored(s.Db(), id, "Pending_Events_To_Read").toInt(), 0);
        QCOMPARE(Control<QLineEdit>(&w, "txtPendingEvents")->text(), QString("False"));
        QVERIFY(s.dialogs.messages.isEmpty());

        // An event gone meanwhile is said.
        s.Db().Execute("DELETE FROM Eventhistory WHERE ID = ?", {older});
        // The deleted event's row is still in the list; clicking it finds no record and the reader
        // reports EOF instead of showing stale data.
        Click_Row(Control<List_View>(&w, "ListEvents"), first);
        QVERIFY(s.dialogs.Shown("Error in Display_Event_History. EOF Encountered!"));
    }

    // The attachment can be saved from a double-click on the attachment list or from the toolbar's
    // Save entry, and each asks for a target through a file prompt titled "Save Attachment". A
    // cancelled prompt writes nothing; a chosen target that already exists is replaced with the
    // stored contents.
    void an_event_attachment_is_saved_where_the_user_says()
    {
        Started_Window s;
        Event_With_Stored_Attachment(s);
        frmContactSystem& w = s.Start();
        // Row_At counts from 1, so this opens the only event.
        Click_Row(Control<List_View>(&w, "ListEvents"), Control<List_View>(&w, "ListEvents")->Row_At(1));
        QVERIFY(Control<QComboBox>(&w, "ListEventAttachments")->isVisible());
        QCOMPARE(Control<QComboBox>(&w, "ListEventAttachments")->currentText(), QString("price list.pdf"));

        // Cancelled: nothing written. Then saved over an older file of that name.
        const QString target = s.folder.Path("copy.pdf");
        // file_answers is consumed in order: the double-click's prompt gets the empty answer,
        // which is a cancel, and the Save entry's prompt gets the target path.
        s.dialogs.file_answers << "" << target;
        QTest::mouseDClick(Control<QComboBox>(&w, "ListEventAttachments"), Qt::LeftButton);
        QVERIFY(!QFileInfo::exists(target));
        // An older file is put at the target so the save has to replace it.
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        QAction* save = Save_Entry(w);
        // The Save entry is looked up fresh and must be enabled once an attachment is listed.
        QVERIFY(save && save->isEnabled());
        save->trigger();
        // Both routes asked, each with the same title.
        QCOMPARE(s.dialogs.file_titles, QStringList({"Save Attachment", "Save Attachment"}));
        QFile copy(target);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("the prices"));
        QVERIFY(s.dialogs.messages.isEmpty());
        // The only "copy" file left, hidden ones included, is the target itself, so no temporary
        // or backup file remains beside it.
        QCOMPARE(QDir(s.folder.Folder()).entryList({"copy*"}, QDir::Files | QDir::Hidden), QStringList{"copy.pdf"});
    }

    // A copy that fails leaves the file the user chose to replace as it was,
    // and says why.
    void a_failed_save_keeps_the_file_it_was_to_replace_data()
    {
        QTest::addColumn<QString>("stored_becomes");   // "gone", "folder", or "held" (the database)
        QTest::addColumn<QString>("said");             // %1 the chosen file, %2 the stored one
        const QString unreadable = "Error on Save Attachment: price list.pdf could not be saved as %1. "
                                   "The stored file %2 cannot be read: ";
        QTest::newRow("the stored file is missing") << "gone" << unreadable + "it is missing.";
        QTest::newRow("the stored file is a folder") << "folder" << unreadable + "it is not a file.";
        QTest::newRow("the database is held by another program")
            << "held" << "Error on Save Attachment: database is locked";
    }

    // The stored file is removed, replaced by a folder, or left alone while the database is
    // locked. In each case the save must fail before touching the target, so the user's file keeps
    // its own contents.
    void a_failed_save_keeps_the_file_it_was_to_replace()
    {
        QFETCH(QString, stored_becomes);
        QFETCH(QString, said);
        Started_Window s;
        Event_With_Stored_Attachment(s);
        frmContactSystem& w = s.Start();
        Click_Row(Control<List_View>(&w, "ListEvents"), Control<List_View>(&w, "ListEvents")->Row_At(1));
        const QString stored = s.folder.Path("Attachments/price list.pdf");
        // For "held" the stored file stays, so only the database lock can make the save fail.
        if (stored_becomes != "held")
            QVERIFY(QFile::remove(stored));
        // A folder created at the stored file's path makes it exist but not as a file.
        if (stored_becomes == "folder")
            QVERIFY(QDir().mkpath(stored));
        // The target already exists with its own contents, so a copy that had started would show.
        const QString target = s.folder.Write_File("mine/price list.pdf", "my own prices");
        s.dialogs.file_answers << target;
        {
            // The exclusive lock lives only inside this block, so it covers the Save and is
            // released before the checks below.
            std::unique_ptr<Database_Held_Elsewhere> held;
            if (stored_becomes == "held")
                held = std::make_unique<Database_Held_Elsewhere>(s.folder.Database_File(), "EXCLUSIVE");
            Save_Entry(w)->trigger();
        }

        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("my own prices"));
        // Nothing but the original file is left in the target folder, hidden files included.
        QCOMPARE(QDir(s.folder.Path("mine")).entryList(QDir::Files | QDir::Hidden), QStringList{"price list.pdf"});
        // For the file cases %1 is filled with the chosen target and %2 with the stored path.
        QCOMPARE(s.dialogs.Texts(), QStringList{said.arg(target, stored)});
    }

    // A delete refused by a locked database must leave the listing, the stored file and the
    // Attachments row in place, and report the database's error once.
    void a_delete_the_database_refuses_is_said_and_keeps_the_attachment()
    {
        Started_Window s;
        Event_With_Stored_Attachment(s);
        frmContactSystem& w = s.Start();
        Click_Row(Control<List_View>(&w, "ListEvents"), Control<List_View>(&w, "ListEvents")->Row_At(1));
        auto* toolbar = Control<Key_Toolbar>(&w, "ToolEventAttachmentActions");
        {
            // Held() confirms the exclusive lock was taken, so the failure below comes from the
            // lock.
            Database_Held_Elsewhere held(s.folder.Database_File(), "EXCLUSIVE");
            QVERIFY(held.Held());
            toolbar->Menu_Entry(toolbar->Button(QString()), "Delete")->trigger();
        }
        // The count query below runs after the block, once the lock has been released.
        QCOMPARE(s.dialogs.Texts(), QStringList{"Error on Delete Attachment: database is locked"});
        // The attachment list still holds its one entry.
        QCOMPARE(Control<QComboBox>(&w, "ListEventAttachments")->count(), 1);
        QVERIFY(QFileInfo::exists(s.folder.Path("Attachments/price list.pdf")));
        QCOMPARE(s.Db().Scalar("SELECT count(*) FROM Attachments").toInt(), 1);
    }

    // Each row types a workflow text and the three purchase boxes, then gives what both columns
    // must hold after the save, and whether the save succeeds. A purchase date that cannot be read
    // keeps the stored value and still lets the save go on; a workflow date that cannot be read
    // refuses the whole save.
    void dates_written_back_data()
    {
        QTest::addColumn<QString>("workflow_box");
        QTest::addColumn<QStringList>("bought_boxes");  // month, day, year
        QTest::addColumn<QString>("workflow_stored");
        QTest::addColumn<QString>("bought_stored");
        QTest::addColumn<bool>("saved");
        QTest::newRow("new dates") << "01/02/2027 03:04:05" << QStringList{"12", "31", "2026"}
                                   << "2027-01-02 03:04:05" << "2026-12-31 00:00:00" << true;
        // Empty boxes do not clear the stored dates.
        QTest::newRow("empty boxes keep the stored dates")
            << "" << QStringList{"", "", ""} << "2026-11-30 08:05:09" << "2025-07-04 00:00:00" << true;
        // A month of letters gives no purchase date, so the stored one stays and the save still
        // succeeds.
        QTest::newRow("no purchase date from letters")
            << "11/30/2026 08:05:09" << QStringList{"x", "4", "25"} << "2026-11-30 08:05:09"
            << "2025-07-04 00:00:00" << true;
        // A two-digit purchase year is read as the workflow start date's.
        QTest::newRow("7/4/26 bought") << "11/30/2026 08:05:09" << QStringList{"7", "4", "26"}
                                       << "2026-11-30 08:05:09" << "2026-07-04 00:00:00" << true;
        // Two-digit purchase years split between 29 and 30: 29 is read as 2029, 30 as 1930, and 00
        // as 2000.
        QTest::newRow("a purchase year 29 is 2029") << "11/30/2026 08:05:09" << QStringList{"1", "2", "29"}
                                                    << "2026-11-30 08:05:09" << "2029-01-02 00:00:00" << true;
        QTest::newRow("a purchase year 30 is 1930") << "11/30/2026 08:05:09" << QStringList{"1", "2", "30"}
                                                    << "2026-11-30 08:05:09" << "1930-01-02 00:00:00" << true;
        QTest::newRow("2/29/00 bought") << "11/30/2026 08:05:09" << QStringList{"2", "29", "00"}
                                        << "2026-11-30 08:05:09" << "2000-02-29 00:00:00" << true;
        // February has no 30th day, so the stored purchase date stays.
        QTest::newRow("2/30/26 is no date") << "11/30/2026 08:05:09" << QStringList{"2", "30", "26"}
                                            << "2026-11-30 08:05:09" << "2025-07-04 00:00:00" << true;
        // Only two- or four-digit years are read; a three-digit one leaves the stored date.
        QTest::newRow("a three-digit year is no date") << "11/30/2026 08:05:09" << QStringList{"7", "4", "126"}
                                                       << "2026-11-30 08:05:09" << "2025-07-04 00:00:00" << true;
        // The boxes are month, day, year, so 31 in the month box gives no date.
        QTest::newRow("day first is no date") << "11/30/2026 08:05:09" << QStringList{"31", "12", "2026"}
                                              << "2026-11-30 08:05:09" << "2025-07-04 00:00:00" << true;
        // The workflow box also takes a two-digit year, the form the received date is shown in.
        QTest::newRow("a two-digit year, as the date was shown")
            << "03/01/26 10:00:00" << QStringList{"7", "4", "2025"} << "2026-03-01 10:00:00"
            << "2025-07-04 00:00:00" << true;
        QTest::newRow("a two-digit year of the last century")
            << "12/31/95 23:59:59" << QStringList{"7", "4", "2025"} << "1995-12-31 23:59:59"
            << "2025-07-04 00:00:00" << true;
        QTest::newRow("29 February of a two-digit leap year")
            << "02/29/00 08:00:00" << QStringList{"7", "4", "2025"} << "2000-02-29 08:00:00"
            << "2025-07-04 00:00:00" << true;
        // An impossible workflow day refuses the save and leaves both stored dates as they were.
        QTest::newRow("a two-digit year's day that does not exist is refused")
            << "02/30/26 10:00:00" << QStringList{"7", "4", "2025"} << "2026-11-30 08:05:09"
            << "2025-07-04 00:00:00" << false;
        // A day-first text with no seconds cannot be read as the workflow date, so the save is
        // refused.
        QTest::newRow("an unreadable workflow date is refused")
            << "30/11/26 8:05" << QStringList{"7", "4", "2025"} << "2026-11-30 08:05:09"
            << "2025-07-04 00:00:00" << false;
    }

    // Types the dates into Ann's boxes, then clicks Bob, which triggers the save. A successful
    // save shows Bob and raises no message; a refused one keeps Ann on screen.
    void dates_written_back()
    {
        QFETCH(QString, workflow_box);
        QFETCH(QStringList, bought_boxes);
        QFETCH(QString, workflow_stored);
        QFETCH(QString, bought_stored);
        QFETCH(bool, saved);
        Started_Window s;
        // id is Ann, shown at start; other is Bob.
        const auto [id, other] = Dated_Contacts(s.Db());
        frmContactSystem& w = s.Start();
        Type_Dates(w, workflow_box, bought_boxes);
        QVERIFY(w.Contact_On_Display->Modified());
        Click_Row(Control<List_View>(&w, "ListContacts"), Row_Of(w, other));
        QCOMPARE(Stored(s.Db(), id, "Workflow_Start_Date").toString(), workflow_stored);
        QCOMPARE(Stored(s.Db(), id, "Date_Product_Bought").toString(), bought_stored);
        if (saved) {
            QCOMPARE(Control<QLineEdit>(&w, "txtContact_ID")->text(), QString::number(other));
            QVERIFY(s.dialogs.messages.isEmpty());
            // Shown again with its four-digit year.
            Click_Row(Control<List_View>(&w, "ListContacts"), Row_Of(w, id));
            // The expected box text is rebuilt from the stored value, so a two-digit year typed in
            // is shown back with four digits.
            const QDateTime stored = QDateTime::fromString(workflow_stored, "yyyy-MM-dd HH:mm:ss");
            QCOMPARE(Control<QLineEdit>(&w, "txtWorkflowBeginDate")->text(),
                     stored.toString("MM/dd/yyyy HH:mm:ss"));
            // The year box shows the stored year, the first four characters of the stored text.
            QCOMPARE(Control<QLineEdit>(&w, "txtBought_Year")->text(), bought_stored.left(4));
        } else {
            // The edit stays on screen with its contact, still marked changed.
            QVERIFY(s.dialogs.Shown("The workflow start date"));
            QCOMPARE(Control<QLineEdit>(&w, "txtContact_ID")->text(), QString::number(id));
            QCOMPARE(Control<QLineEdit>(&w, "txtWorkflowBeginDate")->text(), workflow_box);
            QVERIFY(w.Contact_On_Display->Modified());
            QCOMPARE(Control<List_View>(&w, "ListContacts")->currentItem(), Row_Of(w, id));
        }
    }

    // Each row names a time zone, a workflow time that the zone's clock skips, and the time
    // stored, which is moved to the first time after the gap. The purchase date falls on the same
    // day, at midnight.
    void dates_typed_on_a_day_the_clock_skips_are_kept_data()
    {
        // The zone column holds a zone ID, which Local_Time_Zone applies as the local zone.
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("workflow_box");
        QTest::addColumn<QString>("workflow_stored");
        QTest::addColumn<QStringList>("bought_boxes");  // month, day, year
        QTest::addColumn<QString>("bought_stored");
        // New York skips 02:00 to 03:00 on 14 March 2027, Berlin on 28 March;
        // Havana skips midnight to 01:00 on 14 March.
        QTest::newRow("York, a skipped time") << QByteArray("America/New_York") << "03/14/2027 02:30:00"
                                              << "2027-03-14 03:00:00" << QStringList{"3", "14", "2027"}
                                              << "2027-03-14 00:00:00";
        QTest::newRow("York, a skipped time, two-digit year")
            << QByteArray("America/New_York") << "03/14/27 02:00:00" << "2027-03-14 03:00:00"
            << QStringList{"3", "14", "2027"} << "2027-03-14 00:00:00";
        QTest::newRow("Berlin, a skipped time") << QByteArray("Europe/Berlin") << "03/28/2027 02:15:00"
                                                << "2027-03-28 03:00:00" << QStringList{"3", "28", "2027"}
                                                << "2027-03-28 00:00:00";
        QTest::newRow("Havana, a skipped midnight") << QByteArray("America/Havana") << "03/14/2027 00:30:00"
                                                    << "2027-03-14 01:00:00" << QStringList{"3", "14", "2027"}
                                                    << "2027-03-14 00:00:00";
    }
    void dates_typed_on_a_day_the_clock_skips_are_kept()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, workflow_box);
        QFETCH(QString, workflow_stored);
        QFETCH(QStringList, bought_boxes);
        QFETCH(QString, bought_stored);
        // Constructed before the window and destroyed after it, since locals end in reverse order,
        // so every save and display in this case runs in the chosen zone.
        const Local_Time_Zone local(zone);
        Started_Window s;
        const auto [id, other] = Dated_Contacts(s.Db());
        frmContactSystem& w = s.Start();
        Type_Dates(w, workflow_box, bought_boxes);
        Click_Row(Control<List_View>(&w, "ListContacts"), Row_Of(w, other));
        // A skipped local time is not refused: no message is raised.
        QCOMPARE(s.dialogs.Texts(), QStringList());
        QCOMPARE(Stored(s.Db(), id, "Workflow_Start_Date").toString(), workflow_stored);
        QCOMPARE(Stored(s.Db(), id, "Date_Product_Bought").toString(), bought_stored);
        // Shown again as stored.
        Click_Row(Control<List_View>(&w, "ListContacts"), Row_Of(w, id));
        // The box shows the first six typed characters (month and day with their slashes), then
        // the stored four-digit year, then the stored text from position 10, which is the space
        // and the time. So a typed two-digit year comes back with four digits, and a skipped time
        // comes back as the stored hour.
        QCOMPARE(Control<QLineEdit>(&w, "txtWorkflowBeginDate")->text(),
                 workflow_box.left(6) + workflow_stored.left(4) + workflow_stored.mid(10));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(Control<QLineEdit>(&w, Bought_Boxes[i])->text(), bought_boxes[i]);
    }

    // Each row types the birthday month, day and year. refused_box names the box the save
    // complains about, and stored gives the three columns afterwards. A refused save leaves the
    // stored values, month 3, day 9, year 1975, in place.
    void birthday_boxes_data()
    {
        QTest::addColumn<QStringList>("boxes");     // month, day, year
        QTest::addColumn<QString>("refused_box");   // empty: stored
        QTest::addColumn<QStringList>("stored");    // month, day, year; "null" for none
        QTest::newRow("a whole birthday") << QStringList{"12", "31", "1980"} << "" << QStringList{"12", "31", "1980"};
        QTest::newRow("first of January") << QStringList{"1", "1", "2001"} << "" << QStringList{"1", "1", "2001"};
        // 0 is stored as 0, not NULL, and means that part is left out.
        QTest::newRow("zeros leave parts out") << QStringList{"0", "0", "0"} << "" << QStringList{"0", "0", "0"};
        QTest::newRow("day and month without a year") << QStringList{"7", "4", "0"} << "" << QStringList{"7", "4", "0"};
        // Empty boxes store NULL in all three columns.
        QTest::newRow("empty boxes") << QStringList{"", "", ""} << "" << QStringList{"null", "null", "null"};
        QTest::newRow("month 13") << QStringList{"13", "1", "1980"} << "txtB_Month" << QStringList{"3", "9", "1975"};
        QTest::newRow("day 32") << QStringList{"3", "32", "1980"} << "txtB_Day" << QStringList{"3", "9", "1975"};
        // The year needs four digits, so 19 is refused even though a date could be made from it.
        QTest::newRow("a two-digit year") << QStringList{"3", "9", "19"} << "txtB_Year" << QStringList{"3", "9", "1975"};
        QTest::newRow("a five-digit year") << QStringList{"3", "9", "19800"} << "txtB_Year"
                                           << QStringList{"3", "9", "1975"};
        // A minus sign makes the day refused by the range rule, not by the month's length.
        QTest::newRow("a negative day") << QStringList{"3", "-9", "1980"} << "txtB_Day" << QStringList{"3", "9", "1975"};
        QTest::newRow("letters") << QStringList{"March", "9", "1980"} << "txtB_Month" << QStringList{"3", "9", "1975"};
        QTest::newRow("30 February") << QStringList{"2", "30", "1985"} << "txtB_Day" << QStringList{"3", "9", "1975"};
        QTest::newRow("31 April") << QStringList{"4", "31", "1990"} << "txtB_Day" << QStringList{"3", "9", "1975"};
        QTest::newRow("31 June without a year") << QStringList{"6", "31", ""} << "txtB_Day"
                                                << QStringList{"3", "9", "1975"};
        QTest::newRow("29 February of a year not leap") << QStringList{"2", "29", "1985"} << "txtB_Day"
                                                        << QStringList{"3", "9", "1975"};
        QTest::newRow("29 February of a leap year") << QStringList{"2", "29", "1984"} << ""
                                                    << QStringList{"2", "29", "1984"};
        QTest::newRow("29 February of 2000") << QStringList{"2", "29", "2000"} << "" << QStringList{"2", "29", "2000"};
        // 1900 is not a leap year, so February 29 of 1900 is refused.
        QTest::newRow("29 February of 1900") << QStringList{"2", "29", "1900"} << "txtB_Day"
                                             << QStringList{"3", "9", "1975"};
        // Year 0 leaves the year out, so February 29 is accepted with no year to test it against.
        QTest::newRow("29 February with year 0") << QStringList{"2", "29", "0"} << "" << QStringList{"2", "29", "0"};
        QTest::newRow("29 February without a year") << QStringList{"2", "29", ""} << ""
                                                    << QStringList{"2", "29", "null"};
        QTest::newRow("31 December") << QStringList{"12", "31", "1999"} << "" << QStringList{"12", "31", "1999"};
        // A day with no month is kept as it is; there is no month to check it against.
        QTest::newRow("a day without a month") << QStringList{"0", "31", "1985"} << ""
                                               << QStringList{"0", "31", "1985"};
    }

    // Writes the three boxes on Ann, clicks Bob to save, and reads back each column, NULL written
    // as "null". On acceptance no message is raised and Bob is shown; on refusal one message is
    // raised and Ann stays with the refused box selected.
    void birthday_boxes()
    {
        QFETCH(QStringList, boxes);
        QFETCH(QString, refused_box);
        QFETCH(QStringList, stored);
        Started_Window s;
        const qint64 id = Insert_Contact(s.Db(), {{"FirstName", "Ann"}, {"LastName", "Abbot"}, {"B_Month", 3},
                                                  {"B_Day", 9}, {"B_Year", 1975}});
        const qint64 other = Insert_Contact(s.Db(), {{"FirstName", "Bob"}, {"LastName", "Baker"}});
        frmContactSystem& w = s.Start();
        const QStringList names = {"txtB_Month", "txtB_Day", "txtB_Year"};
        for (int i = 0; i < 3; ++i)
            Control<QLineEdit>(&w, names[i].toLatin1())->setText(boxes[i]);
        Click_Row(Control<List_View>(&w, "ListContacts"), Row_Of(w, other));
        const QStringList columns = {"B_Month", "B_Day", "B_Year"};
        for (int i = 0; i < 3; ++i)
            {
            const QVariant value = Stored(s.Db(), id, columns[i]);
            // NULL is turned into the text "null" so one list can compare NULL, 0 and real values.
            QCOMPARE(value.isNull() ? QString("null") : value.toString(), stored[i]);
        }
        if (refused_box.isEmpty()) {
            QVERIFY(s.dialogs.messages.isEmpty());
            QCOMPARE(Control<QLineEdit>(&w, "txtContact_ID")->text(), QString::number(other));
            return;
        }
        QCOMPARE(s.dialogs.messages.size(), 1);
        // Which message is expected depends on the day. A day within 1 to 31 that its month lacks
        // gets the "does not exist" text, naming the parts typed: {"2","30","1985"} gives "The
        // birthday 2/30/1985 …", and {"6","31",""} gives "6/31" with no year. Anything else, such
        // as day -9, month 13 or a two-digit year, gets the general rule text.
        if (refused_box == "txtB_Day" && boxes[1].toInt() >= 1 && boxes[1].toInt() <= 31)
            QCOMPARE(s.dialogs.Texts().first(),
                     "The birthday " + QStringList(boxes.mid(0, boxes[2].isEmpty() ? 2 : 3)).join('/')
                         + " does not exist: a day must exist in its month.");
        else
            QCOMPARE(s.dialogs.Texts(),
                     QStringList({"The birthday takes a month from 1 to 12, a day from 1 to 31 and a "
                                  "year of four digits; 0 or an empty box leaves that part out."}));
        // The contact stays, with the refused text selected for retyping.
        QCOMPARE(Control<QLineEdit>(&w, "txtContact_ID")->text(), QString::number(id));
        auto* refused = Control<QLineEdit>(&w, refused_box.toLatin1());
        // The whole refused text is selected, so the next typing replaces it.
        QCOMPARE(refused->selectedText(), refused->text());
        QVERIFY(w.Contact_On_Display->Modified());
    }

    // The Now button fills the workflow box from s.clock, the test's clock, not the real time. The
    // stop box is clicked from unchecked to checked. A refill of the list then stores both.
    void now_button_and_stop_workflow_are_saved()
    {
        Started_Window s;
        const qint64 id = Insert_Contact(s.Db(), {{"FirstName", "Ann"}, {"LastName", "Abbot"}});
        Insert_Contact(s.Db(), {{"FirstName", "Bob"}, {"LastName", "Baker"}});
        frmContactSystem& w = s.Start();
        // The clock is set after Start so the value the button reads is known.
        s.clock.Set(QDateTime(QDate(2027, 3, 4), QTime(5, 6, 7)));
        Control<QPushButton>(&w, "Change_Workflow_Start_Date")->click();
        QCOMPARE(Control<QLineEdit>(&w, "txtWorkflowBeginDate")->text(), QString("03/04/2027 05:06:07"));
        QVERIFY(w.Contact_On_Display->Modified());
        Control<QCheckBox>(&w, "chkTimeline_Enabled")->click();
        // Refilling the list saves the pending edit before reloading.
        w.Contact_On_Display->Setup_The_Contacts_Tree({});
        QCOMPARE(Stored(s.Db(), id, "Workflow_Start_Date").toString(), QString("2027-03-04 05:06:07"));
        // Checking chkTimeline_Enabled stores 1 in Stop_Timeline_Action.
        QCOMPARE(Stored(s.Db(), id, "Stop_Timeline_Action").toInt(), 1);
    }

    // The button gives names an initial capital with the rest in lower case, and makes the middle
    // initial upper case. The list row follows at once, and the change counts as an unsaved edit.
    void capitalise_names()
    {
        Started_Window s;
        const qint64 id = Insert_Contact(s.Db(), {{"FirstName", "jOHN"}, {"MiddleInitial", "q"},
                                                  {"LastName", "SMITH"}});
        frmContactSystem& w = s.Start();
        Control<QPushButton>(&w, "Capitalize_First_And_Last")->click();
        QCOMPARE(Control<QLineEdit>(&w, "txtfirstname")->text(), QString("John"));
        QCOMPARE(Control<QLineEdit>(&w, "txtMiddle_Initials")->text(), QString("Q"));
        QCOMPARE(Control<QLineEdit>(&w, "txtlastname")->text(), QString("Smith"));
        QVERIFY(w.Contact_On_Display->Modified());
        QCOMPARE(Row_Of(w, id)->text(1), QString("John"));
        QCOMPARE(Row_Of(w, id)->text(2), QString("Smith"));
    }

    // The three ways of leaving the contacts page with a pending edit.
    void leaving_by_tab_exit_or_close_box_saves_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("tab") << "tab";
        QTest::newRow("exit") << "exit";
        QTest::newRow("close box") << "close";
    }

    // The notes edit must be stored by each way of leaving, and the modified mark cleared. Exit
    // and the close box also hide the window and clear G::Message_Center_Running.
    void leaving_by_tab_exit_or_close_box_saves()
    {
        QFETCH(QString, way);
        Started_Window s;
        const qint64 id = Insert_Contact(s.Db(), {{"FirstName", "Ann"}, {"LastName", "Abbot"}});
        frmContactSystem& w = s.Start();
        QTest::keyClicks(Control<QPlainTextEdit>(&w, "txtNotes"), "Call back Friday");
        // Set true first so the exit and close cases can show that leaving clears it.
        G::Message_Center_Running = true;
        if (way == "tab") {
            // Tab index 1 is tab number 2, since Current_Tab_Number counts from 1.
            Control<QTabBar>(&w, "TabStrip1")->setCurrentIndex(1);
            QCOMPARE(w.Current_Tab_Number(), 2);
            QVERIFY(Control<QGroupBox>(&w, "frameToDo")->isVisible());
            // The contact header stays visible on the second tab.
            QVERIFY(Control<QFrame>(&w, "frameContact_Top_Screen")->isVisible());
        } else if (way == "exit") {
            Control<QAction>(&w, "Exit_Main_Routine")->trigger();
            QVERIFY(!w.isVisible());
            QVERIFY(!G::Message_Center_Running);
        } else {
            w.close();
            QVERIFY(!w.isVisible());
            QVERIFY(!G::Message_Center_Running);
        }
        QCOMPARE(Stored(s.Db(), id, "Notes").toString(), QString("Call back Friday"));
        QVERIFY(!w.Contact_On_Display->Modified());
    }

    // An unreadable birthday month makes the save fail, and a failed save must block both the
    // close box and the Exit action. The window stays visible and the message flag stays set; once
    // the month is corrected, closing goes through.
    void an_edit_that_cannot_be_stored_keeps_the_window_open()
    {
        Started_Window s;
        Insert_Contact(s.Db(), {{"FirstName", "Ann"}, {"LastName", "Abbot"}});
        frmContactSystem& w = s.Start();
        // "March" is letters, which the birthday rule refuses.
        Control<QLineEdit>(&w, "txtB_Month")->setText("March");
        G::Message_Center_Running = true;
        w.close();
        QVERIFY(w.isVisible());
        QVERIFY(s.dialogs.Shown("The birthday takes a month from 1 to 12"));
        // The program goes on, and so does its sender.
        QVERIFY(G::Message_Center_Running);
        Control<QAction>(&w, "Exit_Main_Routine")->trigger();
        QVERIFY(w.isVisible());
        QVERIFY(G::Message_Center_Running);
        // With a valid month the save succeeds, so closing is no longer blocked.
        Control<QLineEdit>(&w, "txtB_Month")->setText("3");
        w.close();
        QVERIFY(!w.isVisible());
        QVERIFY(!G::Message_Center_Running);
    }

    // tab is a 1-based tab number. Clicking the tab already shown still runs the check, and the
    // keyboard path changes the tab through setCurrentIndex instead of a mouse click.
    void an_edit_that_cannot_be_stored_is_refused_once_per_tab_click_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("by_keyboard");
        QTest::newRow("another tab") << 2 << false;
        QTest::newRow("the tab shown") << 1 << false;
        QTest::newRow("another tab by the keyboard") << 4 << true;
    }

    // Each attempt to leave tab 1 with an unsaveable edit raises exactly one message and snaps the
    // strip back to index 0. After two refused attempts there are two messages; after the month is
    // corrected the third attempt goes through without a new one.
    void an_edit_that_cannot_be_stored_is_refused_once_per_tab_click()
    {
        QFETCH(int, tab);
        QFETCH(bool, by_keyboard);
        Started_Window s;
        Insert_Contact(s.Db(), {{"FirstName", "Ann"}, {"LastName", "Abbot"}});
        frmContactSystem& w = s.Start();
        // Shown and exposed because Click_Tab_On_Screen clicks at the tab's place on the screen.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Control<QLineEdit>(&w, "txtB_Month")->setText("March");
        auto* strip = Control<QTabBar>(&w, "TabStrip1");
        for (int click = 1; click <= 2; ++click) {
            if (by_keyboard)
                strip->setCurrentIndex(tab - 1);
            else
                Click_Tab_On_Screen(&w, tab);
            // The message count grows by one per click, so one refused click never gives two
            // messages.
            QCOMPARE(s.dialogs.Texts().count("The birthday takes a month from 1 to 12, a day from 1 to 31 and a "
                                             "year of four digits; 0 or an empty box leaves that part out."),
                     click);
            QCOMPARE(s.dialogs.messages.size(), click);
            QCOMPARE(w.Current_Tab_Number(), 1);
            // The strip itself goes back to the first tab, not just the window's own tab number.
            QCOMPARE(strip->currentIndex(), 0);
        }
        // Mended, the click goes through.
        Control<QLineEdit>(&w, "txtB_Month")->setText("3");
        Click_Tab_On_Screen(&w, tab);
        QCOMPARE(w.Current_Tab_Number(), tab);
        QCOMPARE(strip->currentIndex(), tab - 1);
        // The accepted click adds no message, so the count is still the two from before.
        QCOMPARE(s.dialogs.messages.size(), 2);
    }

    // TabStrip1_Click takes a 1-based tab number and loads each page's list on its first visit.
    // Only one page's frames are visible at a time, and returning to tab 1 hides the other pages.
    void tabs_switch_the_work_areas()
    {
        Started_Window s;
        Insert_Contact(s.Db(), {{"FirstName", "Ann"}, {"LastName", "Abbot"}});
        frmContactSystem& w = s.Start();
        const QSize size = w.size();
        const auto shown = [&w](const char* name) { return Control<QWidget>(&w, name)->isVisible(); };
        // The to-do list is not loaded by Start; the first visit to tab 2 loads it.
        QVERIFY(!G::ToDo_List_Loaded);
        w.TabStrip1_Click(2);
        QVERIFY(G::ToDo_List_Loaded);
        QVERIFY(shown("FrameContacts") && shown("frameToDo"));
        // The contact commands belong to tab 1 only, even though the contact frame stays on tab 2.
        QVERIFY(!shown("frameContactsCommands"));
        w.TabStrip1_Click(3);
        QVERIFY(G::Unmatched_List_Loaded);
        QVERIFY(shown("frameUnmatched") && !shown("FrameContacts"));
        w.TabStrip1_Click(4);
        QVERIFY(G::Outbox_List_Loaded);
        QVERIFY(shown("frameOutbox") && !shown("frameUnmatched"));
        w.TabStrip1_Click(1);
        QVERIFY(shown("FrameContacts") && shown("frameContactsCommands"));
        QVERIFY(!shown("frameOutbox") && !shown("frameToDo"));
        QCOMPARE(w.Current_Tab_Number(), 1);
        // Never two pages at once, so the window keeps its size.
        QCOMPARE(w.size(), size);
    }

    // Column 1 holds first names and column 2 last names. The first click on a new column keeps
    // the current direction; each further click on the same column flips it. Trace: start
    // ascending by last name; column 1 ascending, descending, ascending, descending; then column 2
    // carries descending over.
    void column_sort_toggles()
    {
        Started_Window s;
        // Inserted out of order, so the start's ascending last-name order is the window's doing.
        Insert_Contact(s.Db(), {{"FirstName", "Cy"}, {"LastName", "Baker"}});
        Insert_Contact(s.Db(), {{"FirstName", "Al"}, {"LastName", "Cole"}});
        Insert_Contact(s.Db(), {{"FirstName", "Bo"}, {"LastName", "Adams"}});
        frmContactSystem& w = s.Start();
        QCOMPARE(Column_Texts(Control<List_View>(&w, "ListContacts"), 2), QStringList({"Adams", "Baker", "Cole"}));

        Click_Header(Control<List_View>(&w, "ListContacts"), 1);   // a new column keeps the order in use: ascending
        QCOMPARE(Column_Texts(Control<List_View>(&w, "ListContacts"), 1), QStringList({"Al", "Bo", "Cy"}));
        Click_Header(Control<List_View>(&w, "ListContacts"), 1);
        QCOMPARE(Column_Texts(Control<List_View>(&w, "ListContacts"), 1), QStringList({"Cy", "Bo", "Al"}));
        Click_Header(Control<List_View>(&w, "ListContacts"), 1);
        QCOMPARE(Column_Texts(Control<List_View>(&w, "ListContacts"), 1), QStringList({"Al", "Bo", "Cy"}));
        Click_Header(Control<List_View>(&w, "ListContacts"), 1);
        Click_Header(Control<List_View>(&w, "ListContacts"), 2);   // descending carries over to the next column
        QCOMPARE(Column_Texts(Control<List_View>(&w, "ListContacts"), 2), QStringList({"Cole", "Baker", "Adams"}));

        // Rows added while sorted take their place.
        Control<Contacts_Page>(&w, "frameContactsCommands")->Add_Contact_List_Row(99, "Di", "Bell", "", "", "");
        QCOMPARE(Column_Texts(Control<List_View>(&w, "ListContacts"), 2),
                 QStringList({"Cole", "Bell", "Baker", "Adams"}));
    }

    // Clicking a column header saves the pending edit before the sort.
    void a_column_click_saves_the_pending_edit()
    {
        Started_Window s;
        const qint64 id = Insert_Contact(s.Db(), {{"FirstName", "Ann"}, {"LastName", "Abbot"}});
        frmContactSystem& w = s.Start();
        QTest::keyClicks(Control<QLineEdit>(&w, "txtCompany"), "Acme");
        Click_Header(Control<List_View>(&w, "ListContacts"), 3);
        QCOMPARE(Stored(s.Db(), id, "Company").toString(), QString("Acme"));
    }

    // Picking a product and typing a title both change the contact's row at once and count as
    // edits. Typing a title is not taken as one of the list's commands, and no prompt appears.
    // Moving to another contact stores both.
    void picking_a_product_changes_its_column_and_is_saved()
    {
        Started_Window s;
        // Both products are in the table, so the list can offer Truck.
        s.Db().Execute("INSERT INTO Products (Product) VALUES ('Sedan'), ('Truck')");
        const qint64 id = Insert_Contact(s.Db(), {{"FirstName", "Ann"}, {"LastName", "Abbot"},
                                                  {"Email", "ann@example.com"}, {"Product", "Sedan"}});
        const qint64 other = Insert_Contact(s.Db(), {{"FirstName", "Bob"}, {"LastName", "Baker"}});
        frmContactSystem& w = s.Start();
        const int truck = Control<QComboBox>(&w, "lstProduct")->findText("Truck");
        // setCurrentIndex alone does not emit activated, which is only sent for user picks, so the
        // signal is emitted by hand to run the window's handler.
        Control<QComboBox>(&w, "lstProduct")->setCurrentIndex(truck);
        Q_EMIT Control<QComboBox>(&w, "lstProduct")->activated(truck);
        QVERIFY(w.Contact_On_Display->Modified());
        // Column 4 holds the product; the e-mail in column 3 is checked to stay as it was.
        QCOMPARE(Row_Of(w, id)->text(4), QString("Truck"));
        QCOMPARE(Row_Of(w, id)->text(3), QString("ann@example.com"));
        // Typing a title shows in its column too, without running a command.
        Control<QComboBox>(&w, "Combo_Title")->lineEdit()->selectAll();
        QTest::keyClicks(Control<QComboBox>(&w, "Combo_Title")->lineEdit(), "Dr");
        // Column 6 holds the title and follows the typing.
        QCOMPARE(Row_Of(w, id)->text(6), QString("Dr"));
        QVERIFY(s.dialogs.input_prompts.isEmpty());
        Click_Row(Control<List_View>(&w, "ListContacts"), Row_Of(w, other));
        QCOMPARE(Stored(s.Db(), id, "Product").toString(), QString("Truck"));
        QCOMPARE(Stored(s.Db(), id, "Contact_Title").toString(), QString("Dr"));
    }

    // The title list takes its values from Titles in stored order and skips the empty and NULL
    // rows. The product list comes back sorted, Sedan before Truck although Truck was inserted
    // first. Each title and relationship list ends with its two commands.
    void choice_lists_come_from_their_tables()
    {
        Started_Window s;
        s.Db().Execute("INSERT INTO Titles (Contact_Title) VALUES ('Mr'), (''), (NULL), ('Dr')");
        s.Db().Execute("INSERT INTO Products (Product) VALUES ('Truck'), ('Sedan')");
        Insert_Contact(s.Db(), {{"FirstName", "Ann"}, {"LastName", "Abbot"}});
        frmContactSystem& w = s.Start();
        QStringList titles, relationships, products;
        for (int i = 0; i < Control<QComboBox>(&w, "Combo_Title")->count(); ++i)
            titles << Control<QComboBox>(&w, "Combo_Title")->itemText(i);
        for (int i = 0; i < Control<QComboBox>(&w, "Combo_Relationship")->count(); ++i)
            relationships << Control<QComboBox>(&w, "Combo_Relationship")->itemText(i);
        for (int i = 0; i < Control<QComboBox>(&w, "lstProduct")->count(); ++i)
            products << Control<QComboBox>(&w, "lstProduct")->itemText(i);
        QCOMPARE(titles, QStringList({"Mr", "Dr", "* Add New Title", "* Delete Title"}));
        // An empty table still offers its commands, so a first value can be added.
        QCOMPARE(relationships, QStringList({"* Add New Relationship", "* Delete Relationship"}));
        QCOMPARE(products, QStringList({"Sedan", "Truck"}));
    }

    // relationship picks the list; answer is the queued reply to the add prompt, empty for a
    // cancel; message is the one expected complaint, if any; rows_after is the table's row count;
    // box_after is the value the box and the list row end with. A refused or cancelled add puts
    // the contact's own value, Mrs or Neighbour, back in the box.
    void add_title_and_relationship_data()
    {
        QTest::addColumn<bool>("relationship");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("rows_after");
        QTest::addColumn<QString>("box_after");
        QTest::addColumn<bool>("seeded");   // the tables hold Dr and Friend
        QTest::newRow("new title") << false << "Prof" << "" << 2 << "Prof" << true;
        // A duplicate adds no row but still selects the existing value.
        QTest::newRow("title already there") << false << "Dr" << "That title already exists in the system!"
                                             << 1 << "Dr" << true;
        // Duplicates are found regardless of letter case, and the box goes back to the contact's
        // own title.
        QTest::newRow("title in other letter case") << false << "dr"
                                                    << "That title already exists in the system!" << 1 << "Mrs" << true;
        // A colon is accepted in a title but refused in a relationship, two rows below.
        QTest::newRow("title with a colon") << false << "Co:chair" << "" << 2 << "Co:chair" << true;
        QTest::newRow("title cancelled") << false << "" << "" << 1 << "Mrs" << true;
        QTest::newRow("new relationship") << true << "Cousin" << "" << 2 << "Cousin" << true;
        QTest::newRow("relationship already there")
            << true << "Friend" << "That relationship already exists in the system!" << 1 << "Friend" << true;
        QTest::newRow("relationship with a colon")
            << true << "Co:worker" << "The character : is not accepted in the name of a relationship." << 1
            << "Neighbour" << true;
        // With nothing seeded, the add still works, and the new value is the table's first row.
        QTest::newRow("first title of an empty table") << false << "Prof" << "" << 1 << "Prof" << false;
        QTest::newRow("first relationship of an empty table") << true << "Cousin" << "" << 1 << "Cousin" << false;
    }

    // Picks the add command with a queued answer, then checks the prompt, its title, any
    // complaint, the table's row count, the box and the list row. A refill then shows the box's
    // value is what gets saved.
    void add_title_and_relationship()
    {
        QFETCH(bool, relationship);
        QFETCH(QString, answer);
        QFETCH(QString, message);
        QFETCH(int, rows_after);
        QFETCH(QString, box_after);
        QFETCH(bool, seeded);
        Started_Window s;
        if (seeded) {
            s.Db().Execute("INSERT INTO Titles (Contact_Title) VALUES ('Dr')");
            s.Db().Execute("INSERT INTO Relationships (Relation_Data) VALUES ('Friend')");
        }
        const qint64 id = Insert_Contact(s.Db(), {{"FirstName", "Ann"}, {"LastName", "Abbot"},
                                                  {"Contact_Title", "Mrs"}, {"Contact_Relationship", "Neighbour"}});
        frmContactSystem& w = s.Start();
        QComboBox* box = Control<QComboBox>(&w, relationship ? "Combo_Relationship" : "Combo_Title");
        const QString command = relationship ? "* Add New Relationship" : "* Add New Title";
        // No answer is queued for the cancelled row.
        if (!answer.isEmpty())
            s.dialogs.input_answers << answer;
        const int index = box->findText(command);
        QVERIFY(index >= 0);
        box->setCurrentIndex(index);
        // Emitted by hand because setCurrentIndex does not send activated.
        Q_EMIT box->activated(index);

        // A refused colon does not ask again: still one prompt.
        if (relationship && answer.contains(':'))
            QVERIFY(s.dialogs.input_prompts.size() == 1);
        QCOMPARE(s.dialogs.input_prompts, QStringList({relationship ? "Enter the name of the Relationship to add:"
                                                                    : "Enter the name of the Title to add:"}));
        // Each box names what it adds.
        const QString title = relationship ? "New Relationship Addition" : "New Title Addition";
        QCOMPARE(s.dialogs.input_titles, QStringList({title}));
        if (message.isEmpty()) {
            QVERIFY(s.dialogs.messages.isEmpty());
        } else {
            QCOMPARE(s.dialogs.Texts(), QStringList({message}));
            // A complaint carries the same window title as the prompt.
            QCOMPARE(s.dialogs.messages[0].title, title);
        }
        const QString table = relationship ? "Relationships" : "Titles";
        QCOMPARE(s.Db().Scalar("SELECT COUNT(*) FROM " + table).toInt(), rows_after);
        QCOMPARE(box->currentText(), box_after);
        // Column 5 holds the relationship and column 6 the title.
        QCOMPARE(Row_Of(w, id)->text(relationship ? 5 : 6), box_after);
        QVERIFY(w.Contact_On_Display->Modified());

        // The box's value is what the save stores.
        w.Contact_On_Display->Setup_The_Contacts_Tree({});
        QCOMPARE(Stored(s.Db(), id, relationship ? "Contact_Relationship" : "Contact_Title").toString(),
                 box_after);
    }

    // way_out says how the delete dialog ends: its OK button, its close box, or deleteLater from
    // outside. All three must still reach the same end state.
    void delete_title_and_relationship_data()
    {
        QTest::addColumn<bool>("relationship");
        QTest::addColumn<QString>("way_out");   // "OK", "close" or "destroyed"
        QTest::newRow("title, OK") << false << "OK";
        QTest::newRow("title, close box") << false << "close";
        QTest::newRow("title, destroyed from outside") << false << "destroyed";
        QTest::newRow("relationship, OK") << true << "OK";
        QTest::newRow("relationship, close box") << true << "close";
        QTest::newRow("relationship, destroyed from outside") << true << "destroyed";
    }

    // The table holds Keep, two rows of Gone, and an empty row; the contact uses Gone. The delete
    // dialog lists the values without the empty row, deletes every row with the chosen text, and
    // afterwards the contact and its box still hold Gone.
    void delete_title_and_relationship()
    {
        QFETCH(bool, relationship);
        QFETCH(QString, way_out);
        Started_Window s;
        const QString table = relationship ? "Relationships" : "Titles";
        const QString column = relationship ? "Relation_Data" : "Contact_Title";
        // Two rows share "Gone", so the delete has to remove both, and the empty row must not be
        // listed.
        s.Db().Execute("INSERT INTO " + table + " (" + column + ") VALUES ('Keep'), ('Gone'), ('Gone'), ('')");
        const QString contact_column = relationship ? "Contact_Relationship" : "Contact_Title";
        const qint64 id = Insert_Contact(s.Db(), {{"FirstName", "Ann"}, {"LastName", "Abbot"},
                                                  {contact_column, "Gone"}});
        frmContactSystem& w = s.Start();
        QComboBox* box = Control<QComboBox>(&w, relationship ? "Combo_Relationship" : "Combo_Title");
        QStringList listed;
        bool modal = false;
        // The callback runs while the modal dialog is shown, drives it, and ends it by way_out;
        // the checks after activated run once the dialog is gone.
        When_Modal_Shown([&](QWidget* shown) {
            auto* dialog = qobject_cast<Lookup_Delete_Dialog*>(shown);
            QVERIFY(dialog);
            modal = dialog->isModal();
            QVERIFY(relationship ? qobject_cast<frmDelete_Relationship*>(shown) != nullptr
                                 : qobject_cast<frmDelete_Title*>(shown) != nullptr);
            auto* list = Control<QListWidget>(dialog, relationship ? "lstRelationship" : "lstTitles");
            for (int i = 0; i < list->count(); ++i)
                listed << list->item(i)->text();
            // Row 1 is the first "Gone".
            list->setCurrentRow(1);
            QCOMPARE(Control<QPushButton>(dialog, "Delete_Title")->text(),
                     QString(relationship ? "Delete Relationship" : "Delete Title"));
            Control<QPushButton>(dialog, "Delete_Title")->click();
            // Both rows with that text go; only the selected entry leaves the list.
            QCOMPARE(list->count(), 2);
            if (way_out == "OK")
                Control<QPushButton>(dialog, "OK")->click();
            else if (way_out == "close")
                dialog->close();
            else
                dialog->deleteLater();
        });
        // Reset first so the check below proves this dialog set it, whichever way it ended.
        G::Delete_Dialog_Closed = false;
        const int index = box->findText(relationship ? "* Delete Relationship" : "* Delete Title");
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
        QVERIFY(modal);
        QVERIFY(G::Delete_Dialog_Closed);
        QCOMPARE(listed, QStringList({"Keep", "Gone", "Gone"}));
        QCOMPARE(s.dialogs.Texts(), QStringList({"Do you want to Delete Gone?"}));
        // The confirmation is titled "Delete Title" for relationships too.
        QCOMPARE(s.dialogs.messages[0].title, QString("Delete Title"));
        QCOMPARE(s.Db().Scalar("SELECT COUNT(*) FROM " + table + " WHERE " + column + " = 'Gone'").toInt(), 0);
        QStringList entries;
        for (int i = 0; i < box->count(); ++i)
            entries << box->itemText(i);
        // Keep leads the box, followed by the two commands, so no Gone entry is listed.
        QCOMPARE(entries.mid(0, 1), QStringList({"Keep"}));
        QCOMPARE(entries.size(), 3);
        // The contact keeps its value; the box shows it again.
        QCOMPARE(box->currentText(), QString("Gone"));
        QCOMPARE(Stored(s.Db(), id, contact_column).toString(), QString("Gone"));
    }

    // At a modest window width, a long status text must get a panel wide enough to show it whole,
    // with the text also set as the tooltip. The window must keep its 1024 width rather than grow
    // to fit the panel.
    void a_long_status_text_is_shown_whole_in_a_small_window()
    {
        Started_Window s;
        frmContactSystem& w = s.Start();
        w.resize(1024, 700);
        const QString text = "No incoming mail: There is no mail store at /home/someone/Maildir.";
        w.Set_Status_Panel(5, text);
        QLabel* panel = Control<QLabel>(&w, "StatusBar1_Panel5");
        // QTRY waits for the layout to settle; the message shows the panel's width if it never
        // becomes wide enough.
        QTRY_VERIFY2(panel->contentsRect().width() >= panel->fontMetrics().horizontalAdvance(text),
                     qPrintable(QString::number(panel->width())));
        QCOMPARE(panel->toolTip(), text);
        QCOMPARE(w.width(), 1024);
    }

    // The About action opens a child window with the given title, and its OK button closes it
    // until findChild no longer finds it.
    void about_box_opens_and_closes()
    {
        Started_Window s;
        frmContactSystem& w = s.Start();
        QVERIFY(Control<QAction>(&w, "mnuAboutMirtelFurrowline")->isEnabled());
        Control<QAction>(&w, "mnuAboutMirtelFurrowline")->trigger();
        QWidget* about = w.findChild<QWidget*>("frmAbout_Furrowline");
        QVERIFY(about && about->isVisible());
        QCOMPARE(about->windowTitle(), QString("About Brackenlead for Windows"));
        Control<QPushButton>(about, "ok_button")->click();
        // QTRY because the about window may be deleted later rather than at once.
        QTRY_VERIFY(!w.findChild<QWidget*>("frmAbout_Furrowline"));
    }
};

WINDOW_TEST_MAIN(tst_contact_editor)
#include "tst_contact_editor.moc"
