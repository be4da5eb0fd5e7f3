#pragma once
// A main window stand-in for engine tests: keeps the rows the engine adds to
// its lists (pushed, or announced as the window follows them) and the texts of
// its status panels, registered while it lives.

#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>

#include "core/List_Row.h"
#include "core/Main_Window_Lists.h"

class Recording_Main_Window : public Main_Window_Lists {
public:
    Recording_Main_Window();
    ~Recording_Main_Window() override;

    void Set_Status_Panel(int panel, const QString& text) override;
    void Set_Status_Panel_Visible(int panel, bool visible) override;
    void Refresh_Contact_List() override;

    // The lists as a window following the notices holds them. A key the list
    // holds already is refused; removal gives the 1-based position the row
    // had (0 when none).
    bool Add_List_Row(Main_List list, const List_Row& row);
    int Remove_List_Row(Main_List list, const QString& key);
    int List_Row_Count(Main_List list) const;
    QString List_Row_Key(Main_List list, int position) const;
    QList<List_Row> Rows(Main_List list) const;
    const List_Row* Row(Main_List list, const QString& key) const;

    QMap<int, QString> panels;            // last text of each panel
    QMap<int, QStringList> panel_history; // every text each panel showed
    QMap<int, bool> panel_visible;
    QList<qint64> gone_outbox_entries;

private:
    QHash<int, QList<List_Row>> rows_;
    QObject context_;   // ends the connections to the notices with the window
};
