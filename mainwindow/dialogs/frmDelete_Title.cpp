/*
 * Builds the "Delete Title" dialog by handing the shared lookup-delete dialog the captions and
 * names it needs for the contact title list; everything else happens in that base class.
 */
#include "mainwindow/dialogs/frmDelete_Title.h"

frmDelete_Title::frmDelete_Title(QWidget* parent)
    : Lookup_Delete_Dialog(parent, "Delete Title From List", "Contact Titles", "lstTitles", "Delete Title",
                           "Titles", "Contact_Title")
{
    setObjectName("frmDelete_Title");
}
