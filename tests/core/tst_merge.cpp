/*
 * Data-driven Qt tests for filling bracketed tokens such as [Firstname] in text with contact,
 * catalog and vehicle values. Each contact row runs two ways, through Merge_Contact_Fields with
 * one argument per field and through Merge_Contact_Record with a QSqlRecord built by Contact_Row,
 * and both must give the same text. Test_Clock fixes the current time while it lives, so the
 * [Today-...] tokens give known text. Merge_Fields lists built by the *_Merge_Fields functions can
 * be joined with + and filled by Merge_Tokens in one pass.
 */
#include <QSqlField>
#include <QSqlRecord>
#include <QtTest>

#include "core/Merge.h"
#include "tests/support/Test_Support.h"

// The contact fields of the merge, by name; a missing name is null.
using Fields = QVariantMap;

// QVariantMap::value returns a null QVariant for a key not in the map, so every field a row leaves
// out is passed as null.
static QString Merge_Contact(const QString& text, const Fields& f)
{
    return Merge_Contact_Fields(text, f.value("FirstName"), f.value("LastName"), f.value("Address"),
                                f.value("City"), f.value("State"), f.value("Zipcode"),
                                f.value("Company"), f.value("Product"), f.value("Referrer"),
                                f.value("Homephone"), f.value("Workphone"), f.value("Cellphone"),
                                f.value("Received_Date"), f.value("Email"), f.value("Notes"), f.value("Options"));
}

// The same fields as a Contacts row holds them, for the merge of a whole row.
static QSqlRecord Contact_Row(const Fields& f)
{
    // Pairs of Contacts column name and field key; two columns differ from their keys:
    // Import_Source feeds Referrer and Contact_Received_Date feeds Received_Date.
    const QList<std::pair<const char*, const char*>> columns = {
        {"FirstName", "FirstName"}, {"LastName", "LastName"}, {"Address", "Address"}, {"City", "City"},
        {"State", "State"}, {"Zipcode", "Zipcode"}, {"Company", "Company"}, {"Product", "Product"},
        {"Import_Source", "Referrer"}, {"Homephone", "Homephone"}, {"Workphone", "Workphone"},
        {"Cellphone", "Cellphone"}, {"Contact_Received_Date", "Received_Date"}, {"Email", "Email"},
        {"Notes", "Notes"}, {"Options", "Options"}};
    QSqlRecord row;
    for (const auto& [column, field] : columns) {
        // Each column is declared as a string field and given the row's value, which is null when
        // the key is absent.
        QSqlField value(column, QMetaType(QMetaType::QString));
        value.setValue(f.value(field));
        row.append(value);
    }
    return row;
}

class Merge_Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void contact_merge_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Fields>("fields");
        QTest::addColumn<QString>("expected");

        const Fields ann{{"FirstName", "Ann"}, {"LastName", "Lee"}};
        // Only the exact spelling [Firstname] is a token; [FirstName] and [firstname] stay as
        // written.
        QTest::newRow("names, comma kept") << "Dear [Firstname] [Lastname]," << ann << "Dear Ann Lee,";
        QTest::newRow("token twice") << "[Firstname]/[Firstname]" << ann << "Ann/Ann";
        QTest::newRow("other capitals are no token")
            << "[FirstName] [firstname] [Firstname]" << ann << "[FirstName] [firstname] Ann";
        // A null value leaves its token in the text, while an empty string removes it.
        QTest::newRow("null keeps the token") << "At [Address]." << Fields{{"Address", QVariant()}}
                                              << "At [Address].";
        QTest::newRow("empty removes the token") << "At [Address]." << Fields{{"Address", QString("")}}
                                                 << "At .";
        // Values are never searched for tokens: names come from lead e-mails and lead files.
        QTest::newRow("a lead named after a later token")
            << "Dear [Firstname] [Lastname]"
            << Fields{{"FirstName", "[Notes]"}, {"LastName", "Smith"}, {"Notes", "Private: will pay full price"}}
            << "Dear [Notes] Smith";
        // A value is put in as plain text and never searched again, so "[City]" from FirstName
        // survives while the real [City] after it is filled.
        QTest::newRow("value holding a later token stays, the token after it is filled")
            << "[Firstname] of [City]" << Fields{{"FirstName", "[City]"}, {"City", "Leeds"}} << "[City] of Leeds";
        QTest::newRow("value holding an earlier token stays")
            << "[City]" << Fields{{"FirstName", "Ann"}, {"City", "[Firstname]"}} << "[Firstname]";
        QTest::newRow("value holding its own token stays")
            << "[Firstname] [Firstname]" << Fields{{"FirstName", "[Firstname]"}} << "[Firstname] [Firstname]";
        // Under the fixed clock of 9 December 2026, [Today-Short] gives "12/9/26", and the value
        // "[Today-Long]" stays as text.
        QTest::newRow("value holding a date token stays")
            << "[Lastname], [Today-Short]" << Fields{{"LastName", "[Today-Long]"}} << "[Today-Long], 12/9/26";
        // The "[" value joined to "City]" forms "[City]", which is not filled because merged text
        // is never rescanned.
        QTest::newRow("value holding half a token")
            << "[Firstname]City] [Zip]" << Fields{{"FirstName", "["}, {"City", "Leeds"}, {"Zipcode", "LS1"}}
            << "[City] LS1";
        // Only the inner "[Firstname]" is a token; the brackets around it and the lone "[" stay.
        QTest::newRow("a bracket alone, then a token") << "a [ b [[Firstname]]" << ann << "a [ b [Ann]";
        QTest::newRow("null token stays, the next is filled")
            << "[Address][City]" << Fields{{"Address", QVariant()}, {"City", "Leeds"}} << "[Address]Leeds";
        QTest::newRow("options") << "With [Options]." << Fields{{"Options", "Sunroof, tow bar"}}
                                 << "With Sunroof, tow bar.";
        QTest::newRow("referrer is the source passed")
            << "via [Referrer]" << Fields{{"Referrer", "AutoWeb"}} << "via AutoWeb";
        QTest::newRow("no tokens") << "Plain text, [Unknown] too." << ann << "Plain text, [Unknown] too.";
        // The Zipcode field fills the [Zip] token, and the number 12345 is written as plain text.
        QTest::newRow("number as plain text") << "[Zip]" << Fields{{"Zipcode", 12345}} << "12345";
        QTest::newRow("today short") << "[Today-Short]" << Fields{} << "12/9/26";
        QTest::newRow("today long") << "[Today-Long]" << Fields{} << "Wednesday, December 09, 2026";
        // A date-time at midnight is expected to match General_Date_Text for the same value.
        QTest::newRow("date at midnight without time")
            << "[Received_Date]" << Fields{{"Received_Date", QDateTime(QDate(2026, 3, 4), QTime(0, 0))}}
            << General_Date_Text(QDateTime(QDate(2026, 3, 4), QTime(0, 0)));
    }
    void contact_merge()
    {
        QFETCH(QString, text);
        QFETCH(Fields, fields);
        QFETCH(QString, expected);
        // The clock stays fixed at 15:30 on 9 December 2026 until the slot returns.
        Test_Clock clock(QDateTime(QDate(2026, 12, 9), QTime(15, 30)));
        QCOMPARE(Merge_Contact(text, fields), expected);
        // The workflow, the broadcast and the birthday mail merge the contact's row.
        QCOMPARE(Merge_Contact_Record(text, Contact_Row(fields)), expected);
    }

    void a_date_whose_midnight_the_clock_skips_is_merged_as_its_day()
    {
        // Havana's clocks go from midnight to 01:00 on 14 March 2027.
        const Local_Time_Zone havana("America/Havana");
        Test_Clock clock(QDateTime(QDate(2026, 12, 9), QTime(15, 30)));
        // The row expects the system locale's short date, so the midnight the zone skips must
        // neither shift the day nor add a time.
        QCOMPARE(Merge_Contact("[Received_Date]", Fields{{"Received_Date", QDate(2027, 3, 14)}}),
                 QLocale::system().toString(QDate(2027, 3, 14), QLocale::ShortFormat));
    }

    void general_date_text_shows_the_time_unless_midnight()
    {
        const QString midnight = General_Date_Text(QDateTime(QDate(2026, 3, 4), QTime(0, 0)));
        const QString afternoon = General_Date_Text(QDateTime(QDate(2026, 3, 4), QTime(14, 5, 9)));
        QVERIFY(!midnight.isEmpty());
        // The afternoon text is the midnight text, a blank, then the time, in 24-hour or 12-hour
        // form.
        QVERIFY(afternoon.startsWith(midnight + " "));
        QVERIFY2(afternoon.contains("14:05:09") || afternoon.contains("2:05:09"), qPrintable(afternoon));
    }

    void catalog_merge_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("price");
        QTest::addColumn<QString>("expected");
        // Prices become "$" with thousands grouping and two decimals; numeric text is formatted
        // the same way.
        QTest::newRow("zero") << "[Price]" << QVariant(0.0) << "$0.00";
        QTest::newRow("grouped, two decimals") << "[Price]" << QVariant(1200000.5) << "$1,200,000.50";
        QTest::newRow("thousands") << "[Price]" << QVariant(1234.5) << "$1,234.50";
        QTest::newRow("numeric text") << "[Price]" << QVariant(QString("99.9")) << "$99.90";
        // Text that is not a number replaces the token unchanged, while a null price keeps the
        // token.
        QTest::newRow("not a number unchanged") << "[Price]" << QVariant(QString("call us")) << "call us";
        QTest::newRow("null keeps the token") << "[Price]" << QVariant() << "[Price]";
        QTest::newRow("all tokens")
            << "[Catalog_Product] [Part_Number] [Description] [Price]" << QVariant(5) << "Van P-7 Big $5.00";
    }
    void catalog_merge()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, price);
        QFETCH(QString, expected);
        QCOMPARE(Merge_Catalog_Fields(text, "Van", "P-7", "Big", price), expected);
    }

    void vehicle_merge_leaves_the_values_alone()
    {
        // A model naming "[Transmission]" and a transmission naming "[Model]" both stay as they are.
        const QString text = "[Product] [Year] [Make] [Model] [Number_Of_Cylinders] [Size_Of_Engine] "
                             "[Price] [Transmission] [VIN] [Number_Of_Doors] [Color_Exterior] "
                             "[Color_Interior] [Options] [Catalog_Product]";
        // The argument order differs from the token order in the text: price is the sixth
        // argument, transmission the seventh and engine size the eighth.
        const QString merged = Merge_Vehicle_Fields(text, "Car", 2024, "Ford", "[Transmission]", 6,
                                                    19999.5, "[Model]", "3.5L", "VIN1", 4, "Red",
                                                    "Black", QVariant());
        // The vehicle price is written unformatted, the null options keep their token, and
        // [Catalog_Product] is left alone.
        QCOMPARE(merged, QString("Car 2024 Ford [Transmission] 6 3.5L 19999.5 [Model] VIN1 4 Red Black "
                                 "[Options] [Catalog_Product]"));
    }

    // A text merged with two kinds of values at once: the first list's value
    // wins a shared token, and neither list's values are searched.
    void merging_two_kinds_in_one_pass()
    {
        Test_Clock clock(QDateTime(QDate(2026, 12, 9), QTime(15, 30)));
        // The contact's first and last names hold "[Price]" and "[Model]", and its product is
        // "Car".
        const Merge_Fields contact =
            Contact_Merge_Fields("[Price]", "[Model]", {}, {}, {}, {}, {}, "Car", {}, {}, {}, {}, {}, {}, {}, {});
        const Merge_Fields vehicle =
            Vehicle_Merge_Fields("Truck", {}, {}, "F-150", {}, 15000, {}, {}, {}, {}, {}, {}, {});
        // The contact list comes first, so its "Car" wins [Product]; the vehicle fills [Model] and
        // an unformatted [Price].
        QCOMPARE(Merge_Tokens("[Firstname] [Lastname]: [Product] [Model] [Price]", contact + vehicle),
                 QString("[Price] [Model]: Car F-150 15000"));
        // The catalog's description "[Firstname]" stays as text, and its price 5 comes out as
        // "$5.00".
        QCOMPARE(Merge_Tokens("[Firstname] [Description] [Price]",
                              contact + Catalog_Merge_Fields("Van", "P-7", "[Firstname]", 5)),
                 QString("[Price] [Firstname] $5.00"));
    }

    void product_and_price_go_to_the_first_merge()
    {
        // The vehicle merge has already filled [Product] and [Price], so the catalog merge finds
        // no tokens left.
        const QString after_vehicle = Merge_Vehicle_Fields("[Product] [Price]", "Truck", {}, {}, {}, {},
                                                           15000, {}, {}, {}, {}, {}, {}, {});
        QCOMPARE(Merge_Catalog_Fields(after_vehicle, "Van", {}, {}, 1.0), QString("Truck 15000"));
    }
};

QTEST_GUILESS_MAIN(Merge_Test)
#include "tst_merge.moc"
