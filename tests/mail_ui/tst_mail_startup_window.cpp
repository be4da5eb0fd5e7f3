// The start-up fetch window files the mail once and closes itself.

#include <QLabel>
#include <QTimer>
#include <QtTest>

#include "mail/Mapi_Fetch.h"
#include "mail/ui/frmMAPI_Get_Email.h"
#include "tests/support/Find_Control.h"
#include "tests/support/Recording_Main_Window.h"
#include "tests/support/Test_Maildir.h"
#include "tests/support/Test_Support.h"

// Each slot builds its fixtures as locals, so each test starts from its own program folder, clock,
// scripted dialogs and mail store.
class tst_mail_startup_window : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void waits_fetches_once_and_closes()
    {
        Test_Program_Folder folder;
        Test_Maildir maildir;
        Test_Clock clock;
        Scripted_Dialogs dialogs;
        // Two messages are in the store before the window exists, so the one fetch the window
        // makes must file both of them into NewEmails.
        maildir.Deliver("plain.eml");
        maildir.Deliver("alternative.eml");
        frmMAPI_Get_Email window;
        QCOMPARE(window.windowTitle(), QString("Integrating E-mail"));
        QCOMPARE(Control<QLabel>(&window, "Label1")->text(), QString("Wait While Integrating E-Mails"));
        // Activated again while it waits: still one fetch.
        QTimer::singleShot(0, &window, [&] { window.Form_Activate(); });
        // exec() runs the window's own event loop, and the queued Form_Activate call fires inside
        // it; exec() only returns once the window has closed itself.
        const int result = window.exec();
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(window.Fetch_Done());
        // The wait is read from the test clock's paused_seconds, so the window must have asked for
        // two seconds of pause or more in all.
        QVERIFY(clock.paused_seconds >= 2);
        Database db = folder.Db();
        QCOMPARE(db.Scalar("SELECT count(*) FROM NewEmails").toInt(), 2);
        // MAPISession1 must report a nonzero SessionID once the fetch has run.
        QVERIFY(MAPISession1().SessionID() != 0);
        QVERIFY(dialogs.messages.isEmpty());
    }

    void an_unreadable_store_is_reported_and_the_window_closes()
    {
        Test_Program_Folder folder;
        Test_Clock clock;
        Scripted_Dialogs dialogs;
        Recording_Main_Window main_window;
        QTemporaryDir dir;
        // MAILDIR names a path inside an empty temporary folder that is never created, so the
        // window meets a store that does not exist.
        qputenv("MAILDIR", QFile::encodeName(dir.filePath("none")));
        frmMAPI_Get_Email window;
        QCOMPARE(window.exec(), int(QDialog::Accepted));
        // Said on the status bar, not in a box at every start.
        QVERIFY(dialogs.messages.isEmpty());
        // Only the fixed prefix of status panel 5 is compared, because the text goes on with the
        // path of the missing store.
        QVERIFY(main_window.panels.value(5).startsWith("No incoming mail: There is no mail store at "));
        qunsetenv("MAILDIR");
    }
};

QTEST_MAIN(tst_mail_startup_window)
#include "tst_mail_startup_window.moc"
