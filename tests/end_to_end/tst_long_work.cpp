// Long work that lets the window's events run, and what a user can do while
// it waits: close the window it runs in, press Exit, close every other
// window, run Get eMail, act on the same rows, or run the same command
// again. Whatever they do, nothing crashes or hangs, the window the work runs
// in stays until it has ended, Exit ends the work at its next step and leaves
// no window, and every step of the work is stored whole or not at all.

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableView>
#include <QTextEdit>
#include <QWindow>
#include <QtTest>
#include <functional>
#include <map>
#include <memory>

#include "core/Contact_Removal.h"
#include "core/GlobalVariables.h"
#include "core/List_Rows.h"
#include "core/Outbox_Posting.h"
#include "core/Settings.h"
#include "leadimport/File_Import.h"
#include "leadimport/ui/frmFTPImport.h"
#include "mail/Mapi_Fetch.h"
#include "mail/ui/frmMAPI_Get_Email.h"
#include "mainwindow/dialogs/frmHelpBrowser.h"
#include "mainwindow/frmContactSystem.h"
#include "mainwindow/pages/Outbox_Page.h"
#include "planning/Administration_Windows.h"
#include "planning/frmProductCatalogQuote.h"
#include "planning/pages/Product_Catalog_Model.h"
#include "planning/frmPlanning.h"
#include "planning/Planning_Tree.h"
#include "platform/Clock.h"
#include "platform/Inet.h"
#include "tests/mainwindow/Main_Window_Test_Support.h"
#include "tests/support/Ftp_Server.h"
#include "tests/support/Lead_Sources.h"
#include "tests/support/Msmtp_Sendmail.h"
#include "tests/support/Smtp_Test_Server.h"
#include "tests/support/Window_Test_Main.h"
#include "widgets/Key_Toolbar.h"
#include "widgets/Window_Work.h"

namespace {

QByteArray Mail(const QString& from, const QString& subject)
{
    return ("From: " + from + "\nTo: sales@dealer.example\nSubject: " + subject
            + "\nDate: Tue, 08 Dec 2026 09:15:00 +0000\nMIME-Version: 1.0\n"
              "Content-Type: text/plain; charset=utf-8\n\nAbout the offer.\n")
        .toUtf8();
}

// A lead e-mail of the AutoLeads filter (Work_Fixture::Deliver_Leads).
QByteArray Lead_Mail(int lead, int copy)
{
    return QString("From: leads@autoleads.example\nTo: sales@dealer.example\nSubject: New AutoLeads Inquiry "
                   "#%1-%2\nDate: Tue, 08 Dec 2026 09:15:00 +0000\nMIME-Version: 1.0\n"
                   "Content-Type: text/plain; charset=utf-8\n\nEmail: lead%1@example.com\nName: Lead Number%1\n")
        .arg(lead)
        .arg(copy)
        .toUtf8();
}

QByteArray Lead_Lines(int count)
{
    QByteArray lines;
    for (int i = 0; i < count; ++i)
        lines += QString("First%1,,Last%1,lead%1@example.com\r\n").arg(i).toUtf8();
    return lines;
}

class Working_Folder {
public:
    explicit Working_Folder(const QString& folder)
        : old_(QDir::currentPath())
    {
        QDir::setCurrent(folder);
    }
    ~Working_Folder() { QDir::setCurrent(old_); }

private:
    QString old_;
};

struct Work_Fixture {
    Test_Program_Folder folder;
    Test_Maildir maildir;
    Test_Clock clock;
    Scripted_Dialogs dialogs;
    Database db{folder.Db()};
    std::unique_ptr<Ftp_Server> ftp;
    std::unique_ptr<Smtp_Test_Server> smtp;
    std::unique_ptr<Msmtp_Sendmail> sendmail;
    std::unique_ptr<frmContactSystem> window;
    QPointer<QWidget> command_window;   // where the command was started
    QSet<QString> filed_at_start;       // messages with a row when the command began
    QList<qint64> contacts;             // the contacts the command works on
    bool ran_again = false;             // the user ran the command again while it waited

    ~Work_Fixture()
    {
        MAPISession1().SignOff();
        // The windows left open go before the next case.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != window.get() && top->testAttribute(Qt::WA_DeleteOnClose))
                top->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window.reset();
        Set_Wait_Observer({});
    }

    frmContactSystem& W() { return *window; }
    int Count(const QString& sql, const QVariantList& params = {}) { return db.Scalar(sql, params).toInt(); }

    // Each message has a unique name in the store; the rows hold it as their id.
    QSet<QString> Store_Ids() const
    {
        QSet<QString> ids;
        for (const QString& file : maildir.Files())
            ids.insert(QFileInfo(file).fileName().section(':', 0, 0));
        return ids;
    }
    QSet<QString> Filed_Ids()
    {
        QSet<QString> ids;
        for (const QSqlRecord& row : db.Select("SELECT Event_Unique_ID AS id FROM Eventhistory WHERE Event_Type IN "
                                               "('Email In', 'Email Convert', 'Email Entry') UNION ALL "
                                               "SELECT Email_Unique_ID FROM NewEmails"))
            ids.insert(Db_Text(row, "id"));
        return ids;
    }
    void Deliver_From_Strangers(int count)
    {
        for (int i = 0; i < count; ++i)
            maildir.Deliver_Content(Mail(QString("stranger%1@example.org").arg(i % 3), QString("Question %1").arg(i)));
    }
    qint64 Add_Contact(const QString& first, const QString& email, const QString& product = QString())
    {
        const qint64 id = db.Insert(
            "INSERT INTO Contacts (FirstName, LastName, Email, Product, Workflow_Start_Date, Contact_Received_Date) "
            "VALUES (?, 'Buyer', ?, ?, ?, ?)",
            {first, email, product, clock.Now().addDays(-1), clock.Now().addDays(-1)});
        contacts << id;
        return id;
    }
    void Get_Mail() { W().mnu_Get_Mapi_Mail_Click(); }
    // A lead e-mail filter, and e-mails of its leads, each lead twice.
    void Deliver_Leads(int leads)
    {
        const qint64 filter = db.Insert("INSERT INTO EmailContactImports (Name_Of_Site, Search_String_On_Subject_Line) "
                                        "VALUES ('AutoLeads', 'New AutoLeads Inquiry')");
        db.Insert("INSERT INTO EmailImportFieldsInfo (Email_Import_ID, Event_Field, Import_Type, Label) VALUES "
                  "(?, 'Email', 'Label Search', 'Email:'), (?, 'Name', 'Label Search', 'Name:')",
                  {filter, filter});
        for (int copy = 0; copy < 2; ++copy)
            for (int lead = 0; lead < leads; ++lead)
                maildir.Deliver_Content(Lead_Mail(lead, copy));
    }
    void Show_Unmatched()
    {
        Get_Mail();
        W().TabStrip1_Click(3);
        Click_Row(Control<List_View>(window.get(), "ListUnmatched"),
                  Control<List_View>(window.get(), "ListUnmatched")->Row_At(1));
        filed_at_start = Filed_Ids();
    }
    void Show_Contact(qint64 id)
    {
        W().Contact_On_Display->Setup_The_Contacts_Tree(W().Contacts_Where_Clause);
        List_View* list = Control<List_View>(window.get(), "ListContacts");
        Click_Row(list, list->Find_Key(Make_Contact_Key(id)));
    }
    // A file import source over a local lead file, or a file on the FTP peer.
    void Add_Lead_Source(bool by_ftp, int leads)
    {
        if (by_ftp) {
            ftp = std::make_unique<Ftp_Server>();
            QVERIFY(ftp->Started());
            ftp->Write_File("today.csv", Lead_Lines(leads));
            Add_Contact_Source(db, "Site", {{"Type_Of_Source", "FTP"}, {"Domain_Name", ftp->Host()},
                                            {"Path_For_File", "today.csv"}, {"Username", "leads"},
                                            {"Password", "secret"}, {"Delete_Remote_File_When_Done", true},
                                            {"Automatically_Import", true}});
        } else {
            Add_Contact_Source(db, "Site", {{"Path_For_File", folder.Write_File("leads.csv", Lead_Lines(leads))},
                                            {"Automatically_Import", true}});
        }
    }
    Planning_Tree* Open_Import_Sources()
    {
        Show_Planning_Window();
        QWidget* planning = Planning_Window();
        auto* tabs = Control<QTabBar>(planning, "TabStrip1");
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
        auto* inner = Control<QTabBar>(planning, "TabImportFilters");
        QTest::mouseClick(inner, Qt::LeftButton, {}, inner->tabRect(1).center());
        auto* tree = Control<Planning_Tree>(planning, "TreeImportSources");
        Click_Node(tree, "IFSSite");
        return tree;
    }
    static void Click_Node(Planning_Tree* tree, const QString& key)
    {
        QTreeWidgetItem* node = tree->Find_Node(key);
        QVERIFY2(node, qPrintable(key));
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
    }
    void Erase_Or_Delete_Group(const char* key)
    {
        When_Modal_Shown([](QWidget* dialog) {
            QTest::mouseClick(Control<QPushButton>(dialog, "OK"), Qt::LeftButton);
        });
        Click_Tool(window.get(), "Toolbar1", key);
    }
    // Messages matched to the contacts, filed as their events.
    void File_Mail_Of_Contacts(int per_contact)
    {
        for (const qint64 id : std::as_const(contacts))
            for (int i = 0; i < per_contact; ++i)
                maildir.Deliver_Content(
                    Mail(db.Scalar("SELECT Email FROM Contacts WHERE ID = ?", {id}).toString(), QString("Re %1").arg(i)));
    }
};

QString Panel(frmContactSystem& window, int panel)
{
    return Control<QLabel>(&window, qPrintable(QString("StatusBar1_Panel%1").arg(panel)))->text();
}

// Filed messages and the store agree: a message filed when the command began
// has its row exactly while its copy is in the store (a copy deleted without
// its row would be lost; a row deleted without its copy would come in again).
void Check_Store_Agrees(Work_Fixture& f)
{
    const QSet<QString> store = f.Store_Ids();
    const QSet<QString> filed = f.Filed_Ids();
    for (const QString& id : std::as_const(f.filed_at_start))
        QVERIFY2(filed.contains(id) == store.contains(id),
                 qPrintable(id + (filed.contains(id) ? " has its row, not its message" : " has its message, no row")));
}

// No address is on two contacts.
void Check_Addresses_Once(Work_Fixture& f)
{
    QCOMPARE(f.Count("SELECT count(*) FROM (SELECT 1 FROM Contacts WHERE Email <> '' GROUP BY lower(Email) "
                     "HAVING count(*) > 1)"),
             0);
}

// No message is filed twice.
void Check_Filed_Once(Work_Fixture& f)
{
    QCOMPARE(f.Count("SELECT count(*) FROM (SELECT Event_Unique_ID AS id FROM Eventhistory WHERE Event_Type IN "
                     "('Email In', 'Email Convert', 'Email Entry') UNION ALL SELECT Email_Unique_ID FROM NewEmails)"),
             f.Filed_Ids().size());
}

struct Command {
    // Data and settings, before the window is made.
    std::function<void(Work_Fixture&)> prepare;
    // Pages and windows, once it is shown; the widget the user starts the command in.
    std::function<QWidget*(Work_Fixture&)> open;
    std::function<void(Work_Fixture&)> run;
    // What the user does to the rows the command works on.
    std::function<void(Work_Fixture&)> same_rows;
    // The rows after it; ended: Exit came meanwhile.
    std::function<void(Work_Fixture&, bool ended)> check;
    int act_at_wait = 1;   // the user acts in this wait of the command
    bool starts_up = false;   // the command is the start-up: the window is not shown before
    // The steps done so far (rows stored, sent or deleted); after Exit at most
    // after_exit more are done, the one under way.
    std::function<int(Work_Fixture&)> progress = {};
    int after_exit = 1;
    bool finishes_step = false;   // the step under way at Exit is done, not dropped
    // The window the work shows, where it is not the one it was started in:
    // the user acts in the waits while it is up, and "its window" is this one.
    std::function<QWidget*()> work_window = {};
    bool runs_again = true;   // "the same command again" is a user action
};

template <class Window> QWidget* Shown_Window()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<Window*>(top) && top->isVisible())
            return top;
    return nullptr;
}

// The leads the import has taken: its status bar counts them as it goes.
int Leads_Taken(Work_Fixture& f)
{
    bool number = false;
    const int shown = Control<QLabel>(f.window.get(), "StatusBar1_Panel5")->text().toInt(&number);
    return qMax(number ? shown : 0, f.Count("SELECT count(*) FROM Contacts"));
}

int Filed(Work_Fixture& f)
{
    return int(f.Filed_Ids().size());
}

void Check_Leads(Work_Fixture& f, bool ended)
{
    if (f.ran_again)
        QVERIFY(f.dialogs.Shown("A file import is already running."));
    const int stored = f.Count("SELECT count(*) FROM Contacts");
    QCOMPARE(f.Count("SELECT count(DISTINCT Email) FROM Contacts"), stored);
    if (!ended)
        QCOMPARE(stored, 2000);
    QVERIFY(stored <= 2000);
}

// Every lead is somewhere: a contact, the server's file, or the copy kept.
void Check_Ftp_Leads(Work_Fixture& f, bool ended)
{
    Check_Leads(f, ended);
    const bool kept = !QDir(f.folder.Path("data")).entryList({"ldata*.txt"}, QDir::Files).isEmpty();
    const bool on_server = f.ftp->Has_File("today.csv");
    if (!ended)
        QVERIFY(!on_server && !kept);
    else
        QVERIFY(f.Count("SELECT count(*) FROM Contacts") == 2000 || on_server || kept);
    // A copy that the server still has is not kept beside it.
    QVERIFY(!(on_server && kept));
}

std::map<QString, Command> Commands()
{
    std::map<QString, Command> commands;
    const auto file_import = [](bool by_ftp) {
        return Command{
            [by_ftp](Work_Fixture& f) {
                f.Add_Lead_Source(by_ftp, 2000);
                if (by_ftp)
                    Install_Download_Window();
            },
            [](Work_Fixture& f) -> QWidget* { return f.window.get(); },
            [](Work_Fixture& f) { Control<QAction>(f.window.get(), "mnuAutomaticFileImport")->trigger(); },
            {},
            by_ftp ? Check_Ftp_Leads : Check_Leads, 3};
    };
    // No lead is taken after Exit: the import's waits lie between its batches.
    const auto leads_taken = [](Command c) {
        c.progress = Leads_Taken;
        c.after_exit = 0;
        return c;
    };
    commands["local file import"] = leads_taken(file_import(false));
    // With the window over the download, closed by the user in it.
    commands["FTP file import"] = leads_taken(file_import(true));
    commands["FTP file import"].work_window = Shown_Window<frmFTPImport>;
    commands["FTP file import"].act_at_wait = 1;
    commands["Import Now"] = Command{
        [](Work_Fixture& f) { f.Add_Lead_Source(false, 2000); },
        [](Work_Fixture& f) -> QWidget* { f.Open_Import_Sources(); return Planning_Window(); },
        [](Work_Fixture& f) { f.Click_Node(Control<Planning_Tree>(Planning_Window(), "TreeImportSources"), "IFPSite"); },
        {}, Check_Leads, 1};
    // The user acts while the file is read, before the first batch.
    commands["Import Now"] = leads_taken(commands["Import Now"]);
    const auto intake = [](bool by_tab) {
        return Command{
            [](Work_Fixture& f) {
                f.Add_Contact("Ann", "ann@example.com");
                f.Deliver_From_Strangers(20);
                f.File_Mail_Of_Contacts(5);
                f.Deliver_Leads(3);
            },
            [by_tab](Work_Fixture& f) -> QWidget* {
                // Signed on, as after the start-up.
                if (by_tab)
                    Mapi_Sign_On();
                return f.window.get();
            },
            [by_tab](Work_Fixture& f) {
                if (by_tab)
                    Click_Tab_On_Screen(f.window.get(), 3);
                else
                    f.Get_Mail();
            },
            [](Work_Fixture& f) {
                // The unmatched e-mails filed so far go while the rest are filed.
                Click_Tool(f.window.get(), "ToolUnmatchedAll", "DeleteAll");
            },
            [](Work_Fixture& f, bool ended) {
                Check_Filed_Once(f);
                Check_Addresses_Once(f);
                // Each message is filed, or deleted with its row; after Exit
                // some wait in the store for the next run.
                if (!ended) {
                    for (const QString& id : f.Store_Ids())
                        QVERIFY2(f.Filed_Ids().contains(id), qPrintable(id));
                    QCOMPARE(f.Count("SELECT count(*) FROM Contacts WHERE Email LIKE 'lead%'"), 3);
                }
            },
            2};
    };
    // Nothing is filed after Exit: the user acts before the first batch, in
    // the look-up of what is new (the tab) and just after it (Get eMail).
    commands["Get eMail"] = intake(false);
    commands["Get eMail"].progress = Filed;
    commands["Get eMail"].after_exit = 0;
    commands["Get eMail"].act_at_wait = 4;
    // The same as the user's Get eMail.
    commands["Get eMail"].runs_again = false;
    commands["tab click"] = intake(true);
    commands["tab click"].progress = Filed;
    commands["tab click"].after_exit = 0;

    // With birthdays, each contact's birthday e-mail is posted before its step.
    const auto workflows = [](bool birthdays) {
        Command c{
            [birthdays](Work_Fixture& f) {
                f.smtp = std::make_unique<Smtp_Test_Server>();
                QVERIFY(f.smtp->Started());
                f.db.Execute("UPDATE Settings SET SMTP_Server = ?, DefaultEmailAddress = 'owner@example.com', "
                             "DefaultEmailName = 'Owner', Automatically_Send_Emails = 1, AutoSend_Birthdate_Emails = ?",
                             {"127.0.0.1:" + QString::number(f.smtp->Port()), birthdays});
                f.db.Execute("INSERT INTO Products (Product) VALUES ('Car')");
                f.db.Execute("INSERT INTO Events (Product, EventID, Event_Action, DaysAfterInitialContact, "
                             "AdditionalHoursToAdd, Subject, Message, SenderEmail, SenderEmailName) VALUES "
                             "('Car', 1, 'Email Out', 0, 0, 'Welcome', 'Hello', 'sales@example.com', 'Sales')");
                for (int i = 0; i < 6; ++i)
                    f.Add_Contact(QString("Buyer%1").arg(i), QString("buyer%1@example.com").arg(i), "Car");
                if (birthdays)
                    f.db.Execute("UPDATE Contacts SET B_Day = ?, B_Month = ?",
                                 {f.clock.Now().date().day(), f.clock.Now().date().month()});
            },
            [](Work_Fixture& f) -> QWidget* { return f.window.get(); },
            [](Work_Fixture& f) { Control<QAction>(f.window.get(), "mnuProcessWorkflows")->trigger(); },
            // The last contact is deleted before its turn.
            [](Work_Fixture& f) { Delete_Contact_Records(f.contacts.last(), QString(), true); },
            [birthdays](Work_Fixture& f, bool ended) {
                for (const qint64 id : std::as_const(f.contacts)) {
                    const bool exists = f.Count("SELECT count(*) FROM Contacts WHERE ID = ?", {id}) == 1;
                    for (const int step : {1, -1}) {
                        const int posted =
                            f.Count("SELECT count(*) FROM Outbox WHERE Out_Contact_ID = ? AND "
                                    "Out_Timeline_Event_Number = ?",
                                    {id, step})
                            + f.Count("SELECT count(*) FROM Eventhistory WHERE ContactID = ? AND "
                                      "Timeline_Step_Number = ?",
                                      {id, step});
                        QVERIFY(posted <= (exists ? 1 : 0));
                        if (exists && !ended && (step == 1 || birthdays))
                            QVERIFY(posted >= 1);
                    }
                }
            },
            3};
        c.progress = [](Work_Fixture& f) {
            return f.Count("SELECT count(*) FROM Outbox") + f.Count("SELECT count(*) FROM Eventhistory");
        };
        return c;
    };
    commands["Process Workflows with SMTP"] = workflows(false);
    // The user acts between two birthday e-mails.
    commands["Process Workflows with birthdays"] = workflows(true);

    commands["Send All through the mail client"] = Command{
        [](Work_Fixture& f) {
            f.smtp = std::make_unique<Smtp_Test_Server>();
            QVERIFY(f.smtp->Started());
            f.sendmail = std::make_unique<Msmtp_Sendmail>(f.smtp->Port());
            f.clock.real_time_waits = true;
            f.db.Execute("UPDATE Settings SET DefaultEmailAddress = 'owner@example.com', DefaultEmailName = 'Owner'");
            for (int i = 0; i < 4; ++i) {
                const qint64 id = f.Add_Contact(QString("Buyer%1").arg(i), QString("buyer%1@example.com").arg(i));
                QVERIFY(Send_To_Outbox(id, QString("buyer%1@example.com").arg(i), "Buyer", QString("Offer %1").arg(i),
                                       "Our offer", "owner@example.com", "Owner", QString(), 0, "Email Out",
                                       f.clock.Now().addSecs(-60), 0));
            }
        },
        [](Work_Fixture& f) -> QWidget* {
            f.W().TabStrip1_Click(4);
            return Control<Outbox_Page>(f.window.get(), "frameOutbox");
        },
        [](Work_Fixture& f) { Click_Tool(f.window.get(), "ToolOutboxAll", "MapiSend"); },
        // The last entry is deleted before its turn.
        [](Work_Fixture& f) {
            f.db.Execute("DELETE FROM Outbox WHERE Out_Contact_ID = ?", {f.contacts.last()});
        },
        [](Work_Fixture& f, bool ended) {
            // Each entry is in the outbox or in its contact's history, never both, and was sent at most once.
            int sent = 0;
            for (const qint64 id : std::as_const(f.contacts)) {
                const int waiting = f.Count("SELECT count(*) FROM Outbox WHERE Out_Contact_ID = ?", {id});
                const int filed = f.Count("SELECT count(*) FROM Eventhistory WHERE ContactID = ?", {id});
                QVERIFY(waiting + filed <= 1);
                sent += filed;
                if (!ended && id != f.contacts.last())
                    QCOMPARE(filed, 1);
            }
            QCOMPARE(f.smtp->Messages().size(), sent);
        },
        1};
    commands["Send All through the mail client"].progress = [](Work_Fixture& f) {
        return f.Count("SELECT count(*) FROM Eventhistory");
    };
    // The mail program started for the first e-mail is waited for: that e-mail
    // is known sent, not sent again at the next run.
    commands["Send All through the mail client"].finishes_step = true;

    const auto unmatched = [](const QString& key) {
        return Command{
            [](Work_Fixture& f) {
                f.Deliver_From_Strangers(6);
                f.db.Execute("UPDATE Settings SET Confirm_Email_Deletes = 1");
            },
            [](Work_Fixture& f) -> QWidget* {
                f.Show_Unmatched();
                // Another message came: the store is listed anew for each delete.
                f.maildir.Deliver_Content(Mail("other@example.org", "Unread"));
                return Control<List_View>(f.window.get(), "ListUnmatched");
            },
            [key](Work_Fixture& f) {
                if (key == "SDelete")
                    Click_Tool_Menu(f.window.get(), "ToolUnmatchedActions", "Delete", key);
                else
                    Click_Tool(f.window.get(), key == "DeleteAll" ? "ToolUnmatchedAll" : "ToolUnmatchedActions", key);
            },
            // The last e-mail listed becomes a contact's.
            [](Work_Fixture& f) {
                List_View* list = Control<List_View>(f.window.get(), "ListUnmatched");
                Click_Row(list, list->Row_At(list->Row_Count()));
                Click_Tool(f.window.get(), "ToolUnmatchedActions", "Convert");
            },
            [](Work_Fixture& f, bool) {
                Check_Store_Agrees(f);
                Check_Filed_Once(f);
            },
            1, false, [](Work_Fixture& f) { return -f.Count("SELECT count(*) FROM NewEmails"); }};
    };
    commands["unmatched Delete"] = unmatched("Delete");
    commands["unmatched Delete All"] = unmatched("DeleteAll");
    commands["unmatched Junk"] = unmatched("Junk");
    commands["unmatched delete from sender"] = unmatched("SDelete");

    const auto filed_mail_of_contacts = [](Work_Fixture& f) {
        for (int i = 0; i < 3; ++i)
            f.Add_Contact(QString("Buyer%1").arg(i), QString("buyer%1@example.com").arg(i));
        f.File_Mail_Of_Contacts(3);
    };
    const auto file_and_list = [](Work_Fixture& f) -> QWidget* {
        f.Get_Mail();
        f.filed_at_start = f.Filed_Ids();
        f.maildir.Deliver_Content(Mail("other@example.org", "Unread"));
        f.Show_Contact(f.contacts.first());
        return Control<List_View>(f.window.get(), "ListContacts");
    };
    const auto store_agrees = [](Work_Fixture& f, bool) { Check_Store_Agrees(f); };
    commands["contact removal"] = Command{
        filed_mail_of_contacts, file_and_list,
        [](Work_Fixture& f) { Click_Tool(f.window.get(), "ToolContactActions", "Delete"); },
        // Delete pressed again on the contact still shown.
        [](Work_Fixture& f) { Click_Tool(f.window.get(), "ToolContactActions", "Delete"); },
        [store_agrees](Work_Fixture& f, bool ended) {
            store_agrees(f, ended);
            QCOMPARE(f.Count("SELECT count(*) FROM Contacts WHERE ID = ?", {f.contacts.first()}), 0);
        },
        1};
    // Its same rows are the same command again.
    commands["contact removal"].runs_again = false;
    commands["group erase"] = Command{
        filed_mail_of_contacts, file_and_list, [](Work_Fixture& f) { f.Erase_Or_Delete_Group("EraseHistory"); },
        [](Work_Fixture& f) { Delete_Contact_Records(f.contacts.first()); }, store_agrees, 1, false,
        // The contacts whose history is gone.
        [](Work_Fixture& f) {
            return f.Count("SELECT count(*) FROM Contacts c WHERE NOT EXISTS "
                           "(SELECT 1 FROM Eventhistory h WHERE h.ContactID = c.ID)");
        }};
    commands["group delete"] = Command{
        filed_mail_of_contacts, file_and_list, [](Work_Fixture& f) { f.Erase_Or_Delete_Group("Delete"); },
        [](Work_Fixture& f) { Delete_Contact_Records(f.contacts.first()); }, store_agrees, 1, false,
        [](Work_Fixture& f) { return -f.Count("SELECT count(*) FROM Contacts"); }};

    commands["group broadcast"] = Command{
        [](Work_Fixture& f) {
            f.db.Execute("UPDATE Settings SET DefaultEmailAddress = 'owner@example.com', DefaultEmailName = 'Owner'");
            for (int i = 0; i < 5; ++i)
                f.Add_Contact(QString("Buyer%1").arg(i), QString("buyer%1@example.com").arg(i));
        },
        [](Work_Fixture& f) -> QWidget* {
            f.Show_Contact(f.contacts.first());
            Click_Tool(f.window.get(), "Toolbar1", "APB");
            Control<QLineEdit>(f.window.get(), "txtFrameSchedule_Subject")->setText("Sale");
            Control<QPlainTextEdit>(f.window.get(), "txtFrameSchedule_Message")->setPlainText("This week only");
            Control<QLineEdit>(f.window.get(), "txtFrameSchedule_Hour")->setText("16");
            Control<QLineEdit>(f.window.get(), "txtFrameSchedule_Minutes")->setText("30");
            return Control<QWidget>(f.window.get(), "frameSchedule");
        },
        [](Work_Fixture& f) { Click_Tool(f.window.get(), "ToolSchedule", "Schedule"); },
        [](Work_Fixture& f) { Delete_Contact_Records(f.contacts.last(), QString(), true); },
        [](Work_Fixture& f, bool ended) {
            for (const qint64 id : std::as_const(f.contacts)) {
                const bool exists = f.Count("SELECT count(*) FROM Contacts WHERE ID = ?", {id}) == 1;
                const int posted = f.Count("SELECT count(*) FROM Outbox WHERE Out_Contact_ID = ?", {id});
                QVERIFY(posted <= (exists ? 1 : 0));
                if (exists && !ended)
                    QCOMPARE(posted, 1);
            }
        },
        2, false, [](Work_Fixture& f) { return f.Count("SELECT count(*) FROM Outbox"); }};

    const auto start_up = [](int act_at_wait) {
        return Command{
            [](Work_Fixture& f) { f.Deliver_From_Strangers(4); },
            [](Work_Fixture& f) -> QWidget* { return f.window.get(); },
            [](Work_Fixture& f) {
                Working_Folder here(f.folder.Folder());
                const bool started = f.W().Start_Up();
                // Up and running, unless the program ends.
                QCOMPARE(started, !Program_Ending());
            },
            {},
            [](Work_Fixture& f, bool ended) {
                Check_Filed_Once(f);
                if (!ended)
                    QCOMPARE(f.Filed_Ids(), f.Store_Ids());
            },
            act_at_wait, true, Filed, 0, false, {}, false};
    };
    // Before its fetch, and in the fetch's window as it looks for new mail.
    commands["start-up"] = start_up(1);
    commands["start-up fetch"] = start_up(2);
    commands["start-up fetch"].work_window = Shown_Window<frmMAPI_Get_Email>;
    return commands;
}

const char* const Actions[] = {"close its window", "Exit",      "close the other windows",
                               "Get eMail",        "same rows", "the same command again"};

} // namespace

class tst_long_work : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { MAPISession1().SignOff(); }

    void what_the_user_does_while_work_waits_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("action");
        for (const auto& [name, command] : Commands())
            for (const QString action : Actions)
                if ((command.same_rows || action != "same rows")
                    && (command.runs_again || action != "the same command again"))
                    QTest::newRow(qPrintable(name + ": " + action)) << name << action;
    }

    void what_the_user_does_while_work_waits()
    {
        QFETCH(QString, command);
        QFETCH(QString, action);
        const Command c = Commands().at(command);
        Work_Fixture f;
        c.prepare(f);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(Load_Settings());
        f.window = std::make_unique<frmContactSystem>();
        f.W().End_Program_On_Close = true;
        f.W().resize(1100, 760);
        if (!c.starts_up) {
            f.W().show();
            QVERIFY(QTest::qWaitForWindowExposed(&f.W()));
        }
        QWidget* start = c.open(f);
        if (QTest::currentTestFailed())
            return;
        f.command_window = start->window();
        // The other windows a user keeps open.
        QList<QPointer<QWidget>> others;
        if (action == "close the other windows") {
            Show_Stats_Viewer(&f.W());
            Show_Junk_Emails(&f.W());
            frmHelpBrowser::Show_Instance(&f.W(), Help_Page_Url("index.htm"));
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && top != &f.W() && top != f.command_window)
                    others << top;
            QVERIFY(others.size() >= 3);
        }
        if (action == "Get eMail")
            f.maildir.Deliver_Content(Mail("late@example.org", "Came meanwhile"));
        f.dialogs.messages.clear();

        bool acted = false;
        bool exited = false;      // the program ends: Exit, or its main window closed
        bool given_up = false;    // the work may have stopped before its end
        QPointer<QWidget> its_window = f.command_window;
        int progress_at_exit = 0;
        int waits = 0;
        Set_Wait_Observer([&] {
            // The start-up's waits count once its window is up, a work
            // window's while it is.
            if (c.starts_up && !f.W().isVisible())
                return;
            if (c.work_window && !acted && !c.work_window())
                return;
            if (++waits != c.act_at_wait)
                return;
            // The user's own event, handled in the wait.
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    acted = true;
                    if (c.work_window && c.work_window())
                        its_window = c.work_window();
                    if (action == "close its window" || action == "Exit") {
                        exited = its_window == &f.W() || action == "Exit";
                        given_up = true;
                        if (exited && c.progress)
                            progress_at_exit = c.progress(f);
                        if (action == "Exit")
                            Control<QAction>(&f.W(), "Exit_Main_Routine")->trigger();
                        else
                            its_window->windowHandle()->close();
                    } else if (action == "close the other windows") {
                        for (const QPointer<QWidget>& other : std::as_const(others))
                            if (other)
                                other->windowHandle()->close();
                    } else if (action == "Get eMail") {
                        Control<QAction>(&f.W(), "mnu_Get_Mapi_Mail")->trigger();
                    } else if (action == "same rows") {
                        c.same_rows(f);
                    } else {
                        f.ran_again = true;
                        c.run(f);
                    }
                },
                Qt::QueuedConnection);
        });
        bool done = false;
        bool window_kept = false;
        QMetaObject::invokeMethod(
            start,
            [&] {
                c.run(f);
                // The window it was started in was there to its end.
                window_kept = !f.command_window.isNull();
                done = true;
            },
            Qt::QueuedConnection);
        QTRY_VERIFY_WITH_TIMEOUT(done, 120000);
        Set_Wait_Observer({});
        QVERIFY2(acted, "the command never waited");
        QVERIFY2(window_kept, "its window was destroyed under its work");
        if (exited) {
            // The work gave up (how soon is measured by ./bench), and no window is left.
            QVERIFY(Program_Ending());
            for (QWidget* top : QApplication::topLevelWidgets())
                QVERIFY2(!top->isVisible(), qPrintable(top->objectName() + " " + top->windowTitle()));
            // It ended at its next step.
            if (c.progress) {
                const QString steps = QString("%1 at Exit, %2 at the end").arg(progress_at_exit).arg(c.progress(f));
                QVERIFY2(c.progress(f) - progress_at_exit <= c.after_exit, qPrintable(steps));
                if (c.finishes_step)
                    QVERIFY2(c.progress(f) - progress_at_exit == c.after_exit, qPrintable(steps));
            }
        } else if (action == "close its window") {
            // Its close waited for the work, then came.
            QTRY_VERIFY(!its_window);
        } else if (action == "close the other windows") {
            for (const QPointer<QWidget>& other : std::as_const(others))
                QTRY_VERIFY(!other || !other->isVisible());
        }
        c.check(f, given_up);
        QCOMPARE(f.db.Scalar("PRAGMA integrity_check").toString(), QString("ok"));
    }

    // The planning window closed by its close box while its Import Now runs:
    // it stays, saying why, until the import has ended, then closes; the
    // import runs to its end.
    void the_planning_window_closes_after_its_import_now()
    {
        Work_Fixture f;
        f.Add_Lead_Source(false, 2000);
        f.window = std::make_unique<frmContactSystem>();
        f.W().show();
        Planning_Tree* tree = f.Open_Import_Sources();
        QPointer<QWidget> planning = Planning_Window();
        const QString title = planning->windowTitle();
        QStringList titles_meanwhile;
        int waits = 0;
        Set_Wait_Observer([&] {
            ++waits;
            if (waits == 2)
                QMetaObject::invokeMethod(
                    qApp, [&] { planning->windowHandle()->close(); }, Qt::QueuedConnection);
            else if (waits > 2 && planning)
                titles_meanwhile << planning->windowTitle();
        });
        f.Click_Node(tree, "IFPSite");
        Set_Wait_Observer({});
        QVERIFY(titles_meanwhile.contains(title + Closing_After_Work_Text));
        QCOMPARE(f.Count("SELECT count(*) FROM Contacts"), 2000);
        QTRY_VERIFY(!planning);
    }

    // The main window closed while the planning window's Import Now runs, by
    // a main window that leaves the program running: the planning window's
    // close comes at once, yet the window itself stays until the import has
    // ended, which runs to its end.
    void the_planning_window_outlives_its_import_now_when_the_main_window_closes()
    {
        Work_Fixture f;
        f.Add_Lead_Source(false, 2000);
        f.window = std::make_unique<frmContactSystem>();
        f.W().show();
        Planning_Tree* tree = f.Open_Import_Sources();
        QPointer<QWidget> planning = Planning_Window();
        int waits = 0;
        bool kept_through_waits = true;
        Set_Wait_Observer([&] {
            if (++waits == 2)
                QMetaObject::invokeMethod(
                    qApp, [&] { f.W().windowHandle()->close(); }, Qt::QueuedConnection);
            else if (waits > 2)
                kept_through_waits = kept_through_waits && planning;
        });
        f.Click_Node(tree, "IFPSite");
        Set_Wait_Observer({});
        QVERIFY(waits > 2);
        QVERIFY(!f.W().isVisible());
        QVERIFY(kept_through_waits);
        QVERIFY(planning);
        QCOMPARE(f.Count("SELECT count(*) FROM Contacts"), 2000);
        QTRY_VERIFY(!planning);
    }

    // Exit pressed as the download ends, before the server's copy is deleted:
    // the server keeps the file for the next run, and no copy of it is left
    // here beside it.
    void exit_as_the_download_ends_leaves_the_file_on_the_server()
    {
        Work_Fixture f;
        f.Add_Lead_Source(true, 2000);
        Install_Download_Window();
        QVERIFY(Load_Settings());
        f.window = std::make_unique<frmContactSystem>();
        f.W().End_Program_On_Close = true;
        f.W().show();
        bool pressed = false;
        QPointer<Inet> watched;
        Set_Wait_Observer([&] {
            auto* download = static_cast<frmFTPImport*>(Shown_Window<frmFTPImport>());
            if (!download || watched)
                return;
            watched = download->Inet1;
            // The user's key, handled with the transfer's end.
            connect(watched, &Inet::StateChanged, watched, [&](int state) {
                if (state != Inet::icResponseCompleted || std::exchange(pressed, true))
                    return;
                Control<QAction>(&f.W(), "Exit_Main_Routine")->trigger();
            });
        });
        Control<QAction>(f.window.get(), "mnuAutomaticFileImport")->trigger();
        Set_Wait_Observer({});
        QVERIFY(pressed);
        QVERIFY(Program_Ending());
        QVERIFY(f.ftp->Has_File("today.csv"));
        QCOMPARE(QDir(f.folder.Path("data")).entryList({"ldata*.txt"}, QDir::Files), QStringList{});
        QCOMPARE(f.Count("SELECT count(*) FROM Contacts"), 0);
    }

    // The quote window closed while the main window takes its quote (the tab
    // change looks for new mail, in a store that changed): it goes once the
    // hand-over has ended, and the composer holds the quote.
    void the_quote_window_closes_after_its_hand_over()
    {
        Work_Fixture f;
        f.db.Execute("UPDATE QuotesTemplates SET Subject = 'Quote for [Firstname]', Quote_Template = "
                     "'[Catalog_Product] [Price]' WHERE Quote_Type = 'Product'");
        f.db.Execute("INSERT INTO Products (Product, Price, Selected) VALUES ('Truck', 10, 'Yes')");
        const qint64 ann = f.Add_Contact("Ann", "ann@example.com");
        f.Deliver_From_Strangers(3);
        QVERIFY(Load_Settings());
        f.window = std::make_unique<frmContactSystem>();
        f.W().show();
        f.Show_Contact(ann);
        Mapi_Sign_On();
        f.W().TabStrip1_Click(3);
        f.maildir.Deliver_Content(Mail("late@example.org", "Came meanwhile"));
        Show_Product_Catalog_Quote(ann);
        QPointer<QWidget> quote = Product_Catalog_Quote_Window();
        QVERIFY(QTest::qWaitForWindowExposed(quote));
        // The product ticked in the grid, as the user does it.
        auto* grid = Control<QTableView>(quote, "QuoteGrid");
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, Product_Catalog_Model::Selected));
        QTest::keyClick(grid, Qt::Key_Space);
        bool closed = false;
        Set_Wait_Observer([&] {
            if (std::exchange(closed, true))
                return;
            QMetaObject::invokeMethod(qApp, [&] { quote->windowHandle()->close(); }, Qt::QueuedConnection);
        });
        auto* toolbar = Control<Key_Toolbar>(quote, "ToolCreateQuote");
        QTest::mouseClick(toolbar->widgetForAction(toolbar->Button("createquote")), Qt::LeftButton);
        Set_Wait_Observer({});
        QVERIFY2(closed, qPrintable(f.dialogs.Texts().join("\n")));
        QTRY_VERIFY(!quote);
        QCOMPARE(f.W().Current_Tab_Number(), 1);
        QCOMPARE(Control<QLineEdit>(f.window.get(), "txtFrameEmailOutSubject")->text(), QString("Quote for Ann"));
    }

    // A contact made while the lead file's import waits after its first
    // batch, for an address the import has read but not stored yet (in other
    // letters): by a lead e-mail the tab click's intake files, by Convert, or
    // typed in by hand (or, for a lead without an address, typed in with its
    // three names). It is that address's one contact; the import takes its
    // own lead for the duplicate it now is.
    void a_contact_made_while_the_import_waits_is_the_one_of_its_address_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("a lead e-mail") << "lead e-mail";
        QTest::newRow("Convert") << "Convert";
        QTest::newRow("by hand") << "by hand";
        // The file's lead 10 has no address: it is its three names' one contact.
        QTest::newRow("by hand, no address") << "names";
    }
    void a_contact_made_while_the_import_waits_is_the_one_of_its_address()
    {
        QFETCH(QString, way);
        const QString address = way == "names" ? QString() : QString("Lead10@Example.com");   // the file's lead10@example.com
        Work_Fixture f;
        f.Add_Lead_Source(false, 2000);
        if (way == "names")
            f.folder.Write_File("leads.csv", Lead_Lines(2000).replace("lead10@example.com", ""));
        if (way == "lead e-mail") {
            const qint64 site = f.db.Insert("INSERT INTO EmailContactImports (Name_Of_Site, "
                                            "Search_String_On_Subject_Line) VALUES ('Web', 'New lead')");
            f.db.Execute("INSERT INTO EmailImportFieldsInfo (Email_Import_ID, Event_Field, Import_Type, Label) "
                         "VALUES (?, 'Email', 'Label Search', 'Email:')",
                         {site});
        } else if (way == "Convert") {
            f.maildir.Deliver_Content(Mail(address, "Question"));
        }
        QVERIFY(Load_Settings());
        f.window = std::make_unique<frmContactSystem>();
        f.W().show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.W()));
        if (way == "lead e-mail") {
            Mapi_Sign_On();
            f.maildir.Deliver_Content("From: site@web.example\nSubject: New lead\n\nEmail: " + address.toUtf8() + "\n");
        } else if (way == "Convert") {
            f.Show_Unmatched();
        }
        f.dialogs.messages.clear();
        bool acted = false;
        Set_Wait_Observer([&] {
            // The import's first wait after its first batch: its panel counts the leads taken.
            if (acted || Panel(f.W(), 3) != "Importing Site" || Panel(f.W(), 5).toInt() == 0)
                return;
            acted = true;
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    if (way == "lead e-mail") {
                        Click_Tab_On_Screen(f.window.get(), 3);
                    } else if (way == "Convert") {
                        Click_Tool(f.window.get(), "ToolUnmatchedActions", "Convert");
                    } else {
                        Click_Tool(f.window.get(), "Toolbar1", "NewContact");
                        const auto type = [&](const char* box, const QString& text) {
                            auto* line = Control<QLineEdit>(f.window.get(), box);
                            line->selectAll();
                            QTest::keyClicks(line, text);
                        };
                        if (way == "names") {
                            type("txtfirstname", "First10");
                            type("txtlastname", "Last10");
                            auto* email = Control<QLineEdit>(f.window.get(), "txtEmail");
                            email->selectAll();
                            QTest::keyClick(email, Qt::Key_Delete);
                        } else {
                            type("txtEmail", address);
                        }
                        QVERIFY(f.W().Contact_On_Display->Save_Contact_Record());
                    }
                },
                Qt::QueuedConnection);
        });
        Control<QAction>(f.window.get(), "mnuAutomaticFileImport")->trigger();
        Set_Wait_Observer({});
        QVERIFY(acted);
        if (way == "names") {
            QCOMPARE(f.Count("SELECT count(*) FROM Contacts WHERE FirstName = 'First10' AND LastName = 'Last10'"), 1);
        } else {
            QCOMPARE(f.Count("SELECT count(*) FROM Contacts WHERE Email = ?", {address}), 1);
            QCOMPARE(f.db.Scalar("SELECT Email FROM Contacts WHERE Email = ?", {address}).toString(), address);
        }
        QCOMPARE(f.Count("SELECT count(*) FROM Contacts"), 2000);
        QCOMPARE(Panel(f.W(), 4), QString("1999 Records Merged"));
    }

    // An e-mail converted to a contact while Delete All runs keeps its
    // message in the store: Delete All deletes only the rows it deleted.
    void an_email_converted_while_delete_all_runs_keeps_its_message()
    {
        Work_Fixture f;
        f.Deliver_From_Strangers(6);
        f.window = std::make_unique<frmContactSystem>();
        f.W().show();
        f.Show_Unmatched();
        f.maildir.Deliver_Content(Mail("other@example.org", "Unread"));
        const QString converted = "stranger2@example.org";
        const QSet<QString> ids_of_converted = [&] {
            QSet<QString> ids;
            for (const QSqlRecord& row : f.db.Select("SELECT Email_Unique_ID FROM NewEmails WHERE Email_From = ?",
                                                     {converted}))
                ids.insert(Db_Text(row, "Email_Unique_ID"));
            return ids;
        }();
        QCOMPARE(ids_of_converted.size(), 2);
        bool converting = false;
        Set_Wait_Observer([&] {
            if (std::exchange(converting, true))
                return;
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    List_View* list = Control<List_View>(f.window.get(), "ListUnmatched");
                    for (int i = 1; i <= list->Row_Count(); ++i)
                        if (list->Row_At(i)->text(1) == converted) {
                            Click_Row(list, list->Row_At(i));
                            break;
                        }
                    Click_Tool(f.window.get(), "ToolUnmatchedActions", "Convert");
                },
                Qt::QueuedConnection);
        });
        Click_Tool(f.window.get(), "ToolUnmatchedAll", "DeleteAll");
        Set_Wait_Observer({});
        QVERIFY(converting);
        QCOMPARE(f.Count("SELECT count(*) FROM NewEmails"), 0);
        QCOMPARE(f.Count("SELECT count(*) FROM Eventhistory WHERE Event_Type = 'Email Convert'"), 2);
        for (const QString& id : ids_of_converted)
            QVERIFY2(f.Store_Ids().contains(id), qPrintable(id));
        Check_Store_Agrees(f);
    }

    // Automatic File Import while the sending cycle runs: the cycle, started
    // just before the import (its start waits on the event loop as the
    // import is chosen) or by Process Workflows chosen while the import
    // waits, runs none of its pauses inside the import's waits, which would
    // hold the import until they end; it sends once the import has ended.
    void the_sending_cycle_does_not_hold_up_an_import_data()
    {
        QTest::addColumn<bool>("during");
        QTest::newRow("started before the import") << false;
        QTest::newRow("started while the import waits") << true;
    }

    void the_sending_cycle_does_not_hold_up_an_import()
    {
        QFETCH(bool, during);
        Work_Fixture f;
        f.smtp = std::make_unique<Smtp_Test_Server>();
        QVERIFY(f.smtp->Started());
        f.db.Execute("UPDATE Settings SET SMTP_Server = ?, DefaultEmailAddress = 'owner@example.com', "
                     "DefaultEmailName = 'Owner', Automatically_Send_Emails = 1",
                     {"127.0.0.1:" + QString::number(f.smtp->Port())});
        const qint64 ann = f.Add_Contact("Ann", "ann@example.com");
        QVERIFY(Send_To_Outbox(ann, "ann@example.com", "Ann", "Offer", "Our offer", "owner@example.com", "Owner",
                               QString(), 0, "Email Out", f.clock.Now().addSecs(-60), 0));
        f.Add_Lead_Source(false, 20);
        QVERIFY(Load_Settings());
        f.window = std::make_unique<frmContactSystem>();
        f.W().show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.W()));
        auto* workflows = Control<QAction>(f.window.get(), "mnuProcessWorkflows");
        bool chosen = false;
        if (during)
            Set_Wait_Observer([&] {
                if (!std::exchange(chosen, true))
                    QMetaObject::invokeMethod(qApp, [&] { workflows->trigger(); }, Qt::QueuedConnection);
            });
        else
            workflows->trigger();

        const double paused = f.clock.paused_seconds;
        Control<QAction>(f.window.get(), "mnuAutomaticFileImport")->trigger();
        Set_Wait_Observer({});
        QVERIFY(GlobalVariables::Message_Center_Running);
        QCOMPARE(f.clock.paused_seconds, paused);
        QCOMPARE(f.Count("SELECT count(*) FROM Contacts"), 21);
        QVERIFY(f.dialogs.Shown("All import sources have been integrated."));
        QTRY_COMPARE_WITH_TIMEOUT(f.smtp->Messages().size(), 1, 60000);
        QCOMPARE(f.Count("SELECT count(*) FROM Outbox"), 0);
    }
};

WINDOW_TEST_MAIN(tst_long_work)
#include "tst_long_work.moc"
