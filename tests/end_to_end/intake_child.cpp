// The mail intake alone in a process of its own, for the test that kills it:
// intake_child PROGRAM_FOLDER files the mail of $MAILDIR into the database
// of that folder, as Get eMail does, and says its message boxes on stderr.

#include <QCoreApplication>

#include "mail/Mapi_Fetch.h"
#include "tests/end_to_end/Child_Program.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Start_Child_Program(app);
    return Sign_On_And_Get_All_Mail() ? 0 : 1;
}
