/*
 * Builds the "Select Contact Group by Product" picker by giving the shared Group_Value_Picker its
 * captions, control names and a query over Products sorted by product name. The chosen callback is
 * passed on unchanged.
 */
#include "mainwindow/dialogs/frmSelectProduct.h"

frmSelectProduct::frmSelectProduct(QWidget* parent, Group_Chosen chosen)
    : Group_Value_Picker(parent,
                         {"Select Contact Group by Product", "ListProduct", "Product", "Empty Product Field", "PRE",
                          "PRO", "SELECT Products.Product From Products ORDER BY Products.Product;", "Product",
                          "Select this Contact Product Group", "Check", "CancelSelection",
                          "Cancel this Product Selection", "Empty Products", "Product"},
                         std::move(chosen))
{
    setObjectName("frmSelectProduct");
}
