/*
 * Connects one lambda to each engine notifier signal it follows, each appending to a public list
 * or setting a map entry. context_ is the connections' receiver, so they end when the recorder is
 * destroyed. Event_Rows replays the recorded changes and removals on the rows that were added.
 */
#include "tests/support/Notice_Recorder.h"

Notice_Recorder::Notice_Recorder()
{
    Engine_Notifier& notices = Engine_Notices();
    QObject::connect(&notices, &Engine_Notifier::Event_Added, &context_,
                     [this](qint64 Contact_ID, const List_Row& Row) { events_added << qMakePair(Contact_ID, Row); });
    QObject::connect(&notices, &Engine_Notifier::Event_Row_Changed, &context_,
                     [this](const List_Row& Row) { event_rows_changed << Row; });
    QObject::connect(&notices, &Engine_Notifier::Event_Row_Gone, &context_,
                     [this](const QString& Key) { event_rows_gone << Key; });
    QObject::connect(&notices, &Engine_Notifier::Contact_Pending_Changed, &context_,
                     [this](qint64 Contact_ID, bool Pending) { pending_marks[Contact_ID] = Pending; });
    QObject::connect(&notices, &Engine_Notifier::Unmatched_Gone, &context_,
                     [this](const QString& Key) { unmatched_gone << Key; });
}

QList<List_Row> Notice_Recorder::Events_Added_For(qint64 Contact_ID) const
{
    QList<List_Row> rows;
    for (const auto& [contact, row] : events_added) {
        if (contact == Contact_ID)
            rows << row;
    }
    return rows;
}

QList<List_Row> Notice_Recorder::Event_Rows(qint64 Contact_ID) const
{
    QList<List_Row> rows = Events_Added_For(Contact_ID);
    // Changes are applied in the order announced, so a key's last change wins; a change to a key
    // that was never added is dropped.
    for (const List_Row& changed : event_rows_changed) {
        for (List_Row& row : rows) {
            if (row.key == changed.key)
                row = changed;
        }
    }
    // A key announced as gone removes its row whether the removal came before or after that row's
    // changes.
    rows.removeIf([this](const List_Row& row) { return event_rows_gone.contains(row.key); });
    return rows;
}
