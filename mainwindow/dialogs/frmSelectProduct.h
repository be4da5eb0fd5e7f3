#pragma once
// "Select Contact Group by Product": the contacts of one product become the group.

#include "mainwindow/dialogs/Group_Value_Picker.h"

class frmSelectProduct : public Group_Value_Picker {
    Q_OBJECT
public:
    frmSelectProduct(QWidget* parent, Group_Chosen chosen);
};
