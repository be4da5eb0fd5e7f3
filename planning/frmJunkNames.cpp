/*
 * Sets up the shared junk list viewer for the junk names, then loads it.
 */
#include "planning/frmJunkNames.h"

frmJunkNames::frmJunkNames(QWidget* parent)
    : Junk_List_Viewer(parent, "frmJunkNames", "Junk Names Viewer", "Junk Names", QString(), "JunkNames",
                       "Name", 2200, 0, true)
{
    Form_Load();
}
