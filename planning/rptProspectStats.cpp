/*
 * Builds the activity listing as a three-column table of date, event and count, one row per
 * counter in the order read, and shows it in the report preview.
 */
#include "planning/rptProspectStats.h"

#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Report_Preview.h"

namespace rptProspectStats {

const char* const Title = "Brackenlead for Windows Activity Listing";

Report_Document Build(const QList<Stats_Row>& Rows)
{
    Report_Document report(Title);
    report.Add_Table({"Date", "Event:", "# of Events"});
    // A row whose count is null gets an empty cell, not a converted value.
    for (const Stats_Row& row : Rows)
        report.Add_Table_Row({row.day, row.event, row.count.isNull() ? QString() : row.count.toString()});
    return report;
}

void Show()
{
    QList<Stats_Row> rows;
    try {
        rows = Read_Stats_Rows();
    } catch (const Program_Error& e) {
        Message_Box("Error on Create Report: " + e.Description());
        return;
    }
    const Report_Document report = Build(rows);
    Preview_Report(report.Title(), report.Sections());
}

} // namespace rptProspectStats
