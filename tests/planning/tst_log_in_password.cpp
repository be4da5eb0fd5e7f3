// The stored log-in password: a salted hash that the log-in compares with,
// and a password an older database kept in clear, hashed at its first log-in.

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "core/GlobalVariables.h"
#include "core/Password.h"
#include "core/Settings.h"
#include "planning/frmPassword.h"
#include "tests/support/Find_Control.h"
#include "tests/support/Test_Support.h"
#include "tests/support/Window_Test_Main.h"

namespace G = GlobalVariables;

// Checks the stored-password helpers directly and then through frmPassword, with the Settings row
// written before the dialog opens and read back after it closes.
class tst_log_in_password : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the password stored, the text typed and whether they must match. The
    // comparison is exact, so letter case and a trailing blank both refuse. An empty password
    // still hashes, and only empty text matches it.
    void hash_matches_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        QTest::newRow("same") << "Secret" << "Secret" << true;
        QTest::newRow("other case") << "Secret" << "secret" << false;
        QTest::newRow("trailing blank") << "Secret" << "Secret " << false;
        QTest::newRow("empty typed") << "Secret" << "" << false;
        QTest::newRow("non-ASCII") << "Grüße€" << "Grüße€" << true;
        QTest::newRow("dollar signs") << "a$b$c" << "a$b$c" << true;
        QTest::newRow("no password, empty typed") << "" << "" << true;
        QTest::newRow("no password, something typed") << "" << "x" << false;
    }

    void hash_matches()
    {
        QFETCH(QString, password);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        const QString stored = Password_Hash(password);
        QVERIFY(Password_Is_Hashed(stored));
        // An empty password gives an empty stored value, which Password_Is_Hashed must still
        // accept; any other password gives a non-empty one.
        QCOMPARE(stored.isEmpty(), password.isEmpty());
        // The clear text must not appear anywhere inside its own hash.
        if (!password.isEmpty())
            QVERIFY(!stored.contains(password));
        QCOMPARE(Password_Matches(typed, stored), matches);
    }

    void hashes_are_salted()
    {
        // Two hashes of one password must differ, yet each must match it, so the matching has to
        // take what it needs from the stored string itself.
        const QString first = Password_Hash("Secret");
        const QString second = Password_Hash("Secret");
        QVERIFY(first != second);
        QVERIFY(Password_Matches("Secret", first));
        QVERIFY(Password_Matches("Secret", second));
        // A hash altered in the database matches nothing.
        QString altered = first;
        // Always changes the third character from the end: an 'A' becomes 'B', and anything else
        // becomes 'A'.
        altered[altered.size() - 3] = altered[altered.size() - 3] == 'A' ? 'B' : 'A';
        QVERIFY(!Password_Matches("Secret", altered));
    }

    // in_clear stores plain "Secret" rather than its hash. typed is the sequence entered, and
    // refused is how many of those entries the dialog turns down before the last one is accepted.
    void log_in_data()
    {
        QTest::addColumn<bool>("in_clear");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<int>("refused");
        QTest::newRow("hash, right at once") << false << QStringList{"Secret"} << 0;
        QTest::newRow("hash, three wrong then right")
            << false << QStringList{"secret", "Secret ", "", "Secret"} << 3;
        QTest::newRow("in clear, wrong then right") << true << QStringList{"SECRET", "Secret"} << 1;
    }

    void log_in()
    {
        QFETCH(bool, in_clear);
        QFETCH(QStringList, typed);
        QFETCH(int, refused);
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        // The Settings row is written before Load_Settings so that the loaded settings carry this
        // password.
        folder.Db().Execute("UPDATE Settings SET Furrowline_Password = ?",
                            {in_clear ? QString("Secret") : Password_Hash("Secret")});
        QVERIFY(Load_Settings());

        frmPassword dialog;
        dialog.show();
        // A refused password is left selected: the next one typed replaces it.
        auto* box = Control<QLineEdit>(&dialog, "txtPassword");
        // The dialog stays visible only while entries are refused. On the first entry the box is
        // empty, so both sides of the selection check are empty.
        for (const QString& text : typed) {
            QVERIFY(dialog.isVisible());
            QCOMPARE(box->selectedText(), box->text());
            QTest::keyClicks(box, text);
            // An empty entry types nothing, so Return submits the text still in the box. In the
            // three-wrong row that is the refused "Secret " again, which counts as the third
            // refusal.
            if (!text.isEmpty())
                QCOMPARE(box->text(), text);
            QTest::keyClick(box, Qt::Key_Return);
        }
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(G::Password_Dialog_Answered);
        QCOMPARE(dialogs.Texts().count("The entered password is invalid."), refused);
        QCOMPARE(dialogs.messages.size(), refused);

        // Whatever form it had, the password is stored as a hash now.
        const QString stored =
            folder.Db().Scalar("SELECT Furrowline_Password FROM Settings").toString();
        QVERIFY(stored != "Secret");
        QVERIFY(Password_Is_Hashed(stored));
        QVERIFY(Password_Matches("Secret", stored));
        // The in-memory settings hold the same hash as the database.
        QCOMPARE(Current_Settings().Furrowline_Password, stored);
    }
};

WINDOW_TEST_MAIN(tst_log_in_password)
#include "tst_log_in_password.moc"
