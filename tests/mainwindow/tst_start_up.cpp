// Start-up of the main window: finding the program folder and the database,
// the first start that makes it, the log-in, a file that is no database, the
// window drawn before its list fills, the note of a compaction, and Exit
// while the start-up still runs.

#include <QAbstractItemModel>
#include <QDir>
#include <QSqlRecord>
#include <QWindow>
#include <sys/stat.h>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "core/GlobalVariables.h"
#include "core/Process_State.h"
#include "mail/Mapi_Fetch.h"
#include "mainwindow/dialogs/frmHelpBrowser.h"
#include "mainwindow/frmContactSystem.h"
#include "mainwindow/Start_Up_Steps.h"
#include "planning/frmPassword.h"
#include "platform/Dialogs.h"
#include "tests/mainwindow/Main_Window_Test_Support.h"
#include "tests/support/Find_Control.h"
#include "tests/support/Test_Maildir.h"
#include "tests/support/Test_Support.h"
#include <QTextBrowser>
#include "tests/support/Window_Test_Main.h"

namespace G = GlobalVariables;

// Notes the paint events of a window and of the widgets in it.
class Paint_Watch : public QObject {
public:
    // Installs the filter on the application object, so paint events for every widget in every
    // window pass through it, not only those of one window.
    explicit Paint_Watch(std::function<void(QWidget*)> painted) : painted_(std::move(painted))
    {
        qApp->installEventFilter(this);
    }
    // Removes the filter before the callback goes. The tests' callbacks capture locals by
    // reference, and a paint after those locals end would reach freed storage.
    ~Paint_Watch() override { qApp->removeEventFilter(this); }

protected:
    // Always returns false, so the widget still gets and handles its paint event; the watch only
    // observes. The isWidgetType check comes first because the static_cast is valid only for
    // widgets, and other objects can also get paint events.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && object->isWidgetType())
            painted_(static_cast<QWidget*>(object));
        return false;
    }

private:
    // Called inside the filter as each paint event arrives, before the widget draws.
    std::function<void(QWidget*)> painted_;
};

// Gives the file's inode number, or 0 when stat fails. Comparing it before and after tells whether
// the path now names a different file (replaced by a new one) rather than the same file rewritten
// in place.
ino_t Inode(const QString& path)
{
    struct stat info {};
    // encodeName turns the path into the local file-system encoding that the POSIX call expects. A
    // missing file gives 0, which differs from any inode taken while the file existed.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Runs the test in a working folder and goes back to the old one at the end.
class Working_Folder {
public:
    // Saves the current folder before changing it. The tests declare this after their folder
    // fixtures, so it is destroyed first and the old folder is back before those temporary folders
    // are removed. The result of setCurrent is ignored, so a folder that does not exist leaves the
    // current one unchanged.
    explicit Working_Folder(const QString& folder) : old_(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~Working_Folder() { QDir::setCurrent(old_); }

private:
    QString old_;
};

// A home folder of its own, so that the user's data folder is made there and
// never in the real one.
class Temporary_Home {
public:
    // dir_ is declared before the saved values, so the temporary folder exists by the time the
    // body points HOME at it. XDG_DATA_HOME is unset so the data location falls back to
    // HOME/.local/share, as the XDG base directory rules give.
    Temporary_Home() : old_home_(qgetenv("HOME")), old_data_home_(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("HOME", QFile::encodeName(dir_.path()));
        qunsetenv("XDG_DATA_HOME");
    }
    ~Temporary_Home()
    {
        qputenv("HOME", old_home_);
        // qgetenv returns a null array for an unset variable and an empty one for a variable set
        // to nothing. Testing isNull restores whichever of the two states was there before.
        if (old_data_home_.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", old_data_home_);
    }
    // Only joins the name onto the home folder; nothing is created on disk.
    QString Path(const QString& name) const { return QDir(dir_.path()).filePath(name); }

private:
    // Removed with its contents when the object is destroyed, which happens after the destructor
    // body has already put HOME back.
    QTemporaryDir dir_;
    QByteArray old_home_;
    QByteArray old_data_home_;
};

// The folder named on the command line and the shipped empty database, for one test.
class Program_Folder_Sources {
public:
    // Both sources are process-wide settings read by the start-up. The tests pass an empty named
    // folder to mean that no folder was named.
    Program_Folder_Sources(const QString& named, const QString& shipped)
    {
        Set_Named_Program_Folder(named);
        Set_Shipped_Database(shipped);
    }
    // Resets both sources to empty, so a later test starts with no named folder and no shipped
    // database unless it sets them itself.
    ~Program_Folder_Sources()
    {
        Set_Named_Program_Folder(QString());
        Set_Shipped_Database(QString());
    }
};

// The shipped empty database, as the build makes it.
class Shipped_Database {
public:
    // Closes every open connection before copying the test folder's database, so no connection is
    // open on the source while it is copied. The result of the copy is not checked here;
    // first_start_makes_the_database checks that the file is present. folder_ is declared before
    // dir_, so folder_ is built first and destroyed last.
    Shipped_Database()
    {
        Database::Close_All();
        QFile::copy(folder_.Database_File(), File());
        Reset_Process_State();
    }
    // The tests hand this path to Program_Folder_Sources and check afterwards that it still
    // exists. The start-up takes a copy and leaves the shipped file in place.
    QString File() const { return QDir(dir_.path()).filePath("data2000.mdb"); }

private:
    Test_Program_Folder folder_;
    QTemporaryDir dir_;
};

// Counts the entries in SQLite's catalog that are tables named one of the four program tables.
// Table names are unique there, so a count of 4 means every one exists. For example, a file
// holding only Contacts and Settings gives 2, which is false.
bool Holds_Program_Tables(const QString& file)
{
    Database db(file);
    return db.Scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                     "('Contacts', 'Eventhistory', 'Outbox', 'Settings')")
               .toInt()
           == 4;
}

// A clock that does something as its pause of that many seconds begins.
class Clock_With_Act : public Test_Clock {
public:
    // Runs act once, as the first pause of exactly that many seconds begins, and then lets the
    // base clock pause as usual.
    Clock_With_Act(double seconds, std::function<void()> act) : seconds_(seconds), act_(std::move(act)) {}
    void Pause(double seconds) override
    {
        // The seconds are compared exactly, which works for the whole-second lengths the tests
        // pass. std::exchange empties act_ before calling it, so a later pause of the same length
        // does nothing, and a pause made inside act cannot run it again.
        if (seconds == seconds_ && act_)
            std::exchange(act_, {})();
        Test_Clock::Pause(seconds);
    }

private:
    double seconds_;
    std::function<void()> act_;
};

class tst_start_up : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A fetch signs on to the mail store of its test; the next test has its own.
    void cleanup() { MAPISession1().SignOff(); }

    // With both globals cleared and the working folder holding a database, the start-up finds that
    // database itself. It asks for no file and shows no "cannot find" message.
    void database_in_working_folder()
    {
        Temporary_Home home;
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Test_Clock clock;
        // Attachments is removed first, so the isDir check below shows that the start-up made it
        // again.
        QDir(folder.Path("Attachments")).removeRecursively();
        folder.Db().Execute("INSERT INTO Contacts (FirstName, LastName) VALUES ('Ann', 'Lee')");
        Working_Folder here(folder.Folder());
        // Clearing both globals makes the start-up search, rather than reuse values left by an
        // earlier test.
        G::Program_Folder.clear();
        G::Database_Path.clear();

        frmContactSystem window;
        QVERIFY(window.Start_Up());
        QVERIFY(!dialogs.Shown("Cannot find the Main Database"));
        QVERIFY(dialogs.file_titles.isEmpty());
        QCOMPARE(G::Program_Folder, QDir(folder.Folder()).absolutePath() + "/");
        QCOMPARE(G::Database_Path, QFileInfo(folder.Database_File()).absoluteFilePath());
        QVERIFY(QFileInfo(folder.Path("Attachments")).isDir());
        QVERIFY(G::Password_Dialog_Answered);
        QVERIFY(window.isVisible());
        // The single inserted contact gives one row, its first name in the detail field and "1" in
        // the status-bar count.
        QCOMPARE(Control<List_View>(&window, "ListContacts")->Row_Count(), 1);
        QCOMPARE(Control<QLineEdit>(&window, "txtfirstname")->text(), QString("Ann"));
        QCOMPARE(Control<QLabel>(&window, "StatusBar1_Panel2")->text(), QString("1"));
        // The start-up must have waited at least one second on the test clock.
        QVERIFY(clock.paused_seconds >= 1.0);
        // The user's data folder is not made when the working folder has the database.
        QVERIFY(!QFileInfo::exists(home.Path(".local/share/brackenlead")));
    }

    // Where the first start puts the database: the named folder, else the
    // user's data folder; the working folder stays as it was.
    void first_start_makes_the_database_data()
    {
        QTest::addColumn<QString>("named");          // --folder, relative to the working folder
        QTest::addColumn<QString>("data_home");      // XDG_DATA_HOME, relative to the home folder
        QTest::addColumn<QString>("expected");       // the program folder, relative to the home folder
        // Empty named and empty data_home leave only HOME, so the folder falls under .local/share.
        // A named path like "../Sales Leads" is resolved from home/work, giving home/Sales Leads,
        // with the blank in the name kept. The last row names a folder that already exists but is
        // empty.
        QTest::newRow("the user's data folder") << "" << "" << ".local/share/brackenlead";
        QTest::newRow("the data folder of XDG_DATA_HOME") << "" << "xdg" << "xdg/brackenlead";
        QTest::newRow("a named new folder") << "../Sales Leads" << "" << "Sales Leads";
        QTest::newRow("a named empty folder") << "../empty" << "" << "empty";
    }

    // The working folder "work" stays empty, so there is no database in it to find. The start-up
    // must copy the shipped database into the expected folder, make Attachments beside it and show
    // the window with no contacts.
    void first_start_makes_the_database()
    {
        QFETCH(QString, named);
        QFETCH(QString, data_home);
        QFETCH(QString, expected);
        Temporary_Home home;
        Shipped_Database shipped;
        QDir().mkpath(home.Path("work"));
        QDir().mkpath(home.Path("empty"));
        // Set after Temporary_Home has unset it; Temporary_Home's destructor restores the old
        // value.
        if (!data_home.isEmpty())
            qputenv("XDG_DATA_HOME", QFile::encodeName(home.Path(data_home)));
        // Declared after shipped, so the sources are reset before the shipped copy and its folder
        // are removed.
        Program_Folder_Sources sources(named, shipped.File());
        Scripted_Dialogs dialogs;
        Test_Clock clock;
        Working_Folder here(home.Path("work"));

        frmContactSystem window;
        QVERIFY(window.Start_Up());
        // The shipped database holds no contact: the start-up's group is empty.
        QCOMPARE(dialogs.Texts(), QStringList{"There are no contacts for this selection"});
        QVERIFY(dialogs.file_titles.isEmpty());
        const QString folder = home.Path(expected);
        QCOMPARE(G::Program_Folder, folder + "/");
        QCOMPARE(G::Database_Path, folder + "/data2000.mdb");
        QVERIFY(Holds_Program_Tables(G::Database_Path));
        QVERIFY(QFileInfo(folder + "/Attachments").isDir());
        QVERIFY(QFileInfo(shipped.File()).isFile());
        // Shows that nothing, not even the database, was put into the working folder.
        QVERIFY(QDir(home.Path("work")).isEmpty());
        QVERIFY(window.isVisible());
        QCOMPARE(Control<List_View>(&window, "ListContacts")->Row_Count(), 0);
    }

    // The named folder goes before a working folder that holds a database,
    // and a database already there is used as it is.
    void the_named_folder_goes_first()
    {
        // Both the working folder and the named folder hold a database, but only the named one
        // gets a contact. A row count of 1 therefore shows which one was opened, and the empty
        // message list shows nothing was made or asked for.
        Temporary_Home home;
        Shipped_Database shipped;
        Test_Program_Folder working;
        Test_Program_Folder named;
        named.Db().Execute("INSERT INTO Contacts (FirstName, LastName) VALUES ('Ann', 'Lee')");
        Program_Folder_Sources sources(named.Folder(), shipped.File());
        Scripted_Dialogs dialogs;
        Test_Clock clock;
        Working_Folder here(working.Folder());

        frmContactSystem window;
        QVERIFY(window.Start_Up());
        QVERIFY(dialogs.messages.isEmpty());
        QCOMPARE(G::Database_Path, QFileInfo(named.Database_File()).absoluteFilePath());
        QCOMPARE(Control<List_View>(&window, "ListContacts")->Row_Count(), 1);
    }

    // A program folder that holds Attachments has had a database: the start-up
    // asks for it rather than starting over with an empty one.
    void a_missing_database_is_asked_for_data()
    {
        QTest::addColumn<bool>("named");
        QTest::newRow("the user's data folder") << false;
        QTest::newRow("a named folder") << true;
    }

    // The folder has Attachments but no database. With no file answer queued, the Open dialog
    // yields nothing, so the start-up says no database was entered, returns false and makes no
    // file.
    void a_missing_database_is_asked_for()
    {
        QFETCH(bool, named);
        Temporary_Home home;
        Shipped_Database shipped;
        // In the unnamed row the folder is the default data folder under the temporary home, so
        // the start-up reaches it without being told.
        const QString folder = named ? home.Path("Leads") : home.Path(".local/share/brackenlead");
        QDir().mkpath(folder + "/Attachments");
        QDir().mkpath(home.Path("work"));
        Program_Folder_Sources sources(named ? folder : QString(), shipped.File());
        Scripted_Dialogs dialogs;
        Test_Clock clock;
        Working_Folder here(home.Path("work"));

        frmContactSystem window;
        // Start_Up returns false and the window is never shown.
        QVERIFY(!window.Start_Up());
        QCOMPARE(dialogs.Texts(), QStringList({"Cannot find the Main Database. Please select the database.",
                                               "No database has been entered. Quiting!"}));
        QCOMPARE(dialogs.file_titles, QStringList({"Open"}));
        QVERIFY(!QFileInfo::exists(folder + "/data2000.mdb"));
        QVERIFY(!window.isVisible());
    }

    void the_open_dialog_makes_a_new_database_data()
    {
        QTest::addColumn<QList<int>>("answers");     // to the question whether to make it
        QTest::addColumn<bool>("made");
        QTest::newRow("made") << QList<int>{vbOK, vbYes} << true;
        QTest::newRow("not wanted, then cancelled") << QList<int>{vbOK, vbNo} << false;
    }

    // answers are consumed in order: vbOK for the "cannot find" message, then vbYes or vbNo for
    // the question whether to make the chosen file. The chosen path lies in "elsewhere", which
    // does not exist. With vbNo the Open dialog comes again and, with no second file queued, ends
    // the start-up.
    void the_open_dialog_makes_a_new_database()
    {
        QFETCH(QList<int>, answers);
        QFETCH(bool, made);
        Temporary_Home home;
        Shipped_Database shipped;
        const QString folder = home.Path(".local/share/brackenlead");
        QDir().mkpath(folder + "/Attachments");
        QDir().mkpath(home.Path("work"));
        Program_Folder_Sources sources(QString(), shipped.File());
        Scripted_Dialogs dialogs;
        dialogs.answers = answers;
        const QString fresh = home.Path("elsewhere/fresh.mdb");
        dialogs.file_answers << fresh;
        Test_Clock clock;
        Working_Folder here(home.Path("work"));

        frmContactSystem window;
        QCOMPARE(window.Start_Up(), made);
        // Message 1 is the question, so at least two messages must exist before it is indexed. Its
        // text breaks lines with \r\n.
        QCOMPARE(dialogs.messages.size() >= 2, true);
        QCOMPARE(dialogs.messages[1].text,
                 "There is no database " + fresh + ".\r\n\r\nMake a new empty database there?");
        QCOMPARE(QFileInfo::exists(fresh), made);
        if (made) {
            QVERIFY(Holds_Program_Tables(fresh));
            // When the file is made, the program folder moves to the chosen file's folder and
            // Attachments is made there.
            QCOMPARE(G::Program_Folder, home.Path("elsewhere") + "/");
            QVERIFY(QFileInfo(home.Path("elsewhere/Attachments")).isDir());
            QVERIFY(window.isVisible());
        } else {
            // Asked again; cancelled.
            QCOMPARE(dialogs.file_titles, QStringList({"Open", "Open"}));
            QCOMPARE(dialogs.Texts().last(), QString("No database has been entered. Quiting!"));
        }
    }

    // Without the shipped database nothing is made: the message names it and
    // the user can still pick a database.
    void no_shipped_database()
    {
        // The shipped database path names a file that does not exist. The first of the three
        // messages names that path with a critical style, then the usual "cannot find" prompt
        // follows, and no database appears in the data folder.
        Temporary_Home home;
        QDir().mkpath(home.Path("work"));
        const QString missing = home.Path("share/brackenlead-empty/empty.mdb");
        Program_Folder_Sources sources(QString(), missing);
        Scripted_Dialogs dialogs;
        Test_Clock clock;
        Working_Folder here(home.Path("work"));

        frmContactSystem window;
        QVERIFY(!window.Start_Up());
        QCOMPARE(dialogs.messages.size(), 3);
        QVERIFY(dialogs.messages[0].text.contains(missing));
        // Only the bits under the mask are compared, so other parts of the style may vary.
        QCOMPARE(dialogs.messages[0].style & 0x70, int(vbCritical));
        QCOMPARE(dialogs.messages[1].text, QString("Cannot find the Main Database. Please select the database."));
        QVERIFY(!QFileInfo::exists(home.Path(".local/share/brackenlead/data2000.mdb")));
    }

    // An empty group at start-up is said as any other empty group is, over
    // the window already shown; the start-up then goes on to the mail fetch.
    void an_empty_database_says_so_and_starts_on()
    {
        // The test folder holds no contacts and one mail waits in the test mail store. while_shown
        // runs while the empty-group message is up. It records that the window is already visible
        // and that no mail was filed yet; the count of 1 afterwards shows the fetch came after the
        // message.
        Test_Program_Folder folder;
        Test_Maildir maildir;
        maildir.Deliver("plain.eml");
        Scripted_Dialogs dialogs;
        Test_Clock clock;
        Working_Folder here(folder.Folder());

        frmContactSystem window;
        bool window_shown = false;
        int filed_before = -1;
        dialogs.while_shown = [&](const Shown_Message&) {
            window_shown = window.isVisible();
            filed_before = folder.Db().Scalar("SELECT count(*) FROM NewEmails").toInt();
        };
        QVERIFY(window.Start_Up());
        QCOMPARE(dialogs.Texts(), QStringList{"There are no contacts for this selection"});
        QCOMPARE(dialogs.messages[0].style, int(vbOKOnly));
        QVERIFY(window_shown);
        QCOMPARE(filed_before, 0);
        QCOMPARE(folder.Db().Scalar("SELECT count(*) FROM NewEmails").toInt(), 1);
        QCOMPARE(Control<List_View>(&window, "ListContacts")->Row_Count(), 0);
        QCOMPARE(Control<QLabel>(&window, "StatusBar1_Panel2")->text(), QString("0"));
        // With no contact, the detail area shows the welcome frame.
        QCOMPARE(window.Current_Detail_Frame(), Frame(&window, "frameWelcomeMessage"));
    }

    // Four contacts are stored out of name order, two sharing the last name Lee, one with nulls,
    // one with events waiting and one marked new. The list must fill in a single insertion, by
    // then the window must be exposed and already painted, and the rows must be ordered and styled
    // from the stored fields.
    void window_is_drawn_before_the_list_fills()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Test_Clock clock;
        const QString insert = "INSERT INTO Contacts (FirstName, LastName, Email, Product, Contact_Relationship, "
                               "Contact_Title, Pending_Events_To_Read, New_Contact) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
        folder.Db().Execute(insert, {"Cy", "Zed", "cy@example.com", "Truck", "Friend", "Mr", 0, 1});
        folder.Db().Execute(insert, {"Ann", "Lee", "ann@example.com", "Car", "Customer", "Dr", 1, 0});
        folder.Db().Execute(insert, {"Bob", "Adams", QVariant(), QVariant(), QVariant(), QVariant(), 0, 0});
        folder.Db().Execute(insert, {"Al", "Lee", "al@example.com", "Van", QVariant(), QVariant(), 0, 0});
        Working_Folder here(folder.Folder());

        frmContactSystem window;
        bool painted = false;
        // Counts a paint of any widget whose top-level window is the main window, from before
        // Start_Up.
        Paint_Watch watch([&](QWidget* widget) {
            if (widget->window() == &window)
                painted = true;
        });
        auto* list = Control<List_View>(&window, "ListContacts");
        int insertions = 0;
        bool exposed_at_fill = false;
        bool painted_at_fill = false;
        connect(list->model(), &QAbstractItemModel::rowsInserted, this, [&] {
            ++insertions;
            // windowHandle is null until the native window exists, so it is checked before
            // isExposed.
            exposed_at_fill = window.windowHandle() && window.windowHandle()->isExposed();
            painted_at_fill = painted;
        });
        QVERIFY(window.Start_Up());
        QVERIFY(exposed_at_fill);
        QVERIFY(painted_at_fill);
        QCOMPARE(insertions, 1);

        // By last name; the same last name in the order stored.
        QStringList shown;
        for (int i = 1; i <= list->Row_Count(); ++i) {
            // Keys are "key" followed by the contact's ID; left(3) keeps only the prefix, because
            // the IDs are checked separately.
            QStringList texts{list->Key_At(i).left(3)};
            for (int column = 1; column <= 6; ++column)
                texts << list->Row_At(i)->text(column);
            shown << texts.join('|');
        }
        // Adams comes first; Ann (stored second) comes before Al (stored fourth) under Lee; Zed is
        // last. Null fields show as empty columns 3 to 6.
        QCOMPARE(shown, (QStringList{"key|Bob|Adams||||", "key|Ann|Lee|ann@example.com|Car|Customer|Dr",
                                     "key|Al|Lee|al@example.com|Van||",
                                     "key|Cy|Zed|cy@example.com|Truck|Friend|Mr"}));
        QCOMPARE(Control<QLabel>(&window, "StatusBar1_Panel2")->text(), QString("4"));
        // The first contact is the shown one.
        const qint64 first = folder.Db().Scalar("SELECT ID FROM Contacts WHERE LastName = 'Adams'").toLongLong();
        QCOMPARE(list->Key_At(1), "key" + QString::number(first));
        QCOMPARE(list->currentItem(), list->Row_At(1));
        QCOMPARE(Control<QLineEdit>(&window, "txtfirstname")->text(), QString("Bob"));
        // Names bold while events wait, in the highlight colour while new.
        QVERIFY(List_View::Is_Bold(list->Row_At(2), 1));
        QVERIFY(List_View::Is_Bold(list->Row_At(2), 2));
        QVERIFY(!List_View::Is_Bold(list->Row_At(3), 1));
        QCOMPARE(list->Row_At(4)->foreground(1), list->palette().brush(QPalette::Highlight));
        QCOMPARE(list->Row_At(3)->foreground(1), QBrush());
    }

    // 9500 contacts must arrive in more than one insertion, with the list viewport painted while
    // it holds some but not all rows. The final order and the sort by first name are checked
    // against orders computed outside the window.
    void many_contacts_come_in_slices_the_window_drawn_between()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Test_Clock clock;
        const int contacts = 9500;
        // Many equal names, some only in other letters, some without a name.
        folder.Db().Execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO Contacts (FirstName, LastName, Email, Pending_Events_To_Read) "
            "SELECT CASE WHEN i % 50 = 0 THEN NULL ELSE 'F' || (i % 7) END, "
            "CASE WHEN i % 3 = 0 THEN 'lee' WHEN i % 3 = 1 THEN 'Lee' WHEN i % 40 = 2 THEN NULL ELSE 'A' || (i % 11) END, "
            "'c' || i || '@example.com', i % 2 FROM n",
            {contacts});
        QStringList expected;
        // The expected order comes from SQLite's default binary collation: NULL last names first,
        // 'A…' and 'Lee' before lowercase 'lee', and ties in ID order.
        for (const QSqlRecord& row : folder.Db().Select("SELECT ID FROM Contacts ORDER BY LastName, ID"))
            expected << "key" + row.value(0).toString();
        Working_Folder here(folder.Folder());

        frmContactSystem window;
        auto* list = Control<List_View>(&window, "ListContacts");
        int insertions = 0;
        connect(list->model(), &QAbstractItemModel::rowsInserted, this, [&] { ++insertions; });
        bool drawn_part_full = false;
        Paint_Watch watch([&](QWidget* widget) {
            // Counts only a paint of the list's viewport made while the row count lies strictly
            // between 0 and the total.
            if (widget == list->viewport() && list->Row_Count() > 0 && list->Row_Count() < contacts)
                drawn_part_full = true;
        });
        QVERIFY(window.Start_Up());
        QVERIFY(insertions > 1);
        QVERIFY(drawn_part_full);
        QStringList keys;
        for (int i = 1; i <= list->Row_Count(); ++i)
            keys << list->Key_At(i);
        QCOMPARE(keys, expected);
        QCOMPARE(Control<QLabel>(&window, "StatusBar1_Panel2")->text(), QString::number(contacts));
        // The list was read beside the backup copy: the copy holds every contact,
        // and the start was stamped once the reading had ended.
        QCOMPARE(Database(folder.Path("databackup.mdb")).Scalar("SELECT COUNT(*) FROM Contacts").toInt(), contacts);
        QVERIFY(!folder.Db().Scalar("SELECT Backup_Date FROM Settings").isNull());
        QVERIFY(dialogs.messages.isEmpty());
        const QSqlRecord last = folder.Db().Select_First(
            "SELECT FirstName, LastName, Email, Pending_Events_To_Read FROM Contacts WHERE ID = ?",
            {expected.last().mid(3)});
        // The last row must show the fields and bold state of the contact with the last expected
        // key, and be bold exactly when its Pending_Events_To_Read is 1.
        List_Item* row = list->Row_At(contacts);
        QCOMPARE(row->text(1), last.value(0).toString());
        QCOMPARE(row->text(2), last.value(1).toString());
        QCOMPARE(row->text(3), last.value(2).toString());
        QCOMPARE(List_View::Is_Bold(row, 1), last.value(3).toInt() == 1);

        // Sorted by first name and filled again: the order the sort gives,
        // equal names in the list's own order.
        QList<QPair<QString, QString>> by_first;
        for (int i = 1; i <= list->Row_Count(); ++i)
            by_first << qMakePair(list->Row_At(i)->text(1), list->Key_At(i));
        // stable_sort on the shown first-name text keeps rows with equal names in the list's
        // current order. Rows with no first name show as empty text and sort to the front.
        std::stable_sort(by_first.begin(), by_first.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        QStringList sorted_keys;
        for (const auto& entry : by_first)
            sorted_keys << entry.second;
        list->Column_Sort(1);
        window.Refresh_Contact_List();
        keys.clear();
        for (int i = 1; i <= list->Row_Count(); ++i)
            keys << list->Key_At(i);
        QCOMPARE(keys, sorted_keys);
    }

    // A stored counter of 5 leads to a compaction and 2 does not. After the start the counter is 0
    // or counter + 1, for example 2 becomes 3.
    void a_compaction_says_what_it_does_data()
    {
        QTest::addColumn<int>("counter");
        QTest::addColumn<bool>("compacts");
        QTest::newRow("the sixth start") << 5 << true;
        QTest::newRow("another start") << 2 << false;
    }

    // The inode taken before the start shows whether the database file was replaced. Each paint of
    // a visible lblWorkNote records its text, whether the file was already replaced, and whether
    // the main window was up.
    void a_compaction_says_what_it_does()
    {
        QFETCH(int, counter);
        QFETCH(bool, compacts);
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Test_Clock clock;
        folder.Db().Execute("UPDATE Settings SET Compression_Counter = ?", {counter});
        Working_Folder here(folder.Folder());
        const ino_t before = Inode(folder.Database_File());

        frmContactSystem window;
        QStringList notes;
        bool swapped_when_noted = false;
        bool window_up_when_noted = false;
        Paint_Watch watch([&](QWidget* widget) {
            if (widget->objectName() != "lblWorkNote" || !widget->isVisible())
                return;
            notes << static_cast<QLabel*>(widget)->text();
            swapped_when_noted = Inode(folder.Database_File()) != before;
            window_up_when_noted = window.isVisible();
        });
        QVERIFY(window.Start_Up());
        // The label can be painted more than once, so repeats are dropped before the compare.
        notes.removeDuplicates();
        QCOMPARE(notes, compacts ? QStringList{"Compacting the database, please wait..."} : QStringList{});
        // Drawn while the compaction was still to come, and gone when it is done.
        QVERIFY(!swapped_when_noted);
        QVERIFY(!window_up_when_noted);
        QCOMPARE(Inode(folder.Database_File()) != before, compacts);
        QCOMPARE(folder.Db().Scalar("SELECT Compression_Counter FROM Settings").toInt(), compacts ? 0 : counter + 1);
        // No visible top-level window named Work_Note may remain once the start-up has returned.
        for (QWidget* top : QApplication::topLevelWidgets())
            QVERIFY(top->objectName() != "Work_Note" || !top->isVisible());
        QVERIFY(!dialogs.Shown("The database could not"));
    }

    // The named folder holds only Attachments, so the start-up asks for a database. The queued
    // answer is the test folder's database, which is taken without making a new file in the empty
    // folder.
    void no_database_one_chosen_elsewhere()
    {
        Temporary_Home home;
        Shipped_Database shipped;
        Test_Program_Folder folder;
        QTemporaryDir empty;
        QDir(empty.path()).mkpath("Attachments");
        Program_Folder_Sources sources(empty.path(), shipped.File());
        Scripted_Dialogs dialogs;
        Test_Clock clock;
        dialogs.file_answers << folder.Database_File();
        Working_Folder here(empty.path());

        frmContactSystem window;
        QVERIFY(window.Start_Up());
        QCOMPARE(dialogs.Texts().first(), QString("Cannot find the Main Database. Please select the database."));
        QVERIFY(!dialogs.Shown("No database has been entered"));
        // The program folder follows the chosen file, and so does the attachment store.
        QCOMPARE(G::Program_Folder, QFileInfo(folder.Database_File()).absolutePath() + "/");
        QCOMPARE(G::Database_Path, QFileInfo(folder.Database_File()).absoluteFilePath());
        QVERIFY(!QFileInfo::exists(QDir(empty.path()).filePath("data2000.mdb")));
    }

    void a_file_that_is_no_database_ends_with_a_message_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text") << QByteArray("this is not a database\n");
        QTest::newRow("empty") << QByteArray();
    }

    // Each row puts a file named data2000.mdb in the working folder: one holds plain text, the
    // other is empty and so holds none of the program's tables. Either way exactly one message,
    // naming the file and saying the program ends, is shown, and the window stays hidden.
    void a_file_that_is_no_database_ends_with_a_message()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QFile file(QDir(dir.path()).filePath("data2000.mdb"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        Scripted_Dialogs dialogs;
        Test_Clock clock;
        Reset_Process_State();
        Working_Folder here(dir.path());

        frmContactSystem window;
        QVERIFY(!window.Start_Up());
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages[0].text.contains("data2000.mdb"));
        QVERIFY(dialogs.messages[0].text.contains("The program ends."));
        QVERIFY(!window.isVisible());
    }

    void log_in_password_data()
    {
        QTest::addColumn<QStringList>("typed");      // typed and confirmed with OK, in turn
        QTest::addColumn<QString>("way_out");        // after them: "", "Cancel" or "close"
        QTest::addColumn<bool>("starts");
        QTest::addColumn<int>("invalid_messages");
        QTest::newRow("right") << QStringList{"Secret"} << "" << true << 0;
        // "secret" and "Secret " both fail, so case and a trailing blank matter. That row ends
        // with no way out given, so the callback leaves with Cancel.
        QTest::newRow("letter case and blanks count") << QStringList{"secret", "Secret "} << "" << false << 2;
        QTest::newRow("three wrong, then right")
            << QStringList{"x", "secret", "Secret ", "Secret"} << "" << true << 3;
        QTest::newRow("wrong, then Cancel") << QStringList{"nope"} << "Cancel" << false << 1;
        QTest::newRow("Cancel") << QStringList{} << "Cancel" << false << 0;
        QTest::newRow("close box") << QStringList{} << "close" << false << 0;
        QTest::newRow("destroyed from outside") << QStringList{} << "deleteLater" << false << 0;
        QTest::newRow("wrong, then destroyed") << QStringList{"nope"} << "deleteLater" << false << 1;
    }

    // The stored password is Secret. Each typed text is confirmed with OK while the dialog is
    // modal. The main window must still be hidden then, the dialog must mask its input, and each
    // invalid entry must give one message.
    void log_in_password()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, way_out);
        QFETCH(bool, starts);
        QFETCH(int, invalid_messages);
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Test_Clock clock;
        folder.Db().Execute("UPDATE Settings SET Furrowline_Password = 'Secret'");
        Working_Folder here(folder.Folder());

        bool main_window_seen = false;
        QStringList shown;   // what the box showed of each typed password
        frmContactSystem window;
        When_Modal_Shown([&](QWidget* modal) {
            auto* dialog = qobject_cast<frmPassword*>(modal);
            QVERIFY(dialog);
            main_window_seen = window.isVisible();
            auto* password = Control<QLineEdit>(dialog, "txtPassword");
            QCOMPARE(password->echoMode(), QLineEdit::Password);
            for (const QString& text : typed) {
                password->setText(text);
                // displayText is what the masked field shows, so it can be compared with one '*'
                // per typed character, for example seven for "Secret ".
                shown << password->displayText();
                Control<QPushButton>(dialog, "OK")->click();
            }
            if (way_out == "Cancel")
                Control<QPushButton>(dialog, "Cancel")->click();
            else if (way_out == "close")
                dialog->close();
            else if (way_out == "deleteLater")
                dialog->deleteLater();
            else if (dialog->isVisible())
                Control<QPushButton>(dialog, "Cancel")->click();   // nothing right was typed: leave as Cancel does
        });
        QCOMPARE(window.Start_Up(), starts);
        QVERIFY(!main_window_seen);
        QCOMPARE(window.isVisible(), starts);
        QCOMPARE(dialogs.Texts().count("The entered password is invalid."), invalid_messages);
        // The flag is set only when a right password was given, so it matches whether the start-up
        // went on.
        QCOMPARE(G::Password_Dialog_Answered, starts);
        QStringList masked;
        for (const QString& text : typed)
            masked << QString(text.size(), '*');
        QCOMPARE(shown, masked);
    }

    void unreadable_settings_show_the_help_page_and_end_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("way_out");   // of the help page: "Close" or "deleteLater"
        QTest::newRow("no settings row") << QStringList{"DELETE FROM Settings"} << "Close";
        QTest::newRow("no settings table") << QStringList{"DROP TABLE Settings"} << "Close";
        // CREATE TABLE AS copies the columns without their constraints, so the rebuilt Settings
        // accepts the NULL that the update writes.
        QTest::newRow("a null flag")
            << QStringList{"CREATE TABLE S2 AS SELECT * FROM Settings", "DROP TABLE Settings",
                           "ALTER TABLE S2 RENAME TO Settings",
                           "UPDATE Settings SET Delete_Remote_Email = NULL"}
            << "Close";
        QTest::newRow("help page destroyed from outside") << QStringList{"DELETE FROM Settings"} << "deleteLater";
    }

    void unreadable_settings_show_the_help_page_and_end()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, way_out);
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Test_Clock clock;
        for (const QString& statement : statements)
            folder.Db().Execute(statement);
        Working_Folder here(folder.Folder());
        QString shown;
        QUrl page;
        // Records the page the help browser opened and its text, then leaves by its Close button
        // or by deleting it from outside.
        When_Modal_Shown([&](QWidget* modal) {
            auto* help = qobject_cast<frmHelpBrowser*>(modal);
            QVERIFY(help);
            page = Control<QTextBrowser>(help, "WebBrowser1")->source();
            shown = Control<QTextBrowser>(help, "WebBrowser1")->toPlainText();
            if (way_out == "Close")
                Control<QPushButton>(help, "CloseHelp")->click();
            else
                help->deleteLater();
        });
        frmContactSystem window;
        QVERIFY(!window.Start_Up());
        // Exactly one message is shown, and the page must come from Help_Page_Url, not from a
        // network address.
        QCOMPARE(dialogs.Texts(), QStringList{"Your system is missing Microsoft's Data Access Libraries."});
        // The page ships with the program: no network, no web browser needed.
        QCOMPARE(page, Help_Page_Url("miss_mdac.htm"));
        QVERIFY(shown.startsWith("The settings cannot be loaded"));
        QVERIFY(!window.isVisible());
    }

    // The test folder's settings come with no password set, so no password dialog may appear and
    // the flag is still set.
    void no_password_no_dialog()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Test_Clock clock;
        Working_Folder here(folder.Folder());
        bool dialog_seen = false;
        QObject watch;
        When_Modal_Shown([&](QWidget* modal) {
            dialog_seen = qobject_cast<frmPassword*>(modal) != nullptr;
            // Any modal that does show is closed, so a wrong dialog cannot block the start-up.
            modal->close();
        }, 20, &watch);
        frmContactSystem window;
        QVERIFY(window.Start_Up());
        QVERIFY(!dialog_seen);
        QVERIFY(G::Password_Dialog_Answered);
    }

    // What a program ended part way through a posting left beside the store:
    // a copy whose row was stored moves in, any other goes.
    void the_start_clears_the_copies_left_waiting()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Test_Clock clock;
        const QString half = folder.Write_File("Attachments/.incoming/video.mp4", QByteArray(4096, 'v'));
        folder.Write_File("Attachments/.incoming/.qt_temp.Xy12", "part");
        folder.Write_File("Attachments/.incoming/offer.pdf", "PDF");
        folder.Db().Execute("INSERT INTO Outbox_Attachments (Outbox_ID, Attachment_Path, Attachment_Name) "
                            "VALUES (1, ?, 'offer.pdf')",
                            {folder.Path("Attachments/offer.pdf")});
        Working_Folder here(folder.Folder());
        frmContactSystem window;
        QVERIFY(window.Start_Up());
        QVERIFY(!QFileInfo::exists(half));
        QVERIFY(!QFileInfo::exists(folder.Path("Attachments/.incoming")));
        // QDir::Hidden is included so that a hidden leftover would also be listed.
        QCOMPARE(QDir(folder.Path("Attachments")).entryList(QDir::Files | QDir::Hidden), QStringList{"offer.pdf"});
    }

    // Exit or the close box while the start-up still runs: it ends after the
    // wait under way, with no mail fetched, and so does the program.
    void exit_while_the_start_up_runs_ends_it_data()
    {
        QTest::addColumn<double>("pause");     // the pause in which the user acts
        QTest::addColumn<QString>("how");
        QTest::newRow("Exit in the pause before the fetch") << 1.0 << "Exit";
        QTest::newRow("the close box in the pause before the fetch") << 1.0 << "close box";
        QTest::newRow("Exit in the fetch window's wait") << 2.0 << "Exit";
    }

    // Exit or close acts during the pause of the given length. The start-up must return false,
    // leave no window visible, file no mail, and show only the empty-group message.
    // End_Program_On_Close makes closing the window end the program.
    void exit_while_the_start_up_runs_ends_it()
    {
        QFETCH(double, pause);
        QFETCH(QString, how);
        Test_Program_Folder folder;
        Test_Maildir maildir;
        maildir.Deliver("plain.eml");
        Scripted_Dialogs dialogs;
        frmContactSystem window;
        window.End_Program_On_Close = true;
        // The offscreen platform binds no key to Quit; the Linux desktops bind Ctrl+Q.
        auto* exit = Control<QAction>(&window, "Exit_Main_Routine");
        // A shortcut is set only when the platform gave none, so a platform binding is kept.
        if (exit->shortcut().isEmpty())
            exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
        QString acted_on;
        Clock_With_Act clock(pause, [&] {
            // The keys go to the window the user is in: the main window, or the fetch window over it.
            QWidget* active = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : &window;
            acted_on = active->objectName().isEmpty() ? active->windowTitle() : active->objectName();
            if (how == "Exit") {
                active->activateWindow();
                // The key is sent only once the window is active; otherwise the shortcut would not
                // reach it.
                if (QTest::qWaitForWindowActive(active))
                    QTest::keyClick(active, Qt::Key_Q, Qt::ControlModifier);
            }
            else
                window.close();
        });
        Working_Folder here(folder.Folder());
        QVERIFY(!window.Start_Up());
        // The name recorded shows which window the act reached: the main window in the first
        // pause, the fetch window by its title in the second.
        QCOMPARE(acted_on, pause == 1.0 ? QString("frmContactSystem") : QString("Integrating E-mail"));
        QVERIFY(!window.isVisible());
        for (QWidget* top : QApplication::topLevelWidgets())
            QVERIFY2(!top->isVisible(), qPrintable(top->objectName() + " " + top->windowTitle()));
        // The fetch after the wait was left out.
        QCOMPARE(folder.Db().Scalar("SELECT count(*) FROM NewEmails").toInt(), 0);
        // Nothing said but the empty group.
        QCOMPARE(dialogs.Texts(), QStringList{"There are no contacts for this selection"});
    }
};

WINDOW_TEST_MAIN(tst_start_up)
#include "tst_start_up.moc"
