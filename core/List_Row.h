#pragma once
// One row of the main window's lists, as the engine builds it and the window shows it.

#include <QList>
#include <QString>
#include <QStringList>

enum class Main_List { Contacts, Events, ToDo, Unmatched, Outbox };

// One row of a report-view list: the first column carries only the icon, the
// values stand in the columns after it (texts[0] is sub-item 1).
struct List_Row {
    QString key;              // the item key
    QStringList texts;        // sub-items 1..n
    QString icon;             // icon key of the window's image list, empty for none
    QList<int> bold;          // 1-based sub-items shown bold
    QList<int> highlighted;   // 1-based sub-items in the highlight colour
};
