/*
 * Builds a product quote e-mail from the database. It reads the quote template, then the contact,
 * then each product's current catalog values, and refuses with a reason at the first one missing.
 * Each product's section is merged from the template's section text with the contact and catalog
 * fields in one pass. The sections are then joined between the merged intro and the unmerged
 * disclaimer.
 */
#include "planning/Catalog_Quote.h"

#include <QSqlRecord>
#include <algorithm>

#include "core/Data_Access.h"
#include "core/Merge.h"
#include "core/Settings.h"
#include "core/Shared_Routines.h"

namespace {

const char* const Product_Quote_Type = "Product";
const char* const No_Contact_Text = "Problem with contact retrieveal. Contact Tech Support";
const char* const No_Template_Text =
    "There is no Product quote template. Write it on the Quote Templates page of the Planning window.";
const char* const No_Products_Text = "There are no products selected!";

// A refused quote carries only the reason; its Email is left default.
Catalog_Quote Refused(const QString& Reason)
{
    Catalog_Quote quote;
    quote.Refusal = Reason;
    return quote;
}

} // namespace

void Reset_Quote_Selections()
{
    // Order is quoted because it is an SQL keyword.
    Open_Database().Execute("UPDATE Products SET Selected = 'No', \"Order\" = 0");
}

Catalog_Quote Build_Catalog_Quote(const QString& Contact_ID, QList<Quote_Product> Products)
{
    Database db = Open_Database();
    const QSqlRecord quote_template = db.Select_First(
        "SELECT * FROM QuotesTemplates WHERE Quote_Type = ? LIMIT 1", {QString(Product_Quote_Type)});
    // The template is checked before the contact, so a missing template is reported even when the
    // contact ID is also bad.
    if (quote_template.isEmpty())
        return Refused(No_Template_Text);
    const QString intro = Db_Text(quote_template, "Intro_Message");
    const QString disclaimer = Db_Text(quote_template, "Disclaimer");
    const QString section_template = Db_Text(quote_template, "Quote_Template");
    const QString delimiter = Db_Text(quote_template, "Message_Delimiter");

    bool numeric = false;
    // An ID that is blank or not a number skips the query and is refused as a missing contact.
    const qint64 id = Contact_ID.trimmed().toLongLong(&numeric);
    const QSqlRecord contact =
        numeric ? db.Select_First("SELECT * FROM Contacts WHERE ID = ?", {id}) : QSqlRecord();
    if (contact.isEmpty())
        return Refused(No_Contact_Text);

    // Products is taken by value, so the caller's list keeps its order. With Orders A=2, B=1, C=2
    // this gives B, A, C: equal Orders keep their given order.
    std::stable_sort(Products.begin(), Products.end(),
                     [](const Quote_Product& a, const Quote_Product& b) { return a.Order < b.Order; });
    // The catalog's values now: a price changed since the grid was read is
    // quoted as it stands, a product deleted meanwhile is not quoted.
    QList<QSqlRecord> products;
    for (const Quote_Product& product : std::as_const(Products)) {
        const QSqlRecord values = db.Select_First(
            "SELECT Product, Part_Number, Description, Price FROM Products WHERE ID = ?", {product.ID});
        if (!values.isEmpty())
            products << values;
    }
    if (products.isEmpty())
        return Refused(No_Products_Text);

    // The delimiter stands before every product's section and once more before
    // the disclaimer; the catalog tokens are merged in the sections only.
    QString product_text;
    QString product_list;
    // One pass over the template: a contact's value that looks like a catalog token stays as it is.
    const Merge_Fields contact_fields = Contact_Record_Merge_Fields(contact);
    for (const QSqlRecord& product : std::as_const(products)) {
        const QString section = Merge_Tokens(
            section_template, contact_fields + Catalog_Merge_Fields(product.value("Product"),
                                                                    product.value("Part_Number"),
                                                                    product.value("Description"),
                                                                    product.value("Price")));
        // With two products the text is CRLF, delimiter, CRLF, section 1, CRLF, delimiter, CRLF,
        // section 2. The message adds one more CRLF, delimiter, CRLF, then the disclaimer.
        product_text += "\r\n" + delimiter + "\r\n" + section;
        // Each name is appended after a comma and space, so Widget and Gear give ", Widget, Gear".
        product_list += ", " + Db_Text(product, "Product");
    }

    Catalog_Quote quote;
    Quote_Email& email = quote.Email;
    email.Contact_ID = contact.value("ID").toLongLong();
    // The subject and intro are merged with the contact only. The disclaimer is used as written.
    email.Subject = Merge_Contact_Record(Db_Text(quote_template, "Subject"), contact);
    email.Message = Merge_Contact_Record(intro, contact) + "\r\n" + product_text + "\r\n" + delimiter + "\r\n" +
                    disclaimer;
    const QString first = Db_Text(contact, "FirstName");
    // An empty first name gives the default contact name even if a last name exists.
    email.Name = first.isEmpty() ? Current_Settings().DefaultContactName : first + " " + Db_Text(contact, "LastName");
    email.Address = Db_Text(contact, "Email");
    email.Products = product_list;
    return quote;
}
