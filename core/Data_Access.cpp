/*
 * Opens the program's database, upgrading it on first open, and shapes values for statements:
 * ASCII-only case-folded keys and compact JSON array texts.
 */
#include "core/Data_Access.h"

#include <QJsonDocument>

#include "core/Database_Upgrade.h"
#include "core/GlobalVariables.h"

Database Open_Database()
{
    Database db(GlobalVariables::Database_Path);
    Upgrade_Database_Once(db);
    return db;
}

QString Nocase_Key(const QString& Text)
{
    QString key = Text;
    // Only A to Z fold, so 'Ä' stays as it is.
    for (QChar& c : key)
        if (c >= 'A' && c <= 'Z')
            c = QChar(ushort(c.unicode() + ('a' - 'A')));
    return key;
}

QString Json_List(const QJsonArray& Values)
{
    return QString::fromUtf8(QJsonDocument(Values).toJson(QJsonDocument::Compact));
}
