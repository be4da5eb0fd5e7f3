#pragma once
// The inventory listing: the vehicles of one product, shown one at a time,
// edited in place, added and deleted. Each record is known by its ID, so two
// records alike in every field are still edited and deleted one by one; each
// product by its ID too, so a product renamed in the catalog keeps its
// records (its entry follows the new name). The
// shown record's edits are written when the user pages, adds, changes the
// product or closes the window; edits that cannot be written keep the
// window open.

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QToolButton;

class frmInventoryListing : public QWidget {
    Q_OBJECT
public:
    explicit frmInventoryListing(QWidget* parent = nullptr);

    void lstProducts_Click();
    void Next_Click();
    void Previous_Click();
    void Add_Item_Click();
    void Delete_Item_Click();
    void Close_Inventory_Click();

    // The ID of the shown record, 0 when none is shown.
    qint64 Shown_Record_ID() const;
    // Writes the shown record's edits; false (after its message) when they
    // could not be written.
    bool Save_Shown_Record();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Build_Fields(class QGridLayout* texts, class QGridLayout* flags);
    void Fill_Product_List();
    // The ID of the product the list entry stands for, 0 when it is no longer
    // in the catalog.
    qint64 Get_Product_ID(int entry);
    // The catalog renamed a product: its entry takes the new name.
    void Product_Name_Changed(qint64 product_id, const QString& name);
    void Show_Record();
    void Show_Record_Position();
    QHash<QString, QVariant> Shown_Values() const;

    QHash<QString, QLineEdit*> texts_;
    QHash<QString, QCheckBox*> flags_;
    qint64 product_id_ = 0;
    qint64 shown_entry_ = 0;       // the product ID of the list entry last chosen
    QList<qint64> record_ids_;     // the product's records, in table order
    int position_ = -1;            // of the shown record, -1 when none
    QHash<QString, QVariant> read_;  // the shown record's fields as read

    QComboBox* lstProducts = nullptr;
    QToolButton* Previous = nullptr;
    QToolButton* Next = nullptr;
    QPushButton* Add_Item = nullptr;
    QPushButton* Delete_Item = nullptr;
    QPushButton* Close_Inventory = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusBar1_Panel1 = nullptr;
    QLabel* StatusBar1_Panel2 = nullptr;
};
