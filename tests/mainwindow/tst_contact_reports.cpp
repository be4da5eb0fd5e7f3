// The contact reports under their names, built off the window's thread: the
// caller goes on at once and the report (or what it has to say instead)
// comes when built; a group's report previews every page.

#include <QPointer>
#include <QPrinter>
#include <QSqlField>
#include <QTemporaryDir>
#include <QtTest>

#include "core/Report_Document.h"
#include "mainwindow/Contact_Reports.h"
#include "platform/Report_Preview.h"
#include "tests/support/Report_Capture.h"
#include "tests/support/Test_Support.h"
#include "widgets/Report_Pages.h"
#include "widgets/Report_Preview_Window.h"
#include "tests/support/Window_Test_Main.h"

namespace {

// Contacts "First<i> Last<i>", each with events events.
void Add_Contacts(Database& db, int contacts, int events)
{
    // The inserts run inside one transaction, committed only after the last contact's events, so
    // the whole set is stored together.
    db.Begin();
    for (int i = 1; i <= contacts; ++i) {
        // The first name is zero-padded to five digits and the last is not, so for i = 7 the
        // contact is "First00007 Last7". Padded, the first names sort as text in the order of i:
        // First00010 follows First00009, where First10 would come before First9.
        const qint64 id = db.Insert("INSERT INTO Contacts (FirstName, LastName, Email) VALUES (?, ?, ?)",
                                    {QString("First%1").arg(i, 5, 10, QChar('0')), QString("Last%1").arg(i),
                                     QString("c%1@example.com").arg(i)});
        // Event e falls on day e of the month, so events must not exceed the month's days or the
        // QDate is invalid. The subject "Call e of i" and the unique id "i-e" differ for each
        // pair, and the message repeats one sentence twenty times.
        for (int e = 1; e <= events; ++e)
            db.Execute("INSERT INTO Eventhistory (ContactID, EventDate, Event_Type, EventSubject, EventMessage, "
                       "EventRead, Event_Unique_ID) VALUES (?, ?, 'Outgoing Call', ?, ?, 1, ?)",
                       {id, QDateTime(QDate(2026, 12, e), QTime(10, 0)), QString("Call %1 of %2").arg(e).arg(i),
                        QString("Spoke about the offer. ").repeated(20), QString("%1-%2").arg(i).arg(e)});
    }
    db.Commit();
}

// Returns the first top-level widget that is a preview window, or null while none is open, so the
// tests can poll it with QTRY.
Report_Preview_Window* Preview_Window()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* preview = qobject_cast<Report_Preview_Window*>(w))
            return preview;
    return nullptr;
}

} // namespace

class tst_contact_reports : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // 400 contacts with 5 events each make 2000 event rows, hence the long timeouts below.
    void a_group_report_is_built_while_the_caller_goes_on()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Captured_Reports reports;
        Database db = folder.Db();
        Add_Contacts(db, 400, 5);

        // An empty selection takes the whole group. True asks for the report with events and false
        // for the details one, as the titles checked below show. The last argument is the caption
        // that a failure message names.
        Print_Group({}, true, "Group_Actions_Menu");
        // Back before the report: it comes with the window's events.
        QCOMPARE(reports.reports.size(), 0);
        // QTRY keeps processing events while it polls, and that is what lets the built report
        // arrive.
        QTRY_COMPARE_WITH_TIMEOUT(reports.reports.size(), 1, 30000);
        const Captured_Report& report = reports.reports.first();
        QCOMPARE(report.title, QString("Contacts with Events"));
        // A page of its own for each contact, in the group's order.
        QCOMPARE(report.sections.size(), 400);
        QVERIFY(report.sections.first().contains("First00001 Last1"));
        QVERIFY(report.sections.last().contains("First00400 Last400"));
        // The last section holds its contact's events as well as the name.
        QVERIFY(report.sections.last().contains("Call 5 of 400"));
        QVERIFY(dialogs.messages.isEmpty());

        // The clause's placeholder takes the bound value, so only contact 7 is selected.
        Print_Group({"WHERE Contacts.LastName = ?", {QString("Last7")}}, false, "Group_Actions_Menu");
        QTRY_COMPARE(reports.reports.size(), 2);
        QCOMPARE(reports.reports.last().title, QString("Contact Details"));
        QCOMPARE(reports.reports.last().sections.size(), 1);
        QVERIFY(reports.Last_Html().contains("First00007"));
    }

    void what_a_report_has_to_say_instead_comes_when_built_data()
    {
        QTest::addColumn<QString>("clause");
        QTest::addColumn<QString>("message");
        // The clauses carry literal values, so their binding lists stay empty when used.
        QTest::newRow("no contacts") << "WHERE Contacts.LastName = 'Nobody'"
                                     << "There are no contacts for this selection";
        // Only the start of the message is compared, since the rest comes from the database's
        // error text.
        QTest::newRow("a failure, with the command's caption")
            << "WHERE Contacts.No_Such_Column = 1" << "Error on Group_Actions_Menu: ";
    }

    void what_a_report_has_to_say_instead_comes_when_built()
    {
        QFETCH(QString, clause);
        QFETCH(QString, message);
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Captured_Reports reports;
        Database db = folder.Db();
        Add_Contacts(db, 3, 1);
        Print_Group({clause, {}}, true, "Group_Actions_Menu");
        // Nothing is said at the call itself; exactly one message follows once the build ends.
        QVERIFY(dialogs.messages.isEmpty());
        QTRY_COMPARE(dialogs.messages.size(), 1);
        QVERIFY2(dialogs.messages.first().text.startsWith(message), qPrintable(dialogs.messages.first().text));
        QVERIFY(reports.reports.isEmpty());
    }

    void the_preview_of_a_group_shows_every_page()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Database db = folder.Db();
        Add_Contacts(db, 60, 3);
        // The preview is registered here and reset with an empty registration at the end of the
        // test, so later tests do not inherit it.
        Register_Widget_Report_Preview();
        Print_Group({}, true, "Group_Actions_Menu");
        QTRY_VERIFY_WITH_TIMEOUT(Preview_Window(), 30000);
        QPointer<Report_Preview_Window> window = Preview_Window();
        QCOMPARE(window->windowTitle(), QString("Contacts with Events - Print Preview"));
        // Pages may keep coming after the window shows; with a page per contact there are at least
        // 60.
        QTRY_VERIFY_WITH_TIMEOUT(window->Page_Count() >= 60, 30000);

        QTemporaryDir dir;
        // The PDF is printed through the preview's own printer, so its page count can be compared
        // with the one the preview shows.
        QPrinter& printer = *window->printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("group.pdf"));
        QVERIFY(Print_Report(window->Sections(), &printer));
        // Pdf_Text separates pages with form feeds; a blank chunk after the last one is not a page
        // and is dropped.
        QStringList pages = Pdf_Text(dir.filePath("group.pdf")).split('\f');
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        QCOMPARE(pages.size(), window->Page_Count());
        QVERIFY2(pages.last().contains("First00060 Last60"), qPrintable(pages.last()));
        // The footer counts pages: with 61 pages the last reads "Page 61 of 61".
        QVERIFY(pages.last().contains(QString("Page %1 of %1").arg(window->Page_Count())));
        window->close();
        // The QPointer goes null once the closed window is deleted.
        QTRY_VERIFY(!window);
        Register_Report_Preview_Window({});
    }

    void the_reports_carry_their_names()
    {
        // The reports are built straight from records here, with no window or database; every
        // field, ID included, holds a string.
        QSqlRecord contact;
        for (const char* field : {"ID", "FirstName", "LastName", "Email"})
            contact.append(QSqlField(field, QMetaType(QMetaType::QString)));
        contact.setValue("ID", "1");
        contact.setValue("FirstName", "Ann");
        contact.setValue("LastName", "Lee");
        const QDateTime printed(QDate(2026, 12, 10), QTime(9, 30));
        QCOMPARE(rptPrint_All_Contact_Details::Build({contact}, printed).Title(), QString("Contact Details"));
        QCOMPARE(rptAll_Selected_Contacts_With_Emails::Build({contact}, {}, printed).Title(),
                 QString("Contacts with Events"));
        // This report takes its title from its last argument.
        QCOMPARE(rptEmail_Current_Print::Build({}, printed, "Event").Title(), QString("Event"));
        QVERIFY(rptAll_Selected_Contacts_With_Emails::Build({contact}, {}, printed).Html().contains("No events."));
        // The print time shows as month/day/four-digit year and hours:minutes.
        QVERIFY(rptPrint_All_Contact_Details::Build({contact}, printed).Html().contains("Printed 12/10/2026 09:30"));
    }
};

WINDOW_TEST_MAIN(tst_contact_reports)
#include "tst_contact_reports.moc"
