#pragma once
// Keeps what the engine announces while it lives, for engine tests to read back.

#include <QMap>
#include <QObject>
#include <QPair>

#include "core/Engine_Notifier.h"

class Notice_Recorder {
public:
    Notice_Recorder();

    QList<QPair<qint64, List_Row>> events_added;   // contact and row, in order
    QList<List_Row> event_rows_changed;
    QStringList event_rows_gone;
    QMap<qint64, bool> pending_marks;              // the last mark announced for each contact
    QStringList unmatched_gone;                    // keys of the unmatched e-mails gone, in order

    // The rows of the events announced for the contact.
    QList<List_Row> Events_Added_For(qint64 Contact_ID) const;
    // What a history list showing the contact holds after the notices: its
    // events' rows as last changed, without those gone.
    QList<List_Row> Event_Rows(qint64 Contact_ID) const;

private:
    QObject context_;   // ends the connections with the recorder
};
