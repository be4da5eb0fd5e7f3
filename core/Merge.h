#pragma once
// Placeholder merge: bracketed tokens of templates, workflow steps, broadcasts
// and quotes replaced by the values of a contact, a vehicle or a catalog
// product. Each value is passed as the caller holds it (a database field may
// be null): a null value leaves its token in the text, an empty one removes
// it. Tokens are matched case-sensitively in one pass over the text: what a
// value brings in is never looked at again, so a lead named "[Notes]" keeps
// that name. A merge reads and writes nothing.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

class QSqlRecord;

// Tokens and their values. Where a text is merged with the values of more
// than one kind at once, their lists are joined; a token listed twice takes
// the first value.
using Merge_Fields = QList<std::pair<QString, QVariant>>;
QString Merge_Tokens(const QString& Text, const Merge_Fields& Fields);

Merge_Fields Contact_Merge_Fields(const QVariant& FirstName, const QVariant& LastName, const QVariant& Address,
                                  const QVariant& City, const QVariant& State, const QVariant& Zipcode,
                                  const QVariant& Company, const QVariant& Product, const QVariant& Referrer,
                                  const QVariant& Homephone, const QVariant& Workphone, const QVariant& Cellphone,
                                  const QVariant& Received_Date, const QVariant& Email, const QVariant& Notes,
                                  const QVariant& Options);
// The fields of a Contacts row (SELECT *); its received date, stored as text, goes in as a date.
Merge_Fields Contact_Record_Merge_Fields(const QSqlRecord& Contact);
Merge_Fields Vehicle_Merge_Fields(const QVariant& Product, const QVariant& Year, const QVariant& Make,
                                  const QVariant& Model, const QVariant& Number_Of_Cylinders, const QVariant& Price,
                                  const QVariant& Transmission, const QVariant& Size_Of_Engine, const QVariant& VIN,
                                  const QVariant& Number_Of_Doors, const QVariant& Color_Exterior,
                                  const QVariant& Color_Interior, const QVariant& Options);
// "[Price]" gets the price as "$#,##0.00"; a price that is not a number goes in unchanged.
Merge_Fields Catalog_Merge_Fields(const QVariant& Catalog_Product, const QVariant& Part_Number,
                                  const QVariant& Description, const QVariant& Price);

QString Merge_Contact_Fields(const QString& Text, const QVariant& FirstName, const QVariant& LastName,
                             const QVariant& Address, const QVariant& City, const QVariant& State,
                             const QVariant& Zipcode, const QVariant& Company, const QVariant& Product,
                             const QVariant& Referrer, const QVariant& Homephone,
                             const QVariant& Workphone, const QVariant& Cellphone,
                             const QVariant& Received_Date, const QVariant& Email,
                             const QVariant& Notes, const QVariant& Options);

QString Merge_Vehicle_Fields(const QString& Text, const QVariant& Product, const QVariant& Year,
                             const QVariant& Make, const QVariant& Model,
                             const QVariant& Number_Of_Cylinders, const QVariant& Price,
                             const QVariant& Transmission, const QVariant& Size_Of_Engine,
                             const QVariant& VIN, const QVariant& Number_Of_Doors,
                             const QVariant& Color_Exterior, const QVariant& Color_Interior,
                             const QVariant& Options);

// Merge_Contact_Fields with the fields of a Contacts row (SELECT *); its
// received date, stored as text, goes in as a date.
QString Merge_Contact_Record(const QString& Text, const QSqlRecord& Contact);

// "[Price]" gets the price as "$#,##0.00"; a price that is not a number goes in unchanged.
QString Merge_Catalog_Fields(const QString& Text, const QVariant& Catalog_Product,
                             const QVariant& Part_Number, const QVariant& Description,
                             const QVariant& Price);

// The general date text of the system: its short date, then the time when
// the time of day is not midnight.
QString General_Date_Text(const QDateTime& Value);
