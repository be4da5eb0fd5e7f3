#include "planning/frmJunkEmails.h"

#include "platform/Dialogs.h"

frmJunkEmails::frmJunkEmails(QWidget* parent)
    // Addresses are kept to 200 characters, as the junk commands store them.
    // The junk commands add the addresses; here they are only changed or removed.
    : Junk_List_Viewer(parent, "frmJunkEmails", "Junk Email Viewer", "Junk Emails", "Junk Emails Listing",
                       "JunkEmails", "Email", 2400, 200, false)
{
    Form_Load();
}

void frmJunkEmails::List_Read(int entries)
{
    if (entries == 0)
        Message_Box("The Junk Email database has not been started yet!", vbOKOnly);
}
