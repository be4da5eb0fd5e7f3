/*
 * Data-driven Qt tests for the routines that pull values out of lead e-mail text. Each *_data slot
 * builds a table of rows, with the input text, the labels and the expected string, and the slot of
 * the same name fetches one row and compares what the routine returns. The word routine test also
 * checks that the caller's string is trimmed in place. blank_to_zero and the_label_table check
 * single calls; the_label_table writes into the shared Email_Field_Label_Table before
 * Init_Email_Field_Names refills it.
 */
#include <QtTest>

#include "core/Field_Rules.h"

namespace {

// Rule arguments come from the database and may be null.
const QVariant Null;

// Builds a string QVariant from UTF-8, so rows with non-ASCII text such as "Zoë" reach the
// routines intact.
QVariant T(const char* text)
{
    return QVariant(QString::fromUtf8(text));
}

} // namespace

class Field_Rules_Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void label_search_value_data()
    {
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<QVariant>("label");
        QTest::addColumn<QVariant>("after_label");
        QTest::addColumn<QVariant>("end_label");
        QTest::addColumn<QString>("expected");
        // CRLF line ends and three blanks after "Name:"; the rows expect those leading blanks
        // dropped from the value.
        const QVariant msg = T("Lead from site\r\nName:   John Smith\r\nCity: Boston, MA 02134\r\n");
        QTest::newRow("rest of the line") << msg << T("Name:") << Null << Null << "John Smith";
        // With " " as end label the value stops at the first blank after it starts, so only "John"
        // is returned.
        QTest::newRow("up to the end label") << msg << T("Name:") << Null << T(" ") << "John";
        // An empty after label and an empty end label act like null ones: the search starts at the
        // top and the value runs to the line end.
        QTest::newRow("empty end label") << msg << T("Name:") << T("") << T("") << "John Smith";
        // A label followed only by blanks gives an empty value rather than spilling onto the next
        // line.
        QTest::newRow("only blanks to the line end")
            << T("Name:    \r\nCity: Boston") << T("Name:") << Null << Null << "";
        // When the end label is given but absent, the row expects an empty result, not the rest of
        // the line.
        QTest::newRow("end label not found")
            << msg << T("Name:") << Null << T("#") << "";
        QTest::newRow("label missing") << msg << T("Phone:") << Null << Null << "";
        QTest::newRow("null label") << msg << Null << Null << Null << "";
        // Label matching is case-sensitive: "name:" does not match "Name:".
        QTest::newRow("case counts") << msg << T("name:") << Null << Null << "";
        // The search for the label starts past "Co-buyer", so the second "Name:" is the one found.
        QTest::newRow("after label picks the second")
            << T("Buyer\r\nName: Ann\r\nCo-buyer\r\nName: Bob\r\n") << T("Name:") << T("Co-buyer")
            << Null << "Bob";
        QTest::newRow("after label missing searches from the top")
            << T("Name: Ann\r\n") << T("Name:") << T("Nowhere") << Null << "Ann";
        // An end label on a later line collects every line up to it, with each line break turned
        // into one blank.
        QTest::newRow("end label over several lines")
            << T("Notes: first line\r\nsecond line\r\nEnd\r\n") << T("Notes:") << Null << T("End")
            << "first line second line";
        // The leading tab, blank, '{' and '~' are skipped before the value starts; once it starts
        // at 'Z', the 'ë' is kept.
        QTest::newRow("tabs and signs above z are skipped")
            << T("Name:\t{~} Zoë\r\n") << T("Name:") << Null << Null << "Zoë";
        QTest::newRow("null text") << Null << T("Name:") << Null << Null << "";
        QTest::newRow("label at the very end") << T("x Name:") << T("Name:") << Null << Null << "";
        // A label that itself holds the line end leaves nothing after it, so the row expects an
        // empty value.
        QTest::newRow("label holding the line end")
            << T("Name:\r\n") << T("Name:\r\n") << Null << Null << "";
        // 40000 filler characters put the label past 32767 characters, so text positions must not
        // stop there.
        QString long_text = QString(40000, QChar('x')) + "\r\nName: Far Away\r\n";
        QTest::newRow("beyond 32767 characters") << QVariant(long_text) << T("Name:") << Null << Null
                                                 << "Far Away";
    }
    void label_search_value()
    {
        QFETCH(QVariant, text);
        QFETCH(QVariant, label);
        QFETCH(QVariant, after_label);
        QFETCH(QVariant, end_label);
        QFETCH(QString, expected);
        QCOMPARE(Label_Search_Value(text, label, after_label, end_label), expected);
    }

    void label_search_word_data()
    {
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<QVariant>("label");
        QTest::addColumn<QVariant>("after_label");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        const QVariant city = T("City: Boston, MA 02134\r\n");
        // With a comma separator, n 1 gives the word after the comma, n 2 the one after that, and
        // n 0 gives the comma itself.
        QTest::newRow("comma, first word") << city << T("City:") << Null << "," << 1 << "MA";
        QTest::newRow("comma, second word") << city << T("City:") << Null << "," << 2 << "02134";
        QTest::newRow("comma, n 0") << city << T("City:") << Null << "," << 0 << ",";
        QTest::newRow("comma, past the line") << city << T("City:") << Null << "," << 3 << "";
        // "Boston,MA" is one word here, so n 1 skips to "02134".
        QTest::newRow("no blank after the comma")
            << T("City: Boston,MA 02134\r\n") << T("City:") << Null << "," << 1 << "02134";
        // The separator is only looked for on the label's own line; a comma on the next line is
        // not used.
        QTest::newRow("no separator on the line") << T("City: Boston MA\r\nx, y\r\n") << T("City:")
                                                  << Null << "," << 1 << "";
        // With a blank separator, n 0 already gives the second word of the value and n 1 the
        // third.
        QTest::newRow("blank, n 0") << T("Name: John Q Public\r\n") << T("Name:") << Null << " " << 0
                                    << "Q";
        QTest::newRow("blank, n 1") << T("Name: John Q Public\r\n") << T("Name:") << Null << " " << 1
                                    << "Public";
        // The lone "-" and "02134" are passed over, and n 0 yields "x".
        QTest::newRow("punctuation skipped")
            << T("Zip: - 02134 x\r\n") << T("Zip:") << Null << " " << 0 << "x";
        QTest::newRow("empty after label, label opens the text")
            << T("City: A, B\r\n") << T("City:") << T("") << "," << 1 << "B";
        QTest::newRow("after label picks the second")
            << T("City: A, B\r\nShip to\r\nCity: C, D\r\n") << T("City:") << T("Ship to") << ","
            << 1 << "D";
        QTest::newRow("null label") << city << Null << Null << "," << 1 << "";
        QTest::newRow("label missing") << city << T("Town:") << Null << "," << 1 << "";
        QTest::newRow("label at the very end") << T("City:") << T("City:") << Null << "," << 1 << "";
    }
    void label_search_word()
    {
        QFETCH(QVariant, text);
        QFETCH(QVariant, label);
        QFETCH(QVariant, after_label);
        QFETCH(QString, separator);
        QFETCH(int, n);
        QFETCH(QString, expected);
        // The leading 2 and the Null fifth argument are the same for every row; only the columns
        // vary.
        QCOMPARE(Label_Search_Word(2, text, label, after_label, Null, separator, n), expected);
    }

    void line_instance_search_value_data()
    {
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<QVariant>("label");
        QTest::addColumn<QVariant>("instance");
        QTest::addColumn<QString>("expected");
        // After "Contact:" come an empty line, a blank-only line, and a line padded with blanks on
        // both sides.
        const QVariant msg = T("Header\r\nContact:\r\n\r\n   \r\n  John Smith  \r\nBoston, MA\r\n");
        // Instance 1 is the first line after the label that is not empty or blank, returned
        // trimmed.
        QTest::newRow("first line after the label") << msg << T("Contact:") << T("1") << "John Smith";
        QTest::newRow("empty and blank lines skipped") << msg << T("Contact:") << T("2") << "Boston, MA";
        QTest::newRow("beyond the last line") << msg << T("Contact:") << T("3") << "";
        // A missing, empty or null label makes the count start at the first line of the text.
        QTest::newRow("label missing counts from the top") << msg << T("Nowhere") << T("1") << "Header";
        QTest::newRow("empty label counts from the top") << msg << T("") << T("2") << "Contact:";
        QTest::newRow("null label") << msg << Null << T("1") << "Header";
        // The instance may be an integer QVariant as well as numeric text.
        QTest::newRow("instance as a number") << msg << T("Contact:") << QVariant(2) << "Boston, MA";
        // Zero, negative, non-numeric, fractional, empty and null instances all give an empty
        // result.
        QTest::newRow("instance 0") << msg << T("Contact:") << T("0") << "";
        QTest::newRow("negative instance") << msg << T("Contact:") << T("-1") << "";
        QTest::newRow("instance not a number") << msg << T("Contact:") << T("two") << "";
        QTest::newRow("instance not whole") << msg << T("Contact:") << T("1.5") << "";
        QTest::newRow("empty instance") << msg << T("Contact:") << T("") << "";
        QTest::newRow("null instance") << msg << T("Contact:") << Null << "";
        QTest::newRow("null text") << Null << T("Contact:") << T("1") << "";
        QTest::newRow("label on the last line") << T("a\r\nContact:") << T("Contact:") << T("1") << "";
        // A line holding only a tab is not skipped as blank, and it comes back untrimmed as "\t".
        QTest::newRow("tab line counts")
            << T("Contact:\r\n\t\r\nJohn\r\n") << T("Contact:") << T("1") << "\t";
        QString long_text = QString(40000, QChar('x')) + "\r\nContact:\r\nFar Away\r\n";
        QTest::newRow("beyond 32767 characters") << QVariant(long_text) << T("Contact:") << T("1")
                                                 << "Far Away";
    }
    void line_instance_search_value()
    {
        QFETCH(QVariant, text);
        QFETCH(QVariant, label);
        QFETCH(QVariant, instance);
        QFETCH(QString, expected);
        QCOMPARE(Line_Instance_Search_Value(text, label, instance), expected);
    }

    void word_routines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("after_first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("third");
        QTest::newRow("padded single word") << "  John  " << "John" << "" << "" << "";
        QTest::newRow("two words") << "John Smith" << "John" << "Smith" << "Smith" << "";
        // Words are split on single blanks, so two blanks leave an empty second word and "Smith"
        // becomes the third.
        QTest::newRow("two blanks between") << "John  Smith" << "John" << "Smith" << "" << "Smith";
        QTest::newRow("three words") << "Mary Ann Lee" << "Mary" << "Ann Lee" << "Ann" << "Lee";
        QTest::newRow("four words") << "A B C D" << "A" << "B C D" << "B" << "C";
        QTest::newRow("empty") << "" << "" << "" << "" << "";
        // Only the blank splits words; a tab stays inside the first word.
        QTest::newRow("tab is no blank") << "John\tSmith" << "John\tSmith" << "" << "" << "";
    }
    void word_routines()
    {
        QFETCH(QString, text);
        QFETCH(QString, first);
        QFETCH(QString, after_first);
        QFETCH(QString, second);
        QFETCH(QString, third);
        // Separate copies are needed because each routine trims the string it is given.
        QString a = text, b = text, c = text, d = text;
        QCOMPARE(Get_First_Word(a), first);
        QCOMPARE(Get_After_First_Word(b), after_first);
        QCOMPARE(Get_Second_Word(c), second);
        QCOMPARE(Get_Third_Word(d), third);
        // Each trims the caller's text in place.
        const QString trimmed = QString(text).remove(QRegularExpression("^ +| +$"));
        QCOMPARE(a, trimmed);
        QCOMPARE(d, trimmed);
    }

    void blank_to_zero()
    {
        // Empty text becomes the integer 0; other text, null and numbers come back unchanged.
        QCOMPARE(Blank_To_Zero(QVariant(QString(""))), QVariant(0));
        QCOMPARE(Blank_To_Zero(QVariant(QString("abc"))), QVariant(QString("abc")));
        QVERIFY(Blank_To_Zero(QVariant()).isNull());
        QCOMPARE(Blank_To_Zero(QVariant(5)), QVariant(5));
    }

    void the_label_table()
    {
        // Entry 0 is overwritten first, so the checks below show that Init_Email_Field_Names
        // rewrites it.
        Email_Field_Label_Table[0] = {"changed", "changed"};
        Init_Email_Field_Names();
        QCOMPARE(Email_Field_Label_Table[0].Label, QString("Firstname"));
        QCOMPARE(Email_Field_Label_Table[0].Field_Name, QString("FirstName"));
        QCOMPARE(Email_Field_Label_Table[5].Field_Name, QString("Zipcode"));
        QCOMPARE(Email_Field_Label_Table[15].Label, QString("Best Time to Call"));
        QCOMPARE(Email_Field_Label_Table[15].Field_Name, QString("Best_Time_To_Contact"));
        QCOMPARE(Email_Field_Label_Table[19].Label, QString("City, State Zip"));
        // Entry 19 has a label but an empty field name.
        QVERIFY(Email_Field_Label_Table[19].Field_Name.isEmpty());
        QCOMPARE(Email_Field_Label_Table[22].Field_Name, QString("Cellphone"));
        QCOMPARE(Email_Field_Label_Table[23].Field_Name, QString("Referred_By"));
        QVERIFY(Email_Field_Label_Table[24].Label.isEmpty());
    }
};

QTEST_GUILESS_MAIN(Field_Rules_Test)
#include "tst_field_rules.moc"
