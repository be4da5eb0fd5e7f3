// The contact group's commands: choosing the group through the menu and the
// pickers, a new contact, the block-delete password, erasing and deleting the
// group, removing and junking the shown contact, the group's printouts.

#include <QCalendarWidget>
#include <QFileInfo>
#include <QPushButton>
#include <QSqlRecord>
#include <QtTest>

#include "core/Data_Access.h"
#include "core/GlobalVariables.h"
#include "core/List_Rows.h"
#include "core/Main_Window_Lists.h"
#include "core/Password.h"
#include "core/Settings.h"
#include "mail/Mail_Integration.h"
#include "mainwindow/dialogs/frmSelectTimedEvents.h"
#include "mainwindow/Group_Actions.h"
#include "platform/Dialogs.h"
#include "tests/mainwindow/Main_Window_Test_Support.h"
#include "tests/support/Report_Capture.h"
#include "tests/support/Window_Test_Main.h"

namespace {

// Shared setup for every test: four contacts whose product, relationship, new flag and pending
// flag each differ, plus the Products and Relationships lookup rows the pickers list. Each group
// choice therefore picks a known subset of contacts. The four fields hold the IDs the inserts
// returned, so the tests can build keys and queries from them.
struct Group_Fixture : Window_With_Mail_Store {
    qint64 ann = 0;   // Car, Friend
    qint64 bob = 0;   // Van "XL", Client "A", unread events
    qint64 cid = 0;   // no product, empty relationship, new
    qint64 dee = 0;   // empty product, no relationship

    Group_Fixture()
    {
        Database db = s.Db();
        // Product and relationship are taken as QVariant so that QVariant() stores NULL and
        // QString("") stores an empty string. Cid has a NULL product and an empty relationship,
        // and Dee has the reverse, so the "empty" picker rows must match both forms.
        const auto contact = [&db](const char* first, const char* last, const char* email, const QVariant& product,
                                   const QVariant& relationship, int is_new, int pending) {
            return db.Insert("INSERT INTO Contacts (FirstName, LastName, Email, Product, Contact_Relationship, "
                             "New_Contact, Pending_Events_To_Read) VALUES (?, ?, ?, ?, ?, ?, ?)",
                             {QString(first), QString(last), QString(email), product, relationship, is_new, pending});
        };
        ann = contact("Ann", "Abbot", "ann@example.com", QString("Car"), QString("Friend"), 0, 0);
        // The double quotes in Bob's product and relationship carry through the picker, the SQL
        // values and the caption, where the tests expect them unchanged.
        bob = contact("Bob", "Brown", "bob@example.com", QString("Van \"XL\""), QString("Client \"A\""), 0, 1);
        // Cid is the only contact with New_Contact set, so he is the only one in SelectNew. Bob is
        // the only one with pending events, so he is the only one in SelectPending.
        cid = contact("Cid", "Cole", "cid@example.com", QVariant(), QString(""), 1, 0);
        // Dee has an empty Email, unlike the other three.
        dee = contact("Dee", "Dunn", "", QString(""), QVariant(), 0, 0);
        // Boat is a product that no contact has, so choosing it in the picker gives an empty
        // group.
        for (const char* product : {"Car", "Van \"XL\"", "Boat"})
            db.Execute("INSERT INTO Products (Product) VALUES (?)", {QString(product)});
        for (const char* relation : {"Friend", "Client \"A\""})
            db.Execute("INSERT INTO Relationships (Relation_Data) VALUES (?)", {QString(relation)});
        Register_Mail_Store_Deleter();
    }

    // Inserts one history event and returns its row ID. Without a unique_id, the ID is the date's
    // seconds since the epoch followed by the type, so two events of the same type at the same
    // second would share one. Email_ID_Date gets the same date as EventDate.
    qint64 Add_Event(qint64 contact, const QString& type, const QDateTime& date, const QString& unique_id = {},
                     const QString& subject = "Hello")
    {
        return s.Db().Insert("INSERT INTO Eventhistory (ContactID, EventDate, Event_Type, EventSubject, "
                             "Event_Unique_ID, Email_ID_Date) VALUES (?, ?, ?, ?, ?, ?)",
                             {contact, date, type, subject, unique_id.isEmpty() ? QString::number(date.toSecsSinceEpoch()) + type : unique_id, date});
    }
    // Writes a real file under the test folder, marks the event as having attachments, and links
    // the file with Link_Database 'E'. It returns the file's path so a test can check the file is
    // gone after an erase or a delete.
    QString Add_Event_File(qint64 event, const QString& name)
    {
        const QString path = s.folder.Write_File("Attachments/" + name, "data");
        s.Db().Execute("UPDATE Eventhistory SET Has_Attachments = 1 WHERE ID = ?", {event});
        s.Db().Insert("INSERT INTO Attachments (Link_ID, Link_Database, Attachment_Path_Name, Attachment_Final_Name) "
                      "VALUES (?, 'E', ?, ?)",
                      {event, path, name});
        return path;
    }
    // Adds an outbox entry due one hour after the test clock and sent to the outbox the given
    // number of minutes before it. Different minute counts give different send times, and the
    // returned row ID lets attachments be linked to the entry.
    qint64 Add_Outbox(qint64 contact, const QString& type, int minutes)
    {
        return s.Db().Insert("INSERT INTO Outbox (Out_Contact_ID, Out_Event_Type, ToEmail, Subject, "
                             "Date_To_Execute_Event, Date_Sent_To_Outbox) VALUES (?, ?, 'x@example.com', 'S', ?, ?)",
                             {contact, type, s.clock.Now().addSecs(3600), s.clock.Now().addSecs(-60 * minutes)});
    }
    // Like the event version, but the link goes through Outbox_Attachments by the outbox row's ID,
    // and the path is returned for file checks.
    QString Add_Outbox_File(qint64 outbox, const QString& name)
    {
        const QString path = s.folder.Write_File("Attachments/" + name, "data");
        s.Db().Insert("INSERT INTO Outbox_Attachments (Outbox_ID, Attachment_Path, Attachment_Name) VALUES (?, ?, ?)",
                      {outbox, path, name});
        return path;
    }
    // Saves the log-in password and then reloads the settings. The block-delete tests call this
    // after Start and then expect "Secret" to be accepted.
    void Set_Password(const QString& password)
    {
        Save_Log_In_Password(password);
        Load_Settings();
    }
    List_View* Contacts() { return C<List_View>("ListContacts"); }
    List_View* Events() { return C<List_View>("ListEvents"); }
    // Column 2 of the contact list holds the last names that every expected list in these tests
    // uses.
    QStringList Listed() { return Column_Texts(Contacts(), 2); }
    // Returns the first value of the query as an int. It serves count(*) queries and single-flag
    // reads such as Pending_Events_To_Read.
    int Count(const QString& sql, const QVariantList& values = {}) { return s.Db().Scalar(sql, values).toInt(); }
    QString Shown_ID() { return C<QLineEdit>("txtContact_ID")->text(); }
    bool Welcome_Shown() { return w->Current_Detail_Frame() == Frame(w, "frameWelcomeMessage"); }
    // Chooses a group straight from a WHERE text and its bound values, without going through the
    // menu or a picker. The second argument is always passed as std::nullopt here.
    void Group(const QString& where, const QVariantList& values = {})
    {
        w->Actions_On_Group->Choose_Group({where, values}, std::nullopt);
    }
    // Clicks the contact's row, found by its key. The contact must already be in the listed group,
    // because Find_Key is given straight to Click_Row.
    void Show(qint64 contact) { Click_Row(Contacts(), Contacts()->Find_Key(Make_Contact_Key(contact))); }
};

// Answers the modal picker: chooses the row showing the text (by a click, or
// by a double-click that also selects), then Select.
void Pick_Row(const char* list_name, const QString& text, bool double_click = false)
{
    // The handler is only registered here, so the caller must call Pick_Row before the menu
    // command that opens the modal picker. Rows are counted from 1 and compared on column 1. If
    // several rows match, the last one wins. A missing row stops the whole run through qFatal.
    When_Modal_Shown([list_name, text, double_click](QWidget* dialog) {
        auto* list = Control<List_View>(dialog, list_name);
        List_Item* row = nullptr;
        for (int i = 1; i <= list->Row_Count(); ++i)
            if (list->Row_At(i)->text(1) == text)
                row = list->Row_At(i);
        if (!row)
            qFatal("no row %s", qPrintable(text));
        Click_Row(list, row);
        if (double_click) {
            const QRect rect = list->visualItemRect(row);
            // The double-click lands on the centre of the row's rectangle in the viewport. No
            // Select click follows, so the double-click alone must both choose the row and close
            // the picker.
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        } else {
            Click_Tool(dialog, "Toolbar1", "Select");
        }
    });
}

// Answers the block-delete dialog: each typed password in turn with OK, then
// Cancel, the close box, its destruction from outside, or nothing more (the
// last password was right).
void Answer_Block_Delete(const QStringList& passwords, const QString& then, std::function<void()> meanwhile = {})
{
    // The dialog's name, title and both labels are checked before anything is typed, so a wrong
    // dialog fails the test before any password reaches it.
    When_Modal_Shown([passwords, then, meanwhile](QWidget* dialog) {
        QCOMPARE(dialog->objectName(), QString("frmBlockDelete"));
        QCOMPARE(dialog->windowTitle(), QString("Block Delete Authentication"));
        QCOMPARE(Control<QLabel>(dialog, "Label1")->text(), QString("Block Delete"));
        QCOMPARE(Control<QLabel>(dialog, "Label2")->text(), QString("Enter your password for verification"));
        // The callback runs while the dialog is still open. This lets a test change the database
        // and the list between the group confirmation and the password check.
        if (meanwhile)
            meanwhile();
        for (const QString& password : passwords) {
            Control<QLineEdit>(dialog, "txtPassword")->setText(password);
            QTest::mouseClick(Control<QPushButton>(dialog, "OK"), Qt::LeftButton);
        }
        // An empty "then" does nothing more, which relies on the last typed password having closed
        // the dialog by itself.
        if (then == "Cancel")
            QTest::mouseClick(Control<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
        else if (then == "close")
            dialog->close();
        else if (then == "deleteLater")
            dialog->deleteLater();
    });
}

} // namespace

class tst_contact_groups : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Right after Start, all six group buttons on the main toolbar and both contact-action buttons
    // must be enabled.
    void the_group_toolbar_is_usable()
    {
        Group_Fixture f;
        f.Start();
        auto* bar = f.C<Key_Toolbar>("Toolbar1");
        for (const char* key : {"NewContact", "Select", "APB", "PrintGroup", "EraseHistory", "Delete"})
            QVERIFY2(bar->Button(key)->isEnabled(), key);
        auto* head = f.C<Key_Toolbar>("ToolContactActions");
        QVERIFY(head->Button("Delete")->isEnabled());
        QVERIFY(head->Button("Junk")->isEnabled());
    }

    // The "how" column gives the route: "menu", a picker's menu key (a trailing "!" means
    // double-click), or "SelectTimed". The "choice" column holds the menu key, the picker row
    // text, or "from|to|type" with dates in MM/dd/yyyy. The "caption" column is checked only for
    // the picker routes.
    void a_group_lists_its_contacts_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("caption");
        const QStringList all = {"Abbot", "Brown", "Cole", "Dunn"};
        QTest::newRow("all") << "menu" << "SelectAll" << all << "";
        QTest::newRow("new") << "menu" << "SelectNew" << QStringList{"Cole"} << "";
        QTest::newRow("pending") << "menu" << "SelectPending" << QStringList{"Brown"} << "";
        QTest::newRow("product") << "SelectProduct" << "Car" << QStringList{"Abbot"} << "Car";
        QTest::newRow("product with a double quote") << "SelectProduct" << "Van \"XL\"" << QStringList{"Brown"}
                                                     << "Van \"XL\"";
        // The empty-product row lists both Cole (NULL product) and Dunn (empty string), and its
        // caption is "Empty Products" rather than the row text.
        QTest::newRow("empty product, double-click") << "SelectProduct!" << "Empty Product Field"
                                                     << QStringList{"Cole", "Dunn"} << "Empty Products";
        QTest::newRow("relationship with a double quote") << "SelectRelationship" << "Client \"A\""
                                                          << QStringList{"Brown"} << "Client \"A\"";
        QTest::newRow("empty relationship") << "SelectRelationship" << "Empty Relationship Field"
                                            << QStringList{"Cole", "Dunn"} << "Empty Relationships";
        // Ann 5 March 00:00, Bob 4 March 23:59:59, Cid 8 and 10 March, Dee an e-mail out on 6 March.
        QTest::newRow("timed, one day from its midnight") << "SelectTimed" << "03/05/2026|03/05/2026|Email In"
                                                          << QStringList{"Abbot"} << "";
        // Bob's event at 23:59:59 on 4 March counts for that day only. It is not in 5 March, so
        // the end of a one-day range must reach the day's last second and no further.
        QTest::newRow("timed, the day before's last second") << "SelectTimed" << "03/04/2026|03/04/2026|Email In"
                                                             << QStringList{"Brown"} << "";
        // From is later than To, and Cole has two Email In events between 8 and 10 March. He is
        // listed once, so the range is still used and rows are not repeated per event.
        QTest::newRow("timed, dates swapped, two events once") << "SelectTimed" << "03/10/2026|03/08/2026|Email In"
                                                               << QStringList{"Cole"} << "";
        // Only Dee's Email Out falls in March with that type. Every Email In event is left out
        // although its date fits.
        QTest::newRow("timed, the type counts") << "SelectTimed" << "03/01/2026|03/31/2026|Email Out"
                                                << QStringList{"Dunn"} << "";
        // Ann's call recorded on 20 March, Bob's done from the to-do list on 21 March, Cid called on 22 March.
        QTest::newRow("timed, outgoing calls of both kinds") << "SelectTimed" << "03/01/2026|03/31/2026|Outgoing Call"
                                                             << QStringList{"Abbot", "Brown"} << "";
        // Compare this row with the one above it: Outgoing Call takes in both Ann's "Outgoing
        // Call" and Bob's "Call Out", while Incoming Call matches only Cid's event.
        QTest::newRow("timed, incoming calls only") << "SelectTimed" << "03/01/2026|03/31/2026|Incoming Call"
                                                    << QStringList{"Cole"} << "";
    }
    void a_group_lists_its_contacts()
    {
        QFETCH(QString, how);
        QFETCH(QString, choice);
        QFETCH(QStringList, listed);
        QFETCH(QString, caption);
        Group_Fixture f;
        f.Add_Event(f.ann, "Email In", QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
        f.Add_Event(f.bob, "Email In", QDateTime(QDate(2026, 3, 4), QTime(23, 59, 59)));
        f.Add_Event(f.cid, "Email In", QDateTime(QDate(2026, 3, 8), QTime(12, 0)));
        f.Add_Event(f.cid, "Email In", QDateTime(QDate(2026, 3, 10), QTime(23, 59, 59)));
        f.Add_Event(f.dee, "Email Out", QDateTime(QDate(2026, 3, 6), QTime(9, 0)));
        f.Add_Event(f.ann, "Outgoing Call", QDateTime(QDate(2026, 3, 20), QTime(9, 0)));
        f.Add_Event(f.bob, "Call Out", QDateTime(QDate(2026, 3, 21), QTime(9, 0)));
        f.Add_Event(f.cid, "Incoming Call", QDateTime(QDate(2026, 3, 22), QTime(9, 0)));
        f.Start();
        // The caption is preset to "before" so a route that does not touch the caption can be told
        // apart from one that sets it.
        f.w->Contacts_Filter_Caption = "before";
        if (how == "menu") {
            Click_Tool_Menu(f.w, "Toolbar1", "Select", choice);
        } else if (how == "SelectTimed") {
            // The timed picker is a non-modal child of the window, so its fields are filled
            // directly instead of through When_Modal_Shown.
            Click_Tool_Menu(f.w, "Toolbar1", "Select", "SelectTimed");
            auto* picker = Control<frmSelectTimedEvents>(f.w, "frmSelectTimedEvents");
            QVERIFY(!picker->isModal());
            const QStringList parts = choice.split('|');
            Control<QLineEdit>(picker, "txtFromDate")->setText(parts[0]);
            Control<QLineEdit>(picker, "txtToDate")->setText(parts[1]);
            Control<QComboBox>(picker, "Combo_Event_Type")->setCurrentText(parts[2]);
            QTest::mouseClick(Control<QPushButton>(picker, "Select_Events"), Qt::LeftButton);
            // QTRY polls until the picker has been removed from the window's children, which shows
            // that a successful select closes it.
            QTRY_VERIFY(f.w->findChildren<frmSelectTimedEvents*>().isEmpty());
            caption = "before";   // the timed picker leaves the caption alone
        } else {
            const bool double_click = how.endsWith('!');
            const QString key = double_click ? how.chopped(1) : how;
            // The picker's answer is registered before its menu command, as Pick_Row requires. The
            // "!" suffix is stripped from the key first, so "SelectProduct!" opens ListProduct and
            // double-clicks.
            Pick_Row(key == "SelectProduct" ? "ListProduct" : "ListRelationships", choice, double_click);
            Click_Tool_Menu(f.w, "Toolbar1", "Select", key);
        }
        QCOMPARE(f.Listed(), listed);
        // The status-bar count must match the number of listed rows, e.g. 2 for the empty-product
        // group.
        QCOMPARE(f.C<QLabel>("StatusBar1_Panel2")->text(), QString::number(listed.size()));
        if (how != "menu")
            QCOMPARE(f.w->Contacts_Filter_Caption, caption);
        // A group with members must raise no message box at all.
        QVERIFY(f.s.dialogs.messages.isEmpty());
        // Later refills keep the group (a new contact is no longer new once shown).
        if (choice != "SelectNew") {
            // A second refill must apply the same stored group. SelectNew is skipped because
            // showing Cole has cleared his new flag.
            f.w->Refresh_Contact_List();
            QCOMPARE(f.Listed(), listed);
        }
    }

    void an_empty_group_leaves_the_shown_contact_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("menu") << "menu";
        QTest::newRow("picker") << "picker";
    }

    void an_empty_group_leaves_the_shown_contact()
    {
        QFETCH(QString, how);
        Group_Fixture f;
        // Cid gets one event at the current time so his event list has a row that the empty group
        // is expected to clear.
        f.Add_Event(f.cid, "Email In", f.s.clock.Now());
        f.Start();
        // Cole is listed as new, and is new no more once shown.
        Click_Tool_Menu(f.w, "Toolbar1", "Select", "SelectNew");
        QCOMPARE(f.Listed(), QStringList({"Cole"}));
        QCOMPARE(f.Shown_ID(), QString::number(f.cid));
        QCOMPARE(f.Events()->Row_Count(), 1);
        // The City edit is made before switching groups, and the database check at the end shows
        // it was saved on the way.
        f.C<QLineEdit>("txtCity")->setText("Leeds");
        if (how == "menu") {
            // Choosing SelectNew a second time gives an empty group, because Cole stopped being
            // new once shown.
            Click_Tool_Menu(f.w, "Toolbar1", "Select", "SelectNew");
        } else {
            Pick_Row("ListProduct", "Boat");   // a product nobody has
            Click_Tool_Menu(f.w, "Toolbar1", "Select", "SelectProduct");
        }
        // The only message is the empty-selection notice, and the list, count and event list go to
        // zero. The detail fields still hold Cole and the welcome frame is not shown.
        QCOMPARE(f.s.dialogs.Texts(), QStringList({"There are no contacts for this selection"}));
        QCOMPARE(f.Contacts()->Row_Count(), 0);
        QCOMPARE(f.C<QLabel>("StatusBar1_Panel2")->text(), QString("0"));
        QCOMPARE(f.Events()->Row_Count(), 0);
        // The record fields keep the contact, its edit stored on the way.
        QCOMPARE(f.Shown_ID(), QString::number(f.cid));
        QCOMPARE(f.C<QLineEdit>("txtlastname")->text(), QString("Cole"));
        QVERIFY(!f.Welcome_Shown());
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameContactDetails"));
        QVERIFY(Frame(f.w, "frameContact_Top_Screen")->isVisibleTo(f.w));
        QCOMPARE(f.s.Db().Scalar("SELECT City FROM Contacts WHERE ID = ?", {f.cid}).toString(), QString("Leeds"));
    }

    void a_picker_without_a_choice_leaves_the_group()
    {
        Group_Fixture f;
        f.Start();
        // The pending group (Brown only) is chosen first, so the end of the test can check that a
        // cancelled picker keeps it.
        Click_Tool_Menu(f.w, "Toolbar1", "Select", "SelectPending");
        When_Modal_Shown([](QWidget* dialog) {
            QCOMPARE(dialog->windowTitle(), QString("Select Contact Group by Product"));
            QStringList values = Column_Texts(Control<List_View>(dialog, "ListProduct"), 1);
            // The picker lists the three products plus an "Empty Product Field" row, sorted by
            // text among them. The Select click comes with no row chosen.
            QCOMPARE(values, QStringList({"Boat", "Car", "Empty Product Field", "Van \"XL\""}));
            Click_Tool(dialog, "Toolbar1", "Select");
        });
        Click_Tool_Menu(f.w, "Toolbar1", "Select", "SelectProduct");
        // Selecting with nothing chosen gives this single message and leaves the earlier group
        // listed.
        QCOMPARE(f.s.dialogs.Texts(), QStringList({"You must first select an item from the list!"}));
        QCOMPARE(f.Listed(), QStringList({"Brown"}));
    }

    void a_timed_group_takes_a_day_whose_midnight_the_clock_skips()
    {
        // Havana's clocks go from midnight to 01:00 on 14 March 2027.
        const Local_Time_Zone havana("America/Havana");
        Group_Fixture f;
        f.Add_Event(f.ann, "Email In", QDateTime(QDate(2027, 3, 13), QTime(23, 30)));
        f.Add_Event(f.bob, "Email In", QDateTime(QDate(2027, 3, 14), QTime(10, 0)));
        f.Start();
        // Timed_Events_Clause builds the WHERE text and bound values that Group applies. On 13
        // March only Ann's 23:30 event falls in the day.
        const Where_Clause day_before = Timed_Events_Clause(QDate(2027, 3, 13), QDate(2027, 3, 13), "Email In");
        f.Group(day_before.Text, day_before.Values);
        QCOMPARE(f.Listed(), QStringList({"Abbot"}));
        const Where_Clause that_day = Timed_Events_Clause(QDate(2027, 3, 14), QDate(2027, 3, 14), "Email In");
        // 14 March has no local midnight, yet Bob's 10:00 event is still found, so the day's start
        // must be worked out without relying on 00:00 existing.
        f.Group(that_day.Text, that_day.Values);
        QCOMPARE(f.Listed(), QStringList({"Brown"}));
    }

    void the_timed_picker_reports_a_date_that_is_none()
    {
        Group_Fixture f;
        f.Start();
        // SelectNew is chosen first so the last check can show that the failed timed select keeps
        // Cole listed.
        Click_Tool_Menu(f.w, "Toolbar1", "Select", "SelectNew");
        Click_Tool_Menu(f.w, "Toolbar1", "Select", "SelectTimed");
        auto* picker = Control<frmSelectTimedEvents>(f.w, "frmSelectTimedEvents");
        // The From field opens preset to the test clock's date in MM/dd/yyyy.
        QCOMPARE(Control<QLineEdit>(picker, "txtFromDate")->text(), f.s.clock.Now().date().toString("MM/dd/yyyy"));
        // "13/45/2026" read as MM/dd/yyyy has month 13 and day 45, so it is not a date.
        Control<QLineEdit>(picker, "txtFromDate")->setText("13/45/2026");
        QTest::mouseClick(Control<QPushButton>(picker, "Select_Events"), Qt::LeftButton);
        // Exactly one message is shown, with the "Error on Select Events: " prefix, and the
        // picker's failure does not change the group.
        QCOMPARE(f.s.dialogs.messages.size(), 1);
        QVERIFY(f.s.dialogs.messages[0].text.startsWith("Error on Select Events: "));
        QCOMPARE(f.Listed(), QStringList({"Cole"}));
    }

    void new_contact_is_made_once_and_found_by_its_key()
    {
        Group_Fixture f;
        // A listed contact whose name looks like the placeholder's.
        f.s.Db().Insert("INSERT INTO Contacts (FirstName, LastName, Email) VALUES ('**Firstname', 'Aaron', 'a@x.com')");
        f.Start();
        Click_Tool(f.w, "Toolbar1", "NewContact");
        // The second press comes while the placeholder contact is still unchanged. Only one row
        // with the placeholder email must exist afterwards, so the press reuses that contact
        // instead of inserting again.
        Click_Tool(f.w, "Toolbar1", "NewContact");
        const QList<QSqlRecord> made =
            f.s.Db().Select("SELECT * FROM Contacts WHERE Email = ?", {QString(New_Contact_Placeholder_Email)});
        QCOMPARE(made.size(), 1);
        const qint64 ID = made[0].value("ID").toLongLong();
        QCOMPARE(made[0].value("FirstName").toString(), QString("**Firstname"));
        QCOMPARE(made[0].value("Import_Source").toString(), QString("Manual Entry"));
        // The new contact's received date equals the test clock's time, and its Import_Source is
        // "Manual Entry".
        QCOMPARE(Db_To_Date(made[0].value("Contact_Received_Date")), f.s.clock.Now());
        QCOMPARE(f.Shown_ID(), QString::number(ID));
        QCOMPARE(List_View::Item_Key(f.Contacts()->currentItem()), Make_Contact_Key(ID));
        // Six rows: the four fixture contacts, Aaron and the new contact. Aaron's placeholder-like
        // first name must not be taken for the new one, which is found by its key.
        QCOMPARE(f.Contacts()->Row_Count(), 6);
        QCOMPARE(f.C<QLabel>("StatusBar1_Panel2")->text(), QString("6"));
        // Keyboard focus only exists in an active window, so the focus check is skipped when the
        // window is not active.
        QVERIFY(f.C<QLineEdit>("txtfirstname")->hasFocus() || !f.w->isActiveWindow());

        // Named and given an address, it is stored when left.
        f.C<QLineEdit>("txtfirstname")->setText("Nina");
        f.C<QLineEdit>("txtlastname")->setText("North");
        f.C<QLineEdit>("txtEmail")->setText("nina@example.com");
        // Clicking Ann's row leaves the new contact, and the edited fields are then found stored
        // in its row.
        Click_Row(f.Contacts(), f.Contacts()->Find_Key(Make_Contact_Key(f.ann)));
        const QSqlRecord nina = f.s.Db().Select_First("SELECT * FROM Contacts WHERE ID = ?", {ID});
        QCOMPARE(nina.value("FirstName").toString(), QString("Nina"));
        QCOMPARE(nina.value("Email").toString(), QString("nina@example.com"));
        // Its address changed, the next press makes another.
        Click_Tool(f.w, "Toolbar1", "NewContact");
        // With the placeholder email replaced by Nina's address, the next press inserts again: six
        // rows become seven.
        QCOMPARE(f.Count("SELECT count(*) FROM Contacts"), 7);
    }

    // The "refusals" column counts the "invalid password" messages expected. The "then" column
    // says how the dialog is left after the typed passwords.
    void block_delete_asks_the_password_data()
    {
        QTest::addColumn<QStringList>("passwords");
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<int>("refusals");
        QTest::newRow("right") << QStringList{"Secret"} << "" << true << 0;
        QTest::newRow("wrong, then right") << QStringList{"nope", "Secret"} << "" << true << 1;
        // "secret" is refused while "Secret" was set, so the password comparison keeps letter
        // case.
        QTest::newRow("other letter case, then Cancel") << QStringList{"secret"} << "Cancel" << false << 1;
        QTest::newRow("Cancel") << QStringList{} << "Cancel" << false << 0;
        QTest::newRow("close box") << QStringList{"Secre"} << "close" << false << 1;
        // deleteLater destroys the dialog from outside without any button, and the command must
        // then do nothing.
        QTest::newRow("destroyed from outside") << QStringList{} << "deleteLater" << false << 0;
        QTest::newRow("wrong, then destroyed") << QStringList{"nope"} << "deleteLater" << false << 1;
    }
    void block_delete_asks_the_password()
    {
        QFETCH(QStringList, passwords);
        QFETCH(QString, then);
        QFETCH(bool, deleted);
        QFETCH(int, refusals);
        // Both group commands share the same password rows. Each pass builds its own fixture, so
        // the passes cannot affect each other's data.
        for (const bool erase : {false, true}) {
            Group_Fixture f;
            f.Add_Event(f.ann, "Email In", f.s.clock.Now());
            f.Start();
            f.Set_Password("Secret");
            // The Car group is Ann only, who has the single event added above.
            f.Group("WHERE Contacts.Product = ?", {QString("Car")});
            Answer_Block_Delete(passwords, then);
            Click_Tool(f.w, "Toolbar1", erase ? "EraseHistory" : "Delete");
            // The first message is the command's own confirmation, with the block-delete title,
            // shown before the password dialog.
            QCOMPARE(f.s.dialogs.messages[0].text, erase ? QString("Do you want to remove all the events from the current group?")
                                                         : QString("Confirm DELETE of current group!"));
            QCOMPARE(f.s.dialogs.messages[0].title, QString("Confirm Delete of Contact Block"));
            QCOMPARE(f.s.dialogs.Texts().count("The entered password is invalid."), refusals);
            QCOMPARE(f.Count("SELECT count(*) FROM Eventhistory"), deleted ? 0 : 1);
            // With Ann's delete accepted there are 3 contacts left and 0 events. An accepted erase
            // keeps all 4 contacts. Any refusal or cancel keeps 4 contacts and 1 event.
            QCOMPARE(f.Count("SELECT count(*) FROM Contacts"), deleted && !erase ? 3 : 4);
            // Whatever ends the dialog, no modal widget may still be open afterwards.
            QVERIFY(!QApplication::activeModalWidget());
        }
    }

    void a_no_to_the_question_asks_no_password()
    {
        Group_Fixture f;
        f.Start();
        // A No to the confirmation ends the command: only that one message appears and no password
        // dialog opens.
        f.s.dialogs.answers << vbNo;
        Click_Tool(f.w, "Toolbar1", "Delete");
        QCOMPARE(f.s.dialogs.messages.size(), 1);
        QCOMPARE(f.Count("SELECT count(*) FROM Contacts"), 4);
    }

    void the_group_acted_on_is_the_one_listed_at_the_confirmation()
    {
        Group_Fixture f;
        f.Start();
        f.Group("WHERE Contacts.Product = ?", {QString("Car")});
        qint64 late = 0;
        // A lead of the group comes in while the password is asked.
        Answer_Block_Delete({""}, "", [&f, &late] {
            late = f.s.Db().Insert("INSERT INTO Contacts (FirstName, LastName, Product) VALUES ('Lee', 'Late', 'Car')");
            Add_Contact_List_Item(late, QString("Lee"), QString("Late"), QString("Car"), QVariant(), QVariant(), false,
                                  true, QVariant());
        });
        Click_Tool(f.w, "Toolbar1", "Delete");
        QCOMPARE(f.Count("SELECT count(*) FROM Contacts WHERE Product = 'Car'"), 0);
        QCOMPARE(f.Count("SELECT count(*) FROM Contacts"), 3);
    }

    void erase_removes_the_groups_events_files_and_messages()
    {
        Group_Fixture f;
        // The delivered mail's identifier becomes the event's unique ID, so the erase can find and
        // remove the stored message.
        const QString ann_message = f.maildir.Deliver("plain.eml");
        const QString bob_message = f.maildir.Deliver("attachments.eml");
        const qint64 ann_event = f.Add_Event(f.ann, "Email In", f.s.clock.Now().addDays(-1), ann_message);
        const QString ann_file = f.Add_Event_File(ann_event, "a.pdf");
        f.Add_Event(f.ann, "Outgoing Call", f.s.clock.Now().addDays(-2));
        const qint64 bob_event = f.Add_Event(f.bob, "Email In", f.s.clock.Now().addDays(-1), bob_message);
        const QString bob_file = f.Add_Event_File(bob_event, "b.pdf");
        // Ann is marked as having pending events so the erase can be shown to clear the flag.
        f.s.Db().Execute("UPDATE Contacts SET Pending_Events_To_Read = 1 WHERE ID = ?", {f.ann});
        f.Start();
        f.Group("WHERE Contacts.Product = ?", {QString("Car")});
        QCOMPARE(f.Events()->Row_Count(), 2);
        // Opening one of Ann's two events switches to the event view. The last check shows that
        // the erase switches back to the contact details.
        Click_Row(f.Events(), f.Events()->Row_At(1));
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameEventView"));
        Answer_Block_Delete({""}, "");
        Click_Tool(f.w, "Toolbar1", "EraseHistory");
        QCOMPARE(f.Count("SELECT count(*) FROM Eventhistory WHERE ContactID = ?", {f.ann}), 0);
        QCOMPARE(f.Count("SELECT count(*) FROM Attachments WHERE Link_ID = ?", {ann_event}), 0);
        QVERIFY(!QFileInfo::exists(ann_file));
        // The erase removes Ann's stored mail, her event, its attachment row and file, and clears
        // her pending flag.
        QVERIFY(f.maildir.Path_Of(ann_message).isEmpty());
        QCOMPARE(f.Count("SELECT Pending_Events_To_Read FROM Contacts WHERE ID = ?", {f.ann}), 0);
        // The contacts stay, and so does everything of the other group.
        QCOMPARE(f.Count("SELECT count(*) FROM Contacts"), 4);
        QCOMPARE(f.Count("SELECT count(*) FROM Eventhistory WHERE ContactID = ?", {f.bob}), 1);
        QVERIFY(QFileInfo::exists(bob_file));
        // Bob is outside the Car group, so his event, attachment file and stored message all stay.
        QVERIFY(!f.maildir.Path_Of(bob_message).isEmpty());
        QCOMPARE(f.Events()->Row_Count(), 0);
        QCOMPARE(f.Listed(), QStringList({"Abbot"}));
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameContactDetails"));
    }

    void delete_removes_the_group_with_its_events_and_outbox()
    {
        Group_Fixture f;
        // Cid is moved into the Car group, so the group is Ann and Cole.
        f.s.Db().Execute("UPDATE Contacts SET Product = 'Car' WHERE ID = ?", {f.cid});
        const QString ann_message = f.maildir.Deliver("plain.eml");
        const qint64 ann_event = f.Add_Event(f.ann, "Email In", f.s.clock.Now().addDays(-1), ann_message);
        const QString event_file = f.Add_Event_File(ann_event, "a.pdf");
        const qint64 mail = f.Add_Outbox(f.ann, "Email Out", 5);
        const QString outbox_file = f.Add_Outbox_File(mail, "offer.pdf");
        // Cid's Call Out is the only entry on the to-do list. The two Email Out entries (Ann's and
        // Bob's) fill the outbox tab.
        f.Add_Outbox(f.cid, "Call Out", 6);
        const qint64 bob_mail = f.Add_Outbox(f.bob, "Email Out", 7);
        const QString bob_file = f.Add_Outbox_File(bob_mail, "bob.pdf");
        f.Add_Event(f.bob, "Email In", f.s.clock.Now());
        f.Start();
        // The tabs are visited before the delete so both lists are filled. The checks at the end
        // then show they were refreshed: to-do 1→0, outbox 2→1.
        f.w->TabStrip1_Click(2);
        QCOMPARE(f.C<List_View>("ListToDo")->Row_Count(), 1);
        f.w->TabStrip1_Click(4);
        QCOMPARE(f.C<List_View>("ListOutbox")->Row_Count(), 2);
        f.w->TabStrip1_Click(1);
        f.Group("WHERE Contacts.Product = ?", {QString("Car")});
        QCOMPARE(f.Listed(), QStringList({"Abbot", "Cole"}));
        Answer_Block_Delete({""}, "");
        Click_Tool(f.w, "Toolbar1", "Delete");

        for (const qint64 gone : {f.ann, f.cid}) {
            QCOMPARE(f.Count("SELECT count(*) FROM Contacts WHERE ID = ?", {gone}), 0);
            QCOMPARE(f.Count("SELECT count(*) FROM Eventhistory WHERE ContactID = ?", {gone}), 0);
            QCOMPARE(f.Count("SELECT count(*) FROM Outbox WHERE Out_Contact_ID = ?", {gone}), 0);
        }
        QCOMPARE(f.Count("SELECT count(*) FROM Outbox_Attachments WHERE Outbox_ID = ?", {mail}), 0);
        // Ann's event held the only Attachments row, so none are left.
        QCOMPARE(f.Count("SELECT count(*) FROM Attachments"), 0);
        QVERIFY(!QFileInfo::exists(event_file));
        QVERIFY(!QFileInfo::exists(outbox_file));
        QVERIFY(f.maildir.Path_Of(ann_message).isEmpty());
        // The other product's contact keeps everything.
        QCOMPARE(f.Count("SELECT count(*) FROM Contacts"), 2);
        QCOMPARE(f.Count("SELECT count(*) FROM Outbox WHERE Out_Contact_ID = ?", {f.bob}), 1);
        QCOMPARE(f.Count("SELECT count(*) FROM Eventhistory WHERE ContactID = ?", {f.bob}), 1);
        QVERIFY(QFileInfo::exists(bob_file));
        // Nothing deleted stays on screen.
        QCOMPARE(f.Contacts()->Row_Count(), 0);
        QCOMPARE(f.Events()->Row_Count(), 0);
        // With the shown group emptied, the welcome frame replaces the contact details and hides
        // the contact's top screen.
        QVERIFY(f.Welcome_Shown());
        QVERIFY(!Frame(f.w, "frameContact_Top_Screen")->isVisibleTo(f.w));
        QCOMPARE(f.C<List_View>("ListToDo")->Row_Count(), 0);
        QCOMPARE(f.C<List_View>("ListOutbox")->Row_Count(), 1);
        QCOMPARE(f.C<QLabel>("StatusBar1_Panel2")->text(), QString("0"));
    }

    void a_failed_delete_keeps_the_whole_contact_and_says_so()
    {
        Group_Fixture f;
        f.Add_Event(f.bob, "Email In", f.s.clock.Now());
        f.Add_Outbox(f.bob, "Email Out", 3);
        f.Start();
        // This trigger aborts any delete of Bob's outbox rows, so removing Bob fails partway
        // through his related rows.
        f.s.Db().Execute("CREATE TRIGGER refuse BEFORE DELETE ON Outbox WHEN OLD.Out_Contact_ID = " +
                         QString::number(f.bob) + " BEGIN SELECT RAISE(ABORT, 'refused'); END");
        // The group delete goes from the last row up: Dunn and Cole go, Brown fails.
        Answer_Block_Delete({""}, "");
        Click_Tool(f.w, "Toolbar1", "Delete");
        QVERIFY(f.s.dialogs.Texts().last().startsWith("Error on Group Actions: "));
        // Bob's contact row and his event are both still there although his outbox delete failed,
        // and Ann, above him, is never reached.
        QCOMPARE(f.Count("SELECT count(*) FROM Contacts WHERE ID = ?", {f.bob}), 1);
        QCOMPARE(f.Count("SELECT count(*) FROM Eventhistory WHERE ContactID = ?", {f.bob}), 1);
        QCOMPARE(f.Count("SELECT count(*) FROM Contacts WHERE ID IN (?, ?)", {f.cid, f.dee}), 0);
        // The list keeps exactly the contacts that were not deleted, and the welcome frame is
        // shown.
        QCOMPARE(f.Listed(), QStringList({"Abbot", "Brown"}));
        QVERIFY(f.Welcome_Shown());

        // The shown contact's delete: reported, nothing of it removed, still shown.
        f.s.dialogs.messages.clear();
        Click_Row(f.Contacts(), f.Contacts()->Find_Key(Make_Contact_Key(f.bob)));
        // Deleting Bob on his own hits the same trigger. It reports with the "Error on Delete
        // Contact: " prefix, keeps his event and keeps him listed and shown.
        Click_Tool(f.w, "ToolContactActions", "Delete");
        QVERIFY(f.s.dialogs.Texts().last().startsWith("Error on Delete Contact: "));
        QCOMPARE(f.Count("SELECT count(*) FROM Eventhistory WHERE ContactID = ?", {f.bob}), 1);
        QCOMPARE(f.Listed(), QStringList({"Abbot", "Brown"}));
        QCOMPARE(f.Shown_ID(), QString::number(f.bob));
    }

    void removing_the_shown_contact_shows_a_neighbour_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("shown");
        // After a removal, the next row down is shown, or the one above when the removed row was
        // last. An empty expected value means no row is left.
        QTest::addColumn<QString>("then_shown");   // empty: the welcome frame
        QTest::addColumn<QStringList>("left");
        QTest::newRow("delete a middle row") << "Delete" << "" << "Brown" << "Cole"
                                             << QStringList{"Abbot", "Cole", "Dunn"};
        QTest::newRow("delete the first row") << "Delete" << "" << "Abbot" << "Brown"
                                              << QStringList{"Brown", "Cole", "Dunn"};
        QTest::newRow("delete the last row") << "Delete" << "" << "Dunn" << "Cole"
                                             << QStringList{"Abbot", "Brown", "Cole"};
        // The Car group holds Ann alone, so deleting her leaves an empty list and the welcome
        // frame.
        QTest::newRow("delete the only row") << "Delete" << "Car" << "Abbot" << "" << QStringList{};
        QTest::newRow("junk a middle row") << "Junk" << "" << "Brown" << "Cole"
                                           << QStringList{"Abbot", "Cole", "Dunn"};
        QTest::newRow("junk the last row") << "Junk" << "" << "Dunn" << "Cole"
                                           << QStringList{"Abbot", "Brown", "Cole"};
    }
    void removing_the_shown_contact_shows_a_neighbour()
    {
        QFETCH(QString, command);
        QFETCH(QString, group);
        QFETCH(QString, shown);
        QFETCH(QString, then_shown);
        QFETCH(QStringList, left);
        Group_Fixture f;
        f.Start();
        if (!group.isEmpty())
            f.Group("WHERE Contacts.Product = ?", {group});
        // Maps the last names used in the data rows to the fixture's contact IDs.
        const QHash<QString, qint64> ids = {{"Abbot", f.ann}, {"Brown", f.bob}, {"Cole", f.cid}, {"Dunn", f.dee}};
        f.Show(ids[shown]);
        Click_Tool(f.w, "ToolContactActions", command);
        QCOMPARE(f.Listed(), left);
        // The removed contact's row is gone from the database too, whichever of the two commands
        // removed it.
        QCOMPARE(f.Count("SELECT count(*) FROM Contacts WHERE ID = ?", {ids[shown]}), 0);
        QCOMPARE(f.C<QLabel>("StatusBar1_Panel2")->text(), QString::number(left.size()));
        if (then_shown.isEmpty()) {
            QVERIFY(f.Welcome_Shown());
            QCOMPARE(f.Events()->Row_Count(), 0);
        } else {
            QCOMPARE(f.Shown_ID(), QString::number(ids[then_shown]));
            QCOMPARE(List_View::Item_Key(f.Contacts()->currentItem()), Make_Contact_Key(ids[then_shown]));
        }
    }

    // The list's refill lists its rows as they come, and lets the window work
    // meanwhile (an SMTP sending cycle pauses in it, and with it the user's
    // clicks come in): a contact deleted after its row was read is not listed,
    // nor counted, whether its row came in the first slice or a later one.
    void a_contact_deleted_while_the_list_fills_is_not_listed_data()
    {
        QTest::addColumn<bool>("in_the_first_slice");
        QTest::newRow("in a later slice") << false;
        QTest::newRow("in the first slice") << true;
    }
    void a_contact_deleted_while_the_list_fills_is_not_listed()
    {
        QFETCH(bool, in_the_first_slice);
        Group_Fixture f;
        {
            // More than a slice of rows: the later ones are listed at the end.
            Database db = f.s.Db();
            Database_Transaction transaction(db);
            // 4100 extra contacts, Z00000 to Z04099, sort after the four fixture names and exceed
            // one slice. The whole insert runs in a single transaction.
            for (int i = 0; i < 4100; ++i)
                db.Execute("INSERT INTO Contacts (FirstName, LastName, Email) VALUES ('Zed', ?, ?)",
                           {QString("Z%1").arg(i, 5, 10, QChar('0')), QString("z%1@example.com").arg(i)});
            transaction.Commit();
        }
        f.Start();
        // The list is in the order of the last names.
        const qint64 last = f.s.Db()
                                .Scalar(QString("SELECT ID FROM Contacts ORDER BY LastName %1, ID %1 LIMIT 1")
                                            .arg(in_the_first_slice ? "ASC" : "DESC"))
                                .toLongLong();
        f.Show(last);
        // The count taken once the list is full, 4104 rows, is what the refill is compared
        // against.
        const int all = f.Contacts()->Row_Count();
        // The user's Delete comes once the first slice is listed.
        bool deleted = false;
        // The first time rows have been inserted but fewer than all are listed, Delete is clicked
        // once while the refill is still running.
        const QMetaObject::Connection watch =
            QObject::connect(f.Contacts()->model(), &QAbstractItemModel::rowsInserted, [&] {
                const int listed = f.Contacts()->Row_Count();
                if (!deleted && listed > 0 && listed < all) {
                    deleted = true;
                    Click_Tool(f.w, "ToolContactActions", "Delete");
                }
            });
        // Refilling with an empty argument runs the sliced fill during which the delete happens.
        // The connection is dropped right after, because the lambda holds references to locals.
        f.w->Contact_On_Display->Setup_The_Contacts_Tree({});
        QObject::disconnect(watch);
        QVERIFY(deleted);
        QCOMPARE(f.Count("SELECT count(*) FROM Contacts WHERE ID = ?", {last}), 0);
        QVERIFY(!f.Contacts()->Find_Key(Make_Contact_Key(last)));
        // 4104 rows minus the deleted one is 4103, in both the list and the status count. This
        // holds whether the row was already listed and had to be removed, or was not yet read.
        QCOMPARE(f.Contacts()->Row_Count(), all - 1);
        QCOMPARE(f.C<QLabel>("StatusBar1_Panel2")->text(), QString::number(all - 1));
    }

    void delete_asks_about_the_outbox_entries_junk_takes_them_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("outbox_answer");   // 0: not asked
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("outbox_kept");
        const QString outbox_question = "This contact has e-mail(s) in the outbox. Do you want to delete these as well?";
        QTest::newRow("delete, yes") << "Delete" << int(vbYes)
                                     << QStringList{"Confirm DELETE of Contact Bob Brown", outbox_question}
                                     << QStringList{"Confirm Delete", ""} << false;
        QTest::newRow("delete, no") << "Delete" << int(vbNo)
                                    << QStringList{"Confirm DELETE of Contact Bob Brown", outbox_question}
                                    << QStringList{"Confirm Delete", ""} << true;
        // Junk asks only one question, and its text says Bob's two outbox entries (the e-mail and
        // the To Do) go with him.
        QTest::newRow("junk") << "Junk" << 0
                              << QStringList{"Confirm adding record to Junk: \n\nIts 2 entries in the outbox are "
                                             "deleted too."}
                              << QStringList{"Confirm Junk"} << false;
    }
    void delete_asks_about_the_outbox_entries_junk_takes_them()
    {
        QFETCH(QString, command);
        QFETCH(int, outbox_answer);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, titles);
        QFETCH(bool, outbox_kept);
        Group_Fixture f;
        const qint64 mail = f.Add_Outbox(f.bob, "Email Out", 3);
        const QString file = f.Add_Outbox_File(mail, "offer.pdf");
        f.Add_Outbox(f.bob, "To Do", 4);
        // Bob's address is already on the junk list, to show that junking him adds no second row.
        f.s.Db().Insert("INSERT INTO JunkEmails (Email) VALUES ('bob@example.com')");
        f.Start();
        // The to-do tab is opened once so its list holds Bob's To Do. The last checks then show
        // whether that row was removed with the outbox entries.
        f.w->TabStrip1_Click(2);
        f.w->TabStrip1_Click(1);
        f.Show(f.bob);
        // The first queued answer confirms the command. The second, if present, answers the outbox
        // question that only Delete asks.
        f.s.dialogs.answers << vbYes;
        if (outbox_answer)
            f.s.dialogs.answers << outbox_answer;
        Click_Tool(f.w, "ToolContactActions", command);
        QCOMPARE(f.s.dialogs.Texts(), texts);
        QStringList shown_titles;
        for (const Shown_Message& message : std::as_const(f.s.dialogs.messages))
            shown_titles << message.title;
        QCOMPARE(shown_titles, titles);
        QCOMPARE(f.Count("SELECT count(*) FROM Contacts WHERE ID = ?", {f.bob}), 0);
        // Answering No keeps Bob's two outbox rows, the attachment row and its file. Yes, or Junk,
        // removes all of them.
        QCOMPARE(f.Count("SELECT count(*) FROM Outbox"), outbox_kept ? 2 : 0);
        QCOMPARE(f.Count("SELECT count(*) FROM Outbox_Attachments"), outbox_kept ? 1 : 0);
        QCOMPARE(QFileInfo::exists(file), outbox_kept);
        QCOMPARE(f.C<List_View>("ListToDo")->Row_Count(), outbox_kept ? 1 : 0);
        // Already junk: no second row.
        QCOMPARE(f.Count("SELECT count(*) FROM JunkEmails WHERE Email = 'bob@example.com'"), 1);
        // A contact without outbox entries is not asked about them.
        f.s.dialogs.messages.clear();
        f.Show(f.ann);
        Click_Tool(f.w, "ToolContactActions", "Delete");
        // Ann has no outbox entries, so her delete shows only the confirmation.
        QCOMPARE(f.s.dialogs.Texts(), QStringList{"Confirm DELETE of Contact Ann Abbot"});
    }

    void junk_puts_the_address_on_the_junk_list_and_no_is_no()
    {
        Group_Fixture f;
        f.Start();
        f.Show(f.ann);
        // The queued No makes the first Junk do nothing. The second Junk has no queued answer and
        // goes through.
        f.s.dialogs.answers << vbNo;
        Click_Tool(f.w, "ToolContactActions", "Junk");
        QCOMPARE(f.Count("SELECT count(*) FROM Contacts WHERE ID = ?", {f.ann}), 1);
        QCOMPARE(f.Count("SELECT count(*) FROM JunkEmails"), 0);
        // Ann has no outbox entries, so nothing follows the colon, unlike Bob's text with its
        // outbox sentence.
        QCOMPARE(f.s.dialogs.messages[0].text, QString("Confirm adding record to Junk: "));
        Click_Tool(f.w, "ToolContactActions", "Junk");
        QCOMPARE(f.Count("SELECT count(*) FROM JunkEmails WHERE Email = 'ann@example.com'"), 1);
        QCOMPARE(f.Count("SELECT count(*) FROM Contacts WHERE ID = ?", {f.ann}), 0);
    }

    void removing_a_contact_shown_from_the_to_do_list_leaves_the_other_rows()
    {
        Group_Fixture f;
        // Bob's Call Out puts one row on the to-do list.
        f.Add_Outbox(f.bob, "Call Out", 3);
        f.Start();
        // Bob is not in the listed group.
        f.Group("WHERE Contacts.Product = ?", {QString("Car")});
        f.w->TabStrip1_Click(2);
        // Clicking the to-do row shows Bob although he is not in the listed Car group.
        Click_Row(f.C<List_View>("ListToDo"), f.C<List_View>("ListToDo")->Row_At(1));
        QCOMPARE(f.Shown_ID(), QString::number(f.bob));
        Click_Tool(f.w, "ToolContactActions", "Delete");
        QCOMPARE(f.Count("SELECT count(*) FROM Contacts WHERE ID = ?", {f.bob}), 0);
        // The listed group is left as it was, the to-do row goes with Bob, and the welcome frame
        // replaces him.
        QCOMPARE(f.Listed(), QStringList({"Abbot"}));
        QCOMPARE(f.C<List_View>("ListToDo")->Row_Count(), 0);
        QVERIFY(f.Welcome_Shown());
    }

    void the_broadcast_button_opens_the_schedule_frame_for_the_group()
    {
        Group_Fixture f;
        f.Start();
        f.Show(f.bob);
        Click_Tool(f.w, "Toolbar1", "APB");
        auto* frame = f.C<QGroupBox>("frameSchedule");
        QCOMPARE(f.w->Current_Detail_Frame(), frame);
        QCOMPARE(frame->title(), QString("Schedule APB for the Selected Group"));
        QCOMPARE(f.C<QLineEdit>("txtFrameSchedule_Type")->text(), QString("APB"));
        // The schedule frame replaces the contact details with its type preset to APB and the
        // template list visible.
        QVERIFY(f.C<QWidget>("lstScheduleTemplates")->isVisibleTo(f.w));
        QVERIFY(!Frame(f.w, "frameContact_Top_Screen")->isVisibleTo(f.w));
        // The hour field is preset to the test clock's hour as two digits.
        QCOMPARE(f.C<QLineEdit>("txtFrameSchedule_Hour")->text(), f.s.clock.Now().toString("hh"));
        Click_Tool(f.w, "ToolSchedule", "Cancel");
        // Cancelling the schedule returns to the contact that was shown before, Bob.
        QCOMPARE(f.Shown_ID(), QString::number(f.bob));
        QVERIFY(Frame(f.w, "frameContact_Top_Screen")->isVisibleTo(f.w));
    }

    void the_group_prints_its_contacts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("in_order");
        QTest::addColumn<QStringList>("absent");
        // Each in_order list must appear in the HTML in that order. No text in absent may appear
        // anywhere.
        QTest::newRow("details") << "PrintDetails" << QStringList{"Contact Details", "Abbot", "Dunn"}
                                 << QStringList{"Brown", "Cole"};
        // Ann's address appears with HTML-escaped angle brackets. Her newer call comes before the
        // older one. Dee has no events and gets "No events."
        QTest::newRow("events") << "PrintEvents"
                                << QStringList{"Contacts with Events", "Ann Abbot &lt;ann@example.com&gt;",
                                               "Second call", "First call", "Dee Dunn", "No events."}
                                << QStringList{"Brown", "Bob's call"};
    }
    void the_group_prints_its_contacts()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, in_order);
        QFETCH(QStringList, absent);
        Group_Fixture f;
        // Dee joins the Car group, so the printout covers Ann and Dee only. Bob and his call must
        // not appear.
        f.s.Db().Execute("UPDATE Contacts SET Product = 'Car' WHERE ID = ?", {f.dee});
        f.Add_Event(f.ann, "Outgoing Call", f.s.clock.Now().addDays(-2), "u1", "First call");
        f.Add_Event(f.ann, "Outgoing Call", f.s.clock.Now().addDays(-1), "u2", "Second call");
        f.Add_Event(f.bob, "Outgoing Call", f.s.clock.Now().addDays(-1), "u3", "Bob's call");
        // The report capture is set up before Start and before the print is requested.
        Captured_Reports reports;
        f.Start();
        f.Group("WHERE Contacts.Product = ?", {QString("Car")});
        Click_Tool_Menu(f.w, "Toolbar1", "PrintGroup", key);
        // QTRY waits until exactly one report has been captured, since the report may arrive after
        // the click returns.
        QTRY_COMPARE(reports.reports.size(), 1);
        const QString html = reports.Last_Html();
        qsizetype at = 0;
        // Each text is searched for only after the end of the previous match, so the order is
        // checked as well as the presence.
        for (const QString& text : in_order) {
            const qsizetype found = html.indexOf(text, at);
            QVERIFY2(found >= 0, qPrintable(text));
            at = found + text.size();
        }
        for (const QString& text : absent)
            QVERIFY2(!html.contains(text), qPrintable(text));
    }
};

WINDOW_TEST_MAIN(tst_contact_groups)
#include "tst_contact_groups.moc"
