#pragma once
// The shown contact's event history under the contact head, newest first,
// unread events in bold. Choosing an event asks for it in the event reader.

#include <QDateTime>
#include <QHash>

#include "widgets/List_View.h"

class Pending_Edits;

class Event_History_List : public List_View {
    Q_OBJECT
public:
    explicit Event_History_List(Pending_Edits& edits, QWidget* parent = nullptr);

    void Show_Contact_Events(qint64 ID);
    // A new event of the shown contact: newest first by its date, as the
    // fill lists it, unless the user has sorted the list.
    void Add_Event_Row(const List_Row& Row, const QDateTime& EventDate);
    // The row of the same key shows anew where it stands.
    void Replace_Event_Row(const List_Row& Row);
    // The event is read: its row is no longer bold.
    void Mark_Event_Read(const QString& Key);
    // Whether a row is still bold.
    bool Has_Unread_Event() const;

Q_SIGNALS:
    // The user chose the event with this key (the contact's edits are stored).
    void Event_Chosen(const QString& Key);

private:
    Pending_Edits& edits_;
    // The dates the rows are ordered by, by key; a row without one is the oldest.
    QHash<QString, qint64> dates_;
};
