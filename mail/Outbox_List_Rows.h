#pragma once
// The rows of the main window's outbox list, kept in step with the Outbox
// table, and the hand-over of a sent entry's files to the event that records
// the sending. The row builders and Make_Outbox_Key live with the posting.

#include <QDateTime>
#include <QString>

#include "core/Outbox_Posting.h"

// Announces that the entry's row (by its key) left the outbox list; an entry
// that was not listed is no error.
void Remove_Outbox_List_Item(const QString& ToEmail, const QDateTime& Date_Sent_To_Outbox);

// Each Outbox_Attachments row of the entry becomes an Attachments row of the
// event (Link_Database "E", same path and name); the files stay where they
// are, the Outbox_Attachments rows go. One transaction: all or nothing.
// Returns the number of files handed over. Database failures are thrown.
int Move_Outbox_Attachments_To_Event(qint64 Outbox_ID, qint64 Event_ID);
