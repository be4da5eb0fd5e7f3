// The spell-check dialog on the real dictionary, driven by keyboard and mouse,
// and the spell-check seam with the dialog registered or a test checker.

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "platform/Spell_Check.h"
#include "tests/support/Find_Control.h"
#include "tests/support/Scripted_Spell_Check.h"
#include "tests/support/Test_Support.h"
#include "widgets/Spell_Check_Dialog.h"

namespace {

// Answers the spell-check dialog once it is up as the modal window.
void When_Dialog_Shown(std::function<void(Spell_Check_Dialog*)> answer)
{
    // The timer has no parent and deletes itself once it has answered; polling every 10 ms finds
    // the dialog while the code under test is blocked in it modally.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        auto* dialog = qobject_cast<Spell_Check_Dialog*>(QApplication::activeModalWidget());
        // Not up yet: the timer keeps polling.
        if (!dialog)
            return;
        // Stopped before answering, so an answer that closes the dialog cannot be run a second
        // time; deleteLater holds off deletion until this slot has returned.
        timer->deleteLater();
        timer->stop();
        answer(dialog);
    });
    timer->start();
}

void Click(QPushButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

class tst_spell_check_dialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void change_ignore_and_their_all_forms()
    {
        Speller speller;
        // On failure, Error() gives the reason in the check's message.
        QVERIFY2(speller.Is_Loaded(), qPrintable(speller.Error()));
        const QString text = "Thnaks for teh call. teh car, teh van and Zoë, recieve. Zoë";
        Spell_Check_Dialog dialog(speller, text);
        dialog.show();
        QVERIFY(dialog.Has_Unknown_Word());
        QCOMPARE(dialog.Current_Word(), QString("Thnaks"));
        auto* suggestions = Control<QListWidget>(&dialog, "lstSuggestions");
        auto* change_to = Control<QLineEdit>(&dialog, "txtChangeTo");
        QVERIFY(suggestions->findItems("Thanks", Qt::MatchExactly).size() == 1);
        // Picking a suggestion puts it into the change box.
        suggestions->setCurrentItem(suggestions->findItems("Thanks", Qt::MatchExactly).first());
        QCOMPARE(change_to->text(), QString("Thanks"));
        // Change replaces only this occurrence and moves on to the next unknown word.
        Click(Control<QPushButton>(&dialog, "cmdChange"));

        QCOMPARE(dialog.Current_Word(), QString("teh"));
        Click(Control<QPushButton>(&dialog, "cmdIgnore"));
        // Ignore passes this one only; Change All with a typed word takes the rest.
        QCOMPARE(dialog.Current_Word(), QString("teh"));
        change_to->clear();
        QTest::keyClicks(change_to, "the");
        // Change All with the typed "the" replaces every "teh" still ahead; the first one,
        // ignored, stays.
        Click(Control<QPushButton>(&dialog, "cmdChangeAll"));

        QCOMPARE(dialog.Current_Word(), QString("Zoë"));
        // Ignore All also skips the second "Zoë" at the end of the text.
        Click(Control<QPushButton>(&dialog, "cmdIgnoreAll"));
        QCOMPARE(dialog.Current_Word(), QString("recieve"));
        // The change box is filled with the first suggestion.
        QCOMPARE(change_to->text(), QString("receive"));
        // Enter takes the first suggestion.
        QTest::keyClick(change_to, Qt::Key_Return);

        // After the last word the dialog accepts and hides itself.
        QVERIFY(!dialog.Has_Unknown_Word());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.Corrected_Text(),
                 QString("Thanks for teh call. the car, the van and Zoë, receive. Zoë"));
    }

    void the_word_is_marked_where_it_stands()
    {
        Speller speller;
        // An emoji and a CRLF stand before the word and shift its position; the bracketed
        // placeholder must not be marked.
        const QString text = QString::fromUtf8("Line one 😀\r\nLine [Firstname] teh end\r\n");
        Spell_Check_Dialog dialog(speller, text);
        dialog.show();
        const QList<QTextEdit::ExtraSelection> marks = Control<QPlainTextEdit>(&dialog, "txtSpellText")->extraSelections();
        // Exactly one mark, on "teh" alone.
        QCOMPARE(marks.size(), 1);
        QCOMPARE(marks.first().cursor.selectedText(), QString("teh"));
        Click(Control<QPushButton>(&dialog, "cmdChange"));
        // Line ends come back as they went in.
        QCOMPARE(dialog.Corrected_Text(), QString::fromUtf8("Line one 😀\r\nLine [Firstname] the end\r\n"));
    }

    void cancel_hands_the_text_back_unchanged_data()
    {
        QTest::addColumn<bool>("by_escape");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("Escape key") << true;
    }
    void cancel_hands_the_text_back_unchanged()
    {
        QFETCH(bool, by_escape);
        Speller speller;
        const QString text = "teh cat and recieve";
        Spell_Check_Dialog dialog(speller, text);
        dialog.show();
        // "teh" is changed first, so the check below shows that cancelling drops a change already
        // made.
        Click(Control<QPushButton>(&dialog, "cmdChange"));
        QCOMPARE(dialog.Current_Word(), QString("recieve"));
        if (by_escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            Click(Control<QPushButton>(&dialog, "cmdCancel"));
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.Corrected_Text(), text);
    }

    // Destroyed from outside with a word changed, the dialog hands the text back as it was.
    void a_dialog_destroyed_from_outside_hands_the_text_back_unchanged()
    {
        Speller speller;
        const QString text = "teh cat and recieve";
        bool changed = false;
        // Changes "teh", records that the dialog has moved on to "recieve", then destroys the
        // dialog while Check_Text is still waiting on it.
        When_Dialog_Shown([&changed](Spell_Check_Dialog* dialog) {
            Click(Control<QPushButton>(dialog, "cmdChange"));
            changed = dialog->Current_Word() == "recieve";
            dialog->deleteLater();
        });
        // Check_Text returns only once the dialog is gone, and must return the text as it went in.
        QCOMPARE(Spell_Check_Dialog::Check_Text(text, speller), text);
        QVERIFY(changed);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void a_text_without_errors_shows_no_dialog()
    {
        Speller speller;
        Spell_Check_Dialog dialog(speller, "Dear [Firstname], thank you for your call.");
        QVERIFY(!dialog.Has_Unknown_Word());
        // Check_Text on a text with no unknown word returns it unchanged.
        QCOMPARE(Spell_Check_Dialog::Check_Text("All is well.", speller), QString("All is well."));
    }

    void a_missing_dictionary_is_a_message()
    {
        Scripted_Dialogs dialogs;
        // Given a dictionary path without an extension; the message must name the ".aff" file and
        // the package to install.
        Speller missing("/nonexistent/en_US");
        QCOMPARE(Spell_Check_Dialog::Check_Text("teh cat", missing), QString("teh cat"));
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages.first().text.contains("/nonexistent/en_US.aff"));
        QVERIFY(dialogs.messages.first().text.contains("hunspell-en-us"));
    }

    void the_seam_shows_the_dialog_or_the_test_checker()
    {
        // Registers the dialog as the checker behind Spell_Check.
        Register_Widget_Spell_Check();
        When_Dialog_Shown([](Spell_Check_Dialog* dialog) { Click(Control<QPushButton>(dialog, "cmdChange")); });
        // The only unknown word is changed to its first suggestion, after which the dialog accepts
        // and the corrected text is returned.
        QCOMPARE(Spell_Check("Please recieve it."), QString("Please receive it."));

        {
            Scripted_Spell_Check checker;
            // While this checker exists it answers Spell_Check in place of the dialog, replacing
            // each listed word with its partner.
            checker.changes = {{"teh", "the"}, {"recieve", "receive"}};
            // Whole words only: "tehran" stays.
            QCOMPARE(Spell_Check("teh tehran, recieve"), QString("the tehran, receive"));
            // With cancel set, the text comes back unchanged.
            checker.cancel = true;
            QCOMPARE(Spell_Check("teh"), QString("teh"));
            // The checker records every text it was asked to check, in order.
            QCOMPARE(checker.checked_texts, (QStringList{"teh tehran, recieve", "teh"}));
        }

        // With the test checker gone the dialog is back.
        When_Dialog_Shown([](Spell_Check_Dialog* dialog) { Click(Control<QPushButton>(dialog, "cmdCancel")); });
        QCOMPARE(Spell_Check("teh"), QString("teh"));
        Register_Spell_Check_Window({});
    }
};

QTEST_MAIN(tst_spell_check_dialog)
#include "tst_spell_check_dialog.moc"
