/*
 * Runs the settings dialog. Fields lists each Settings column with its kind and tab, and
 * Build_Pages turns that list into check boxes and line edits keyed by column name in bound_.
 * Bind_Controls fills them from the first Settings row and records in read_ what it showed.
 * However the dialog ends, done() writes only the fields whose shown value differs from read_,
 * then reloads the settings. The password tab and the invalid search string list write to the
 * database the moment their buttons are used, apart from that save.
 */
#include "planning/frmSetupForm.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QStringList>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/Data_Access.h"
#include "core/GlobalVariables.h"
#include "core/Password.h"
#include "core/Settings.h"
#include "core/Shared_Routines.h"
#include "platform/Dialogs.h"
#include "widgets/Password_Entry.h"

namespace {

// Phone is a text box whose value always passes through Phone_Text, both when read and when shown.
enum class Kind { Text, Flag, Phone };

// field is at once the Settings column name and the key in bound_; page is the tab's index in the
// order Build_Pages adds them (0 user, 1 e-mail, 2 file import, 3 backup).
struct Setting_Field {
    const char* field;
    Kind kind;
    const char* caption;
    int page;
};

// The fields the dialog shows, page by page (the page is the tab's index).
const Setting_Field Fields[] = {
    {"Owner_Firstname", Kind::Text, "&Firstname", 0},
    {"Owner_Lastname", Kind::Text, "&Lastname", 0},
    {"Owner_Address", Kind::Text, "&Address", 0},
    {"Owner_City", Kind::Text, "Ci&ty", 0},
    {"Owner_State", Kind::Text, "&State", 0},
    {"Owner_Zip", Kind::Text, "&Zip Code", 0},
    {"Owner_Phone", Kind::Phone, "&Phone", 0},
    {"SMTP_Server", Kind::Text, "S&MTP Server", 1},
    {"DefaultEmailName", Kind::Text, "&User E-Mail Name", 1},
    {"DefaultEmailAddress", Kind::Text, "User E-mail A&ddress", 1},
    {"DefaultContactName", Kind::Text, "Deflt. Customer Email &Name", 1},
    {"Automatically_Send_Emails", Kind::Flag, "Automatically &Send E-Mails", 1},
    {"AutoSend_Birthdate_Emails", Kind::Flag, "Automatically Check &Bdays", 1},
    {"Confirm_Email_Deletes", Kind::Flag, "Con&firm Delete of Unmatched Emails", 1},
    {"Delete_Remote_Email", Kind::Flag, "Delete Email on Do&wnload", 1},
    {"Cc_Address", Kind::Text, "E-Mail &Address CC", 1},
    {"Enabled_Cc_Redirection", Kind::Flag, "CC &Enabled", 1},
    {"Auto_Check_Emails", Kind::Flag, "Au&to Check Emails", 1},
    {"Email_Check_Time", Kind::Text, "Email T&iming Download", 1},
    {"Check_For_Junk_Emails", Kind::Flag, "Auto-Delete Junk &E-mails", 2},
    {"Check_For_Bad_Names", Kind::Flag, "Auto-Delete Junk &Names", 2},
    {"Backup_Dir", Kind::Text, "Backup &Directory", 3},
};

// A phone number of ten digits, written with no more than the marks of the
// mask or blanks between them, is shown and stored in the mask's form
// "(###)###-####"; any other number (a country code, an extension) is kept
// exactly as typed, so no digit is ever lost.
QString Phone_Text(const QString& Typed)
{
    // Any other character, such as "+" or "x", returns the text unchanged.
    static const QRegularExpression marks_and_digits("^[0-9()\\-. ]*$");
    if (!marks_and_digits.match(Typed).hasMatch())
        return Typed;
    QString digits = Typed;
    digits.remove(QRegularExpression("[^0-9]"));
    // Marks with no digits, e.g. "() -", become an empty text.
    if (digits.isEmpty())
        return QString("");
    // Example: "555-1234" has seven digits and stays as typed.
    if (digits.size() != 10)
        return Typed;
    // Example: "555.123.4567" gives digits "5551234567" and is returned as "(555)123-4567".
    return "(" + digits.left(3) + ")" + digits.mid(3, 3) + "-" + digits.mid(6);
}

// Shown when the UPDATE throws; read_ then stays as it was.
const char* const Save_Failed = "Error Updating Settings. Reverting back to old settings.";

QPushButton* Button(const QString& caption, const QString& name)
{
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    // With autoDefault off, Enter does not press whichever button has focus; only Apply becomes
    // the default, and only on the password tab.
    button->setAutoDefault(false);
    return button;
}

} // namespace

frmSetupForm::frmSetupForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("frmSetupForm");
    setWindowTitle("Brackenlead for Windows Settings ");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel("Brackenlead for Windows Settings");
    heading->setObjectName("lblHeading");
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    heading->setFont(font);
    layout->addWidget(heading);

    TabStrip1 = new QTabWidget;
    TabStrip1->setObjectName("TabStrip1");
    // Every tab in sight: the dialog is at least as wide as the six of them.
    TabStrip1->setUsesScrollButtons(false);
    layout->addWidget(TabStrip1, 1);
    Build_Pages();

    CloseSettings = Button("&Close", "CloseSettings");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CloseSettings);
    layout->addLayout(buttons);

    connect(CloseSettings, &QPushButton::clicked, this, &frmSetupForm::CloseSettings_Click);
    // These buttons exist only once Build_Pages has run, so their connections follow it.
    connect(Apply_Changes, &QPushButton::clicked, this, &frmSetupForm::Apply_Changes_Click);
    connect(Add_Search_String, &QPushButton::clicked, this, &frmSetupForm::Add_Search_String_Click);
    connect(Delete_Search, &QPushButton::clicked, this, &frmSetupForm::Delete_Search_Click);

    // Enter on the password page applies the new password.
    connect(TabStrip1, &QTabWidget::currentChanged, this,
            [this] { Apply_Changes->setDefault(TabStrip1->currentWidget() == framePassword); });
    // The dialog opens on "User Settings".
    TabStrip1->setCurrentIndex(0);
    // The fields are filled only after Build_Pages has put every control into bound_.
    Bind_Controls();
    Fill_Search_List();
    // Owner_Firstname is in Fields, so the lookup always finds its box.
    bound_.value("Owner_Firstname")->setFocus();
    resize(qMax(560, sizeHint().width()), 440);
}

void frmSetupForm::Build_Pages()
{
    struct Page {
        QWidget** frame;
        const char* name;
        const char* caption;
        const char* tip;
    };
    const Page pages[] = {
        {&frameUser_Settings, "frameUser_Settings", "User Settings", "User Particular Details"},
        {&frameEmail_Settings, "frameEmail_Settings", "E-Mail ", "SMTP and e-mail handling details"},
        {&frameFile_Import, "frameFile_Import", "File Import", "File Import Details"},
        {&frameBackup, "frameBackup", "Backup", "Database Backup Directory"},
        {&framePassword, "framePassword", "Password", "Change System Password"},
        {&frameInvalid_Email, "frameInvalid_Email", "Invalid E-Mail", "Invalid E-Mail Search Strings"},
    };
    QList<QFormLayout*> forms;
    for (const Page& page : pages) {
        auto* frame = new QWidget;
        frame->setObjectName(page.name);
        *page.frame = frame;
        // The tab order here fixes the indices that Fields' page and the forms[4] and forms[5]
        // lookups below depend on.
        const int index = TabStrip1->addTab(frame, page.caption);
        TabStrip1->setTabToolTip(index, page.tip);
        auto* form = new QFormLayout(frame);
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        forms << form;
    }

    for (const Setting_Field& field : Fields) {
        // field.page must be 0 to 5, the indices of forms.
        QFormLayout* form = forms[field.page];
        const QString name = QString(field.field);
        if (field.kind == Kind::Flag) {
            auto* box = new QCheckBox(field.caption);
            box->setObjectName("chk" + name);
            form->addRow(box);
            // A check box carries its own caption, so it takes a whole row and needs no buddy
            // label.
            bound_.insert(name, box);
            continue;
        }
        auto* box = new QLineEdit;
        box->setObjectName("txt" + name);
        if (field.kind == Kind::Phone) {
            box->setPlaceholderText("(###)###-####");
            box->setToolTip("Ten digits are shown as (###)###-####; any other number is kept as typed.");
            box->setMaximumWidth(box->fontMetrics().horizontalAdvance("+000 (000) 000-0000 x0000") + 16);
            // On leaving the box the text takes Phone_Text's form; setText runs only when that
            // form differs from what is typed.
            connect(box, &QLineEdit::editingFinished, box, [box] {
                const QString shown = Phone_Text(box->text());
                if (shown != box->text())
                    box->setText(shown);
            });
            // Marks the boxes whose values Shown_Value passes through Phone_Text.
            phone_boxes_ << box;
        }
        auto* label = new QLabel(field.caption);
        label->setBuddy(box);
        if (name == "Email_Check_Time") {
            // The box takes a number of minutes; the unit stands beside it.
            box->setMaximumWidth(box->fontMetrics().horizontalAdvance("00000000") + 16);
            auto* row = new QHBoxLayout;
            row->addWidget(box);
            auto* unit = new QLabel("# of Minutes between Email Download");
            unit->setObjectName("lblEmail_Check_Time_Unit");
            row->addWidget(unit, 1);
            form->addRow(label, row);
        } else {
            form->addRow(label, box);
        }
        bound_.insert(name, box);
    }

    // Index 4 is the "Password" tab in the order of pages.
    QFormLayout* password = forms[4];
    txtCurrent_Password = Password_Box("txtCurrent_Password");
    txtNewPassword = Password_Box("txtNewPassword");
    txtRetype_Password = Password_Box("txtRetype_Password");
    password->addRow("&Old Password", txtCurrent_Password);
    password->addRow("&New Password", txtNewPassword);
    password->addRow("&Retype New Password", txtRetype_Password);
    Apply_Changes = Button("&Apply", "Apply_Changes");
    auto* apply_row = new QHBoxLayout;
    apply_row->addStretch();
    apply_row->addWidget(Apply_Changes);
    password->addRow(apply_row);

    // The invalid search strings: a list beside its two buttons.
    QFormLayout* invalid = forms[5];
    lstEmail_Search_Strings = new QListWidget;
    lstEmail_Search_Strings->setObjectName("lstEmail_Search_Strings");
    auto* label = new QLabel("Invalid E-Mail &Search Strings");
    label->setObjectName("lblInvalid_Email");
    label->setBuddy(lstEmail_Search_Strings);
    invalid->addRow(label);
    Add_Search_String = Button("&Add", "Add_Search_String");
    Delete_Search = Button("&Delete", "Delete_Search");
    auto* list_row = new QHBoxLayout;
    list_row->addWidget(lstEmail_Search_Strings, 1);
    auto* list_buttons = new QVBoxLayout;
    list_buttons->addWidget(Add_Search_String);
    list_buttons->addWidget(Delete_Search);
    list_buttons->addStretch();
    list_row->addLayout(list_buttons);
    invalid->addRow(list_row);
}

// Gives a bool for a check box, the Phone_Text form for a phone box, the plain text for other
// boxes, and a null QVariant for a name not in bound_.
QVariant frmSetupForm::Shown_Value(const QString& field) const
{
    QWidget* control = bound_.value(field);
    if (auto* box = qobject_cast<QCheckBox*>(control))
        return box->isChecked();
    auto* box = qobject_cast<QLineEdit*>(control);
    if (!box)
        return QVariant();
    // read_ holds this same form, so a stored "5551234567" that the user leaves alone compares
    // equal to what was read and is not rewritten.
    if (phone_boxes_.contains(box))
        return Phone_Text(box->text());
    return box->text();
}

void frmSetupForm::Bind_Controls()
{
    QSqlRecord row;
    try {
        // The first row by rowid is the one Save_Settings updates too.
        row = Open_Database().Select_First("SELECT * FROM Settings ORDER BY rowid LIMIT 1");
    } catch (const Program_Error& e) {
        Message_Box("Error on reading the settings: " + e.Description());
        // On a failed read or a missing row, row_read_ stays false, so Save_Settings writes
        // nothing and done() does not reload.
        return;
    }
    if (row.isEmpty()) {
        Message_Box("Error on reading the settings: the database holds no settings row.");
        return;
    }
    for (auto it = bound_.cbegin(); it != bound_.cend(); ++it) {
        const QVariant value = row.value(it.key());
        if (auto* check = qobject_cast<QCheckBox*>(it.value()))
            check->setChecked(!Is_Null(value) && value.toLongLong() != 0);
        else if (auto* edit = qobject_cast<QLineEdit*>(it.value()))
            edit->setText(Null_To_Empty(value));
        // What was shown after the fill, not the raw column value, is what later edits are
        // compared against.
        read_.insert(it.key(), Shown_Value(it.key()));
    }
    row_read_ = true;
}

bool frmSetupForm::Save_Settings()
{
    if (!row_read_)
        return false;
    QStringList assignments;
    QVariantList values;
    QHash<QString, QVariant> changed;
    for (const Setting_Field& field : Fields) {
        const QVariant value = Shown_Value(field.field);
        // Example: when only the city is changed, the statement becomes "UPDATE Settings SET
        // Owner_City = ? WHERE rowid = …" with a single value.
        if (value == read_.value(field.field))
            continue;
        assignments << QString(field.field) + " = ?";
        values << value;
        changed.insert(field.field, value);
    }
    // Nothing changed counts as saved.
    if (assignments.isEmpty())
        return true;
    try {
        // Only the changed fields: what the dialog does not show, or the user
        // left alone, keeps what others wrote meanwhile (the password's Apply).
        Open_Database().Execute("UPDATE Settings SET " + assignments.join(", ")
                                    + " WHERE rowid = (SELECT rowid FROM Settings ORDER BY rowid LIMIT 1)",
                                values);
    } catch (const Program_Error&) {
        Message_Box(Save_Failed);
        return false;
    }
    // read_ moves on only after a successful write, so a failed save leaves the changes counted as
    // pending.
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        read_.insert(it.key(), it.value());
    return true;
}

void frmSetupForm::Apply_Changes_Click()
{
    // The checks run in this order: the retyped password first, then the current one, and only
    // then the write.
    if (txtNewPassword->text() != txtRetype_Password->text()) {
        Message_Box("The new password does not match the retyped password");
        return;
    }
    if (!Password_Matches(txtCurrent_Password->text(), Current_Settings().Furrowline_Password)) {
        Message_Box("The current password does not match the password currently being used.");
        return;
    }
    try {
        Save_Log_In_Password(txtNewPassword->text());
    } catch (const Program_Error& e) {
        Message_Box("Error on changing the password: " + e.Description());
        return;
    }
    // Reloaded so that Current_Settings holds the new password for the next check or log-in.
    Load_Settings();
    Message_Box("The new password has been successfully entered.");
}

void frmSetupForm::Fill_Search_List()
{
    lstEmail_Search_Strings->clear();
    try {
        // Rows come in insertion order, and a null string shows as an empty item.
        for (const QSqlRecord& row : Open_Database().Select(
                 "SELECT Subject_Search_String FROM InvalidSearchStrings ORDER BY rowid"))
            lstEmail_Search_Strings->addItem(Null_To_Empty(row.value(0)));
    } catch (const Program_Error& e) {
        Message_Box("Error on reading the invalid search strings: " + e.Description());
    }
    // The first string is selected, so Delete acts on it without a click.
    if (lstEmail_Search_Strings->count() > 0)
        lstEmail_Search_Strings->setCurrentRow(0);
    Enable_Delete();
}

void frmSetupForm::Enable_Delete()
{
    Delete_Search->setEnabled(lstEmail_Search_Strings->count() > 0);
}

void frmSetupForm::Add_Search_String_Click()
{
    const QString answer = Input_Box("Enter the search string:", "New Search String Addition");
    // Blanks alone would match nearly every subject, as the empty text matches all.
    if (answer.trimmed().isEmpty())
        return;
    try {
        // A text already in the table is inserted again as another row; Delete later removes all
        // of them together.
        Open_Database().Insert("INSERT INTO InvalidSearchStrings (Subject_Search_String) VALUES (?)", {answer});
    } catch (const Program_Error& e) {
        Message_Box("Error on adding the search string: " + e.Description());
        return;
    }
    auto* item = new QListWidgetItem(answer);
    lstEmail_Search_Strings->addItem(item);
    // The new item becomes current only when nothing is selected yet.
    if (!lstEmail_Search_Strings->currentItem())
        lstEmail_Search_Strings->setCurrentItem(item);
    Enable_Delete();
}

void frmSetupForm::Delete_Search_Click()
{
    QListWidgetItem* selected = lstEmail_Search_Strings->currentItem();
    // An item with an empty text is not offered for deletion.
    if (!selected || selected->text().isEmpty())
        return;
    // Cancel is the default button, so Enter alone does not delete.
    if (Message_Box("Do you want to Delete " + selected->text() + "?", vbOKCancel | vbDefaultButton2,
                    "Delete Search String")
        != vbOK)
        return;
    // The text is kept apart from the item, which is destroyed in the loop below.
    const QString text = selected->text();
    try {
        // Every row of that text, letter case included: the subjects are
        // searched case-sensitively, so "FWD" is another string than "Fwd".
        Open_Database().Execute(
            "DELETE FROM InvalidSearchStrings WHERE Subject_Search_String = ? COLLATE BINARY", {text});
    } catch (const Program_Error& e) {
        Message_Box("Error on deleting the search string: " + e.Description());
        return;
    }
    // Walking backwards lets takeItem remove rows without shifting those still to be checked;
    // QString comparison is case-sensitive, matching COLLATE BINARY.
    for (int row = lstEmail_Search_Strings->count() - 1; row >= 0; --row)
        if (lstEmail_Search_Strings->item(row)->text() == text)
            delete lstEmail_Search_Strings->takeItem(row);
    // The selection returns to the first string, or to none once the list is empty.
    if (lstEmail_Search_Strings->count() > 0)
        lstEmail_Search_Strings->setCurrentRow(0);
    Enable_Delete();
}

void frmSetupForm::CloseSettings_Click()
{
    // accept() ends in done(), where the save happens.
    accept();
}

void frmSetupForm::done(int result)
{
    // Close, Escape and the close box alike: the row is saved and put in use.
    if (!closed_) {
        closed_ = true;
        // A failed save shows its message and the dialog still closes; the reload then puts the
        // stored row in use.
        Save_Settings();
        if (row_read_)
            Load_Settings();
    }
    QDialog::done(result);
}
