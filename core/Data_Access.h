#pragma once
// The one database of the program, at GlobalVariables::Database_Path.

#include <QJsonArray>
#include <QString>

#include "platform/Database.h"

// A connection to the program's database (throws Database_Error when it
// cannot be opened).
Database Open_Database();

// A text as the database compares it: the letters A to Z without their case,
// every other character as it is.
QString Nocase_Key(const QString& Text);

// The values as one JSON array text, for a statement's json_each(?).
QString Json_List(const QJsonArray& Values);
