#pragma once
// The printed reports of contacts: their details, and their events (one, a
// contact's whole history, or a group's contacts each with its events), each
// laid out as a report document and shown in the print preview. The builders
// take the rows their queries give and the moment printed. A printout is built off the window's
// thread, with a connection of its own, while the user goes on working; what
// it has to say instead (nothing to print, a failure as "Error on " +
// Caption + ": " + the description) is said when it is done.

#include <QDateTime>
#include <QList>
#include <QSqlRecord>
#include <QString>

#include "mainwindow/pages/Contacts_Page.h"

class Report_Document;

// Contacts grouped by last name, each on a page of its own.
namespace rptPrint_All_Contact_Details {
Report_Document Build(const QList<QSqlRecord>& Contacts, const QDateTime& Printed);
}

// Event rows joined with their contact's FirstName, LastName and Email, in
// the order given: a heading for each contact (each on a page of its own),
// then its events.
namespace rptEmail_Current_Print {
Report_Document Build(const QList<QSqlRecord>& Events, const QDateTime& Printed, const QString& Title = "Event History");
}

// Contacts, in the order given, each on a page of its own under a heading of
// its name and address with its events below (Events: event rows of these
// contacts, each contact's newest first); a contact without events says so.
namespace rptAll_Selected_Contacts_With_Emails {
Report_Document Build(const QList<QSqlRecord>& Contacts, const QList<QSqlRecord>& Events, const QDateTime& Printed);
}

// The details of one contact.
void Print_Contact_Details(qint64 Contact_ID, const QString& Caption);
// Every event of the contact, newest first; a contact without events says so.
void Print_Contact_Events(qint64 Contact_ID, const QString& Caption);
// The one event; said when it is no longer stored.
void Print_Event(qint64 Event_ID, const QString& Caption);
// The group's contacts with their details, or with their events; a group
// without contacts says so.
void Print_Group(const Where_Clause& Group, bool With_Events, const QString& Caption);
