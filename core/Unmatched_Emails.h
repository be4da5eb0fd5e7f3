#pragma once
// The received e-mails that matched no contact (NewEmails), as the Unmatched
// page acts on them: filing all of one sender's e-mails under a contact,
// deleting them with their stored files and their copies in the mail store,
// and their printed listing. Each e-mail that leaves the table is announced
// through Engine_Notices() as gone. Database failures are thrown (Database_Error); what was
// done before the failure stays done. Files that could not be deleted once
// their rows were gone are thrown as one File_Error at the end.

#include <QDateTime>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

class Report_Document;

struct Unmatched_Conversion {
    enum class Outcome { Converted, No_Such_Email, No_Sender_Address };
    Outcome Result = Outcome::No_Such_Email;
    qint64 Contact_ID = 0;
    bool Contact_Created = false;
    int Filed = 0;        // e-mails that became "Email Convert" events
    int Not_Filed = 0;    // e-mails that stayed unmatched, with their files
    QString Failure;      // why the first of them could not be filed
};

// Files every unmatched e-mail of the given e-mail's sender under the contact
// with that address (made from the sender's name and address when there is
// none, and listed) as "Email Convert" events, their files handed over to the
// events. Each e-mail is filed in one transaction of its own and leaves the
// table (announced gone) only when it was filed. The mail store is not touched.
Unmatched_Conversion Convert_Unmatched_Email_To_Contact(const QString& Email_Unique_ID,
                                                        const QDateTime& Email_Received_Date);

// Deletes the e-mail, every unmatched e-mail of a sender address (an empty
// address: those without one), or all of them, each with its stored files,
// its message in the mail store, in table order. Given Files_Left, the files
// that could not be removed are put there instead of thrown, so the caller
// can show what is gone before it says what was left.
void Delete_Unmatched_Email(const QString& Email_Unique_ID, const QDateTime& Email_Received_Date,
                            QStringList* Files_Left = nullptr);
void Delete_Unmatched_Emails_From(const QString& Email_From, QStringList* Files_Left = nullptr);
void Delete_All_Unmatched_Emails(QStringList* Files_Left = nullptr);
// Puts the sender address on the junk list, then deletes as
// Delete_Unmatched_Emails_From; when the address could not be put on the list
// (said in a message box) nothing is deleted and false returned.
bool Junk_Unmatched_Emails_From(const QString& Email_From, QStringList* Files_Left = nullptr);

// "Email Listing": for each e-mail its sender and date, a rule, its subject and message.
namespace rptEmail_Unmatched_Report {
Report_Document Build(const QList<QSqlRecord>& Emails);
}
// The listing of the one e-mail (false when it is no longer stored), or of
// every one in table order, in the print preview.
bool Print_Unmatched_Email(const QString& Email_Unique_ID, const QDateTime& Email_Received_Date);
void Print_All_Unmatched_Emails();
