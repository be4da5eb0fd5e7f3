/*
 * A modeless dialog that turns a date range and an event type into a SQL WHERE clause and passes
 * it to the caller's callback. Two calendars write their dates into editable From and To boxes. An
 * editable combo offers four event types and also takes typed text. On Select, both boxes are
 * parsed and the clause is built and handed to chosen_. The dialog then closes and deletes itself,
 * whether or not the selection succeeded. Moving onto the Select button with Tab also runs the
 * selection.
 */
#include "mainwindow/dialogs/frmSelectTimedEvents.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Program_Error.h"

namespace {

// The format the boxes show; Read_Date also accepts two other spellings.
const char* const Date_Format = "MM/dd/yyyy";

QDate Read_Date(const QLineEdit* box)
{
    // Tries the formats in the order listed and returns the first date that parses, so
    // "2024-03-07" succeeds only on the third. A box that matches none throws Program_Error, which
    // Select_Events_Click turns into a message.
    const QString text = box->text().trimmed();
    for (const char* format : {"MM/dd/yyyy", "M/d/yyyy", "yyyy-MM-dd"}) {
        const QDate date = QDate::fromString(text, QString::fromLatin1(format));
        if (date.isValid())
            return date;
    }
    throw Program_Error("\"" + text + "\" is not a date (mm/dd/yyyy).");
}

// The types an event of the chosen type is stored under: a done outgoing
// call is recorded as such, or under "Call Out" when it was completed from
// the to-do list.
QStringList Stored_Event_Types(const QString& Event_Type)
{
    if (Event_Type == "Outgoing Call")
        return {"Outgoing Call", "Call Out"};
    return {Event_Type};
}

} // namespace

// Builds a subquery on Eventhistory, so a contact with several matching events still appears once.
// The upper bound is the day after To, compared with "<". For example, 03/01 to 03/05 gives
// EventDate >= 03/01 and < 03/06, which keeps every time on 03/05.
Where_Clause Timed_Events_Clause(QDate From, QDate To, const QString& Event_Type)
{
    if (To < From)
        std::swap(From, To);
    const QStringList types = Stored_Event_Types(Event_Type);
    // The values follow the order of the "?" marks: the two dates first, then one value per stored
    // type.
    QVariantList values{From, To.addDays(1)};
    for (const QString& type : types)
        values << type;
    // One mark per stored type: "Outgoing Call" gives "?, ?", and any other type gives a single
    // "?".
    const QStringList marks(types.size(), "?");
    return {"WHERE Contacts.ID IN (SELECT Eventhistory.ContactID FROM Eventhistory "
            "WHERE Eventhistory.EventDate >= ? AND Eventhistory.EventDate < ? AND Eventhistory.Event_Type IN ("
                + marks.join(", ") + "))",
            values};
}

frmSelectTimedEvents::frmSelectTimedEvents(QWidget* parent, Group_Chosen chosen)
    : QDialog(parent)
    , chosen_(std::move(chosen))
{
    setObjectName("frmSelectTimedEvents");
    setWindowTitle("Select Time-Related Contacts");
    // close() in Select_Events_Click and on Cancel deletes the dialog, so chosen_ must run before
    // that close.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel("Select an Event Interval");
    layout->addWidget(heading);
    auto* grid = new QGridLayout;
    FromMonth = new QCalendarWidget;
    FromMonth->setObjectName("FromMonth");
    ToMonth = new QCalendarWidget;
    ToMonth->setObjectName("ToMonth");
    txtFromDate = new QLineEdit;
    txtFromDate->setObjectName("txtFromDate");
    txtToDate = new QLineEdit;
    txtToDate->setObjectName("txtToDate");
    auto* from = new QLabel("&From");
    from->setBuddy(txtFromDate);
    auto* to = new QLabel("&To");
    to->setBuddy(txtToDate);
    grid->addWidget(from, 0, 0);
    grid->addWidget(txtFromDate, 0, 1);
    grid->addWidget(to, 0, 2);
    grid->addWidget(txtToDate, 0, 3);
    grid->addWidget(FromMonth, 1, 0, 1, 2);
    grid->addWidget(ToMonth, 1, 2, 1, 2);
    layout->addLayout(grid);
    Combo_Event_Type = new QComboBox;
    Combo_Event_Type->setObjectName("Combo_Event_Type");
    Combo_Event_Type->setEditable(true);
    auto* type = new QLabel("&Event:");
    type->setBuddy(Combo_Event_Type);
    auto* buttons = new QDialogButtonBox;
    Select_Events = buttons->addButton("Select", QDialogButtonBox::AcceptRole);
    Select_Events->setObjectName("Select_Events");
    Select_Events->setDefault(true);
    Cancel = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    Cancel->setObjectName("Cancel");
    auto* row = new QHBoxLayout;
    row->addWidget(type);
    row->addWidget(Combo_Event_Type, 1);
    row->addWidget(buttons);
    layout->addLayout(row);

    // Both ends start at today, so pressing Select at once selects the events of today alone.
    const QDate today = Now().date();
    FromMonth->setSelectedDate(today);
    ToMonth->setSelectedDate(today);
    txtFromDate->setText(today.toString(Date_Format));
    txtToDate->setText(today.toString(Date_Format));
    Combo_Event_Type->addItems({"Email In", "Email Out", "Incoming Call", "Outgoing Call"});
    Combo_Event_Type->setCurrentIndex(0);

    // A single click and an activation (double-click or Enter) both copy the date into the box; a
    // date typed into the box does not move the calendar.
    connect(FromMonth, &QCalendarWidget::clicked, this,
            [this](QDate date) { txtFromDate->setText(date.toString(Date_Format)); });
    connect(ToMonth, &QCalendarWidget::clicked, this,
            [this](QDate date) { txtToDate->setText(date.toString(Date_Format)); });
    connect(FromMonth, &QCalendarWidget::activated, this,
            [this](QDate date) { txtFromDate->setText(date.toString(Date_Format)); });
    connect(ToMonth, &QCalendarWidget::activated, this,
            [this](QDate date) { txtToDate->setText(date.toString(Date_Format)); });
    connect(buttons, &QDialogButtonBox::accepted, this, &frmSelectTimedEvents::Select_Events_Click);
    // Cancel closes rather than rejects, so the dialog is deleted through WA_DeleteOnClose without
    // running the selection.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    Select_Events->installEventFilter(this);
    txtFromDate->setFocus();
}

// The filter watches only the Select button. Mouse focus and programmatic focus do not trigger the
// selection.
bool frmSelectTimedEvents::eventFilter(QObject* watched, QEvent* event)
{
    // Tabbing onto Select runs the selection, as a press would.
    if (watched == Select_Events && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            QMetaObject::invokeMethod(this, &frmSelectTimedEvents::Select_Events_Click, Qt::QueuedConnection);
    }
    // The event is never swallowed, so the button still receives its focus.
    return QDialog::eventFilter(watched, event);
}

void frmSelectTimedEvents::Select_Events_Click()
{
    // A bad date in either box aborts the selection before chosen_ is called; only Program_Error
    // is caught here.
    try {
        const Where_Clause clause = Timed_Events_Clause(Read_Date(txtFromDate), Read_Date(txtToDate),
                                                        Combo_Event_Type->currentText());
        chosen_(clause, std::nullopt);
    } catch (const Program_Error& e) {
        Message_Box("Error on Select Events: " + e.Description());
    }
    // The dialog closes even after an error, so the user must reopen it to try again.
    close();
}
