#pragma once
// The main window's general query, behind its list fills and look-ups.

#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

#include "core/Main_Window_Lists.h"
#include "platform/Database.h"
#include "widgets/List_View.h"

// A failure shows "Error on open temp record. msg: ..." with the query and
// gives no rows (*ok false).
QList<QSqlRecord> Open_List_Recordset(const QString& sql, const QVariantList& params = {}, bool* ok = nullptr);
// The same for lists of many thousand rows: they are read on a thread of
// their own, with its own connection, and each is made into a list row
// there by make (its columns by their place in the statement) and packed as
// the list holds it, while the window's thread takes them in slices of
// slice_rows by take, in their order, the window's events handled between
// the slices (user input waits for the whole list). False on a failure, and
// when Exit ends the listing half made.
bool Read_List_Rows(const QString& sql, const QVariantList& params, int slice_rows,
                    const std::function<List_Row(const Row_Values&)>& make,
                    const std::function<void(QList<Packed_List_Row>&)>& take);

// Starts reading such a list on a thread of its own, before its window
// wants it: the next Read_List_Rows of the same statement and values (on
// the same database) takes the rows read here, once. Whoever starts it
// makes sure nothing changes those rows until they are taken.
void Read_List_Rows_Ahead(const QString& sql, const QVariantList& params, int slice_rows,
                          const std::function<List_Row(const Row_Values&)>& make);
// Waits until the rows read ahead are all read: till then the reading holds
// the database against writing.
void Wait_For_List_Rows_Ahead();
// Rows read ahead that no list took go (their reading waited for first).
void Drop_List_Rows_Ahead();

// The first column of every row, as text (a null reads as empty).
QStringList First_Column_Texts(const QList<QSqlRecord>& rows);
