// The spelling checker on the real en_US Hunspell dictionary.

#include <QtTest>

#include "platform/Speller.h"

// Every test builds its own Speller, so no state such as ignored words carries from one case to
// the next.
class tst_speller : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every other test: if the dictionary cannot load, the run stops here with the
    // speller's own error as the message.
    void initTestCase()
    {
        Speller speller;
        QVERIFY2(speller.Is_Loaded(), qPrintable(speller.Error()));
    }

    // Each row pairs a text with the words expected back, in the order they appear in it. The rows
    // also pin down what is never flagged: bracketed placeholders, apostrophes, e-mail and web
    // addresses, tokens holding digits, words in capitals and hyphenated words.
    void finds_the_unknown_words_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("unknown");
        QTest::newRow("misspelt word") << "Please recieve the quote." << QStringList{"recieve"};
        QTest::newRow("several, in order")
            << "Thnaks for teh call.\nBest regards" << QStringList{"Thnaks", "teh"};
        QTest::newRow("placeholders") << "Dear [Firstname] [Lastname], your [Make] [Today-Short]"
                                      << QStringList{};
        // A placeholder followed by a comma and no space still lets the word after it be checked.
        QTest::newRow("placeholder beside an error")
            << "Hello [Firstname],recieve" << QStringList{"recieve"};
        QTest::newRow("apostrophes") << "We can't wait; O'Brien's customer’s 'quoted' words"
                                     << QStringList{};
        QTest::newRow("addresses")
            << "Write to bob.smitth@exampel.com (or <jo@qwx.org>), see https://www.exampel.com/qoute?id=5, "
               "www.exampel.net and mailto:sales@exampel.com"
            << QStringList{};
        QTest::newRow("numbers") << "Your 2nd car, a V6 4x4 for $19,995.00 on 12/10/2026 at 10:30"
                                 << QStringList{};
        QTest::newRow("capitals") << "The MSRP and VIN are attached" << QStringList{};
        // The word is reported whole, not split at its non-ASCII letter.
        QTest::newRow("non-ascii word whole") << "Thanks, Zoë" << QStringList{"Zoë"};
        QTest::newRow("hyphenated") << "a follow-up call" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void finds_the_unknown_words()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, unknown);
        Speller speller;
        // Comparing lists checks the count and order of the words as well as the words themselves.
        QCOMPARE(speller.Unknown_Words(text), unknown);
    }

    void suggests_the_right_word()
    {
        Speller speller;
        QVERIFY(speller.Is_Known("accommodate"));
        QVERIFY(!speller.Is_Known("acommodate"));
        QVERIFY(speller.Suggestions("recieve").contains("receive"));
        // Suggestions is only checked for containing the word, not for where it ranks.
        QVERIFY(speller.Suggestions("Zoë").contains("Zoe"));
    }

    // Positions are QString indexes into the text as given: the emoji takes two UTF-16 units and
    // the \r\n stays in, and indexOf counts the expected value the same way.
    void positions_count_the_text_as_it_stands()
    {
        Speller speller;
        const QString text = QString::fromUtf8("😀 Dear [Firstname], recieve it.\r\nrecieve teh");
        const Text_Word first = speller.Next_Unknown_Word(text);
        QVERIFY(first.Found());
        QCOMPARE(first.Position, text.indexOf("recieve"));
        QCOMPARE(first.Text, QString("recieve"));
        // Searching from first.End() starts past the first word, so it is not found again.
        const Text_Word second = speller.Next_Unknown_Word(text, first.End());
        QCOMPARE(second.Position, text.lastIndexOf("recieve"));
        // Ignored words are passed over.
        const Text_Word third = speller.Next_Unknown_Word(text, first.End(), {"recieve"});
        QCOMPARE(third.Text, QString("teh"));
        // After the last unknown word the search finds nothing.
        QVERIFY(!speller.Next_Unknown_Word(text, third.End()).Found());
    }

    void a_missing_dictionary_is_reported_and_flags_nothing()
    {
        // A base path with no dictionary behind it.
        Speller speller("/nonexistent/xx_XX");
        QVERIFY(!speller.Is_Loaded());
        // The error names the .aff file built from the base path.
        QVERIFY(speller.Error().contains("/nonexistent/xx_XX.aff"));
        // An unloaded speller flags no word and offers no suggestion, rather than flagging every
        // word.
        QVERIFY(speller.Unknown_Words("recieve teh").isEmpty());
        QVERIFY(speller.Suggestions("recieve").isEmpty());
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_speller)
#include "tst_speller.moc"
