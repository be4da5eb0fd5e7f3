// The main window in a small and a large size: no frame makes it grow (a
// frame with less room than it needs scrolls inside it), and the boxes show
// their usual values whole.

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextEdit>
#include <QtTest>

#include "core/GlobalVariables.h"
#include "mainwindow/frmContactSystem.h"
#include "tests/mainwindow/Main_Window_Test_Support.h"
#include "tests/support/Find_Control.h"
#include "tests/support/Test_Support.h"
#include "tests/support/Window_Test_Main.h"

namespace {

const QSize Small(760, 540);   // the window at 800x600, with a window manager's frame
const QSize Large(1280, 820);  // the window at 1400x1000

// True when the one-line box shows its whole text, measured as the box lays it out.
bool Shows_Whole(const QLineEdit* box)
{
    QStyleOptionFrame option;
    option.initFrom(box);
    option.rect = box->contentsRect();
    option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    const QRect room =
        box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box).marginsRemoved(box->textMargins());
    // The box keeps 2 pixels each side of its text, and one for the cursor.
    return box->fontMetrics().horizontalAdvance(box->text()) + 1 <= room.width() - 2 * 2;
}

// True when the label's text is drawn whole: the label clips its text at
// its contents' edge, which no ink may touch.
bool Shows_Whole(QLabel* label)
{
    const QImage image = label->grab().toImage();
    const QRgb background = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        if (image.pixel(label->contentsRect().right(), y) != background)
            return false;
    QString text = label->text();
    text.remove('&');
    return label->fontMetrics().horizontalAdvance(text) <= label->contentsRect().width();
}

// An e-mail address of a usual length.
const QString Address = "firstname.lastname@example-company.com";

struct Sized_Window {
    Started_Window s;
    frmContactSystem* w = nullptr;
    qint64 contact = 0;

    explicit Sized_Window(const QSize& size)
    {
        contact = s.Db().Insert(
            "INSERT INTO Contacts (FirstName, LastName, Email, Homephone, Product, Contact_Received_Date) "
            "VALUES ('Piotr', 'Nowakowski', ?, '(555) 010-0101', 'Solar Roof', '2025-12-11 09:30:00')",
            {Address});
        s.Db().Execute("INSERT INTO Eventhistory (ContactID, EventDate, Event_Type, EventSubject, EventMessage, "
                       "Event_Unique_ID) VALUES (?, '2025-12-11 09:30:00', 'Email In', 'Question', 'Hello', 'u1')",
                       {contact});
        s.Db().Execute("INSERT INTO NewEmails (Email_Message, Email_Subject, Email_From, Email_From_Name, Email_Date, "
                       "Email_Received_Date, Email_Unique_ID) VALUES ('Please send me a quote', 'Quote request', "
                       "?, 'Piotr Nowakowski', '2025-12-11 10:12:13', '2025-12-11 10:12:13', 'n1')",
                       {Address});
        s.Db().Execute("INSERT INTO Outbox (Out_Contact_ID, Out_Event_Type, ToEmail, ToEmailName, Subject, "
                       "Date_To_Execute_Event, Date_Sent_To_Outbox) VALUES (?, 'Email Out', ?, 'Piotr Nowakowski', "
                       "'Your quote', '2025-12-12 09:00:00', '2025-12-11 10:15:00')",
                       {contact, Address});
        w = &s.Start();
        s.dialogs.messages.clear();
        w->resize(size);
        w->show();
        if (!QTest::qWaitForWindowExposed(w))
            qFatal("the window is not shown");
        Settle();
        if (w->size() != size)
            qFatal("the window does not take its size");
    }
    // Lets the layouts take the sizes they asked for.
    void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
    template <class T>
    T* C(const char* name)
    {
        return Control<T>(w, name);
    }
};

} // namespace

class tst_window_sizes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void no_frame_makes_a_small_window_grow_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("message");   // the frame's message box, if it has one
        QTest::newRow("composer") << "Send_Email" << "frameEmailOutView" << "txtFrameEmailOutMessage";
        QTest::newRow("schedule e-mail") << "Schedule/Email" << "frameSchedule" << "txtFrameSchedule_Message";
        QTest::newRow("schedule call") << "Schedule/Call Out" << "frameSchedule" << "txtFrameSchedule_Message";
        QTest::newRow("broadcast") << "APB" << "frameSchedule" << "txtFrameSchedule_Message";
        QTest::newRow("record a call") << "eRecord/Record_Call_In" << "frameRecordCall"
                                       << "txtFrameRecordCall_Message";
        QTest::newRow("custom event") << "eRecord/Custom_Event" << "frameRecordCall" << "txtFrameRecordCall_Message";
        QTest::newRow("event reader") << "event" << "frameEventView" << "";
        QTest::newRow("details") << "Details" << "frameContactDetails" << "";
    }

    void no_frame_makes_a_small_window_grow()
    {
        QFETCH(QString, open);
        QFETCH(QString, frame);
        QFETCH(QString, message);
        Sized_Window f(Small);
        // What the window needs with the contact's details shown.
        const QSize least = f.w->minimumSizeHint();
        QVERIFY(least.height() <= Small.height() && least.width() <= Small.width());
        if (open == "APB") {
            Click_Tool(f.w, "Toolbar1", "APB");
        } else if (open == "event") {
            auto* events = f.C<List_View>("ListEvents");
            Click_Row(events, events->Row_At(1));
        } else if (open == "Details") {
            f.C<QPushButton>("Show_Product_Details")->click();
        } else if (open.contains('/')) {
            const QStringList parts = open.split('/');
            auto* bar = f.C<Key_Toolbar>("ToolContactActions");
            // The record button has no key of its own.
            QAction* button = bar->Button(parts[0] == "eRecord" ? QString() : parts[0]);
            QAction* entry = bar->Menu_Entry(button, parts[1]);
            QVERIFY(entry);
            entry->trigger();
        } else {
            Click_Tool(f.w, "ToolContactActions", open);
        }
        f.Settle();
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, frame.toLatin1()));
        QVERIFY(Frame(f.w, frame.toLatin1())->isVisible());
        QCOMPARE(f.w->size(), Small);
        // The frame asks the window for no more height than the details did.
        QVERIFY2(f.w->minimumSizeHint().height() <= least.height(),
                 qPrintable(QString("%1 > %2").arg(f.w->minimumSizeHint().height()).arg(least.height())));
        QVERIFY2(f.w->minimumSizeHint().width() <= Small.width(),
                 qPrintable(QString("%1 > %2").arg(f.w->minimumSizeHint().width()).arg(Small.width())));
        if (message.isEmpty())
            return;
        // The frame scrolls, its message box keeps room for a few lines.
        auto* box = f.C<QAbstractScrollArea>(message.toLatin1());
        QVERIFY(box->height() >= 5 * box->fontMetrics().lineSpacing());
        auto* scroller = f.C<QScrollArea>("Detail_Scroller");
        // Scrolled to it, the whole box shows.
        scroller->verticalScrollBar()->setValue(box->mapTo(scroller->widget(), QPoint(0, 0)).y());
        QCOMPARE(box->visibleRegion().boundingRect().height(), box->height());
        // Another frame after it, the window keeps its size.
        f.C<QPushButton>("Show_Product_Details")->click();
        f.Settle();
        QCOMPARE(f.w->size(), Small);
    }

    void usual_values_show_whole_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << Small;
        QTest::newRow("1400x1000") << Large;
    }

    void usual_values_show_whole()
    {
        QFETCH(QSize, size);
        Sized_Window f(size);
        for (const char* name : {"txtContactReceivedDate", "txtEmail", "txtHomephone", "txtfirstname", "txtlastname"})
            QVERIFY2(Shows_Whole(f.C<QLineEdit>(name)), name);
        QCOMPARE(f.C<QLineEdit>("txtContactReceivedDate")->text(), QString("12/11/25"));
        QCOMPARE(f.C<QLineEdit>("txtEmail")->text(), Address);

        f.w->TabStrip1_Click(3);
        f.Settle();
        QCOMPARE(f.C<QLineEdit>("UnmatchedDate")->text(), QString("12/11/2025 10:12:13"));
        QCOMPARE(f.C<QLineEdit>("UnmatchedEmail")->text(), Address);
        for (const char* name : {"UnmatchedName", "UnmatchedEmail", "UnmatchedDate"})
            QVERIFY2(Shows_Whole(f.C<QLineEdit>(name)), name);
        QCOMPARE(f.w->size(), size);

        f.w->TabStrip1_Click(1);
        Click_Tool(f.w, "Toolbar1", "APB");
        f.Settle();
        QVERIFY(f.C<QLabel>("Label_Use_Template")->isVisible());
        QVERIFY(Shows_Whole(f.C<QLabel>("Label_Use_Template")));
        QCOMPARE(f.w->size(), size);

        Click_Tool(f.w, "ToolContactActions", "Send_Email");
        f.Settle();
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameEmailOutView"));
        QCOMPARE(f.C<QLineEdit>("txtFrameEmailOutAddress")->text(), Address);
        for (const char* name : {"txtFrameEmailOutName", "txtFrameEmailOutAddress"})
            QVERIFY2(Shows_Whole(f.C<QLineEdit>(name)), name);
        QCOMPARE(f.w->size(), size);

        f.w->TabStrip1_Click(4);
        f.Settle();
        QCOMPARE(f.C<QLineEdit>("txtFrameOutbox_Email")->text(), Address);
        for (const char* name : {"txtFrameOutbox_Name", "txtFrameOutbox_Email", "txtFrameOutbox_Date_Due"})
            QVERIFY2(Shows_Whole(f.C<QLineEdit>(name)), name);
        QCOMPARE(f.w->size(), size);
    }

    void the_group_pickers_show_their_titles_whole_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("product") << "SelectProduct";
        QTest::newRow("relationship") << "SelectRelationship";
    }

    void the_group_pickers_show_their_titles_whole()
    {
        QFETCH(QString, key);
        Sized_Window f(Small);
        int room = 0, title = 0;
        When_Modal_Shown([&room, &title](QWidget* picker) {
            QFont bold = picker->font();
            bold.setBold(true);
            title = QFontMetrics(bold).horizontalAdvance(picker->windowTitle());
            room = picker->width();
            static_cast<QDialog*>(picker)->reject();
        });
        Click_Tool_Menu(f.w, "Toolbar1", "Select", key);
        QVERIFY(title > 0);
        // The frame's icon and its three buttons stand beside the title.
        QVERIFY2(room >= title + 120, qPrintable(QString("%1 for %2").arg(room).arg(title)));
    }
};

WINDOW_TEST_MAIN(tst_window_sizes)
#include "tst_window_sizes.moc"
