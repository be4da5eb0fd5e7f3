/*
 * A Lookup_Delete_Dialog over the Relationships table's Relation_Data column, with relationship
 * captions.
 */
#include "mainwindow/dialogs/frmDelete_Relationship.h"

frmDelete_Relationship::frmDelete_Relationship(QWidget* parent)
    : Lookup_Delete_Dialog(parent, "Delete Relationship From List", "Contact Relationship", "lstRelationship",
                           "Delete Relationship", "Relationships", "Relation_Data")
{
    setObjectName("frmDelete_Relationship");
}
