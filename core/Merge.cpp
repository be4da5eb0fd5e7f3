/*
 * Replaces bracketed tokens such as "[Firstname]" in message texts with contact, vehicle or
 * catalog values. The _Merge_Fields functions build the token list, and Merge_Tokens scans the
 * text once, putting in each matched token's value through Merge_Value, which turns dates into the
 * system's short date with an optional time. Each Merge_ function joins the two. Null values leave
 * their tokens in the text. Dates and prices follow the system locale as read at each call.
 */
#include "core/Merge.h"

#include <QLocale>
#include <QSqlRecord>

#include "core/Shared_Routines.h"
#include "platform/Clock.h"
#include "platform/Database.h"

namespace {

// The system's long time form without the time zone it may carry.
QString Time_Text(const QTime& time)
{
    // Drops the time zone letter from the locale's long time format: a format such as "h:mm:ss AP
    // t" becomes "h:mm:ss AP", and trimming clears a blank left at either end.
    const QLocale locale = QLocale::system();
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1String(" t")).remove(QLatin1Char('t'));
    return locale.toString(time, format.trimmed());
}

// A value as it goes into the text: dates in the general date form, the rest
// as its plain text; a null stays null (the token stays).
QVariant Merge_Value(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return General_Date_Text(value.toDateTime());
    // A date with no time becomes midnight, so General_Date_Text writes the short date alone.
    case QMetaType::QDate:
        // In UTC, whose clock skips no midnight.
        return General_Date_Text(QDateTime(value.toDate(), QTime(0, 0), Qt::UTC));
    case QMetaType::QString:
        // Qt reads a null text field as a null QString.
        if (value.toString().isNull())
            return QVariant();
        return value;
    default:
        return value.toString();
    }
}


// Takes the first '/', '.' or '-' of the system short date format, so Today_Short uses the
// locale's separator; gives '/' when the format has none of them.
QChar Date_Separator()
{
    const QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    for (const QChar c : format)
        if (c == u'/' || c == u'.' || c == u'-')
            return c;
    return u'/';
}

QString Today_Short()
{
    const QDate today = Now().date();
    const QChar sep = Date_Separator();
    // Always month, day and two-digit year in that order, whatever the locale's order, with month
    // and day unpadded: month 3, day 5 and a year whose last two digits are 07 give "3/5/07" with
    // a '/' separator.
    return QString::number(today.month()) + sep + QString::number(today.day()) + sep
           + QString::number(today.year() % 100).rightJustified(2, u'0');
}

QString Today_Long()
{
    const QDate today = Now().date();
    const QLocale locale = QLocale::system();
    // Weekday and month names come from the system locale; the day is padded to two digits, so day
    // 5 shows as "05".
    return locale.dayName(today.dayOfWeek(), QLocale::LongFormat) + ", "
           + locale.monthName(today.month(), QLocale::LongFormat) + " "
           + QString::number(today.day()).rightJustified(2, u'0') + ", "
           + QString::number(today.year());
}

// Merge_Value is asked first only so that a null price stays null and its token stays.
QVariant Price_Text(const QVariant& price)
{
    const QVariant value = Merge_Value(price);
    if (value.isNull())
        return value;
    bool ok = false;
    // The original value is read as a number; a text that is not one goes in unchanged.
    const double number = price.toDouble(&ok);
    if (!ok)
        return value;
    QLocale locale = QLocale::system();
    // Resetting to the default options puts in group separators, so 1234.5 comes out as
    // "$1,234.50" where the locale groups with commas.
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return QString("$") + locale.toString(number, 'f', 2);
}

} // namespace

QString General_Date_Text(const QDateTime& Value)
{
    if (!Value.isValid())
        return QString();
    const QLocale locale = QLocale::system();
    QString text = locale.toString(Value.date(), QLocale::ShortFormat);
    // Exactly midnight counts as no time, so a value at 00:00:00 shows as its date alone.
    if (Value.time() != QTime(0, 0))
        text += " " + Time_Text(Value.time());
    return text;
}

QString Merge_Tokens(const QString& Text, const Merge_Fields& Fields)
{
    QString merged;
    merged.reserve(Text.size());
    qsizetype from = 0;
    for (;;) {
        // Every token starts with "[".
        const qsizetype at = Text.indexOf(u'[', from);
        if (at < 0)
            break;
        merged += QStringView(Text).mid(from, at - from);
        from = at + 1;
        // Fields are tried in list order, and the first token that starts at this '[' wins,
        // matched case-sensitively, so "[firstname]" stays as written; a token that begins another
        // must come after it.
        for (const auto& [token, value] : Fields) {
            if (!QStringView(Text).mid(at).startsWith(token, Qt::CaseSensitive))
                continue;
            const QVariant shown = Merge_Value(value);
            // A null value leaves the token as it is written.
            merged += Is_Null(shown) ? token : shown.toString();
            // Scanning goes on after the token, so a value that itself holds a token is never
            // merged again. Example: "Hi [Firstname] [x" with first name "A" gives "Hi A [x".
            from = at + token.size();
            break;
        }
        // from still just past the '[' means no token matched there: the bracket is copied and the
        // scan goes on from the next character.
        if (from == at + 1)
            merged += u'[';
    }
    merged += QStringView(Text).mid(from);
    return merged;
}

Merge_Fields Contact_Merge_Fields(const QVariant& FirstName, const QVariant& LastName, const QVariant& Address,
                                  const QVariant& City, const QVariant& State, const QVariant& Zipcode,
                                  const QVariant& Company, const QVariant& Product, const QVariant& Referrer,
                                  const QVariant& Homephone, const QVariant& Workphone, const QVariant& Cellphone,
                                  const QVariant& Received_Date, const QVariant& Email, const QVariant& Notes,
                                  const QVariant& Options)
{
    // The today tokens are filled when this list is built, so a text merged later with the same
    // list still shows the day of this call.
    return {{"[Firstname]", FirstName},
            {"[Lastname]", LastName},
            {"[Address]", Address},
            {"[City]", City},
            {"[State]", State},
            {"[Zip]", Zipcode},
            {"[Company]", Company},
            {"[Product]", Product},
            {"[Referrer]", Referrer},
            {"[Homephone]", Homephone},
            {"[Workphone]", Workphone},
            {"[Cellphone]", Cellphone},
            {"[Received_Date]", Received_Date},
            {"[Email]", Email},
            {"[Notes]", Notes},
            {"[Options]", Options},
            {"[Today-Short]", Today_Short()},
            {"[Today-Long]", Today_Long()}};
}

Merge_Fields Contact_Record_Merge_Fields(const QSqlRecord& Contact)
{
    const auto v = [&Contact](const char* field) { return Contact.value(field); };
    QVariant received = v("Contact_Received_Date");
    // When Db_To_Date reads the received date as valid, that date goes in, so it shows in the
    // general date form; otherwise the raw value stays.
    if (const QDateTime date = Db_To_Date(received); date.isValid())
        received = date;
    // The Import_Source column fills [Referrer].
    return Contact_Merge_Fields(v("FirstName"), v("LastName"), v("Address"), v("City"), v("State"), v("Zipcode"),
                                v("Company"), v("Product"), v("Import_Source"), v("Homephone"), v("Workphone"),
                                v("Cellphone"), received, v("Email"), v("Notes"), v("Options"));
}

Merge_Fields Vehicle_Merge_Fields(const QVariant& Product, const QVariant& Year, const QVariant& Make,
                                  const QVariant& Model, const QVariant& Number_Of_Cylinders, const QVariant& Price,
                                  const QVariant& Transmission, const QVariant& Size_Of_Engine, const QVariant& VIN,
                                  const QVariant& Number_Of_Doors, const QVariant& Color_Exterior,
                                  const QVariant& Color_Interior, const QVariant& Options)
{
    // [Price] here goes through Merge_Value only, without the dollar form that catalog prices get.
    return {{"[Product]", Product},
            {"[Year]", Year},
            {"[Make]", Make},
            {"[Model]", Model},
            {"[Number_Of_Cylinders]", Number_Of_Cylinders},
            {"[Size_Of_Engine]", Size_Of_Engine},
            {"[Price]", Price},
            {"[Transmission]", Transmission},
            {"[VIN]", VIN},
            {"[Number_Of_Doors]", Number_Of_Doors},
            {"[Color_Exterior]", Color_Exterior},
            {"[Color_Interior]", Color_Interior},
            {"[Options]", Options}};
}

Merge_Fields Catalog_Merge_Fields(const QVariant& Catalog_Product, const QVariant& Part_Number,
                                  const QVariant& Description, const QVariant& Price)
{
    return {{"[Catalog_Product]", Catalog_Product},
            {"[Part_Number]", Part_Number},
            {"[Description]", Description},
            {"[Price]", Price_Text(Price)}};
}

QString Merge_Contact_Fields(const QString& Text, const QVariant& FirstName, const QVariant& LastName,
                             const QVariant& Address, const QVariant& City, const QVariant& State,
                             const QVariant& Zipcode, const QVariant& Company, const QVariant& Product,
                             const QVariant& Referrer, const QVariant& Homephone,
                             const QVariant& Workphone, const QVariant& Cellphone,
                             const QVariant& Received_Date, const QVariant& Email,
                             const QVariant& Notes, const QVariant& Options)
{
    return Merge_Tokens(Text, Contact_Merge_Fields(FirstName, LastName, Address, City, State, Zipcode, Company,
                                                   Product, Referrer, Homephone, Workphone, Cellphone,
                                                   Received_Date, Email, Notes, Options));
}

QString Merge_Contact_Record(const QString& Text, const QSqlRecord& Contact)
{
    return Merge_Tokens(Text, Contact_Record_Merge_Fields(Contact));
}

QString Merge_Vehicle_Fields(const QString& Text, const QVariant& Product, const QVariant& Year,
                             const QVariant& Make, const QVariant& Model,
                             const QVariant& Number_Of_Cylinders, const QVariant& Price,
                             const QVariant& Transmission, const QVariant& Size_Of_Engine,
                             const QVariant& VIN, const QVariant& Number_Of_Doors,
                             const QVariant& Color_Exterior, const QVariant& Color_Interior,
                             const QVariant& Options)
{
    return Merge_Tokens(Text, Vehicle_Merge_Fields(Product, Year, Make, Model, Number_Of_Cylinders, Price,
                                                   Transmission, Size_Of_Engine, VIN, Number_Of_Doors,
                                                   Color_Exterior, Color_Interior, Options));
}

QString Merge_Catalog_Fields(const QString& Text, const QVariant& Catalog_Product,
                             const QVariant& Part_Number, const QVariant& Description,
                             const QVariant& Price)
{
    return Merge_Tokens(Text, Catalog_Merge_Fields(Catalog_Product, Part_Number, Description, Price));
}
