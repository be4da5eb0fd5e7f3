/*
 * Reads and writes the contact row: a null-safe read of flag columns, a change list built column
 * by column and written as one parameterised UPDATE, and the workflow start date read back in any
 * of three forms.
 */
#include "mainwindow/Contact_Record.h"

#include <QRegularExpression>

#include "core/Data_Access.h"
#include "core/Shared_Routines.h"
#include "platform/Clock.h"

bool Contact_Flag(const QSqlRecord& record, const char* field)
{
    const QVariant value = record.value(field);
    // Null is false; any nonzero number is true.
    return !Is_Null(value) && value.toLongLong() != 0;
}

void Contact_Changes::Set(const char* column, const QVariant& value)
{
    // Column names go into the SQL text while values are bound, one placeholder each, so columns
    // and values stay in the same order.
    columns << QString::fromLatin1(column) + " = ?";
    values << value;
}

void Update_Contact(qint64 ID, const Contact_Changes& changes)
{
    // No changes means no statement at all.
    if (changes.columns.isEmpty())
        return;
    // The ID is appended last to fill the WHERE placeholder.
    Open_Database().Execute("UPDATE Contacts SET " + changes.columns.join(", ") + " WHERE ID = ?",
                            changes.values + QVariantList{ID});
}

QDateTime Read_Workflow_Date(const QString& text)
{
    const QDateTime full = QDateTime::fromString(text, Workflow_Date_Format);
    if (full.isValid())
        return full;
    // A time that the clock skips is the first moment after the skip.
    const QDate day = QDate::fromString(text.section(' ', 0, 0), "MM/dd/yyyy");
    const QTime at = QTime::fromString(text.section(' ', 1), "HH:mm:ss");
    if (day.isValid() && at.isValid())
        return Local_Date_Time(day, at);
    // "03/01/26 10:00:00" fails both formats above, then matches here as 2026-03-01 10:00:00
    // through Full_Year(26) = 2026.
    static const QRegularExpression two_digit_year(
        R"(^(\d\d)/(\d\d)/(\d\d) (\d\d):(\d\d):(\d\d)$)");
    const QRegularExpressionMatch parts = two_digit_year.match(text);
    if (!parts.hasMatch())
        return {};
    const auto part = [&parts](int n) { return parts.captured(n).toInt(); };
    const QDate date(Full_Year(part(3)), part(1), part(2));
    const QTime time(part(4), part(5), part(6));
    // Out-of-range parts such as month 13 or hour 25 give an invalid result.
    if (!date.isValid() || !time.isValid())
        return {};
    return Local_Date_Time(date, time);
}

int Full_Year(int Two_Digit_Year)
{
    // The century as the Windows default reads a two-digit year.
    return Two_Digit_Year < 30 ? 2000 + Two_Digit_Year : 1900 + Two_Digit_Year;
}
