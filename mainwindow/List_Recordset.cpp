#include "mainwindow/List_Recordset.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

#include "core/Data_Access.h"
#include "core/GlobalVariables.h"
#include "core/Shared_Routines.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

namespace {

void Show_List_Failure(const QString& sql, const QString& description)
{
    Message_Box("Error on open temp record. msg: " + description + "\r\n\r\nOn query: " + sql);
}

// Runs read, saying a failure with the query; false then.
bool Open_List(const QString& sql, const std::function<void(Database&)>& read)
{
    try {
        Database db = Open_Database();
        read(db);
        return true;
    } catch (const Program_Error& e) {
        Show_List_Failure(sql, e.Description());
        return false;
    }
}

using Row_Maker = std::function<List_Row(const Row_Values&)>;
using Slice_Taker = std::function<void(QList<Packed_List_Row>&)>;

// Reads the rows into slices, handing each full one and the last to hand_over.
void Read_Slices(Database& db, const QString& sql, const QVariantList& params, int slice_rows,
                 const Row_Maker& make, const Slice_Taker& hand_over)
{
    QList<Packed_List_Row> slice;
    slice.reserve(slice_rows);
    db.Read_Rows(sql, params, [&](const Row_Values& row) {
        slice << Pack_List_Row(make(row));
        if (slice.size() >= slice_rows) {
            hand_over(slice);
            slice = {};
            slice.reserve(slice_rows);
        }
    });
    if (!slice.isEmpty())
        hand_over(slice);
}

// The rows of one statement, read on a thread of their own before a list wants them.
struct Rows_Ahead {
    QString path;
    QString sql;
    QVariantList params;
    std::unique_ptr<QThread> reader;
    // Filled by the reader; looked at once it has ended.
    QList<QList<Packed_List_Row>> slices;
    QString failure;

    ~Rows_Ahead()
    {
        if (reader)
            reader->wait();
    }
};

// On the window's thread only.
std::unique_ptr<Rows_Ahead> rows_ahead;

} // namespace

QList<QSqlRecord> Open_List_Recordset(const QString& sql, const QVariantList& params, bool* ok)
{
    QList<QSqlRecord> rows;
    const bool read = Open_List(sql, [&](Database& db) { rows = db.Select(sql, params); });
    if (ok)
        *ok = read;
    return rows;
}

void Read_List_Rows_Ahead(const QString& sql, const QVariantList& params, int slice_rows, const Row_Maker& make)
{
    Drop_List_Rows_Ahead();
    auto ahead = std::make_unique<Rows_Ahead>();
    ahead->path = GlobalVariables::Database_Path;
    ahead->sql = sql;
    ahead->params = params;
    Rows_Ahead* read = ahead.get();
    ahead->reader.reset(QThread::create([read, slice_rows, make] {
        try {
            Database db(read->path);
            Read_Slices(db, read->sql, read->params, slice_rows, make,
                        [read](QList<Packed_List_Row>& slice) { read->slices << std::move(slice); });
        } catch (const Program_Error& e) {
            read->failure = e.Description();
        }
        Database::Close_This_Thread();
    }));
    ahead->reader->start();
    rows_ahead = std::move(ahead);
}

void Wait_For_List_Rows_Ahead()
{
    if (rows_ahead)
        rows_ahead->reader->wait();
}

void Drop_List_Rows_Ahead()
{
    rows_ahead.reset();
}

bool Read_List_Rows(const QString& sql, const QVariantList& params, int slice_rows, const Row_Maker& make,
                    const Slice_Taker& take)
{
    const auto read_slices = [&](Database& db, const Slice_Taker& hand_over) {
        Read_Slices(db, sql, params, slice_rows, make, hand_over);
    };
    QString path;
    bool read_here = false;
    if (!Open_List(sql, [&](Database& db) {
            path = db.Path();
            // Another connection would not see what an open transaction of this one wrote.
            read_here = db.In_Transaction();
            if (read_here)
                read_slices(db, take);
        }))
        return false;
    if (read_here)
        return true;
    if (rows_ahead && rows_ahead->path == path && rows_ahead->sql == sql && rows_ahead->params == params) {
        const std::unique_ptr<Rows_Ahead> ahead = std::move(rows_ahead);
        ahead->reader->wait();
        // One that failed is read again below, and its failure said as any other.
        if (ahead->failure.isEmpty()) {
            for (QList<Packed_List_Row>& slice : ahead->slices) {
                // Exit ends the listing, half made.
                if (Program_Ending())
                    return false;
                take(slice);
                // The window is drawn between the slices, as when they come from a reader.
                Let_Events_Run(Waiting_Events::Not_User_Input);
            }
            return true;
        }
    }
    // Reading the rows takes as long as listing them: the two go side by
    // side. The reader never waits for the window, so the window's own
    // statements meanwhile wait at most for the reading. Each slice comes to
    // this thread as a queued call, in the order read; the reader's end comes
    // after its last slice. Exit ends the reading and the listing, half made.
    struct Reading_Ended {};
    QObject receiver;
    QString failure;
    Wait_Letting_Events(
        QtConcurrent::run([&read_slices, &take, &receiver, &failure, path] {
            try {
                Database db(path);
                read_slices(db, [&take, &receiver](QList<Packed_List_Row>& slice) {
                    if (Program_Ending())
                        throw Reading_Ended();
                    // One handed on before Exit may come after it: it is not listed.
                    QMetaObject::invokeMethod(
                        &receiver,
                        [&take, slice = std::move(slice)]() mutable {
                            if (!Program_Ending())
                                take(slice);
                        },
                        Qt::QueuedConnection);
                });
            } catch (const Reading_Ended&) {
            } catch (const Program_Error& e) {
                failure = e.Description();
            }
            Database::Close_This_Thread();
        }),
        Waiting_Events::Not_User_Input);
    if (Program_Ending())
        return false;
    if (failure.isEmpty())
        return true;
    Show_List_Failure(sql, failure);
    return false;
}

QStringList First_Column_Texts(const QList<QSqlRecord>& rows)
{
    QStringList texts;
    for (const QSqlRecord& row : rows)
        texts << Null_To_Empty(row.value(0));
    return texts;
}
