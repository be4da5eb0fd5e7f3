/*
 * Opens the planning window's extra windows. The setup form goes through Wait_For_Dialog, while
 * each viewer goes through Show_Once, so at most one of its kind is open. Each function keeps its
 * own static QPointer, and the product quote window keeps a file-level one so that
 * Product_Catalog_Quote_Window can hand it out.
 */
#include "planning/Administration_Windows.h"

#include <QPointer>

#include "planning/frmInventoryListing.h"
#include "planning/frmJunkEmails.h"
#include "planning/frmJunkNames.h"
#include "planning/frmProductCatalogQuote.h"
#include "planning/frmSetupForm.h"
#include "planning/Planning_Common.h"
#include "planning/StatsViewer.h"
#include "widgets/Dialog_Wait.h"

namespace {

// Kept at file level, not inside Show_Product_Catalog_Quote, because Product_Catalog_Quote_Window
// also reads it.
QPointer<frmProductCatalogQuote> quote_window;

template <class Window>
void Show_Once(QPointer<Window>& instance, QWidget* parent)
{
    // The QPointer goes null once WA_DeleteOnClose deletes a closed window, so the next call
    // builds a fresh one instead of touching a freed one.
    if (!instance) {
        instance = new Window(parent);
        instance->setAttribute(Qt::WA_DeleteOnClose);
        // Left to the window manager, a viewer may open partly off the screen.
        Place_Over_Active_Window(instance);
    }
    instance->show();
    instance->raise();
    instance->activateWindow();
}

} // namespace

void Show_Setup_Form(QWidget* parent)
{
    Wait_For_Dialog(new frmSetupForm(parent));
}

void Show_Stats_Viewer(QWidget* parent)
{
    static QPointer<StatsViewer> window;
    Show_Once(window, parent);
}

void Show_Junk_Emails(QWidget* parent)
{
    static QPointer<frmJunkEmails> window;
    Show_Once(window, parent);
}

void Show_Junk_Names(QWidget* parent)
{
    static QPointer<frmJunkNames> window;
    Show_Once(window, parent);
}

void Show_Inventory_Listing(QWidget* parent)
{
    static QPointer<frmInventoryListing> window;
    Show_Once(window, parent);
}

void Show_Product_Catalog_Quote(qint64 Contact_ID)
{
    // Created without a parent, so it is a top-level window.
    if (!quote_window) {
        quote_window = new frmProductCatalogQuote;
        quote_window->setAttribute(Qt::WA_DeleteOnClose);
        Place_Over_Active_Window(quote_window);
    }
    // Set on every call, so calling again while the window is open points the existing window at
    // the new contact.
    quote_window->Set_Contact(Contact_ID);
    quote_window->show();
    quote_window->raise();
    quote_window->activateWindow();
}

frmProductCatalogQuote* Product_Catalog_Quote_Window()
{
    // Null when no quote window is open.
    return quote_window;
}
