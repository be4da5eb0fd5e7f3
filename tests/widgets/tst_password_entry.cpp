// The password box the password dialogs share: the check of the typed text,
// what a wrong one leaves for retyping, and OK and Cancel as a dialog's own.

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include "core/Password.h"
#include "tests/support/Test_Support.h"
#include "widgets/Password_Entry.h"

class tst_password_entry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The stored value is either a hash from Password_Hash or the plain password ("kept in
    // clear"); Check must accept both, and it refuses a different letter case, a trailing blank
    // and empty text.
    void the_typed_text_is_checked_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("right");
        QTest::newRow("the password") << Password_Hash("Secret") << "Secret" << true;
        QTest::newRow("kept in clear") << "Secret" << "Secret" << true;
        QTest::newRow("other letter case") << Password_Hash("Secret") << "secret" << false;
        QTest::newRow("with a blank") << Password_Hash("Secret") << "Secret " << false;
        QTest::newRow("empty") << Password_Hash("Secret") << "" << false;
    }
    void the_typed_text_is_checked()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, right);
        // Records the messages Check shows, read back with Texts(), so a refusal can be checked by
        // its message text.
        Scripted_Dialogs dialogs;
        QDialog dialog;
        auto* entry = new Password_Entry("Enter your password", &dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClicks(entry->Box(), typed);
        QCOMPARE(entry->Check(stored), right);
        QCOMPARE(dialogs.Texts(), right ? QStringList() : QStringList({"The entered password is invalid."}));
        // Neither outcome clears the box.
        QCOMPARE(entry->Box()->text(), typed);
        if (!right) {
            // Selected, so that the retyped password replaces the refused one.
            QCOMPARE(entry->Box()->selectedText(), typed);
            // Focus comes back through events, so it is polled for.
            QTRY_VERIFY(entry->Box()->hasFocus());
        }
    }

    void the_box_shows_asterisks()
    {
        Password_Entry entry("Enter your password");
        // Dialogs that find the box by its object name rely on it being "txtPassword".
        QCOMPARE(entry.Box()->objectName(), QString("txtPassword"));
        QCOMPARE(entry.Box()->echoMode(), QLineEdit::Password);
        QCOMPARE(entry.Caption()->text(), QString("Enter your password"));
        // With the box as buddy, the caption's mnemonic puts focus in the box.
        QCOMPARE(entry.Caption()->buddy(), entry.Box());
        // Password_Box, used on its own, also gives a password echo mode.
        QCOMPARE(Password_Box("txtOther", &entry)->echoMode(), QLineEdit::Password);
    }

    void ok_and_cancel_are_the_dialogs_own_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << "OK" << true;
        QTest::newRow("Enter in the box") << "Enter" << true;
        QTest::newRow("Cancel") << "Cancel" << false;
    }
    void ok_and_cancel_are_the_dialogs_own()
    {
        QFETCH(QString, way);
        QFETCH(bool, ok);
        QDialog dialog;
        // Created without a parent; the layout on the next line makes it a child of dialog.
        auto* entry = new Password_Entry("Enter your password");
        (new QVBoxLayout(&dialog))->addWidget(entry);
        // The button box is searched among the entry's own children.
        auto* buttons = entry->findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        QCOMPARE(buttons->buttonRole(entry->OK_Button()), QDialogButtonBox::AcceptRole);
        QCOMPARE(buttons->buttonRole(entry->Cancel_Button()), QDialogButtonBox::RejectRole);
        QCOMPARE(entry->OK_Button()->objectName(), QString("OK"));
        QCOMPARE(entry->OK_Button()->text(), QString("OK"));
        QCOMPARE(entry->Cancel_Button()->objectName(), QString("Cancel"));
        QCOMPARE(entry->Cancel_Button()->text(), QString("Cancel"));
        // Exactly one of the two signals fires for each way, as the checks at the end require.
        QSignalSpy oks(entry, &Password_Entry::OK_Clicked);
        QSignalSpy cancels(entry, &Password_Entry::Cancel_Clicked);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        if (way == "OK")
            QTest::mouseClick(entry->OK_Button(), Qt::LeftButton);
        else if (way == "Enter")
            QTest::keyClick(entry->Box(), Qt::Key_Return);
        else
            QTest::mouseClick(entry->Cancel_Button(), Qt::LeftButton);
        QCOMPARE(oks.count(), ok ? 1 : 0);
        QCOMPARE(cancels.count(), ok ? 0 : 1);
    }
};

QTEST_MAIN(tst_password_entry)
#include "tst_password_entry.moc"
