// The settings dialog: every page's fields round trip through the settings
// row and into the settings in use, only changed fields are written, the
// password change, and the invalid search strings.

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include "core/GlobalVariables.h"
#include "core/Password.h"
#include "core/Settings.h"
#include "planning/Administration_Windows.h"
#include "planning/frmSetupForm.h"
#include "platform/Dialogs.h"
#include "tests/support/Find_Control.h"
#include "tests/support/Test_Support.h"
#include "tests/support/Window_Test_Main.h"

namespace G = GlobalVariables;

namespace {

// This is the success text of the password Apply. The password tests compare the shown message
// with it to tell a change that was made from one that was refused.
const QString Password_Changed = "The new password has been successfully entered.";

// One text setting: field is both the Settings column and the box name after its "txt" prefix.
struct Text_Setting {
    const char* field;
    const char* typed;   // keys typed into the empty box
    const char* stored;  // what the row holds then
};

// Each row is typed into an emptied box. Only Owner_Phone is stored differently, because ten
// digits take the mask's form "(555)123-4567". Owner_Lastname holds both kinds of quote mark, so
// the write must keep them unchanged.
const Text_Setting Texts[] = {
    {"Owner_Firstname", "Anna", "Anna"},
    {"Owner_Lastname", "O'Hara \"AJ\"", "O'Hara \"AJ\""},
    {"Owner_Address", "1 Main St", "1 Main St"},
    {"Owner_City", "Springfield", "Springfield"},
    {"Owner_State", "IL", "IL"},
    {"Owner_Zip", "62701", "62701"},
    {"Owner_Phone", "5551234567", "(555)123-4567"},
    {"SMTP_Server", "127.0.0.1", "127.0.0.1"},
    {"DefaultEmailName", "Anna Sales", "Anna Sales"},
    {"DefaultEmailAddress", "anna@example.com", "anna@example.com"},
    {"DefaultContactName", "Customer", "Customer"},
    {"Cc_Address", "copy@example.com", "copy@example.com"},
    {"Email_Check_Time", "15", "15"},
    {"Backup_Dir", "/tmp/backups", "/tmp/backups"},
};

// The round trip clicks each check box once and expects 1, so each must start unchecked in a fresh
// test folder.
const char* const Flags[] = {
    "Automatically_Send_Emails", "AutoSend_Birthdate_Emails", "Confirm_Email_Deletes",
    "Delete_Remote_Email", "Enabled_Cc_Redirection", "Auto_Check_Emails",
    "Check_For_Junk_Emails", "Check_For_Bad_Names",
};

// The settings in use that follow each field the dialog shows.
QVariant Copy_Of(const QString& field)
{
    // The map is built afresh on each call, so it reads Current_Settings at that moment. Fields
    // not listed, such as the Owner ones and Email_Check_Time, yield an invalid QVariant. Callers
    // test for that to skip the in-use check.
    const QHash<QString, QVariant> copies = {
        {"SMTP_Server", Current_Settings().SMTP_Server},
        {"DefaultEmailName", Current_Settings().DefaultEmailName},
        {"DefaultEmailAddress", Current_Settings().DefaultEmailAddress},
        {"DefaultContactName", Current_Settings().DefaultContactName},
        {"Cc_Address", Current_Settings().Cc_Address},
        {"Backup_Dir", Current_Settings().Backup_Dir},
        {"Automatically_Send_Emails", Current_Settings().Automatically_Send_Emails},
        {"AutoSend_Birthdate_Emails", Current_Settings().AutoSend_Birthdate_Emails},
        {"Confirm_Email_Deletes", Current_Settings().Confirm_Email_Deletes},
        {"Delete_Remote_Email", Current_Settings().Delete_Remote_Email},
        {"Enabled_Cc_Redirection", Current_Settings().Enabled_Cc_Redirection},
        {"Auto_Check_Emails", Current_Settings().Auto_Check_Emails},
        {"Check_For_Junk_Emails", Current_Settings().Check_For_Junk_Emails},
        {"Check_For_Bad_Names", Current_Settings().Check_For_Bad_Names},
    };
    return copies.value(field);
}

// Finds the line edit named "txt" plus the field. If it is absent, qFatal stops the whole run, so
// a renamed box fails at once and not as a null dereference later.
QLineEdit* Box(QWidget& dialog, const QString& field)
{
    auto* box = dialog.findChild<QLineEdit*>("txt" + field);
    if (!box)
        qFatal("no box for %s", qPrintable(field));
    return box;
}

// Same as Box, for check boxes named "chk" plus the field.
QCheckBox* Check(QWidget& dialog, const QString& field)
{
    auto* box = dialog.findChild<QCheckBox*>("chk" + field);
    if (!box)
        qFatal("no check box for %s", qPrintable(field));
    return box;
}

// Returns the TabStrip1 page that holds the control, or null when it is on none. The window must
// have a TabStrip1 tab widget, and each page is tested by ancestry.
QWidget* Page_Of(QWidget* control)
{
    auto* tabs = control->window()->findChild<QTabWidget*>("TabStrip1");
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(control))
            return tabs->widget(i);
    return nullptr;
}

// Shows the control's page, as the user's tab click does.
void Show_Page_Of(QWidget* control)
{
    auto* tabs = control->window()->findChild<QTabWidget*>("TabStrip1");
    tabs->setCurrentWidget(Page_Of(control));
    // A QVERIFY failing inside a void helper only returns from the helper. The test is still
    // marked failed, but its caller goes on running.
    QVERIFY(control->isVisible());
}

// Shows the control's page, then selects all and deletes, so the keys replace the old text rather
// than add to it. An empty keys string just leaves the box empty, which the clearing pass relies
// on.
void Type_Into(QLineEdit* box, const QString& keys)
{
    Show_Page_Of(box);
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, keys);
}

// "Close" clicks the button, "Escape" presses the key, and any other string calls close(), as the
// title bar box does. Each way must leave the dialog hidden.
void Close_Dialog(frmSetupForm& dialog, const QString& way)
{
    if (way == "Close")
        QTest::mouseClick(Control<QPushButton>(&dialog, "CloseSettings"), Qt::LeftButton);
    else if (way == "Escape")
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else
        dialog.close();
    QVERIFY(!dialog.isVisible());
}

// Settings is read as a single row; only the first row is returned.
QSqlRecord Settings_Row(const Test_Program_Folder& folder)
{
    return folder.Db().Select_First("SELECT * FROM Settings");
}

// Ordering by rowid gives insertion order, which the expected lists follow.
QStringList Search_Strings(const Test_Program_Folder& folder)
{
    QStringList texts;
    for (const QSqlRecord& row :
         folder.Db().Select("SELECT Subject_Search_String FROM InvalidSearchStrings ORDER BY rowid"))
        texts << row.value(0).toString();
    return texts;
}

// Collects the list widget's texts in row order, so they can be compared with the table.
QStringList List_Texts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

} // namespace

class tst_setup_form : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Checks the state on opening: the title, six pages, the user settings page current, and focus
    // in the first name box.
    void opens_on_user_settings()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        frmSetupForm dialog;
        dialog.show();
        // The compared title and tab text keep their trailing blank, so they must match exactly.
        QCOMPARE(dialog.windowTitle(), QString("Brackenlead for Windows Settings "));
        auto* pages = Control<QTabWidget>(&dialog, "TabStrip1");
        QCOMPARE(pages->count(), 6);
        QCOMPARE(pages->currentWidget(), Control<QWidget>(&dialog, "frameUser_Settings"));
        QCOMPARE(pages->tabText(1), QString("E-Mail "));
        QCOMPARE(pages->tabToolTip(5), QString("Invalid E-Mail Search Strings"));
        QCOMPARE(dialog.focusWidget(), Box(dialog, "Owner_Firstname"));
        QVERIFY(dialogs.messages.isEmpty());
    }

    // The menu's dialog destroyed from outside while it waits ends its wait.
    void the_dialog_destroyed_from_outside_ends_its_wait()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        bool seen = false;
        // Show_Setup_Form blocks while its dialog waits, so a 10 ms timer polls from inside that
        // wait. Once a modal frmSetupForm appears, the lambda stops and frees the timer, sets seen
        // and schedules the dialog's deletion. That deletion must end the wait for Show_Setup_Form
        // to return.
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, &seen] {
            auto* dialog = qobject_cast<frmSetupForm*>(QApplication::activeModalWidget());
            // Ticks before the dialog is shown do nothing.
            if (!dialog)
                return;
            timer->stop();
            timer->deleteLater();
            seen = true;
            dialog->deleteLater();
        });
        timer->start();
        Show_Setup_Form();
        // seen proves the dialog appeared before the call returned, and no modal widget may remain
        // afterwards.
        QVERIFY(seen);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void every_page_round_trips_data()
    {
        // Each row closes the dialog a different way, so all three must save alike.
        QTest::addColumn<QString>("way");
        QTest::newRow("Close") << "Close";
        QTest::newRow("close box") << "close box";
        QTest::newRow("Escape") << "Escape";
    }

    // What is typed on every page reaches the row and, at once, the settings
    // in use; the next opening shows it; clearing it all goes back the same way.
    void every_page_round_trips()
    {
        QFETCH(QString, way);
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        // Settings are loaded first, so the settings in use start from the row.
        QVERIFY(Load_Settings());
        {
            frmSetupForm dialog;
            dialog.show();
            for (const Text_Setting& text : Texts)
                Type_Into(Box(dialog, text.field), text.typed);
            for (const char* flag : Flags) {
                Show_Page_Of(Check(dialog, flag));
                QTest::mouseClick(Check(dialog, flag), Qt::LeftButton, {},
                                  QPoint(8, Check(dialog, flag)->height() / 2));
            }
            // Closing saves. The dialog is destroyed at the end of the scope, before the row is
            // read.
            Close_Dialog(dialog, way);
        }
        QSqlRecord row = Settings_Row(folder);
        for (const Text_Setting& text : Texts) {
            // Every field is checked in the row, and also in the settings in use where Copy_Of
            // lists it.
            QCOMPARE(row.value(text.field).toString(), QString(text.stored));
            if (Copy_Of(text.field).isValid())
                QCOMPARE(Copy_Of(text.field).toString(), QString(text.stored));
        }
        for (const char* flag : Flags) {
            QCOMPARE(row.value(flag).toInt(), 1);
            QCOMPARE(Copy_Of(flag).toBool(), true);
        }

        {
            // A second dialog must show the stored values, e.g. Owner_Phone as "(555)123-4567".
            // Each box is then emptied and each flag turned off.
            frmSetupForm dialog;
            dialog.show();
            for (const Text_Setting& text : Texts) {
                QCOMPARE(Box(dialog, text.field)->text(), QString(text.stored));
                Type_Into(Box(dialog, text.field), "");
            }
            for (const char* flag : Flags) {
                QVERIFY(Check(dialog, flag)->isChecked());
                Show_Page_Of(Check(dialog, flag));
                // Space on the focused check box unchecks it, a different path from the mouse
                // click of the first pass.
                QTest::keyClick(Check(dialog, flag), Qt::Key_Space);
            }
            Close_Dialog(dialog, way);
        }
        row = Settings_Row(folder);
        for (const Text_Setting& text : Texts) {
            // Each cleared box reads back as empty text, both in the row and in use.
            QCOMPARE(row.value(text.field).toString(), QString(""));
            if (Copy_Of(text.field).isValid())
                QCOMPARE(Copy_Of(text.field).toString(), QString(""));
        }
        for (const char* flag : Flags) {
            QCOMPARE(row.value(flag).toInt(), 0);
            QCOMPARE(Copy_Of(flag).toBool(), false);
        }
        QVERIFY(dialogs.messages.isEmpty());
    }

    // Columns the dialog does not show, and shown fields the user left alone,
    // keep what was written while it was open: the password's Apply, the backup.
    void closing_writes_only_changed_fields()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        // This sets columns the dialog does not show and an Owner_City value, so the test can see
        // which columns the close rewrites.
        folder.Db().Execute("UPDATE Settings SET Admin_Password = 'admin', Translate_Product_Aliases = 1, "
                            "Backup_Date = '2026-12-01 08:00:00', Compression_Counter = 4, "
                            "Owner_City = 'Old Town'");
        QVERIFY(Load_Settings());
        frmSetupForm dialog;
        dialog.show();
        // SMTP_Server is the only shown field edited.
        Type_Into(Box(dialog, "SMTP_Server"), "mail.example.com");
        Show_Page_Of(Control<QLineEdit>(&dialog, "txtNewPassword"));
        QTest::keyClicks(Control<QLineEdit>(&dialog, "txtNewPassword"), "Fresh1");
        QTest::keyClicks(Control<QLineEdit>(&dialog, "txtRetype_Password"), "Fresh1");
        // Apply writes the password at once, while the dialog is still open.
        QTest::mouseClick(Control<QPushButton>(&dialog, "Apply_Changes"), Qt::LeftButton);
        QCOMPARE(dialogs.Texts(), QStringList{"The new password has been successfully entered."});
        // Another writer while the dialog is open.
        folder.Db().Execute("UPDATE Settings SET Owner_City = 'New Town', Compression_Counter = 5");
        // The close must write only SMTP_Server, so the outside changes to Owner_City and
        // Compression_Counter survive, and the columns the dialog does not show keep their values.
        Close_Dialog(dialog, "Close");

        const QSqlRecord row = Settings_Row(folder);
        QCOMPARE(row.value("SMTP_Server").toString(), QString("mail.example.com"));
        QCOMPARE(Current_Settings().SMTP_Server, QString("mail.example.com"));
        // The row holds a form of the password that Password_Matches accepts for "Fresh1", and the
        // in-use copy equals it.
        QVERIFY(Password_Matches("Fresh1", row.value("Furrowline_Password").toString()));
        QCOMPARE(Current_Settings().Furrowline_Password, row.value("Furrowline_Password").toString());
        // "New Town", not "Old Town": the city the dialog loaded but never edited is not written
        // back.
        QCOMPARE(row.value("Owner_City").toString(), QString("New Town"));
        QCOMPARE(row.value("Admin_Password").toString(), QString("admin"));
        QCOMPARE(row.value("Translate_Product_Aliases").toInt(), 1);
        QCOMPARE(row.value("Backup_Date").toString(), QString("2026-12-01 08:00:00"));
        QCOMPARE(row.value("Compression_Counter").toInt(), 5);
    }

    // A stored value the phone mask cannot show is kept unless the user edits it.
    void unedited_phone_keeps_its_stored_text()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        // The stored phone is not in the mask's form, and only the city is edited, so the phone
        // must reach the row unchanged.
        folder.Db().Execute("UPDATE Settings SET Owner_Phone = '+44 20 7946 0958'");
        frmSetupForm dialog;
        dialog.show();
        Type_Into(Box(dialog, "Owner_City"), "Leeds");
        Close_Dialog(dialog, "Close");
        QCOMPARE(Settings_Row(folder).value("Owner_Phone").toString(), QString("+44 20 7946 0958"));
    }

    void phone_keeps_every_typed_digit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");   // and shown once the box is left
        // Ten digits with only brackets, dashes or blanks around them become the mask's form. For
        // example, "555 123 4567" keeps the digits 5551234567 and is stored as "(555)123-4567".
        // Any other digit count, a plus sign or an extension is kept as typed. Marks with no digit
        // are stored as "".
        QTest::newRow("ten digits") << "5551234567" << "(555)123-4567";
        QTest::newRow("in the mask's form") << "(555)123-4567" << "(555)123-4567";
        QTest::newRow("with dashes") << "555-123-4567" << "(555)123-4567";
        QTest::newRow("with blanks") << "555 123 4567" << "(555)123-4567";
        QTest::newRow("country code") << "+49301234567" << "+49301234567";
        QTest::newRow("country code, blanks") << "+44 20 7946 0958" << "+44 20 7946 0958";
        QTest::newRow("eleven digits") << "15551234567" << "15551234567";
        QTest::newRow("fifteen digits") << "004930123456789" << "004930123456789";
        QTest::newRow("seven digits") << "555-0104" << "555-0104";
        QTest::newRow("extension") << "555-123-4567 x12" << "555-123-4567 x12";
        QTest::newRow("marks only") << "()-" << "";
    }

    // Typed digits are never dropped: ten of them take the mask's form, any
    // other number is kept as typed.
    void phone_keeps_every_typed_digit()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        {
            frmSetupForm dialog;
            dialog.show();
            // The window must be active for Tab to move focus out of the box.
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            QLineEdit* phone = Box(dialog, "Owner_Phone");
            Type_Into(phone, typed);
            // While typing, the text is not reformatted.
            QCOMPARE(phone->text(), typed);
            QTest::keyClick(phone, Qt::Key_Tab);   // leaves the box
            // The box is reformatted only once focus leaves it.
            QCOMPARE(phone->text(), stored);
            Close_Dialog(dialog, "Close");
        }
        // The row holds the reformatted text, and reopening the dialog shows it.
        QCOMPARE(Settings_Row(folder).value("Owner_Phone").toString(), stored);
        frmSetupForm dialog;
        dialog.show();
        QCOMPARE(Box(dialog, "Owner_Phone")->text(), stored);
        QVERIFY(dialogs.messages.isEmpty());
    }

    void failed_save_reverts_and_closes()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        QVERIFY(Load_Settings());
        frmSetupForm dialog;
        dialog.show();
        Type_Into(Box(dialog, "SMTP_Server"), "mail.example.com");
        // RAISE(ABORT) makes every UPDATE on Settings fail. The trigger is created after the
        // typing, so only the write on close is refused.
        folder.Db().Execute("CREATE TRIGGER refuse BEFORE UPDATE ON Settings "
                            "BEGIN SELECT RAISE(ABORT, 'read only'); END");
        Close_Dialog(dialog, "Close");
        QCOMPARE(dialogs.Texts(),
                 QStringList{"Error Updating Settings. Reverting back to old settings."});
        // After the failed write, the row and the settings in use both keep their earlier
        // SMTP_Server value.
        QCOMPARE(Settings_Row(folder).value("SMTP_Server").toString(), QString("NetSMTPServer"));
        QCOMPARE(Current_Settings().SMTP_Server, QString("NetSMTPServer"));
    }

    void password_change_data()
    {
        QTest::addColumn<QString>("stored");      // the password set before
        QTest::addColumn<bool>("in_clear");       // kept in clear by an older database
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("retyped");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("password_after");

        const QString done = Password_Changed;
        const QString retype = "The new password does not match the retyped password";
        const QString wrong = "The current password does not match the password currently being used.";
        // Compares are case sensitive. The retype is checked before the current password, as
        // "retype checked first" shows: a wrong current plus a mismatched retype gives the retype
        // message. An empty current passes only when none is set. An empty new password is
        // accepted and leaves an empty password.
        QTest::newRow("right current") << "Old1" << false << "Old1" << "New1" << "New1" << done << "New1";
        QTest::newRow("wrong current") << "Old1" << false << "Old2" << "New1" << "New1" << wrong << "Old1";
        QTest::newRow("current in other case") << "Old1" << false << "old1" << "New1" << "New1" << wrong << "Old1";
        QTest::newRow("retype differs in case") << "Old1" << false << "Old1" << "New1" << "new1" << retype << "Old1";
        QTest::newRow("retype checked first") << "Old1" << false << "Old2" << "New1" << "New2" << retype << "Old1";
        QTest::newRow("none set, empty current") << "" << false << "" << "First" << "First" << done << "First";
        QTest::newRow("one set, empty current") << "Old1" << false << "" << "New1" << "New1" << wrong << "Old1";
        QTest::newRow("empty new removes log-in") << "Old1" << false << "Old1" << "" << "" << done << "";
        QTest::newRow("kept in clear") << "Old1" << true << "Old1" << "New1" << "New1" << done << "New1";
    }

    void password_change()
    {
        QFETCH(QString, stored);
        QFETCH(bool, in_clear);
        QFETCH(QString, current);
        QFETCH(QString, fresh);
        QFETCH(QString, retyped);
        QFETCH(QString, message);
        QFETCH(QString, password_after);
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        // The earlier password is bound as a parameter, either in clear or hashed, as in_clear
        // chooses.
        folder.Db().Execute("UPDATE Settings SET Furrowline_Password = ?",
                            {in_clear ? stored : Password_Hash(stored)});
        QVERIFY(Load_Settings());
        // before is the in-use value, which a refused change must leave as it is.
        const QString before = Current_Settings().Furrowline_Password;

        frmSetupForm dialog;
        dialog.show();
        auto* current_box = Control<QLineEdit>(&dialog, "txtCurrent_Password");
        auto* new_box = Control<QLineEdit>(&dialog, "txtNewPassword");
        Show_Page_Of(current_box);
        // The new password box masks what is typed.
        QCOMPARE(new_box->echoMode(), QLineEdit::Password);
        QTest::keyClicks(current_box, current);
        QTest::keyClicks(new_box, fresh);
        QTest::keyClicks(Control<QLineEdit>(&dialog, "txtRetype_Password"), retyped);
        // Space on the focused Apply button presses it.
        QTest::keyClick(Control<QPushButton>(&dialog, "Apply_Changes"), Qt::Key_Space);
        QCOMPARE(dialogs.Texts(), QStringList{message});
        // The boxes keep their text.
        QCOMPARE(new_box->text(), fresh);

        const QString after = Settings_Row(folder).value("Furrowline_Password").toString();
        QCOMPARE(Current_Settings().Furrowline_Password, after);
        QVERIFY(Password_Matches(password_after, after));
        // A refused change leaves the row as it was, even in its clear form. A change that was
        // made stores a hashed value that does not contain the plain text.
        if (message != Password_Changed) {
            QCOMPARE(after, before);
        } else {
            QVERIFY(Password_Is_Hashed(after));
            QVERIFY(password_after.isEmpty() ? after.isEmpty() : !after.contains(password_after));
        }
        // Closing through the close box does not rewrite the password applied before.
        Close_Dialog(dialog, "close box");
        QCOMPARE(Settings_Row(folder).value("Furrowline_Password").toString(), after);
    }

    void enter_applies_the_password_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("old") << "txtCurrent_Password";
        QTest::newRow("new") << "txtNewPassword";
        QTest::newRow("retyped") << "txtRetype_Password";
    }

    // Enter in a box of the password page applies the password, as "Apply"
    // does; on the other pages it does nothing.
    void enter_applies_the_password()
    {
        QFETCH(QString, box);
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        QVERIFY(Load_Settings());
        frmSetupForm dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Return in a box on another page shows no message and does not close the dialog.
        QTest::keyClick(Box(dialog, "Owner_City"), Qt::Key_Return);
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY(dialog.isVisible());

        Show_Page_Of(Control<QLineEdit>(&dialog, "txtNewPassword"));
        QTest::keyClicks(Control<QLineEdit>(&dialog, "txtNewPassword"), "Fresh1");
        QTest::keyClicks(Control<QLineEdit>(&dialog, "txtRetype_Password"), "Fresh1");
        QLineEdit* pressed = dialog.findChild<QLineEdit*>(box);
        pressed->setFocus();
        // Return in any of the three password boxes applies the change as the button does, and the
        // dialog stays open.
        QTest::keyClick(pressed, Qt::Key_Return);
        QCOMPARE(dialogs.Texts(), QStringList{Password_Changed});
        QVERIFY(dialog.isVisible());
        QVERIFY(Password_Matches("Fresh1", Settings_Row(folder).value("Furrowline_Password").toString()));
    }

    // Strings are added as typed (a second copy too); an empty or blank
    // answer adds nothing; Delete takes every row of the selected text, in
    // its letter case.
    void invalid_search_strings()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        // A lower-case string already in the table, used to show that Delete matches letter case.
        folder.Db().Execute("INSERT INTO InvalidSearchStrings (Subject_Search_String) VALUES ('on behalf of')");
        frmSetupForm dialog;
        dialog.show();
        auto* list = Control<QListWidget>(&dialog, "lstEmail_Search_Strings");
        auto* delete_button = Control<QPushButton>(&dialog, "Delete_Search");
        Show_Page_Of(list);
        // The first row is selected when the page is shown.
        QCOMPARE(list->currentRow(), 0);

        // There are five answers for five Add clicks. The empty and the blank answer add nothing,
        // and the repeated "On Behalf Of" is added a second time.
        dialogs.input_answers = {"On Behalf Of", "", "   ", "Fwd: \"lead\"", "On Behalf Of"};
        for (int i = 0; i < 5; ++i)
            QTest::mouseClick(Control<QPushButton>(&dialog, "Add_Search_String"), Qt::LeftButton);
        QCOMPARE(dialogs.input_prompts.count("Enter the search string:"), 5);
        const QStringList all = {"on behalf of", "On Behalf Of", "Fwd: \"lead\"", "On Behalf Of"};
        QCOMPARE(Search_Strings(folder), all);
        QCOMPARE(List_Texts(list), all);

        // The second entry and its twin; the first differs in letter case only.
        list->setCurrentRow(1);
        dialogs.answers = {vbCancel};
        QTest::mouseClick(delete_button, Qt::LeftButton);
        QCOMPARE(Search_Strings(folder), all);
        dialogs.answers = {vbOK};
        // OK deletes both "On Behalf Of" rows but keeps "on behalf of", since the match keeps
        // letter case.
        QTest::mouseClick(delete_button, Qt::LeftButton);
        QCOMPARE(dialogs.messages.last().text, QString("Do you want to Delete On Behalf Of?"));
        QCOMPARE(dialogs.messages.last().title, QString("Delete Search String"));
        // The low four bits of the style hold the button set, here OK and Cancel.
        QCOMPARE(dialogs.messages.last().style & 0x0F, int(vbOKCancel));
        const QStringList left = {"on behalf of", "Fwd: \"lead\""};
        QCOMPARE(Search_Strings(folder), left);
        QCOMPARE(List_Texts(list), left);
        // After a delete, the selection moves back to the first row.
        QCOMPARE(list->currentRow(), 0);

        list->setCurrentRow(1);
        // Two more clicks empty the table, and with the list empty the Delete button is disabled.
        QTest::mouseClick(delete_button, Qt::LeftButton);
        QTest::mouseClick(delete_button, Qt::LeftButton);
        QCOMPARE(Search_Strings(folder), QStringList{});
        QVERIFY(!delete_button->isEnabled());
    }
};

WINDOW_TEST_MAIN(tst_setup_form)
#include "tst_setup_form.moc"
