/*
 * Builds the "Select Contact Group by Relationship" picker by giving the shared Group_Value_Picker
 * its captions, control names and a query that takes every row of Relationships with no sorting.
 * The chosen callback is passed on unchanged.
 */
#include "mainwindow/dialogs/frmSelectRelationship.h"

frmSelectRelationship::frmSelectRelationship(QWidget* parent, Group_Chosen chosen)
    : Group_Value_Picker(parent,
                         {"Select Contact Group by Relationship", "ListRelationships", "Relationships",
                          "Empty Relationship Field", "CRL", "REL", "SELECT * from Relationships", "Relation_Data",
                          "Use selected relationship to select contacts", "Checkmark", "CancelSelect",
                          "Cancel Selection", "Empty Relationships", "Contact_Relationship"},
                         std::move(chosen))
{
    setObjectName("frmSelectRelationship");
}
