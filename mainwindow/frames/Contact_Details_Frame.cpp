/*
 * The lower half of the contact editor. It is a scrolling group of boxes for address, company,
 * birthday, purchase date, options, source, workflow start and notes. Show_Contact fills the boxes
 * from a contact record. Read_Changes validates them and writes their columns into a
 * Contact_Changes, stopping with a message and the focus in the faulty box when a value cannot be
 * stored. Edits set modified_, which the owner reads and resets through Modified and Set_Modified.
 */
#include "mainwindow/frames/Contact_Details_Frame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/Shared_Routines.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "widgets/Named_Controls.h"

namespace {

QString Number_Text(const QVariant& value)
{
    // Null shows as an empty box; any other value shows as its whole number, for example 7 as "7".
    return Is_Null(value) ? QString() : QString::number(value.toLongLong());
}

// What a birthday box takes: 0 (or an empty box) for a part left out, else
// a number in the part's range; the year with all four digits, so that 19 is
// not stored as a year of the first century.
struct Birthday_Part {
    QLineEdit* box;
    // least and most are inclusive bounds, checked only for non-zero numbers.
    int least;
    int most;
    bool four_digits;
};

// Empty stores null, an accepted number stores the number.
bool Birthday_Value(const Birthday_Part& part, QVariant* value)
{
    const QString text = part.box->text().trimmed();
    if (text.isEmpty()) {
        *value = QVariant();
        return true;
    }
    // Only digits are allowed, so "+3", "-3" and "3 " in the middle of text are refused even where
    // toInt would read them.
    for (const QChar c : text)
        if (c < '0' || c > '9')
            return false;
    bool ok = false;
    const int number = text.toInt(&ok);
    // Rejects numbers too large for an int, such as a twenty-digit string.
    if (!ok)
        return false;
    if (number != 0 && (number < part.least || number > part.most || (part.four_digits && text.size() != 4)))
        return false;
    *value = number;
    return true;
}

} // namespace

Contact_Details_Frame::Contact_Details_Frame(QWidget* parent)
    : QGroupBox("Contact Details", parent)
{
    setObjectName("frameContactDetails");
    auto* grid = new QGridLayout(Scrolling_Page(this));
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    txtAddress = Text_Box("txtAddress");
    txtCity = Text_Box("txtCity");
    txtState = Text_Box("txtState");
    txtState->setMaximumWidth(60);
    txtZipcode = Text_Box("txtZipcode");
    txtZipcode->setMaximumWidth(90);
    txtCompany = Text_Box("txtCompany");
    txtB_Month = Text_Box("txtB_Month");
    txtB_Day = Text_Box("txtB_Day");
    txtB_Year = Text_Box("txtB_Year");
    txtBought_Month = Text_Box("txtBought_Month");
    txtBoughtDay = Text_Box("txtBoughtDay");
    txtBought_Year = Text_Box("txtBought_Year");
    // Sized to their numbers, so the pane fits beside the list in a small window.
    const int digit = txtB_Month->fontMetrics().horizontalAdvance("0");
    for (QLineEdit* box : {txtB_Month, txtB_Day, txtBought_Month, txtBoughtDay})
        box->setMaximumWidth(2 * digit + 16);
    for (QLineEdit* box : {txtB_Year, txtBought_Year})
        box->setMaximumWidth(4 * digit + 16);
    txtSource = Text_Box("txtSource");
    txtOptions = Text_Box("txtOptions");
    txtNotes = Named(new QPlainTextEdit, "txtNotes");
    // Tab leaves the notes instead of typing a tab character, so the tab order below reaches past
    // it.
    txtNotes->setTabChangesFocus(true);
    txtWorkflowBeginDate = Text_Box("txtWorkflowBeginDate");
    txtWorkflowBeginDate->setPlaceholderText("mm/dd/yyyy hh:mm:ss");
    // Room for the whole date and time.
    txtWorkflowBeginDate->setMinimumWidth(
        txtWorkflowBeginDate->fontMetrics().horizontalAdvance("00/00/0000 00:00:00") + 16);
    Change_Workflow_Start_Date = Named(new QPushButton("Now"), "Change_Workflow_Start_Date");
    Change_Workflow_Start_Date->setToolTip("Change the workflow starting date to Now");
    Change_Workflow_Start_Date->setMaximumWidth(
        Change_Workflow_Start_Date->fontMetrics().horizontalAdvance("Now") + 28);
    chkTimeline_Enabled = Named(new QCheckBox("Stop Workflow"), "chkTimeline_Enabled");
    chkWorkflowCompleted = Named(new QCheckBox("Workflow Completed?"), "chkWorkflowCompleted");

    grid->addWidget(Caption("A&ddress:", txtAddress), 0, 0);
    grid->addWidget(txtAddress, 0, 1, 1, 3);
    grid->addWidget(Caption("C&ity:", txtCity), 1, 0);
    auto* city = new QHBoxLayout;
    city->addWidget(txtCity, 1);
    city->addWidget(Caption("State:", txtState));
    city->addWidget(txtState);
    city->addWidget(Caption("&Zip:", txtZipcode));
    city->addWidget(txtZipcode);
    grid->addLayout(city, 1, 1, 1, 3);
    grid->addWidget(Caption("Co&mpany:", txtCompany), 2, 0);
    grid->addWidget(txtCompany, 2, 1, 1, 3);

    auto* birthday = new QHBoxLayout;
    birthday->addWidget(txtB_Month);
    birthday->addWidget(new QLabel("/"));
    birthday->addWidget(txtB_Day);
    birthday->addWidget(new QLabel("/"));
    birthday->addWidget(txtB_Year);
    birthday->addStretch();
    grid->addWidget(Caption("Birthday (m/d/y):", txtB_Month), 3, 0);
    grid->addLayout(birthday, 3, 1);
    auto* bought = new QHBoxLayout;
    bought->addWidget(txtBought_Month);
    bought->addWidget(new QLabel("/"));
    bought->addWidget(txtBoughtDay);
    bought->addWidget(new QLabel("/"));
    bought->addWidget(txtBought_Year);
    bought->addStretch();
    grid->addWidget(Caption("Purchased (m/d/y):", txtBought_Month), 3, 2);
    grid->addLayout(bought, 3, 3);

    grid->addWidget(Caption("Options:", txtOptions), 4, 0);
    grid->addWidget(txtOptions, 4, 1);
    grid->addWidget(Caption("Source:", txtSource), 4, 2);
    grid->addWidget(txtSource, 4, 3);

    grid->addWidget(Caption("Workflow Start Date", txtWorkflowBeginDate), 5, 0);
    auto* workflow = new QHBoxLayout;
    workflow->addWidget(txtWorkflowBeginDate, 1);
    workflow->addWidget(Change_Workflow_Start_Date);
    grid->addLayout(workflow, 5, 1);
    auto* checks = new QHBoxLayout;
    checks->addWidget(chkTimeline_Enabled);
    checks->addWidget(chkWorkflowCompleted);
    checks->addStretch();
    grid->addLayout(checks, 6, 1, 1, 3);

    grid->addWidget(Caption("Note&s:", txtNotes), 7, 0, Qt::AlignTop);
    grid->addWidget(txtNotes, 7, 1, 1, 3);
    // Only the notes row grows when the frame is taller than its contents.
    grid->setRowStretch(7, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // Tab goes down the form, each column of its two-column rows in turn.
    Set_Tab_Order({txtAddress, txtCity, txtState, txtZipcode, txtCompany, txtB_Month, txtB_Day, txtB_Year, txtOptions,
                   txtBought_Month, txtBoughtDay, txtBought_Year, txtSource, txtWorkflowBeginDate,
                   Change_Workflow_Start_Date, chkTimeline_Enabled, chkWorkflowCompleted, txtNotes});

    const std::initializer_list<QLineEdit*> boxes = {
        txtAddress, txtB_Day, txtB_Month, txtB_Year, txtBought_Month, txtBoughtDay, txtBought_Year, txtCity,
        txtCompany, txtOptions, txtSource, txtState, txtZipcode, txtWorkflowBeginDate};
    Take_Any_Length(boxes);
    // textChanged also fires for text set by Show_Contact, so showing a contact leaves modified_
    // true. Clearing it afterwards is up to the caller, through Set_Modified.
    for (QLineEdit* box : boxes)
        connect(box, &QLineEdit::textChanged, this, [this] { modified_ = true; });
    connect(txtNotes, &QPlainTextEdit::textChanged, this, [this] { modified_ = true; });
    // clicked fires only for a user's click, not for setChecked in Show_Contact.
    connect(chkTimeline_Enabled, &QCheckBox::clicked, this, [this] { modified_ = true; });
    connect(Change_Workflow_Start_Date, &QPushButton::clicked, this,
            &Contact_Details_Frame::Change_Workflow_Start_Date_Click);
}

void Contact_Details_Frame::Show_Contact(const QSqlRecord& contact)
{
    const auto text = [&contact](const char* field) { return Null_To_Empty(contact.value(field)); };
    chkTimeline_Enabled->setChecked(Contact_Flag(contact, "Stop_Timeline_Action"));
    txtNotes->setPlainText(text("Notes"));
    txtAddress->setText(text("Address"));
    txtCity->setText(text("City"));
    txtState->setText(text("State"));
    txtZipcode->setText(text("Zipcode"));
    txtCompany->setText(text("Company"));
    txtB_Day->setText(Number_Text(contact.value("B_Day")));
    txtB_Month->setText(Number_Text(contact.value("B_Month")));
    txtB_Year->setText(Number_Text(contact.value("B_Year")));
    txtSource->setText(text("Import_Source"));
    // The stored purchase date is split over three boxes; a null or unreadable date leaves all
    // three empty.
    const QDateTime bought = Db_To_Date(contact.value("Date_Product_Bought"));
    txtBought_Month->setText(bought.isValid() ? QString::number(bought.date().month()) : QString());
    txtBoughtDay->setText(bought.isValid() ? QString::number(bought.date().day()) : QString());
    txtBought_Year->setText(bought.isValid() ? QString::number(bought.date().year()) : QString());
    chkWorkflowCompleted->setChecked(Contact_Flag(contact, "Finished_Timeline_Execution"));
    const QDateTime workflow = Db_To_Date(contact.value("Workflow_Start_Date"));
    txtWorkflowBeginDate->setText(workflow.isValid() ? workflow.toString(Workflow_Date_Format) : QString());
    txtOptions->setText(text("Options"));
}

bool Contact_Details_Frame::Read_Changes(Contact_Changes& changes) const
{
    // In the order the boxes stand: month, day, year.
    const Birthday_Part parts[] = {{txtB_Month, 1, 12, false}, {txtB_Day, 1, 31, false}, {txtB_Year, 1, 9999, true}};
    QVariant b_month, b_day, b_year;
    QVariant* values[] = {&b_month, &b_day, &b_year};
    // Checked in order: month, day, year. The first box that fails gets the message and the focus,
    // and nothing is written to changes yet.
    for (int i = 0; i < 3; ++i) {
        if (Birthday_Value(parts[i], values[i]))
            continue;
        Message_Box("The birthday takes a month from 1 to 12, a day from 1 to 31 and a year of four digits; "
                    "0 or an empty box leaves that part out.");
        // The keyboard goes where the mending is to be done.
        parts[i].box->setFocus();
        parts[i].box->selectAll();
        return false;
    }
    // The day has to be one of its month: 29 February with a leap year or none.
    const int birth_month = b_month.toInt();
    const int birth_day = b_day.toInt();
    if (birth_month != 0 && birth_day != 0
        && !QDate(b_year.toInt() != 0 ? b_year.toInt() : 2000, birth_month, birth_day).isValid()) {
        // Builds the date for the message, for example "2/30" or "2/29/2023".
        const QString date = QString("%1/%2").arg(birth_month).arg(birth_day)
                             + (b_year.toInt() != 0 ? "/" + QString::number(b_year.toInt()) : QString());
        Message_Box("The birthday " + date + " does not exist: a day must exist in its month.");
        txtB_Day->setFocus();
        txtB_Day->selectAll();
        return false;
    }
    changes.Set("Stop_Timeline_Action", chkTimeline_Enabled->isChecked());
    changes.Set("Notes", txtNotes->toPlainText());
    changes.Set("Address", txtAddress->text());
    changes.Set("City", txtCity->text());
    changes.Set("State", txtState->text());
    changes.Set("Zipcode", txtZipcode->text());
    changes.Set("Company", txtCompany->text());
    changes.Set("B_Day", b_day);
    changes.Set("B_Month", b_month);
    changes.Set("B_Year", b_year);
    changes.Set("Import_Source", txtSource->text());
    changes.Set("Options", txtOptions->text());
    // The purchase date only when the three boxes make a date, the year of
    // four digits or of one or two; otherwise the stored date stays.
    bool month_ok = false, day_ok = false, year_ok = false;
    // Month and day are not digit-checked; a value out of range still fails the QDate validity
    // test below.
    const int month = txtBought_Month->text().trimmed().toInt(&month_ok);
    const int day = txtBoughtDay->text().trimmed().toInt(&day_ok);
    const QString year_text = txtBought_Year->text().trimmed();
    int year = year_text.toInt(&year_ok);
    // A one- or two-digit year goes through Full_Year, for example "24". A year of three digits, a
    // negative year or any other length apart from four leaves year_ok false, so the stored date
    // is kept.
    if (year_ok && year_text.size() <= 2 && year >= 0)
        year = Full_Year(year);
    else if (year_text.size() != 4)
        year_ok = false;
    const QDate bought(year, month, day);
    if (month_ok && day_ok && year_ok && bought.isValid())
        changes.Set("Date_Product_Bought", bought);
    // An empty box sets no column, so the stored workflow start date stays. By this point changes
    // already holds the other columns even if the date below fails.
    const QString workflow_text = txtWorkflowBeginDate->text().trimmed();
    if (!workflow_text.isEmpty()) {
        const QDateTime workflow = Read_Workflow_Date(workflow_text);
        if (!workflow.isValid()) {
            // The example in the message is the current time in the display format.
            Message_Box("The workflow start date \"" + workflow_text
                        + "\" cannot be read. Write it as mm/dd/yyyy hh:mm:ss or mm/dd/yy hh:mm:ss, for example "
                        + Now().toString(Workflow_Date_Format) + ".");
            txtWorkflowBeginDate->setFocus();
            txtWorkflowBeginDate->selectAll();
            return false;
        }
        changes.Set("Workflow_Start_Date", workflow);
    }
    return true;
}

void Contact_Details_Frame::Change_Workflow_Start_Date_Click()
{
    // Sets modified_ directly as well as through the box's textChanged connection.
    txtWorkflowBeginDate->setText(Now().toString(Workflow_Date_Format));
    modified_ = true;
}
