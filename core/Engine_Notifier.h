#pragma once
// What the engine changed, announced to whoever shows it. The engine does not
// know what the window shows: it says what happened, and the window decides
// whether that concerns its lists. Emitted on the window's thread (the engine
// works there; what runs aside hands its results back first), so a window
// connected directly sees each change before the engine goes on.

#include <QDateTime>
#include <QObject>
#include <QVariant>

#include "core/List_Row.h"

class Engine_Notifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // An event was added to the contact's history; Row is its history row,
    // EventDate the date its history is ordered by.
    void Event_Added(qint64 Contact_ID, const List_Row& Row, const QDateTime& EventDate);
    // An event's row changed: a list holding the row's key shows it anew.
    void Event_Row_Changed(const List_Row& Row);
    // The event of the row's key is no longer stored (its filing was undone).
    void Event_Row_Gone(const QString& Key);
    // The contact's events wait to be read, or no longer do.
    void Contact_Pending_Changed(qint64 Contact_ID, bool Pending);
    // A contact was made; Row is its contact-list row.
    void Contact_Added(const List_Row& Row);

    // An e-mail that matched no contact was filed (the unmatched list is loaded); its row.
    void Unmatched_Added(const List_Row& Row);
    // The unmatched e-mail of the row's key is no longer stored (deleted or filed).
    void Unmatched_Gone(const QString& Key);

    // A call or to-do entry was posted (the to-do list is loaded); its row.
    void ToDo_Added(const List_Row& Row);
    // The to-do entry of the row's key left the outbox.
    void ToDo_Gone(const QString& Key);
    // An e-mail entered the outbox and belongs on the outbox list; its row.
    void Outbox_Row_Added(const List_Row& Row);
    // The outbox row of the key left the outbox list.
    void Outbox_Row_Gone(const QString& Key);
    // The outbox entry left the outbox (sent or removed): an editor showing
    // it forgets it, so nothing saves it back.
    void Outbox_Entry_Gone(qint64 Outbox_ID);

    // The catalog's product with the ID has a new name: a window that lists
    // products by their ID names it anew.
    void Product_Name_Changed(qint64 Product_ID, const QString& Name);
    // Another field of the catalog's product (named as its column) has a new value.
    void Product_Field_Changed(qint64 Product_ID, const QString& Field, const QVariant& Value);
    // The catalog's product with the ID was deleted.
    void Product_Deleted(qint64 Product_ID);
    // A product with the ID was added to the catalog.
    void Product_Added(qint64 Product_ID);
};

// The one notifier of the program.
Engine_Notifier& Engine_Notices();
