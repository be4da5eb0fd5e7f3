// The attachment store's removals and postings alone in a process of their
// own, for the test that kills them:
//   store_child PROGRAM_FOLDER unmatched        deletes every unmatched e-mail
//   store_child PROGRAM_FOLDER outbox           deletes every listed outbox e-mail
//   store_child PROGRAM_FOLDER events           deletes every contact's event history
//   store_child PROGRAM_FOLDER post FILE COUNT  posts e-mails with FILE attached
//                                               until the outbox holds COUNT
// It says its message boxes on stderr.

#include <QCoreApplication>
#include <QDir>
#include <QSqlRecord>
#include <cstdio>

#include "core/Data_Access.h"
#include "core/GlobalVariables.h"
#include "core/Outbox_Posting.h"
#include "core/Outbox_Removal.h"
#include "core/Shared_Routines.h"
#include "core/Unmatched_Emails.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "tests/end_to_end/Child_Program.h"

namespace {

// Postings wait no second here.
struct Quick_Clock : Clock {
    QDateTime now = QDateTime::currentDateTime();
    QDateTime Now() override { return now; }
    qint64 Monotonic_Ms() override { return now.toMSecsSinceEpoch(); }
    void Pause(double seconds) override { now = now.addMSecs(qint64(seconds * 1000)); }
    void Wait_Slice() override { now = now.addSecs(1); }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int& said = Start_Child_Program(app);
    Quick_Clock clock;
    Set_Clock(&clock);
    const QString mode = args.value(2);
    try {
        if (mode == "unmatched") {
            Delete_All_Unmatched_Emails();
        } else if (mode == "events") {
            for (const QSqlRecord& row : Open_Database().Select("SELECT ID FROM Contacts ORDER BY ID"))
                Delete_Contact_Event_History(row.value(0).toLongLong());
        } else if (mode == "outbox") {
            QList<Outbox_Entry> entries;
            for (const QSqlRecord& row : Open_Database().Select("SELECT DISTINCT ToEmail, Date_Sent_To_Outbox "
                                                                "FROM Outbox ORDER BY Date_To_Execute_Event, ID"))
                entries << Outbox_Entry{Db_Text(row, "ToEmail"), Db_To_Date(row.value("Date_Sent_To_Outbox"))};
            Delete_Outbox_Entries(entries, "Out_Event_Type IN ('Email Out', 'Sent Quote')");
        } else if (mode == "post") {
            const int count = args.value(4).toInt();
            for (int n = Open_Database().Scalar("SELECT count(*) FROM Outbox").toInt(); n < count; ++n)
                if (!Send_To_Outbox(n + 1, QString("c%1@example.com").arg(n), "C", "Offer", "Text", "me@example.com",
                                    "Me", "Car", 0, "Email Out", clock.Now(), 0, {args.value(3)}))
                    return 1;
        } else {
            fprintf(stderr, "unknown mode %s\n", qPrintable(mode));
            return 2;
        }
    } catch (const std::exception& e) {
        fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    Set_Clock(nullptr);
    return said == 0 ? 0 : 1;
}
