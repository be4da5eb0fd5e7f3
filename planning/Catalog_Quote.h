#pragma once
// The catalog quote: the product quote template merged with one contact and
// the products ticked in the quote window's grid, in their order. Reads the
// database only; what the quote window shows and where the quote goes is its own.

#include <QList>
#include <QString>

#include "core/Main_Window_Planning.h"

// Every product unticked, its order 0: a quote starts from nothing chosen.
// Throws Database_Error.
void Reset_Quote_Selections();

struct Catalog_Quote {
    QString Refusal;     // why no quote was built (said to the user); empty when built
    Quote_Email Email;
};

// A product of the quote: its catalog ID, with the order its grid gives it.
struct Quote_Product {
    qint64 ID = 0;
    int Order = 0;
};

// Builds the quote for the contact (its ID as the window holds it) of the
// products given, by ascending Order (those of one Order as given), with
// their catalog values as they are now; a product no longer in the catalog
// is left out. Throws Database_Error.
Catalog_Quote Build_Catalog_Quote(const QString& Contact_ID, QList<Quote_Product> Products);
