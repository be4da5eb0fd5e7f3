/*
 * Builds the quote window: a toolbar with Create Quote (Ctrl+Return) and Cancel, a read-only
 * contact row, and a Product_Catalog page in its Quote use whose grid holds the ticks and the
 * order. Create_Quote commits the grid's pending edit and collects the ID and order of each ticked
 * row. It hands them, with the contact ID text, to Build_Catalog_Quote. A refusal is shown as a
 * message; otherwise the e-mail goes to the main window's composer. Set_Contact changes only the
 * ID and the name beside it.
 */
#include "planning/frmProductCatalogQuote.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

#include "core/Data_Access.h"
#include "core/Main_Window_Planning.h"
#include "planning/Catalog_Quote.h"
#include "planning/pages/Product_Catalog.h"
#include "planning/Planning_Common.h"
#include "platform/Dialogs.h"
#include "widgets/Key_Toolbar.h"
#include "widgets/Named_Controls.h"

frmProductCatalogQuote::frmProductCatalogQuote(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName("frmProductCatalogQuote");
    setWindowTitle("Product Catalog Quote");
    auto* layout = new QVBoxLayout(this);

    ToolCreateQuote = new Key_Toolbar("ToolCreateQuote");
    QAction* create = ToolCreateQuote->Add_Button("createquote", "Create Quote", "Create quote on the e-mail frame",
                                                  "MailAuto");
    QAction* cancel = ToolCreateQuote->Add_Button("Cancel", "Cancel", "Cancel", "DeleteCross");
    Key_Toolbar::Give_Shortcut(create, QKeySequence(Qt::CTRL | Qt::Key_Return), this, Qt::WindowShortcut);
    // Esc closes the window once no cell is being typed in.
    cancel->setToolTip("Cancel (Esc)");
    Close_On_Escape(this);
    layout->addWidget(ToolCreateQuote);

    auto* contact_row = new QHBoxLayout;
    txtContactID = Text_Box("txtContactID");
    txtContactID->setReadOnly(true);
    txtContactID->setFocusPolicy(Qt::NoFocus);
    // Wide enough for ten digits plus the frame's margin.
    txtContactID->setMaximumWidth(txtContactID->fontMetrics().horizontalAdvance("0000000000") + 12);
    lblContactName = Named(new QLabel, "lblContactName");
    contact_row->addWidget(Caption("Quote for contact:", txtContactID));
    contact_row->addWidget(txtContactID);
    contact_row->addWidget(lblContactName, 1);
    layout->addLayout(contact_row);

    frameQuoteGrid = new Product_Catalog(Product_Catalog_Model::Use::Quote);
    QuoteGrid = frameQuoteGrid->Grid();
    QuoteGrid->setToolTip("Tick the products of the quote (Space) and type their order");
    layout->addWidget(frameQuoteGrid, 1);

    connect(ToolCreateQuote, &Key_Toolbar::Button_Click, this, &frmProductCatalogQuote::ToolCreateQuote_ButtonClick);
    Form_Load();
    resize(820, 420);
}

void frmProductCatalogQuote::Form_Load()
{
    try {
        // A failed reset is reported, and the grid is still filled and shown below.
        Reset_Quote_Selections();
    } catch (const std::exception& e) {
        Show_Planning_Error("Product Catalog Quote", e);
    }
    frameQuoteGrid->Show_Product_Grid();
    // The current cell starts on the first row's Selected column, so Space ticks the first product
    // at once.
    QuoteGrid->setCurrentIndex(QuoteGrid->model()->index(0, Product_Catalog_Model::Selected));
    QuoteGrid->setFocus();
}

void frmProductCatalogQuote::Set_Contact(qint64 Contact_ID)
{
    txtContactID->setText(QString::number(Contact_ID));
    QString name;
    try {
        const QSqlRecord contact =
            Open_Database().Select_First("SELECT FirstName, LastName FROM Contacts WHERE ID = ?", {Contact_ID});
        // trimmed() drops the joining blank when one part is empty: "Ann" + " " + "" gives "Ann".
        name = (Db_Text(contact, "FirstName") + " " + Db_Text(contact, "LastName")).trimmed();
    } catch (const std::exception&) {
        // Only the name beside the ID is missing; the build reads the contact itself.
    }
    lblContactName->setText(name);
}

void frmProductCatalogQuote::ToolCreateQuote_ButtonClick(const QString& Key)
{
    if (Key == "createquote")
        Create_Quote();
    else if (Key == "Cancel")
        close();
}

void frmProductCatalogQuote::Create_Quote()
{
    // A tick or an order being typed counts.
    if (!frameQuoteGrid->Commit_Edits())
        return;
    // The products its grid shows ticked, in its order: the catalog's own
    // grid may have changed the ticks and order in the table since this one
    // read it. Their other values are the catalog's as they are now.
    const Product_Catalog_Model* grid = frameQuoteGrid->Model();
    QList<Quote_Product> products;
    for (int row = 0; row < grid->rowCount(); ++row) {
        // Only rows shown fully Checked count; every other check state is skipped.
        if (grid->index(row, Product_Catalog_Model::Selected).data(Qt::CheckStateRole).toInt() != Qt::Checked)
            continue;
        // Stored gives the row's ID and order values as held by the model.
        products << Quote_Product{grid->Stored(row, Product_Catalog_Model::ID).toLongLong(),
                                  grid->Stored(row, Product_Catalog_Model::Order).toInt()};
    }
    Catalog_Quote quote;
    try {
        // The contact is passed as the text of txtContactID, which stays empty until Set_Contact
        // has run.
        quote = Build_Catalog_Quote(txtContactID->text(), products);
    } catch (const std::exception& e) {
        Show_Planning_Error("Create Quote", e);
        return;
    }
    // A non-empty Refusal means no e-mail was built, and its text is the message shown.
    if (!quote.Refusal.isEmpty()) {
        Message_Box(quote.Refusal);
        return;
    }
    Planning_Main_Window().Show_Quote_In_Composer(quote.Email);
    QuoteGrid->viewport()->update();
}
