/*
 * Drives the program as a random user for a set number of steps, and after each step checks that
 * the database, mail store, attachment folder, sent mail and filled lists agree. Make_World fills
 * a program folder, a mail store, SMTP and sometimes FTP peers, and a clock that moves only when
 * told; Install_Answers answers every message box, input box and file dialog by chance. Take_Step
 * re-queues itself on the event loop, picks a weighted action from the windows shown and delivers
 * it as an event, while Wait_Begins and Modal_Tick act inside the program's waits, menus and modal
 * windows. Each source of choices has its own generator stream, so a seed replays the same
 * choices.
 */
#include "tests/end_to_end/Random_User.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlQuery>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>
#include <QtTest>
#include <algorithm>
#include <cstdio>

#include "core/GlobalVariables.h"
#include "core/List_Rows.h"
#include "core/Outbox_Posting.h"
#include "core/Settings.h"
#include "leadimport/ui/frmFTPImport.h"
#include "mail/Mapi_Fetch.h"
#include "mail/Outbox_Sending.h"
#include "mail/SMTP_Sender.h"
#include "mainwindow/frmContactSystem.h"
#include "mainwindow/Start_Up_Steps.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Spell_Check.h"
#include "tests/mainwindow/Main_Window_Test_Support.h"
#include "tests/support/Find_Control.h"
#include "tests/support/Ftp_Server.h"
#include "tests/support/Lead_Sources.h"
#include "tests/support/Msmtp_Sendmail.h"
#include "tests/support/Report_Capture.h"
#include "tests/support/Smtp_Test_Server.h"
#include "tests/support/Test_Maildir.h"
#include "tests/support/Test_Support.h"
#include "widgets/Form_Conventions.h"
#include "widgets/Key_Toolbar.h"
#include "widgets/List_View.h"
#include "widgets/Password_Entry.h"
#include "widgets/Window_Work.h"

namespace {

// Name pools for generated mails, contacts and lead lines; Any() picks one entry uniformly, so
// every pick costs exactly one value of the generator in use.
const char* const First_Names[] = {"Ann", "Bob", "Carla", "Dev", "Emma", "Frank", "Gita", "Hugo", "Ines", "Jon",
                                   "Kim", "Lars", "Mona", "Nils", "Olga", "Pavel", "Quinn", "Rosa"};
const char* const Last_Names[] = {"Adams", "Brown", "Cruz", "Dietz", "Evans", "Fox", "Gray", "Hale", "Ito", "Jung"};
// Words typed into boxes and put into mail texts: they mix plain words, a merge field in brackets,
// an apostrophe, a non-ASCII letter and digits, which Type_Text sends partly as key presses and
// partly as text events.
const char* const Words[] = {"offer", "price", "call me", "thanks", "Friday", "red", "4WD", "lease", "[Firstname]",
                             "trade-in", "O'Hara", "Zoë", "12", "test"};

// Names of boxes the user leaves alone: with them the program could no
// longer reach its peers or be unlocked, and the rest of the run would
// show little.
const char* const Boxes_Left_Alone[] = {"SMTP_Server", "DefaultEmailAddress", "Password", "Backup_Dir", "Cc_Address",
                                        "Domain_Name", "Username"};

// Runs work as the handler of an event delivered to receiver, as a click
// or key of the user's is: the receiver's window knows it as its work.
class Event_Runner : public QObject {
public:
    // Holds the work to run; Deliver makes one runner for each delivery, on its own stack.
    explicit Event_Runner(std::function<void()> work)
        : work_(std::move(work))
    {
    }
    static QEvent::Type Type()
    {
        // Registered once, on first use, through a function-local static, so every Deliver sends
        // and filters the same type number for the whole run.
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

protected:
    // Installed on the receiver by Deliver. Only the registered type runs the work, and returning
    // true ends the event there, so the receiver's own handler never sees it; every other event
    // passes through untouched.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != Type())
            return false;
        work_();
        return true;
    }

private:
    std::function<void()> work_;
};

// Types text as keys: characters without a key of their own come as the
// text of a key event, as an input method hands them.
void Type_Text(QWidget* widget, const QString& text)
{
    // Typing may close or hide the widget (a key can press a default button), so each character
    // checks the guard first and the rest of the text is dropped.
    const QPointer<QWidget> guard = widget;
    for (const QChar c : text) {
        if (!guard || !guard->isVisible())
            return;
        // Printable ASCII goes as a real key press; anything else, such as the ë of a word or a
        // control character, is sent with Key_unknown and the character as the event's text.
        if (c.unicode() < 0x80 && c.isPrint())
            QTest::keyClick(guard, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, guard, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

QString Rfc_Date(const QDateTime& when)
{
    // The C locale keeps day and month names in English whatever the machine's locale; the time is
    // turned to UTC so that the fixed +0000 offset is true.
    return QLocale::c().toString(when.toUTC(), "ddd, dd MMM yyyy hh:mm:ss") + " +0000";
}

// The Message-ID header of a received message, without its brackets (a
// header's value may go on in the lines that begin with a blank).
QString Message_Id_Of(const QByteArray& data)
{
    // Scans the header block only, which the first empty line ends. Example: 'Message-ID:' with
    // nothing after it, followed by the folded line ' <a.1@x>', gives 'a.1@x'.
    QByteArray value;
    bool in_it = false;
    for (const QByteArray& line : data.split('\n')) {
        // Splitting on LF leaves the CR of a CRLF line; it is cut so that an empty CRLF line still
        // ends the headers.
        const QByteArray text = line.endsWith('\r') ? line.chopped(1) : line;
        if (text.isEmpty())
            break;
        const bool goes_on = text.startsWith(' ') || text.startsWith('\t');
        // Once the header is found, the first line that does not start with a blank ends its
        // value.
        if (in_it && !goes_on)
            break;
        if (in_it)
            value += text.trimmed();
        else if (text.toLower().startsWith("message-id:")) {
            in_it = true;
            value = text.mid(11).trimmed();
        }
    }
    // Brackets are removed anywhere in the value, not only at its ends; with no such header the
    // result is empty, which callers take as no ID.
    return QString::fromLatin1(value).remove('<').remove('>');
}

// Looks at ancestors only, never at the widget itself, and tests by class name through the
// meta-object, so subclasses count as well.
bool Inside(const QWidget* widget, const char* class_name)
{
    for (const QObject* object = widget->parent(); object; object = object->parent())
        if (object->inherits(class_name))
            return true;
    return false;
}

// Object names starting with qt_ are left out, which keeps widgets Qt builds inside its own
// controls out of the user's reach.
bool Usable(const QWidget* widget)
{
    return widget->isVisible() && widget->isEnabled() && !widget->objectName().startsWith("qt_");
}

// The clock of the run: it starts on a fixed day, and a pause lets the
// events run for a fiftieth of its length in real time (at most 0.1 s), so
// that a cycle of the sender nested in a wait on a peer moves the clock on
// no faster than the peer can answer. A wait slice moves it by the real
// time it took.
class Run_Clock : public Clock {
public:
    // Installs itself as the program's clock for as long as it lives; the destructor takes it out
    // again.
    Run_Clock() { Set_Clock(this); }
    ~Run_Clock() override { Set_Clock(nullptr); }
    // Now and Monotonic_Ms change only in Advance, so the program sees time stand still between
    // pauses, wait slices and the world events that let hours pass.
    QDateTime Now() override { return now_; }
    qint64 Monotonic_Ms() override { return monotonic_ms_; }
    void Pause(double seconds) override
    {
        QElapsedTimer took;
        took.start();
        // Real time is a fiftieth of the asked time, in milliseconds seconds * 20, clamped to
        // 0..100 ms. Example: Pause(2) spends 40 ms in the event loop and moves the clock 2 s;
        // Pause(30) spends only 100 ms.
        const qint64 real = std::clamp<qint64>(qint64(seconds * 20.0), 0, 100);
        // Posted events run at least once, even when the real time is zero.
        QCoreApplication::processEvents();
        // A nested loop with a one-shot timer waits out the rest, letting timers and queued user
        // actions run; the elapsed time is checked again because the loop may quit early, and the
        // wait stops at once when the program is ending.
        while (took.elapsed() < real && !Program_Ending()) {
            QEventLoop loop;
            QTimer::singleShot(int(real - took.elapsed()), &loop, &QEventLoop::quit);
            loop.exec();
        }
        // The clock moves by the asked time, not by the real time spent.
        Advance(seconds);
    }
    void Wait_Slice() override
    {
        QElapsedTimer took;
        took.start();
        // A fixed 20 ms slice of real event handling; the clock then moves by what the slice
        // really took, so time inside waits on peers follows real time.
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        // Counts slices in progress, nested ones included; World_Events offers no jump of hours
        // while it is above zero.
        ++waiting;
        loop.exec();
        --waiting;
        Advance(double(took.elapsed()) / 1000.0);
    }
    // Waits for something to come (a peer's reply) under way: time that
    // jumped on meanwhile would run them out as no peer could.
    int waiting = 0;
    // Wall time and monotonic time move together by the same whole number of milliseconds;
    // fractions of a millisecond are dropped.
    void Advance(double seconds)
    {
        now_ = now_.addMSecs(qint64(seconds * 1000.0));
        monotonic_ms_ += qint64(seconds * 1000.0);
    }

private:
    // Every run starts at this same moment, so the times written into the database and the mails
    // are the same for a seed.
    QDateTime now_{QDate(2026, 12, 10), QTime(10, 0, 0)};
    qint64 monotonic_ms_ = 0;
};

} // namespace

// Everything the program meets outside itself; Make_World builds it, and the destructor drops it
// last, after the answer handlers that use it are cleared.
struct Random_User::World {
    // Owns the program folder and its database; Check reads that database through a separate
    // read-only connection.
    Test_Program_Folder folder;
    // The mail store the program fetches from; Check compares its file names with the messages
    // filed in the database.
    Test_Maildir maildir;
    // Constructing World installs this clock, so it is in place before any world data is stamped
    // with its time.
    Run_Clock clock;
    Captured_Reports reports;
    std::unique_ptr<Smtp_Test_Server> smtp;
    std::unique_ptr<Msmtp_Sendmail> sendmail;
    std::unique_ptr<Ftp_Server> ftp;
    QTemporaryDir files;   // what the user picks in the file dialogs, and saves into
    // The local lead file: open dialogs offer it, and world events append lines to it.
    QString lead_file;
    // The files written by Make_World, offered to attach dialogs and attached to some outbox
    // entries.
    QStringList attachable;
    // Counts every generated message; Mail_From puts it into the Message-ID, and lead and web-form
    // mails put it into their subjects.
    int mails = 0;
    // Numbers the answers to save dialogs, so each save gets a new file name.
    int saved = 0;
};

Random_User::Random_User(const Random_User_Options& options)
    : options_(options)
{
    // One stream for each source of choices: the steps go the same way
    // whatever the waits and the windows' answers took.
    for (int stream = 0; stream < Streams; ++stream) {
        // Seeding with the pair (run seed, stream index) gives each stream its own sequence: seed
        // 7 gives streams 0 and 1 different sequences, the same ones in every run with seed 7.
        std::seed_seq seeds{options.seed, quint32(stream)};
        streams_[stream].seed(seeds);
    }
    // Starts the timer whose reading Check_After_Exit reports as the run's length.
    running_.start();
}

Random_User::~Random_User()
{
    // Cleared first, so no wait during teardown calls back into this object.
    Set_Wait_Observer({});
    // Deleting the timers stops Modal_Tick and the stall report before the windows go.
    delete modal_timer_;
    delete stall_timer_;
    MAPISession1().SignOff();
    // Windows that delete themselves on close are queued for deletion, and the posted deferred
    // deletes run at once, so those windows are gone before the main window is destroyed.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != window_.get() && top->testAttribute(Qt::WA_DeleteOnClose))
            top->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window_.reset();
    // The handlers capture this and use world_, so they are cleared before world_ goes.
    Set_Message_Box_Handler({});
    Set_Input_Box_Handler({});
    Set_File_Dialog_Handler({});
    Set_Spell_Check_Handler({});
    // Dropping the world last stops the test servers and takes the run's clock out.
    world_.reset();
}

// ---- The world -------------------------------------------------------------------

namespace {

template <class T, size_t N>
T Any(std::mt19937& random, const T (&items)[N])
{
    // Uniform pick from a fixed array; N comes from the array's type, and a C++ array always has
    // at least one element.
    return items[std::uniform_int_distribution<size_t>(0, N - 1)(random)];
}

} // namespace

QString Random_User::Pool_Address(const QString& pool)
{
    // Where the pools meet a new person now and then writes, sends a lead and
    // stands in a lead file, each address among the last few people's.
    if (shared_addresses_) {
        // A new person arrives at the first call and then with 30 chances in 100; the address
        // chosen is one of the last eight people's. Example: with people_ at 12 it is person4 to
        // person11; at 3 it is person0 to person2.
        if (people_ == 0 || std::uniform_int_distribution<int>(0, 99)(Rng()) < 30)
            ++people_;
        const int person = std::uniform_int_distribution<int>(qMax(0, people_ - 8), people_ - 1)(Rng());
        return QString("person%1@shared.example").arg(person);
    }
    // Otherwise each pool has a fixed number of addresses, so repeats are common: 12 strangers, 20
    // lead-mail senders, 400 lead-file addresses.
    if (pool == "stranger")
        return QString("stranger%1@example.org").arg(std::uniform_int_distribution<int>(0, 11)(Rng()));
    if (pool == "leadmail")
        return QString("maillead%1@example.net").arg(std::uniform_int_distribution<int>(0, 19)(Rng()));
    return QString("filelead%1@leads.example").arg(std::uniform_int_distribution<int>(0, 399)(Rng()));
}

QString Random_User::Fresh_Address()
{
    return QString("typed%1x%2@typed.example").arg(options_.seed).arg(++addresses_made_);
}

QByteArray Random_User::Mail_From(const QString& address, const QString& subject, bool attachment)
{
    // The message number goes into the Message-ID together with the seed, so each generated
    // message's ID is unique within a run.
    const int n = ++world_->mails;
    QString head = "From: " + QString(Any(Rng(), First_Names)) + " <" + address + ">\r\nTo: sales@dealer.example\r\n"
                   "Subject: " + subject + "\r\nDate: " + Rfc_Date(world_->clock.Now()) + "\r\nMessage-ID: <m"
                   + QString::number(n) + "." + QString::number(options_.seed) + "@mail.example>\r\nMIME-Version: 1.0\r\n";
    const QString text = QString("About the %1, %2.\r\n").arg(Any(Rng(), Words), Any(Rng(), Words));
    if (!attachment)
        return (head + "Content-Type: text/plain; charset=utf-8\r\n\r\n" + text).toUtf8();
    // With an attachment, the text becomes the first part of a multipart body, followed by one or
    // two small base64 text files, all under the boundary 'part'.
    QString body = "Content-Type: multipart/mixed; boundary=\"part\"\r\n\r\n--part\r\nContent-Type: text/plain; "
                   "charset=utf-8\r\n\r\n" + text;
    const int files = std::uniform_int_distribution<int>(1, 2)(Rng());
    for (int i = 0; i < files; ++i)
        body += QString("--part\r\nContent-Type: text/plain; name=\"notes%1.txt\"\r\nContent-Disposition: attachment; "
                        "filename=\"notes%1.txt\"\r\nContent-Transfer-Encoding: base64\r\n\r\n%2\r\n")
                    .arg(i)
                    .arg(QString::fromLatin1(QByteArray("notes of message " + QByteArray::number(n)).toBase64()));
    // The closing boundary ends the multipart body.
    return (head + body + "--part--\r\n").toUtf8();
}

// Builds a lead notification whose subject matches the import filter that Make_World stores, and
// whose body carries the labels of that filter's field rules; the lead's address appears only in
// the body.
QByteArray Random_User::Lead_Mail(const QString& address)
{
    const QString name = QString(Any(Rng(), First_Names)) + " " + Any(Rng(), Last_Names);
    const char* const products[] = {"Car", "Truck", "Van", "Sedan"};
    return ("From: AutoLeads Notifier <notify@autoleads.example>\r\nTo: sales@dealer.example\r\nSubject: New "
            "AutoLeads Inquiry #" + QString::number(++world_->mails) + "\r\nDate: " + Rfc_Date(world_->clock.Now())
            + "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nNew inquiry from "
              "AutoLeads\r\n\r\nName: " + name + "\r\nEmail: " + address + "\r\nPhone: 555-0100\r\nLocation: "
              "Boston, MA 02134\r\nProduct: " + Any(Rng(), products) + "\r\n\r\nVehicle of interest:\r\n\r\n2021 "
              "Toyota Camry\r\n")
        .toUtf8();
}

QByteArray Random_User::Web_Form_Mail(const QString& address)
{
    // Its subject matches the string Make_World stores in InvalidSearchStrings; the visitor's
    // address stands only in the text, after 'Reply to:'.
    return ("From: Web Site <webform@site.example>\r\nTo: sales@dealer.example\r\nSubject: Web Form Submission "
            + QString::number(++world_->mails) + "\r\nDate: " + Rfc_Date(world_->clock.Now())
            + "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nA visitor wrote.\r\n"
              "Reply to: " + address + "\r\n")
        .toUtf8();
}

QStringList Random_User::Lead_Lines(int count)
{
    QStringList lines;
    std::uniform_int_distribution<int> percent(0, 99);
    for (int i = 0; i < count; ++i) {
        // One percent draw per line: 0..3 (4 in 100) use the first name Spam, which Make_World
        // stores as a junk name; 4..11 (8 in 100) leave the address empty; every other line gets a
        // lead-file pool address.
        const int kind = percent(Rng());
        const QString first = kind < 4 ? QString("Spam") : QString(Any(Rng(), First_Names));
        const QString email = kind >= 4 && kind < 12 ? QString() : Pool_Address("file");
        // Comma-separated fields: first name, an empty field, last name, address.
        lines << first + ",," + Any(Rng(), Last_Names) + "," + email;
    }
    return lines;
}

std::mt19937& Random_User::Rng()
{
    // Every random choice goes through this pointer, so the stream a choice uses is the one set by
    // the innermost Stream_Use alive at that moment.
    return *rng_;
}

Random_User::Stream_Use::Stream_Use(Random_User& user, std::mt19937& rng)
    : user_(user)
    , before_(user.rng_)
{
    // Remembers the generator in use and points the user at another for the scope's length; nested
    // uses restore in reverse order, as their destructors run.
    user_.rng_ = &rng;
}

// Uses one of the long-lived streams directly, so every draw inside the scope moves that stream
// on.
Random_User::Stream_Use::Stream_Use(Random_User& user, int stream)
    : Stream_Use(user, user.streams_[stream])
{
}

Random_User::Stream_Use::~Stream_Use()
{
    // Puts back the generator that was in use when the scope began.
    user_.rng_ = before_;
}

void Random_User::Make_World()
{
    // All world choices come from World_Stream, so the world is the same for a seed whatever the
    // later steps draw.
    const Stream_Use use(*this, World_Stream);
    world_ = std::make_unique<World>();
    World& w = *world_;
    w.smtp = std::make_unique<Smtp_Test_Server>();
    // qFatal ends the run at once; without its peer the program could not send anything.
    if (!w.smtp->Started())
        qFatal("the SMTP test server did not start");
    w.sendmail = std::make_unique<Msmtp_Sendmail>(w.smtp->Port());
    std::uniform_int_distribution<int> percent(0, 99);
    const auto chance = [&](int p) { return percent(Rng()) < p; };
    // Half the seeds make the pools share one growing set of addresses, as Pool_Address does.
    shared_addresses_ = chance(50);

    Database db = w.folder.Db();
    // The chances bind in order: automatic sending 85 in 100, confirmed deletes 50, remote delete
    // 15, junk check 50, bad-name check 50, copy redirection 20.
    db.Execute("UPDATE Settings SET SMTP_Server = ?, DefaultEmailAddress = 'owner@dealer.example', "
               "DefaultEmailName = 'Olive Owner', Automatically_Send_Emails = ?, Confirm_Email_Deletes = ?, "
               "Delete_Remote_Email = ?, Check_For_Junk_Emails = ?, Check_For_Bad_Names = ?, "
               "Enabled_Cc_Redirection = ?, Cc_Address = 'manager@dealer.example', Owner_Firstname = 'Olive', "
               "Owner_Lastname = 'Owner'",
               {"127.0.0.1:" + QString::number(w.smtp->Port()), chance(85), chance(50), chance(15), chance(50),
                chance(50), chance(20)});
    // Prices run from 1000 to 50500 in steps of 500.
    for (const char* product : {"Car", "Truck", "Van", "Bike"})
        db.Execute("INSERT INTO Products (Product, Part_Number, Description, Price) VALUES (?, ?, ?, ?)",
                   {product, QString("P-%1").arg(product), QString("A fine %1").arg(product), 1000 + 500 * percent(Rng())});
    // Workflow steps, with day and hour offsets after first contact: Car has four steps, Truck
    // two, Van and Bike none.
    struct Step { const char* product; int number; const char* action; int days; int hours; };
    const Step steps[] = {{"Car", 1, "Email Out", 0, 0},  {"Car", 2, "Call Out", 1, 0}, {"Car", 3, "To Do", 2, 0},
                          {"Car", 4, "Email Out", 4, 0},  {"Truck", 1, "Email Out", 0, 1},
                          {"Truck", 2, "Email Out", 1, 6}};
    for (const Step& step : steps)
        db.Execute("INSERT INTO Events (Product, EventID, Event_Action, DaysAfterInitialContact, AdditionalHoursToAdd, "
                   "Subject, Message, SenderEmail, SenderEmailName) VALUES (?, ?, ?, ?, ?, ?, ?, "
                   "'sales@dealer.example', 'Sales')",
                   {step.product, step.number, step.action, step.days, step.hours,
                    QString("%1 step %2 for [Firstname]").arg(step.product).arg(step.number),
                    "Dear [Firstname],\r\nabout your " + QString(step.product) + "."});
    for (const char* name : {"Follow up", "Price list"})
        db.Execute("INSERT INTO emailformats (FormatID, EmailSubject, EmailMessage) VALUES (?, ?, ?)",
                   {name, QString("%1 for [Firstname]").arg(name), "Hello [Firstname], " + QString(name) + "."});
    for (const char* relation : {"Customer", "Prospect"})
        db.Execute("INSERT INTO Relationships (Relation_Data) VALUES (?)", {relation});
    for (const char* title : {"Mr", "Ms", "Dr"})
        db.Execute("INSERT INTO Titles (Contact_Title) VALUES (?)", {title});
    // One junk name and one junk address, which Lead_Lines and World_Events use in some of their
    // draws.
    db.Execute("INSERT INTO JunkNames (Name) VALUES ('Spam')");
    db.Execute("INSERT INTO JunkEmails (Email) VALUES ('junk@spam.example')");
    db.Execute("INSERT INTO Inventory (Product_ID, Year, Make, Model, VIN, Price) VALUES (1, '2024', 'Ford', 'Focus', "
               "'VIN1', '21000'), (1, '2023', 'Kia', 'Rio', 'VIN2', '17000')");

    // The contacts, some of them met before and due in their workflows.
    const char* const products[] = {"Car", "Truck", "Van", ""};
    QList<QPair<qint64, QString>> contacts;
    // Makes 24 contacts whose names cycle through the pools by index; contacts 3, 10 and 17 get
    // addresses with capital letters. Each was met 1 to 150 hours before the clock's start.
    for (int i = 0; i < 24; ++i) {
        const QString email = i % 7 == 3 ? QString("Contact%1@Example.com").arg(i) : QString("contact%1@example.com").arg(i);
        const QDateTime met = w.clock.Now().addSecs(-3600 * std::uniform_int_distribution<int>(1, 150)(Rng()));
        // 30 in 100 are new and 10 in 100 have their timeline stopped; a birth month and a birth
        // day are each set with 10 chances in 100, independently.
        const qint64 id = db.Insert(
            "INSERT INTO Contacts (FirstName, LastName, Email, Product, Workflow_Start_Date, Contact_Received_Date, "
            "New_Contact, Stop_Timeline_Action, Contact_Relationship, Contact_Title, B_Month, B_Day, Homephone) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {First_Names[i % std::size(First_Names)], Last_Names[i % std::size(Last_Names)], email,
             Any(Rng(), products), met, met, chance(30), chance(10), chance(50) ? "Customer" : "Prospect",
             chance(50) ? "Mr" : "Ms", chance(10) ? QVariant(12) : QVariant(), chance(10) ? QVariant(10) : QVariant(),
             QString("555-01%1").arg(i, 2, 10, QChar('0'))});
        // Keeps ID and address for the outbox entries and the contacts' mails below.
        contacts << qMakePair(id, email);
    }

    // Files the user attaches and picks.
    for (const char* name : {"brochure.txt", "price list.txt"}) {
        QFile file(w.files.filePath(name));
        // A file that cannot be opened or written (a negative write count) ends the run.
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray("the ") + name) < 0)
            qFatal("cannot write %s", name);
        w.attachable << file.fileName();
    }
    // The outbox: e-mails, calls and to-dos, some due.
    for (int i = 0; i < 8; ++i) {
        // Eight outbox entries go to contacts drawn with repeats; half the types are e-mails, due
        // from 30 hours before to 30 hours after now, a quarter of them with the brochure
        // attached.
        const auto& [id, email] = contacts.at(std::uniform_int_distribution<qsizetype>(0, contacts.size() - 1)(Rng()));
        const char* const types[] = {"Email Out", "Email Out", "Call Out", "To Do"};
        const QString type = Any(Rng(), types);
        if (!Send_To_Outbox(id, email, "Buyer", QString("%1 number %2").arg(type).arg(i), "Our news.",
                            "owner@dealer.example", "Olive Owner", QString(), 0, type,
                            w.clock.Now().addSecs(3600 * std::uniform_int_distribution<int>(-30, 30)(Rng())), 0,
                            chance(25) ? QStringList{w.attachable.first()} : QStringList()))
            qFatal("cannot post to the outbox");
    }

    // Lead e-mails, and web forms whose sender is sought in their text.
    const qint64 filter = db.Insert(
        "INSERT INTO EmailContactImports (Name_Of_Site, Search_String_On_Subject_Line) VALUES ('AutoLeads', "
        "'New AutoLeads Inquiry')");
    struct Rule { const char* field; const char* type; const char* label; };
    const Rule rules[] = {{"Name", "Label Search", "Name:"},         {"Email", "Label Search", "Email:"},
                          {"Home Phone", "Label Search", "Phone:"}, {"City, State Zip", "Label Search", "Location:"},
                          {"Product", "Label Search", "Product:"},  {"Year Make Model", "Line Instance Search", "Vehicle of interest:"}};
    // The Line Instance Search rule gets '1' as its end label, the label searches an empty one.
    for (const Rule& rule : rules)
        db.Execute("INSERT INTO EmailImportFieldsInfo (Email_Import_ID, Event_Field, Import_Type, Label, End_Label) "
                   "VALUES (?, ?, ?, ?, ?)",
                   {filter, rule.field, rule.type, rule.label, QString(rule.type) == "Line Instance Search" ? "1" : ""});
    db.Execute("INSERT INTO InvalidSearchStrings (Subject_Search_String) VALUES ('Web Form Submission')");

    // Lead files: a local one, and one on an FTP server for some seeds.
    w.lead_file = w.folder.Write_File("leads/leads.csv", Lead_Lines(60).join("\r\n").toUtf8() + "\r\n");
    // The local lead file, 60 lines, is imported automatically; 30 in 100 seeds delete it when
    // done.
    Add_Contact_Source(db, "Site", {{"Path_For_File", w.lead_file}, {"Automatically_Import", true},
                                    {"Delete_Remote_File_When_Done", chance(30)}});
    // 40 in 100 seeds add an FTP server holding 40 lead lines, and a source that deletes the
    // remote file after its import.
    if (chance(40)) {
        w.ftp = std::make_unique<Ftp_Server>();
        if (!w.ftp->Started())
            qFatal("the FTP test server did not start");
        w.ftp->Write_File("today.csv", Lead_Lines(40).join("\r\n").toUtf8());
        Add_Contact_Source(db, "Remote", {{"Type_Of_Source", "FTP"}, {"Domain_Name", w.ftp->Host()},
                                          {"Path_For_File", "today.csv"}, {"Username", "leads"},
                                          {"Password", "secret"}, {"Delete_Remote_File_When_Done", true},
                                          {"Automatically_Import", true}});
    }

    // The mail store: from contacts, from strangers, leads, odd messages, and some read already.
    for (int i = 0; i < 6; ++i)
        w.maildir.Deliver_Content(Mail_From(contacts.at(i * 3).second, "Question " + QString::number(i), i % 3 == 0));
    // Contacts 0, 3, ..., 15 each sent one mail above, those of 0 and 9 with attachments (i % 3 ==
    // 0); here six strangers write, the third one with attachments.
    for (int i = 0; i < 6; ++i)
        w.maildir.Deliver_Content(Mail_From(Pool_Address("stranger"), "Hello " + QString::number(i), i == 2));
    // Three lead mails from the lead-mail pool, so later mails may repeat one of these addresses.
    for (int i = 0; i < 3; ++i)
        w.maildir.Deliver_Content(Lead_Mail(Pool_Address("leadmail")));
    // Prepared message files with odd shapes are delivered as they are.
    for (const char* fixture : {"malformed.eml", "attachments.eml", "no_headers.eml", "html_only.eml"})
        w.maildir.Deliver(fixture);
    // Delivered with the maildir S flag, which marks a message as already seen.
    w.maildir.Deliver_Content(Mail_From(Pool_Address("stranger"), "Read already", false), QDateTime(), true, "S");
    // The connections opened here are closed before the program starts and opens its own.
    Database::Close_All();
}

void Random_User::Install_Answers()
{
    Set_Message_Box_Handler([this](const QString& text, int style, const QString&) {
        // Each answer seeds a fresh generator from one draw of Box_Stream, so the number of draws
        // one answer makes does not change the next answer's choices.
        std::mt19937 box_rng(streams_[Box_Stream]());
        const Stream_Use use(*this, box_rng);
        const QList<int> answers = Message_Box_Answers(style);
        // A box that offers a choice while this thread holds an open transaction fails the run; a
        // box with a single answer is let through.
        if (answers.size() > 1 && Database::Transaction_Open_Here())
            Fail("a question is asked inside an open transaction: " + text);
        // Any of the answers the box's style offers, uniformly.
        const int answer = answers.at(std::uniform_int_distribution<qsizetype>(0, answers.size() - 1)(Rng()));
        // Records the step, so that the next Take_Step knows a box came just before and may mend
        // the refused box first.
        box_step_ = step_;
        Say("    box: " + QString(text).replace("\r\n", " ").replace('\n', ' ').left(300)
            + (answers.size() > 1 ? QString(" -> %1").arg(answer) : QString()));
        return answer;
    });
    Set_Input_Box_Handler([this](const QString& prompt, const QString&, const QString&, bool* ok) {
        std::mt19937 box_rng(streams_[Box_Stream]());
        const Stream_Use use(*this, box_rng);
        std::uniform_int_distribution<int> percent(0, 99);
        if (Database::Transaction_Open_Here())
            Fail("an input box is shown inside an open transaction: " + prompt);
        // kind 0..24 cancels; 25..34 is OK with empty text; 35..84 OK with a word; 85..99 OK with
        // a fresh address.
        const int kind = percent(Rng());
        *ok = kind >= 25;
        // The text is returned even when cancelled, with ok false.
        const QString answer = kind < 35 ? QString() : kind < 85 ? QString(Any(Rng(), Words)) : Fresh_Address();
        Say("    input: " + prompt.left(120) + (*ok ? " -> \"" + answer + "\"" : QString(" -> cancelled")));
        return answer;
    });
    Set_File_Dialog_Handler([this](File_Dialog_Kind kind, const QString& title, const QString&, const QString&) {
        std::mt19937 box_rng(streams_[Box_Stream]());
        const Stream_Use use(*this, box_rng);
        std::uniform_int_distribution<int> percent(0, 99);
        if (Database::Transaction_Open_Here())
            Fail("a file dialog is shown inside an open transaction: " + title);
        QString answer;
        // 20 in 100 cancel either kind of dialog; a save goes to a new saved<N>.txt in the files
        // folder.
        const int pick = percent(Rng());
        if (kind == File_Dialog_Kind::Save && pick >= 20)
            answer = world_->files.filePath(QString("saved%1.txt").arg(++world_->saved));
        else if (kind == File_Dialog_Kind::Open && pick >= 20)
            // A lead file where one is looked for, a file of the user's to
            // attach; an open dialog gives files that are there.
            answer = !title.contains("Attach") && QFileInfo::exists(world_->lead_file)
                         ? world_->lead_file
                         : world_->attachable.value(pick % world_->attachable.size());
        // Example for an open dialog: pick 57 on an attach dialog gives attachable[57 % 2], the
        // price list; on any other title the lead file is given while it exists.
        Say("    file dialog: " + title + " -> " + (answer.isEmpty() ? QString("cancelled") : answer));
        return answer;
    });
    // Spell checking only replaces every 'teh' with 'the', showing nothing.
    Set_Spell_Check_Handler([](const QString& text) { return QString(text).replace("teh", "the"); });
}

// ---- Start and end ---------------------------------------------------------------

bool Random_User::Start_Up()
{
    // The first line of the output names the seed, so a failing run can be replayed.
    Say(QString("seed %1, %2 steps").arg(options_.seed).arg(options_.steps));
    Make_World();
    {
        // Reads back the settings just written, to report them; the connection is closed again
        // before the window starts.
        const QSqlRecord settings = world_->folder.Db().Select_First("SELECT * FROM Settings");
        Say(QString("world: %1 lead file on an FTP server, automatic sending %2, remote delete %3, copies %4, "
                    "shared addresses %5")
                .arg(world_->ftp ? "a" : "no")
                .arg(settings.value("Automatically_Send_Emails").toInt() ? "on" : "off")
                .arg(settings.value("Delete_Remote_Email").toInt() ? "on" : "off")
                .arg(settings.value("Enabled_Cc_Redirection").toInt() ? "on" : "off")
                .arg(shared_addresses_ ? "on" : "off"));
        Database::Close_All();
    }
    // The answer handlers, form conventions and download window are in place before the main
    // window exists.
    Install_Answers();
    Install_Form_Conventions();
    Install_Download_Window();
    // The exit plan comes from Step_Stream itself, before any step seeds from it.
    const Stream_Use use(*this, Step_Stream);
    std::uniform_int_distribution<int> percent(0, 99);
    // Exit comes at the end, or in a wait of long work after a third of the steps.
    // A few seeds press it in the start-up's own waits.
    const int plan = percent(Rng());
    exit_in_wait_ = plan < 50;
    // 30 in 100 seeds exit by the close box instead of the Exit command.
    exit_by_close_box_ = percent(Rng()) < 30;
    exit_step_ = plan < 5       ? 0
                 : plan < 50 ? std::uniform_int_distribution<int>(options_.steps / 3, options_.steps)(Rng())
                             : options_.steps + 1;

    // Every 10 ms Modal_Tick answers an open menu or modal window.
    modal_timer_ = new QTimer;
    modal_timer_->setInterval(10);
    QObject::connect(modal_timer_, &QTimer::timeout, this, [this] { Modal_Tick(); });
    modal_timer_->start();
    // The program reports each wait it begins; Wait_Begins may then act inside it.
    Set_Wait_Observer([this] { Wait_Begins(); });
    since_said_.start();
    stall_timer_ = new QTimer;
    stall_timer_->setInterval(5000);
    // Every 5 s, after a minute without output, the state that holds the user is printed, worded
    // so that it never counts as a step.
    QObject::connect(stall_timer_, &QTimer::timeout, this, [this] {
        if (since_said_.elapsed() > 60000)
            Say("silent for a minute: " + What_Holds_The_User());
    });
    stall_timer_->start();

    // The program finds its folder, database and lead file paths there.
    Set_Named_Program_Folder(world_->folder.Folder());
    window_ = std::make_unique<frmContactSystem>();
    // Closing the main window ends the program, so the close box can serve as Exit.
    window_->End_Program_On_Close = true;
    // A depth above zero lets Wait_Begins act in the start-up's own waits, which is where seeds
    // with exit_step_ 0 press Exit.
    ++step_depth_;
    const bool started = window_->Start_Up();
    --step_depth_;
    // No check while the program is ending; Check_After_Exit checks then.
    if (!Program_Ending())
        Check("after the start-up");
    // An ending during start-up is the planned exit, not a failure; a start-up that returns false
    // for any other reason fails the run.
    if (!started && Program_Ending())
        Say("the program ended during its start-up");
    else if (!started)
        Fail("the start-up failed");
    return started && !Failed();
}

void Random_User::Run()
{
    // Only queues the first step; the caller's event loop runs the rest, each step queuing the
    // next.
    Next_Step();
}

void Random_User::Check_After_Exit()
{
    // The event loop may return only when the program ended it.
    if (!Program_Ending())
        Fail("the event loop ended, yet the program was not ending");
    // Every top-level window must be hidden after Exit.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            Fail("a window stays after Exit: " + top->objectName() + " \"" + top->windowTitle() + "\"");
    Check("after Exit");
    // Counts the received messages that carry a Message-ID, for the summary.
    int named = 0;
    const QList<Received_Mail> sent = world_->smtp->Messages();
    for (const Received_Mail& mail : sent)
        named += Message_Id_Of(mail.data).isEmpty() ? 0 : 1;
    Say(Failed() ? QString("FAILED")
                 : QString("done: %1 steps in %2 s, %3 messages sent (%4 with a Message-ID)")
                       .arg(step_)
                       .arg(running_.elapsed() / 1000.0)
                       .arg(sent.size())
                       .arg(named));
}

// ---- The steps ----------------------------------------------------------------------

void Random_User::Next_Step()
{
    if (Program_Ending())
        return;
    // Queued rather than called, so each step starts from the event loop after the last one's
    // events have run; nothing is queued once the program is ending.
    QMetaObject::invokeMethod(this, [this] { Take_Step(); }, Qt::QueuedConnection);
}

bool Random_User::Sending_In_Hand() const
{
    // Sending counts as in hand while the SMTP sender runs a batch or an outbox row is marked as
    // being sent.
    const SMTP_Sender* sender = Running_Smtp_Sender();
    return (sender && sender->Batch_Running()) || !Outbox_Row_Being_Sent().isEmpty();
}

bool Random_User::Exit_Reachable() const
{
    // The start-up's fetch window holds the main window's Exit key.
    const QWidget* modal = QApplication::activeModalWidget();
    // Exit is reachable only with no popup open and either no modal window or the fetch window as
    // the modal one.
    return !QApplication::activePopupWidget() && (!modal || modal->inherits("frmMAPI_Get_Email"));
}

bool Random_User::User_May_Act() const
{
    // A wait that holds back the user's input (a list filling, a window
    // being drawn) takes no click or key of the user's.
    return !Program_Ending() && !exit_pressed_ && !User_Input_Held();
}

void Random_User::Take_Step()
{
    if (Program_Ending())
        return;
    // The user's next command waits for the Exit under way, and for a wait
    // that holds back the user's input; an Exit refused for the e-mail being
    // sent waits until it has gone.
    if (!User_May_Act() || (exit_tries_ > 0 && Sending_In_Hand())) {
        // Polls every 20 ms until the user may act and, after a refused Exit, until the mail in
        // hand has gone.
        QTimer::singleShot(20, this, [this] { Take_Step(); });
        return;
    }
    // Each step draws from a generator of its own: what the steps before
    // drew, which depends on what the program showed them, does not move it.
    std::mt19937 step_rng(streams_[Step_Stream]());
    const Stream_Use use(*this, step_rng);
    ++step_;
    // Exit comes at exit_step_, or at once after a failure; with the plan of exiting at the end,
    // exit_step_ is steps + 1, so all the planned steps are taken first.
    if (Failed() || step_ >= exit_step_) {
        Press_Exit(exit_by_close_box_);
        if (Program_Ending())
            return;
        // A refused Exit is tried again on the next step; past 30 refusals the run fails, and the
        // failed branch below ends the event loop with code 1.
        if (++exit_tries_ > 30)
            Fail("Exit was refused 30 times");
        if (!Failed()) {
            Next_Step();
            return;
        }
        Say("the run ends without the program's Exit");
        QCoreApplication::exit(1);
        return;
    }
    // A box the program refused holds the keyboard: the user mostly mends it first.
    std::optional<Action> action;
    // If a box came in the last step and the keyboard is in a line edit, 85 in 100 steps mend that
    // box instead of choosing freely.
    if (box_step_ == step_ - 1 && qobject_cast<QLineEdit*>(QApplication::focusWidget())
        && std::uniform_int_distribution<int>(0, 99)(Rng()) < 85)
        action = Mend_Action();
    if (!action)
        action = Choose_Action(false);
    // No candidate at all, as with no window shown: the step counts but does nothing.
    if (!action) {
        Next_Step();
        return;
    }
    Say(QString("step %1: %2").arg(step_).arg(action->what));
    // Resets the count of actions taken in this step's waits, which Wait_Begins limits to four.
    wait_actions_ = 0;
    // The receiver's window; in a wait, closing it weighs three times among the closes.
    step_window_ = action->receiver && action->receiver->isWidgetType()
                       ? static_cast<QWidget*>(action->receiver.data())->window() : nullptr;
    // The windows shown before the command, so that a window it opens can be found afterwards.
    const QList<QWidget*> before = User_Windows();
    // A depth above zero marks a user's command in progress, which lets Wait_Begins act in its
    // waits.
    ++step_depth_;
    Deliver(*action);
    --step_depth_;
    // Captured reports are dropped after each step.
    world_->reports.reports.clear();
    focus_window_ = step_window_;
    // The window the step opened last becomes the focus window; with none opened it is the window
    // acted in, and Choose_Action stays there 80 in 100 times.
    for (QWidget* opened : User_Windows())
        if (!before.contains(opened))
            focus_window_ = opened;
    if (!Program_Ending())
        Check("after step");
    Next_Step();
}

void Random_User::Deliver(const Action& action)
{
    if (!action.receiver)
        return;
    // A user's event handled while this thread holds an open transaction fails the run.
    if (Database::Transaction_Open_Here())
        Fail("the user's event is handled inside an open transaction: " + action.what);
    // The runner lives on this stack; sendEvent is synchronous, so the work, with any event loops
    // nested in it, ends before the filter is removed.
    Event_Runner runner(action.act);
    const QPointer<QObject> receiver = action.receiver;
    receiver->installEventFilter(&runner);
    QEvent event(Event_Runner::Type());
    QCoreApplication::sendEvent(receiver, &event);
    // The work may delete the receiver, whose filters go with it, so removal is needed only when
    // it survived.
    if (receiver)
        receiver->removeEventFilter(&runner);
}

void Random_User::Wait_Begins()
{
    // Draws from Wait_Stream itself; the action taken later seeds its own generator from that
    // stream.
    const Stream_Use use(*this, Wait_Stream);
    if (Database::Transaction_Open_Here())
        Fail("a wait lets the user's events run inside an open transaction");
    // Waits outside the user's commands, or while input is held or Exit is pressed, get no action.
    if (step_depth_ == 0 || !User_May_Act())
        return;
    // Exit in a wait may come from the step before exit_step_ on. Example: exit_step_ 40 allows it
    // from step 39's waits; exit_step_ 0 allows it in the start-up, while step_ is still 0.
    if (exit_in_wait_ && step_ >= exit_step_ - 1 && (step_ > 0 || exit_step_ == 0) && Exit_Reachable()) {
        // Exit, once, in this wait; a refusal is tried again in a later one.
        exit_in_wait_ = false;
        // Queued, so the Exit is pressed from the wait's own event handling after the wait has
        // begun.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!User_May_Act() || !Exit_Reachable()) {
                    // Not reachable now, so it is tried again in a later wait.
                    exit_in_wait_ = true;
                    return;
                }
                // Behind a modal window only the key reaches it.
                Press_Exit(exit_by_close_box_ && !QApplication::activeModalWidget());
                if (!Program_Ending())
                    exit_in_wait_ = true;
            },
            Qt::QueuedConnection);
        return;
    }
    // A wait under a modal window or menu is left to Modal_Tick.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    // At most four wait actions per step, at most two nested, and only in 35 of 100 waits.
    if (wait_actions_ >= 4 || wait_depth_ >= 2 || std::uniform_int_distribution<int>(0, 99)(Rng()) >= 35)
        return;
    ++wait_actions_;
    QMetaObject::invokeMethod(this, [this] { Take_Wait_Action(); }, Qt::QueuedConnection);
}

void Random_User::Take_Wait_Action()
{
    // Seeds from one draw of Wait_Stream; the state is checked again because a modal window or
    // menu may have appeared before the queue ran this.
    std::mt19937 wait_rng(streams_[Wait_Stream]());
    const Stream_Use use(*this, wait_rng);
    if (!User_May_Act() || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    std::optional<Action> action = Choose_Action(true);
    if (!action)
        return;
    Say(QString("  in a wait of step %1: %2").arg(step_).arg(action->what));
    // Counts actions running inside waits, which Wait_Begins keeps to two levels.
    ++wait_depth_;
    Deliver(*action);
    --wait_depth_;
}

void Random_User::Answer(const Action& action)
{
    // From the event loop: the window the answer opens gets its answers from
    // later ticks, which a timer does not give while its own tick runs.
    answer_pending_ = true;
    // answer_pending_ keeps Modal_Tick from queuing a second answer before this one runs.
    QMetaObject::invokeMethod(
        this,
        [this, action] {
            // Cleared before delivery, since the action may open a modal loop whose later ticks
            // must answer it.
            answer_pending_ = false;
            Deliver(action);
        },
        Qt::QueuedConnection);
}

void Random_User::Modal_Tick()
{
    // Nothing while the program holds back input.
    if (User_Input_Held())
        return;
    // Ticks draw from Modal_Stream directly, so their choices depend on how many ticks drew
    // before.
    const Stream_Use use(*this, Modal_Stream);
    if (answer_pending_)
        return;
    // A menu a button opened: the user picks an entry or closes it.
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        // Half the ticks leave an open menu alone.
        if (std::uniform_int_distribution<int>(0, 99)(Rng()) < 50)
            return;
        QList<QAction*> entries;
        for (QAction* entry : menu->actions())
            if (!entry->isSeparator() && entry->isEnabled() && entry->isVisible())
                entries << entry;
        const QPointer<QMenu> open = menu;
        // A menu with no usable entry, or 25 in 100 of the other ticks, is closed with Esc;
        // otherwise a uniformly chosen entry is clicked at the centre of its place in the menu.
        if (entries.isEmpty() || std::uniform_int_distribution<int>(0, 99)(Rng()) < 25) {
            Say("    closes the menu");
            Answer({"Esc", menu, [open] {
                         if (open)
                             QTest::keyClick(open, Qt::Key_Escape);
                     }});
            return;
        }
        QAction* entry = entries.at(std::uniform_int_distribution<qsizetype>(0, entries.size() - 1)(Rng()));
        Say("    picks \"" + entry->text() + "\"");
        Answer({"menu entry", menu, [open, entry = QPointer<QAction>(entry)] {
                     if (open && entry)
                         QTest::mouseClick(open, Qt::LeftButton, {}, open->actionGeometry(entry).center());
                 }});
        return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    // Nothing while no modal window is visible, or after a failure.
    if (!modal || !modal->isVisible() || Failed())
        return;
    if (Database::Transaction_Open_Here())
        Fail("a modal window takes the user's events inside an open transaction: " + modal->objectName());
    std::uniform_int_distribution<int> percent(0, 99);
    // The user reads the window first.
    if (percent(Rng()) < 60)
        return;
    // A new modal window restarts the count of acts in it.
    if (modal != last_modal_) {
        last_modal_ = modal;
        modal_acts_ = 0;
    }
    const QPointer<QWidget> guarded = modal;
    // The window is closed after more than eight acts in it, or on 10 in 100 of the acting ticks;
    // the ninth act on one window always closes it.
    if (++modal_acts_ > 8 || percent(Rng()) < 10) {
        Say("    closes the window " + modal->objectName());
        Answer({"close", modal, [guarded] {
                     if (guarded && guarded->windowHandle())
                         guarded->windowHandle()->close();
                 }});
        return;
    }
    // A visible password entry is answered before any other control: 20 in 100 type the word
    // wrong, the others clear the box, and OK is clicked.
    if (auto* entry = modal->findChild<Password_Entry*>(); entry && entry->isVisible()) {
        const bool wrong = percent(Rng()) < 20;
        Say(QString("    password ") + (wrong ? "wrong" : "right"));
        Answer({"password", entry->Box(), [entry = QPointer<Password_Entry>(entry), wrong] {
                     if (!entry)
                         return;
                     entry->Box()->setText(wrong ? QString("wrong") : QString());
                     QTest::mouseClick(entry->OK_Button(), Qt::LeftButton);
                 }});
        return;
    }
    // Otherwise an action among the modal window's own controls, since User_Windows then returns
    // only it.
    if (std::optional<Action> action = Choose_Action(false)) {
        Say("    in " + modal->objectName() + ": " + action->what);
        Answer(*action);
    }
}

void Random_User::Press_Exit(bool close_box)
{
    // Set before delivery, so User_May_Act is false while Exit runs and no wait inside it takes an
    // action.
    exit_pressed_ = true;
    Say(close_box ? "Exit by the close box" : "Exit");
    const QPointer<frmContactSystem> window = window_.get();
    // The close box closes the window's native window; otherwise the Exit command's action is
    // triggered, as its menu entry would.
    Deliver({"Exit", window.data(), [window, close_box] {
                 if (!window)
                     return;
                 if (close_box)
                     window->windowHandle()->close();
                 else
                     Control<QAction>(window.data(), "Exit_Main_Routine")->trigger();
             }});
    // If the program is ending, Exit stays pressed; otherwise it was refused and the user may act
    // again.
    if (Program_Ending()) {
        Say("Exit taken");
        return;
    }
    // An edit that cannot be stored keeps the window: the user mends the
    // box the keyboard went to.
    exit_pressed_ = false;
    Say("Exit refused");
    // The box the keyboard is in first, then a cell being typed in that was
    // refused; after a few tries whatever else the windows offer.
    std::optional<Action> mend = exit_tries_ % 3 == 0 ? Mend_Action()
                                 : exit_tries_ % 3 == 1 ? Cell_Mend_Action()
                                                        : Choose_Action(false);
    // Rotates by exit_tries_, which Take_Step raises after each refusal: 0 mends the keyboard's
    // box, 1 presses Esc in a cell editor, 2 takes any action. When the chosen kind finds nothing,
    // the box mend is tried; with none either, nothing is done until the next try.
    if (!mend)
        mend = Mend_Action();
    if (mend) {
        Say("  " + mend->what);
        Deliver(*mend);
    }
}

std::optional<Random_User::Action> Random_User::Cell_Mend_Action()
{
    // Returns the first visible direct child of a visible item view's viewport in any user window,
    // in the order findChildren gives them.
    for (QWidget* window : User_Windows())
        for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>())
            if (view->isVisible())
                // A cell's editor stands on the view's viewport.
                for (QWidget* editor : view->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                    if (editor->isVisible())
                        return Action{"presses Esc in the cell being typed in " + view->objectName(), editor,
                                      [editor = QPointer<QWidget>(editor)] {
                                          if (editor)
                                              QTest::keyClick(editor, Qt::Key_Escape);
                                      }};
    return std::nullopt;
}

std::optional<Random_User::Action> Random_User::Mend_Action()
{
    // The box of the window in front, or one another window put the keyboard
    // in when it refused (the planning window as it closes, the contact's
    // boxes behind a viewer): each in turn, a few texts each.
    QWidget* focus = QApplication::focusWidget();
    // Collects the focused line edit, then each user window's own focused line edit that is
    // writable and no cell editor, without repeats.
    QList<QWidget*> boxes;
    if (qobject_cast<QLineEdit*>(focus))
        boxes << focus;
    for (QWidget* window : User_Windows())
        if (auto* box = qobject_cast<QLineEdit*>(window->focusWidget()); box && !box->isReadOnly()
            && !Inside(box, "QAbstractItemView") && !boxes.contains(box))
            boxes << box;
    // mends_ / 4 moves to the next box after four text tries. Example with two boxes: mends_ 0..3
    // mend the first, 4..7 the second, 8 the first again.
    if (!boxes.isEmpty())
        focus = boxes.at((mends_ / 4) % boxes.size());
    if (!focus || User_Windows().isEmpty())
        return std::nullopt;
    const QPointer<QWidget> box = focus;
    auto* line = qobject_cast<QLineEdit*>(focus);
    // A focus that is not a writable line edit outside item views gets Esc instead.
    if (!line || line->isReadOnly() || Inside(line, "QAbstractItemView"))
        return Action{"presses Esc in " + focus->objectName(), focus, [box] {
                          if (box)
                              QTest::keyClick(box, Qt::Key_Escape);
                      }};
    const QString name = line->objectName();
    // What the box takes is tried in turn: a number, a date, nothing.
    const QString tries[] = {"0", world_->clock.Now().toString("MM/dd/yyyy HH:mm:ss"), "", "1"};
    // An e-mail box gets a fresh address without moving mends_; other boxes cycle through 0, the
    // clock's date and time, empty and 1.
    const QString text = name == "txtEmail" ? Fresh_Address() : tries[mends_++ % std::size(tries)];
    // Selects all and deletes before typing, so the box holds only the new text.
    return Action{"mends " + name + " to \"" + text + "\"", line, [box, text] {
                      if (auto* edit = qobject_cast<QLineEdit*>(box.data())) {
                          edit->selectAll();
                          QTest::keyClick(edit, Qt::Key_Delete);
                          Type_Text(edit, text);
                      }
                  }};
}

// ---- What the user may do ------------------------------------------------------------

QList<QWidget*> Random_User::User_Windows() const
{
    // An open menu takes every click and key (Modal_Tick answers it).
    if (QApplication::activePopupWidget())
        return {};
    // A modal window takes every click and key.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal->isVisible() ? QList<QWidget*>{modal} : QList<QWidget*>{};
    // Without a modal window or menu, every visible, non-minimized top-level window that is no
    // popup, tooltip or menu.
    QList<QWidget*> windows;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = top->windowType();
        if (top->isVisible() && !top->isMinimized() && type != Qt::Popup && type != Qt::ToolTip
            && !qobject_cast<QMenu*>(top))
            windows << top;
    }
    return windows;
}

namespace {

QString Name_Of(const QObject* object)
{
    // Falls back to the class name, so every description names something.
    return object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                                          : object->objectName();
}

} // namespace

void Random_User::Toolbar_Actions(QWidget* root, Candidates& out)
{
    for (Key_Toolbar* bar : root->findChildren<Key_Toolbar*>()) {
        if (!Usable(bar))
            continue;
        for (QAction* button : bar->actions()) {
            // Buttons the bar shows no widget for, or hides, are skipped.
            QWidget* shown = bar->widgetForAction(button);
            if (button->isSeparator() || !button->isVisible() || !button->isEnabled() || !shown || !shown->isVisible())
                continue;
            // A button's key is its data string; a button without one is offered only through its
            // menu.
            const QString key = button->data().toString();
            // Each enabled entry of a button's menu is a candidate, triggered directly; the button
            // itself is one more when it has a key.
            if (QMenu* menu = button->menu())
                for (QAction* entry : menu->actions())
                    if (!entry->isSeparator() && entry->isEnabled())
                        out.push_back({bar->objectName() + " " + button->text() + " > " + entry->data().toString(),
                                       bar, [entry = QPointer<QAction>(entry)] {
                                           // Checked again when run, as earlier actions may have
                                           // disabled or deleted the entry.
                                           if (entry && entry->isEnabled())
                                               entry->trigger();
                                       }});
            if (!key.isEmpty())
                out.push_back({bar->objectName() + " " + key, bar, [button = QPointer<QAction>(button)] {
                                   if (button && button->isEnabled())
                                       button->trigger();
                               }});
        }
    }
}

void Random_User::Menu_Actions(Candidates& out)
{
    if (!window_ || !window_->isVisible())
        return;
    // Exit is left out, so it comes only through Press_Exit.
    const auto add = [&](QAction* action) {
        if (!action->isSeparator() && action->isEnabled() && action->isVisible()
            && action->objectName() != "Exit_Main_Routine")
            out.push_back({"menu " + action->objectName(), window_.get(), [action = QPointer<QAction>(action)] {
                               if (action && action->isEnabled())
                                   action->trigger();
                           }});
    };
    // Menu-bar actions with a submenu give that submenu's entries, one level deep; those without
    // give themselves.
    for (QAction* top : window_->menuBar()->actions()) {
        if (QMenu* menu = top->menu()) {
            for (QAction* entry : menu->actions())
                add(entry);
        } else {
            add(top);
        }
    }
}

void Random_User::Long_Work(Candidates& out)
{
    if (!window_ || !window_->isVisible())
        return;
    // Four fixed main-window commands are candidates whenever the window shows, whether or not
    // their actions are enabled at that moment.
    for (const char* name : {"mnu_Get_Mapi_Mail", "mnuProcessWorkflows", "mnuAutomaticFileImport", "mnuPlanning"})
        out.push_back({QString("menu ") + name, window_.get(), [action = QPointer<QAction>(Control<QAction>(window_.get(), name))] {
                           if (action)
                               action->trigger();
                       }});
    // A click on the tab shown looks for new mail.
    auto* strip = Control<QTabBar>(window_.get(), "TabStrip1");
    // Clicks the centre of the current tab's rectangle.
    out.push_back({"the tab shown", strip, [strip = QPointer<QTabBar>(strip)] {
                       if (strip)
                           QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(strip->currentIndex()).center());
                   }});
}

namespace {

// The toolbar button, or entry of a button's menu, of that key, where the
// user can reach it now.
QAction* Reachable_Command(QWidget* root, const char* toolbar, const QString& key)
{
    // The bar is found by object name; hidden or disabled buttons, and those without a shown
    // widget, are passed over; a matching menu entry must be enabled but need not be visible.
    auto* bar = root->findChild<Key_Toolbar*>(toolbar);
    if (!bar || !bar->isVisible())
        return nullptr;
    for (QAction* button : bar->actions()) {
        QWidget* shown = bar->widgetForAction(button);
        if (button->isSeparator() || !button->isEnabled() || !shown || !shown->isVisible())
            continue;
        if (button->data().toString() == key)
            return button;
        if (QMenu* menu = button->menu())
            for (QAction* entry : menu->actions())
                if (entry->data().toString() == key && entry->isEnabled())
                    return entry;
    }
    return nullptr;
}

} // namespace

void Random_User::Same_Rows(Candidates& out)
{
    if (!window_ || !window_->isVisible())
        return;
    // A command that acts on a selected row, or on all rows, with the page and toolbar it lives
    // on.
    struct Command {
        int tab;              // the page it is on
        const char* list;     // whose row the user picks first
        const char* toolbar;
        const char* key;
    };
    // Pages are numbered from 1; the tab bar is clicked at index tab - 1.
    const Command commands[] = {
        {3, "ListUnmatched", "ToolUnmatchedActions", "Convert"}, {3, "ListUnmatched", "ToolUnmatchedActions", "Delete"},
        {3, "ListUnmatched", "ToolUnmatchedActions", "SDelete"}, {3, "ListUnmatched", "ToolUnmatchedActions", "Junk"},
        {3, nullptr, "ToolUnmatchedAll", "DeleteAll"},           {1, "ListContacts", "ToolContactActions", "Delete"},
        {1, "ListContacts", "ToolContactActions", "Junk"},       {1, nullptr, "Toolbar1", "EraseHistory"},
        {1, nullptr, "Toolbar1", "Delete"},                      {4, "ListOutbox", "ToolOutbox", "Delete"},
        {4, nullptr, "ToolOutboxAll", "DeleteAll"},              {4, nullptr, "ToolOutboxAll", "MapiSend"},
        {2, "ListToDo", "ToolRecord", "Record"}};
    // One command per call, with a row number 1..40 fitted to the list's size when run.
    const Command& command = Any(Rng(), commands);
    const int row = std::uniform_int_distribution<int>(1, 40)(Rng());
    auto* strip = Control<QTabBar>(window_.get(), "TabStrip1");
    out.push_back({QString("on page %1: a row of %2, then %3 %4")
                       .arg(command.tab)
                       .arg(command.list ? command.list : "none")
                       .arg(command.toolbar, command.key),
                   strip, [this, command, row, strip = QPointer<QTabBar>(strip)] {
                       const QPointer<frmContactSystem> window = window_.get();
                       if (!strip || !window)
                           return;
                       // Switches page only when another page shows; stops if the switch did not
                       // take, the window went, or input is now held.
                       if (strip->currentIndex() != command.tab - 1)
                           QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(command.tab - 1).center());
                       if (!window || !User_May_Act() || strip->currentIndex() != command.tab - 1)
                           return;
                       if (command.list) {
                           auto* list = window->findChild<List_View*>(command.list);
                           if (!list || !list->isVisible() || list->Row_Count() == 0)
                               return;
                           // Row 1 + (row - 1) % count keeps the drawn row in range: row 37 in a
                           // list of 10 rows clicks row 7.
                           Click_Row(list, list->Row_At(1 + (row - 1) % list->Row_Count()));
                       }
                       if (!window || !User_May_Act())
                           return;
                       // The command is triggered only if its button or menu entry is reachable
                       // after the row click.
                       if (QAction* action = Reachable_Command(window, command.toolbar, command.key))
                           action->trigger();
                   }});
}

void Random_User::List_Clicks(QWidget* root, Candidates& out)
{
    for (List_View* list : root->findChildren<List_View*>()) {
        if (!Usable(list) || list->Row_Count() == 0)
            continue;
        // List_View rows are numbered from 1; the row is drawn now and checked against the count
        // when run.
        const int row = std::uniform_int_distribution<int>(1, list->Row_Count())(Rng());
        out.push_back({QString("%1 row %2").arg(list->objectName()).arg(row), list->viewport(),
                       [list = QPointer<List_View>(list), row] {
                           if (list && row <= list->Row_Count())
                               Click_Row(list, list->Row_At(row));
                       }});
        // One list in ten also offers a header click on a column from 1 to count - 1, never column
        // 0. Example: 5 columns give 1..4; with a single column the draw is 1 and the check when
        // run skips it.
        if (std::uniform_int_distribution<int>(0, 9)(Rng()) == 0) {
            const int column = std::uniform_int_distribution<int>(1, qMax(1, list->header()->count() - 1))(Rng());
            out.push_back({QString("%1 header %2").arg(list->objectName()).arg(column), list->header()->viewport(),
                           [list = QPointer<List_View>(list), column] {
                               if (list && column < list->header()->count())
                                   Click_Header(list, column);
                           }});
        }
    }
    for (QListWidget* list : root->findChildren<QListWidget*>()) {
        if (!Usable(list) || list->count() == 0)
            continue;
        // QListWidget rows are numbered from 0; the item is scrolled into view before the click at
        // its centre.
        const int row = std::uniform_int_distribution<int>(0, list->count() - 1)(Rng());
        out.push_back({QString("%1 item %2").arg(Name_Of(list)).arg(row), list->viewport(),
                       [list = QPointer<QListWidget>(list), row] {
                           if (!list || row >= list->count())
                               return;
                           list->scrollToItem(list->item(row));
                           QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                             list->visualItemRect(list->item(row)).center());
                       }});
    }
}

void Random_User::Tab_Clicks(QWidget* root, Candidates& out)
{
    for (QTabBar* bar : root->findChildren<QTabBar*>()) {
        if (!Usable(bar) && !(bar->isVisible() && bar->isEnabled()))
            continue;
        // Bars with fewer than two tabs offer nothing to switch to.
        if (bar->count() < 2)
            continue;
        // One tab drawn per bar; a disabled or hidden pick drops the bar for this call instead of
        // drawing again.
        const int tab = std::uniform_int_distribution<int>(0, bar->count() - 1)(Rng());
        if (!bar->isTabEnabled(tab) || !bar->isTabVisible(tab))
            continue;
        out.push_back({QString("%1 tab %2").arg(Name_Of(bar)).arg(bar->tabText(tab)), bar,
                       [bar = QPointer<QTabBar>(bar), tab] {
                           // An empty tab rectangle means the tab is not shown, so there is no
                           // click.
                           if (bar && tab < bar->count() && !bar->tabRect(tab).isEmpty())
                               QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
                       }});
    }
}

void Random_User::Tree_Clicks(QWidget* root, Candidates& out)
{
    for (QTreeWidget* tree : root->findChildren<QTreeWidget*>()) {
        if (!Usable(tree))
            continue;
        // The nodes in sight: those whose parents are open.
        QList<QTreeWidgetItem*> shown;
        // Walks depth-first from each top-level item and enters only the children of expanded
        // nodes, so shown holds what is in sight without opening anything.
        std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* node) {
            shown << node;
            if (node->isExpanded())
                for (int i = 0; i < node->childCount(); ++i)
                    walk(node->child(i));
        };
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            walk(tree->topLevelItem(i));
        if (shown.isEmpty())
            continue;
        QTreeWidgetItem* node = shown.at(std::uniform_int_distribution<qsizetype>(0, shown.size() - 1)(Rng()));
        // One pick in six makes the node current and presses Return instead of clicking.
        const bool by_key = std::uniform_int_distribution<int>(0, 5)(Rng()) == 0;
        out.push_back({QString("%1 node \"%2\"%3").arg(tree->objectName(), node->text(0), by_key ? " by Enter" : ""),
                       tree->viewport(), [tree = QPointer<QTreeWidget>(tree), node, by_key, text = node->text(0)] {
                           if (!tree)
                               return;
                           // The node may have gone with a click before: found again by its text.
                           const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
                           if (!found.contains(node))
                               return;
                           tree->scrollToItem(node);
                           const QRect rect = tree->visualItemRect(node);
                           // After scrolling into view, an invalid rectangle means the node is not
                           // drawn, so there is no click.
                           if (!rect.isValid())
                               return;
                           if (by_key) {
                               tree->setCurrentItem(node);
                               QTest::keyClick(tree, Qt::Key_Return);
                           } else {
                               QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
                           }
                       }});
    }
}

QString Random_User::Text_For(const QWidget* box)
{
    const QString name = box->objectName();
    std::uniform_int_distribution<int> percent(0, 99);
    const int pick = percent(Rng());
    // One percent draw chooses the kind of text for every box; txtEmail gets a fresh address 75 in
    // 100 times, else nothing.
    if (name == "txtEmail")
        // Never another contact's address: two contacts of one address would be the user's own doing.
        return pick < 75 ? Fresh_Address() : QString();
    // The boxes of a lead file's field positions take numbers.
    const bool position = name.startsWith("txtFileImport_")
                          && !QStringList{"Path_For_File", "Firstline", "Domain_Name", "Username", "Password", "ID"}
                                  .contains(name.mid(14));
    // The prefix txtFileImport_ has 14 characters, so mid(14) is the field's own name; the six
    // named fields are no positions. Positions get 0..6 90 in 100 times, else x.
    if (position)
        return pick < 90 ? QString::number(std::uniform_int_distribution<int>(0, 6)(Rng())) : QString("x");
    // Names with Email but neither Subject nor Message: 40 in 100 a stranger's pool address, 40 a
    // fresh one, 20 the non-address nobody.
    if (name.contains("Email", Qt::CaseInsensitive) && !name.contains("Subject") && !name.contains("Message"))
        return pick < 40 ? Pool_Address("stranger") : pick < 80 ? Fresh_Address() : QString("nobody");
    if (name.contains("Date")) {
        // Dates within 100 hours either side of now: 85 in 100 date and time, 8 the date only, 7
        // an impossible date.
        const QDateTime when = world_->clock.Now().addSecs(3600 * std::uniform_int_distribution<int>(-100, 100)(Rng()));
        return pick < 85 ? when.toString("MM/dd/yyyy HH:mm:ss") : pick < 93 ? when.toString("MM/dd/yyyy")
                                                                             : QString("13/45/2026");
    }
    if (name.contains("B_Year") || name.contains("Bought_Year"))
        return pick < 90 ? QString::number(std::uniform_int_distribution<int>(1940, 2030)(Rng())) : QString("x");
    // Names containing any of these parts: 90 in 100 a number 1..12, 5 the number -1, 5 x; Bought_
    // catches every Bought_ box that the year rule above left.
    for (const char* number : {"Hour", "Minute", "Days", "Position", "EventNumber", "B_Day", "B_Month", "Bought_",
                               "Price", "Order", "Delimiter"})
        if (name.contains(number))
            return pick < 90 ? QString::number(std::uniform_int_distribution<int>(1, 12)(Rng()))
                             : pick < 95 ? QString("-1") : QString("x");
    // Any other box: 10 in 100 empty, 5 seventy w's, the rest one to three words.
    if (pick < 10)
        return QString();
    if (pick < 15)
        return QString(70, QChar('w'));
    QStringList words;
    for (int i = std::uniform_int_distribution<int>(1, 3)(Rng()); i > 0; --i)
        words << Any(Rng(), Words);
    return words.join(' ');
}

void Random_User::Typing(QWidget* root, Candidates& out)
{
    // Substring match of the object name against Boxes_Left_Alone.
    const auto left_alone = [](const QWidget* box) {
        for (const char* name : Boxes_Left_Alone)
            if (box->objectName().contains(name))
                return true;
        return false;
    };
    const auto type = [this](QWidget* box) {
        const QString text = Text_For(box);
        // The user types over what the box holds, or adds to it.
        const bool over = box->objectName() == "txtEmail" || std::uniform_int_distribution<int>(0, 2)(Rng()) > 0;
        return Action{QString("types \"%1\" into %2").arg(text.left(40), Name_Of(box)), box,
                      [box = QPointer<QWidget>(box), text, over] {
                          if (!box || !box->isVisible())
                              return;
                          box->setFocus();
                          if (over) {
                              // Ctrl+A selects all and Delete clears it before typing.
                              QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                              QTest::keyClick(box, Qt::Key_Delete);
                          }
                          Type_Text(box, text);
                      }};
    };
    // Only writable, normal-echo line edits the user types in directly; those inside spin boxes,
    // combos, item views and calendars are parts of those controls.
    for (QLineEdit* box : root->findChildren<QLineEdit*>())
        if (Usable(box) && !box->isReadOnly() && box->echoMode() == QLineEdit::Normal && !left_alone(box)
            && !Inside(box, "QAbstractSpinBox") && !Inside(box, "QComboBox") && !Inside(box, "QAbstractItemView")
            && !Inside(box, "QCalendarWidget"))
            out.push_back(type(box));
    // Writable rich-text edits, browsers excluded.
    for (QTextEdit* box : root->findChildren<QTextEdit*>())
        if (Usable(box) && !box->isReadOnly() && !qobject_cast<QTextBrowser*>(box))
            out.push_back(type(box));
    for (QPlainTextEdit* box : root->findChildren<QPlainTextEdit*>())
        if (Usable(box) && !box->isReadOnly())
            out.push_back(type(box));
}

void Random_User::Other_Controls(QWidget* root, Candidates& out)
{
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        // Tool buttons come through the toolbars; buttons in calendars and item views are parts of
        // those controls.
        if (!Usable(button) || qobject_cast<QToolButton*>(button) || Inside(button, "QCalendarWidget")
            || Inside(button, "QAbstractItemView"))
            continue;
        // Check and radio boxes toggle through click(); other buttons get a mouse click at their
        // centre.
        const bool box = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
        out.push_back({"clicks " + Name_Of(button) + " \"" + button->text() + "\"", button,
                       [button = QPointer<QAbstractButton>(button), box] {
                           if (!button || !button->isVisible() || !button->isEnabled())
                               return;
                           if (box)
                               button->click();
                           else
                               QTest::mouseClick(button, Qt::LeftButton);
                       }});
    }
    for (QComboBox* combo : root->findChildren<QComboBox*>()) {
        if (!Usable(combo) || combo->count() == 0 || Inside(combo, "QAbstractItemView"))
            continue;
        // setCurrentIndex does not emit activated, which Qt emits only for a user's pick, so the
        // signal is emitted by hand after it.
        const int index = std::uniform_int_distribution<int>(0, combo->count() - 1)(Rng());
        out.push_back({QString("chooses \"%1\" in %2").arg(combo->itemText(index), Name_Of(combo)), combo,
                       [combo = QPointer<QComboBox>(combo), index] {
                           if (!combo || index >= combo->count())
                               return;
                           combo->setCurrentIndex(index);
                           Q_EMIT combo->activated(index);
                       }});
        // Editable combos also offer typing a word into their line edit, added to the text there.
        if (combo->isEditable() && combo->lineEdit()) {
            const QString text = Any(Rng(), Words);
            out.push_back({QString("types \"%1\" into %2").arg(text, Name_Of(combo)), combo->lineEdit(),
                           [edit = QPointer<QLineEdit>(combo->lineEdit()), text] {
                               if (!edit)
                                   return;
                               edit->setFocus();
                               Type_Text(edit, text);
                           }});
        }
    }
    for (QSpinBox* spin : root->findChildren<QSpinBox*>()) {
        if (!Usable(spin))
            continue;
        // Values from the minimum up to 50 above it, capped at the maximum: range 0..10 gives
        // 0..10, range 5..1000 gives 5..55.
        const int value = std::uniform_int_distribution<int>(spin->minimum(), qMin(spin->maximum(), spin->minimum() + 50))(Rng());
        out.push_back({QString("sets %1 to %2").arg(Name_Of(spin)).arg(value), spin,
                       [spin = QPointer<QSpinBox>(spin), value] {
                           if (spin)
                               spin->setValue(value);
                       }});
    }
    for (QCalendarWidget* calendar : root->findChildren<QCalendarWidget*>()) {
        if (!Usable(calendar))
            continue;
        // A day within 20 either side of the clock's date; selecting it and emitting clicked stand
        // in for a click on that day.
        const QDate day = world_->clock.Now().date().addDays(std::uniform_int_distribution<int>(-20, 20)(Rng()));
        out.push_back({"picks " + day.toString(Qt::ISODate) + " in " + Name_Of(calendar), calendar,
                       [calendar = QPointer<QCalendarWidget>(calendar), day] {
                           if (!calendar)
                               return;
                           calendar->setSelectedDate(day);
                           Q_EMIT calendar->clicked(day);
                       }});
    }
}

void Random_User::Grid_Edits(QWidget* root, Candidates& out)
{
    for (QTableView* grid : root->findChildren<QTableView*>()) {
        QAbstractItemModel* model = grid->model();
        if (!Usable(grid) || !model || model->rowCount() == 0 || model->columnCount() == 0)
            continue;
        // Cell and kind are drawn now and checked again when run: kind 0..3 types a word, 4..6 a
        // number 0..30000, 7 presses Space, 8 Esc, 9 triggers one of the grid's own actions.
        const int row = std::uniform_int_distribution<int>(0, model->rowCount() - 1)(Rng());
        const int column = std::uniform_int_distribution<int>(0, model->columnCount() - 1)(Rng());
        const int kind = std::uniform_int_distribution<int>(0, 9)(Rng());
        const QString text = kind < 4 ? QString(Any(Rng(), Words))
                                      : QString::number(std::uniform_int_distribution<int>(0, 30000)(Rng()));
        QString what = QString("%1 cell %2,%3").arg(Name_Of(grid)).arg(row).arg(column);
        what += kind < 7 ? " typed \"" + text + "\"" : kind < 8 ? QString(" Space") : kind < 9 ? QString(" Esc") : QString(" its actions");
        out.push_back({what, grid->viewport(), [this, grid = QPointer<QTableView>(grid), row, column, kind, text] {
                           // Out of sight by now (a wait handled a tab click): no user types there.
                           if (!grid || !grid->isVisible() || row >= grid->model()->rowCount()
                               || column >= grid->model()->columnCount())
                               return;
                           const QModelIndex index = grid->model()->index(row, column);
                           grid->scrollTo(index);
                           // Clicks the cell first; the grid may go away in that click, hence the
                           // second check.
                           QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
                           if (!grid)
                               return;
                           if (kind < 7) {
                               // Opens the editor; the text is typed only when the focus is a line
                               // edit inside an item view, and Return then commits it.
                               grid->edit(index);
                               if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                                   editor && Inside(editor, "QAbstractItemView")) {
                                   editor->selectAll();
                                   Type_Text(editor, text);
                                   QTest::keyClick(editor, Qt::Key_Return);
                               }
                           } else if (kind == 7) {
                               QTest::keyClick(grid, Qt::Key_Space);
                           } else if (kind == 8) {
                               QTest::keyClick(grid, Qt::Key_Escape);
                           } else {
                               // The action is drawn when the work runs, from whatever generator
                               // is in use then.
                               const QList<QAction*> actions = grid->actions();
                               if (!actions.isEmpty())
                                   actions.at(std::uniform_int_distribution<qsizetype>(0, actions.size() - 1)(Rng()))
                                       ->trigger();
                           }
                       }});
    }
}

void Random_User::Window_Closes(Candidates& out, QWidget* busy)
{
    for (QWidget* top : User_Windows()) {
        // The main window is never closed here; its close is Exit's way.
        if (top == window_.get())
            continue;
        // In a wait, the window whose work waits the most often.
        for (int times = top == busy ? 3 : 1; times > 0; --times)
            out.push_back({"closes the window " + Name_Of(top), top, [top = QPointer<QWidget>(top)] {
                               // Closes through the native window, as the close box does.
                               if (top && top->windowHandle())
                                   top->windowHandle()->close();
                           }});
    }
}

void Random_User::World_Events(Candidates& out)
{
    std::uniform_int_distribution<int> percent(0, 99);
    // kind 0..34 looks for a contact's address now; 35..64 a stranger writes, 65..84 a lead mail,
    // 85..92 a web form, 93..99 junk. A contact lookup that finds no address falls back to a
    // stranger.
    const int kind = percent(Rng());
    QString address;
    QByteArray mail;
    if (kind < 35) {
        // From a contact, by the address the contact has now.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "random user reads");
        db.setDatabaseName(world_->folder.Database_File());
        db.setConnectOptions("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=30000");
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec("SELECT Email FROM Contacts WHERE Email <> '' ORDER BY ID") ) {
                QStringList addresses;
                while (query.next())
                    addresses << query.value(0).toString();
                if (!addresses.isEmpty())
                    address = addresses.at(std::uniform_int_distribution<qsizetype>(0, addresses.size() - 1)(Rng()));
            }
        }
        // The handle is released before removeDatabase, which Qt expects of a connection no longer
        // in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("random user reads");
    }
    if (!address.isEmpty())
        mail = Mail_From(address, "Re: your offer", percent(Rng()) < 30);
    else if (kind < 65)
        mail = Mail_From(address = Pool_Address("stranger"), "A question", percent(Rng()) < 20);
    else if (kind < 85)
        mail = Lead_Mail(address = Pool_Address("leadmail"));
    else if (kind < 93)
        mail = Web_Form_Mail(address = Pool_Address("stranger"));
    else
        mail = Mail_From(address = "junk@spam.example", "Buy now", false);
    // The mail is built now and dated with the clock as it stands when the action runs.
    out.push_back({"mail comes from " + address, this, [this, mail] {
                       world_->maildir.Deliver_Content(mail, world_->clock.Now());
                   }});
    // What follows only between the user's commands.
    if (step_depth_ > 0)
        return;
    // Only between steps: 40 in 100 append 3..40 lines to the local lead file, making its folder
    // if needed; with an FTP server, a new remote file of as many lines is always a candidate.
    const int lines = std::uniform_int_distribution<int>(3, 40)(Rng());
    if (percent(Rng()) < 40)
        out.push_back({QString("%1 lines come in the lead file").arg(lines), this, [this, lines] {
                       QFile file(world_->lead_file);
                       QDir().mkpath(QFileInfo(world_->lead_file).absolutePath());
                       if (file.open(QIODevice::Append))
                           file.write(Lead_Lines(lines).join("\r\n").toUtf8() + "\r\n");
                   }});
    if (world_->ftp)
        out.push_back({QString("a lead file of %1 lines on the FTP server").arg(lines), this, [this, lines] {
                           world_->ftp->Write_File("today.csv", Lead_Lines(lines).join("\r\n").toUtf8() + "\r\n");
                       }});
    // A jump of a minute up to two days, offered only while no wait slice runs.
    const int seconds[] = {60, 900, 3600, 6 * 3600, 86400, 2 * 86400};
    const int later = Any(Rng(), seconds);
    if (world_->clock.waiting == 0)
        out.push_back({QString("%1 s pass").arg(later), this, [this, later] { world_->clock.Advance(later); }});
}

std::optional<Random_User::Action> Random_User::Choose_Action(bool in_wait)
{
    const QList<QWidget*> windows = User_Windows();
    if (windows.isEmpty())
        return std::nullopt;
    // Under a modal window only its own controls count; menus, long work, row commands, window
    // closes and world events are left out.
    const bool modal = QApplication::activeModalWidget() != nullptr;
    // The user works in one window a while: mostly the one of the last
    // command, or one that command opened.
    QWidget* window = windows.first();
    // With several windows, 80 in 100 stay in the focus window while it is still shown; otherwise
    // any shown window, uniformly.
    if (windows.size() > 1) {
        const bool stay = focus_window_ && windows.contains(focus_window_.data())
                          && std::uniform_int_distribution<int>(0, 99)(Rng()) < 80;
        window = stay ? focus_window_.data()
                      : windows.at(std::uniform_int_distribution<qsizetype>(0, windows.size() - 1)(Rng()));
    }
    // Candidates are gathered for the chosen window only.
    Candidates toolbars, lists, tabs, trees, typing, others, grids, menus, long_work, closes, world, same_rows;
    Toolbar_Actions(window, toolbars);
    List_Clicks(window, lists);
    Tab_Clicks(window, tabs);
    Tree_Clicks(window, trees);
    Typing(window, typing);
    Other_Controls(window, others);
    Grid_Edits(window, grids);
    if (!modal) {
        if (window == window_.get()) {
            Menu_Actions(menus);
            Long_Work(long_work);
            Same_Rows(same_rows);
        }
        // In a wait, the window of the step's command weighs three times among the closes.
        Window_Closes(closes, in_wait ? step_window_.data() : nullptr);
        World_Events(world);
    }
    struct Category {
        int weight;
        Candidates* candidates;
    };
    // In the main window its commands; in another window, its own controls.
    const bool main = window == window_.get();
    // Weights differ in waits and between the main window and others: outside a wait in the main
    // window, toolbar actions weigh 22, trees 20, lists 14.
    const Category categories[] = {
        {in_wait ? 25 : 22, &toolbars},           {in_wait ? 12 : 14, &lists},
        {in_wait ? 8 : main ? 7 : 14, &tabs},     {in_wait ? 5 : 20, &trees},
        {in_wait ? 5 : main ? 9 : 14, &typing},   {in_wait ? 5 : main ? 7 : 14, &others},
        {main ? 3 : 8, &grids},                   {in_wait ? 5 : 7, &menus},
        {in_wait ? 10 : 7, &long_work},           {in_wait ? 25 : 3, &closes},
        {in_wait ? 5 : main ? 6 : 2, &world},     {in_wait ? 25 : 8, &same_rows}};
    // Only non-empty categories count. Example: if only toolbars (22) and lists (14) have
    // candidates, the total is 36; picks 0..21 take a toolbar action, 22..35 a list click.
    int total = 0;
    for (const Category& category : categories)
        if (!category.candidates->empty())
            total += category.weight;
    if (total == 0)
        return std::nullopt;
    int pick = std::uniform_int_distribution<int>(0, total - 1)(Rng());
    for (const Category& category : categories) {
        if (category.candidates->empty())
            continue;
        // Within the category, Pick draws uniformly.
        if (pick < category.weight)
            return Pick(std::move(*category.candidates));
        pick -= category.weight;
    }
    return std::nullopt;
}

std::optional<Random_User::Action> Random_User::Pick(Candidates candidates)
{
    // Taken by value, so Choose_Action can move its list in.
    if (candidates.empty())
        return std::nullopt;
    return candidates.at(std::uniform_int_distribution<size_t>(0, candidates.size() - 1)(Rng()));
}

// ---- What must hold ---------------------------------------------------------------------

void Random_User::Say(const QString& line)
{
    // Restarts the stall report's minute; flushing puts each line out at once, even if the process
    // is killed right after.
    since_said_.restart();
    fputs(qPrintable(line + "\n"), stdout);
    fflush(stdout);
}

// Never the word the test counts as a step: this is said in a hang.
QString Random_User::What_Holds_The_User() const
{
    // Each widget as class, object name and quoted title, or none.
    const auto named = [](const QWidget* widget) {
        return widget ? QString("%1 %2 \"%3\"").arg(widget->metaObject()->className(), widget->objectName(),
                                                     widget->windowTitle())
                      : QString("none");
    };
    QStringList shown;
    for (const QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            shown << named(top);
    return QString("input held %1, ending %2, Exit pressed %3 (tries %4), sending in hand %5, answer pending %6, "
                   "depths %7/%8, modal: %9, popup: %10, shown: %11")
        .arg(User_Input_Held())
        .arg(Program_Ending())
        .arg(exit_pressed_)
        .arg(exit_tries_)
        .arg(Sending_In_Hand())
        .arg(answer_pending_)
        .arg(step_depth_)
        .arg(wait_depth_)
        .arg(named(QApplication::activeModalWidget()), named(QApplication::activePopupWidget()), shown.join("; "));
}

void Random_User::Fail(const QString& text)
{
    // Only the first failure is kept and said; Check returns at once and Take_Step presses Exit
    // once Failed() holds.
    if (Failed())
        return;
    failure_ = QString("seed %1, step %2: %3").arg(options_.seed).arg(step_).arg(text);
    Say("FAIL " + failure_);
}

void Random_User::Check(const QString& when)
{
    if (Failed())
        return;
    // A named read-only connection of its own, removed after the block that owns db has ended.
    const QString connection = "random user checks";
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection);
        db.setDatabaseName(world_->folder.Database_File());
        db.setConnectOptions("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=30000");
        if (!db.open()) {
            Fail(when + ": the database cannot be read: " + db.lastError().text());
        } else {
            // Runs a query and returns every row's values; a failed query fails the run and yields
            // no rows.
            const auto rows = [&](const QString& sql) {
                QList<QVariantList> found;
                QSqlQuery query(db);
                if (!query.exec(sql)) {
                    Fail(when + ": " + sql + ": " + query.lastError().text());
                    return found;
                }
                while (query.next()) {
                    QVariantList values;
                    for (int i = 0; i < query.record().count(); ++i)
                        values << query.value(i);
                    found << values;
                }
                return found;
            };
            // The first column of the first row, or an invalid value when there are no rows.
            const auto first = [&](const QString& sql) {
                const QList<QVariantList> found = rows(sql);
                return found.isEmpty() ? QVariant() : found.first().value(0);
            };
            // Fails with up to five of the rows the query finds, each row's values joined by |.
            const auto none = [&](const QString& what, const QString& sql) {
                const QList<QVariantList> found = rows(sql);
                if (found.isEmpty())
                    return;
                QStringList shown;
                for (const QVariantList& row : found.mid(0, 5)) {
                    QStringList values;
                    for (const QVariant& value : row)
                        values << value.toString();
                    shown << values.join('|');
                }
                Fail(when + ": " + what + ": " + shown.join(", "));
            };

            // SQLite's integrity check yields the single row ok when the file is sound.
            const QString integrity = first("PRAGMA integrity_check").toString();
            if (integrity != "ok")
                Fail(when + ": PRAGMA integrity_check says " + integrity);
            // foreign_key_check returns one row per broken reference.
            none("foreign keys broken", "PRAGMA foreign_key_check");
            // Two contacts with exactly the same address, events of missing contacts, and
            // attachment rows of a missing event ('E'), unmatched mail ('U') or outbox entry each
            // fail the run.
            none("one address on two contacts",
                 "SELECT Email, count(*) FROM Contacts WHERE Email <> '' GROUP BY Email HAVING count(*) > 1");
            none("an event under a missing contact",
                 "SELECT ID, ContactID, Event_Type FROM Eventhistory WHERE ContactID NOT IN (SELECT ID FROM Contacts)");
            none("a stored file's row without its event",
                 "SELECT Link_ID, Attachment_Final_Name FROM Attachments WHERE Link_Database = 'E' "
                 "AND Link_ID NOT IN (SELECT ID FROM Eventhistory)");
            none("a stored file's row without its unmatched e-mail",
                 "SELECT Link_ID, Attachment_Final_Name FROM Attachments WHERE Link_Database = 'U' "
                 "AND Link_ID NOT IN (SELECT ID FROM NewEmails)");
            none("an outbox file's row without its outbox entry",
                 "SELECT Outbox_ID, Attachment_Name FROM Outbox_Attachments WHERE Outbox_ID NOT IN (SELECT ID FROM Outbox)");

            // Each message is filed once; a message whose row went is gone from the store.
            const QList<QVariantList> filed_rows =
                rows("SELECT Event_Unique_ID FROM Eventhistory WHERE Event_Type IN ('Email In', 'Email Convert', "
                     "'Email Entry') AND Event_Unique_ID IS NOT NULL UNION ALL SELECT Email_Unique_ID FROM NewEmails");
            // Message IDs filed in the event history under three mail event types and in the
            // unmatched mails, taken together, must not repeat.
            QSet<QString> filed;
            for (const QVariantList& row : filed_rows) {
                const QString id = row.value(0).toString();
                if (filed.contains(id))
                    Fail(when + ": the message " + id + " is filed twice");
                filed.insert(id);
            }
            QSet<QString> store;
            // A message's name in the store is its file name before the first colon, the maildir
            // info part dropped.
            for (const QString& file : world_->maildir.Files())
                store.insert(QFileInfo(file).fileName().section(':', 0, 0));
            // Once any check sees remote delete on, it stays counted as seen for the rest of the
            // run.
            if (first("SELECT Delete_Remote_Email FROM Settings").toInt() != 0)
                remote_delete_seen_ = true;
            // ever_filed_ keeps every ID filed at any check; an ID no longer filed must be gone
            // from the store too.
            ever_filed_.unite(filed);
            for (const QString& id : std::as_const(ever_filed_))
                if (!filed.contains(id) && store.contains(id))
                    Fail(when + ": the message " + id + " stays in the store, its row gone");
            // While remote delete has never been on, each filed message must still be in the
            // store.
            if (!remote_delete_seen_)
                for (const QString& id : std::as_const(filed))
                    if (!store.contains(id))
                        Fail(when + ": the message " + id + " is gone from the store, its row kept");

            // No file in the store's folder without its row, no row without its file.
            QSet<QString> recorded;
            // Rows and folder entries are compared as absolute paths, hidden and system files
            // included, each way round.
            for (const QVariantList& row : rows("SELECT Attachment_Path_Name FROM Attachments UNION ALL "
                                                "SELECT Attachment_Path FROM Outbox_Attachments"))
                recorded.insert(QFileInfo(row.value(0).toString()).absoluteFilePath());
            const QDir folder(world_->folder.Path("Attachments"));
            QSet<QString> present;
            for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
                present.insert(QFileInfo(folder.filePath(name)).absoluteFilePath());
            for (const QString& file : present - recorded)
                Fail(when + ": the file " + file + " has no row");
            for (const QString& file : recorded - present)
                Fail(when + ": the row of " + file + " has no file");

            // The lists the window has filled show what is stored.
            if (window_ && !Sending_In_Hand() && when == "after step") {
                // Every row it must show, none but those it may.
                const auto compare = [&](const char* name, const QSet<QString>& stored, const QSet<QString>& may) {
                    // Fails on up to three keys that are stored but not listed, and on up to three
                    // listed that are not allowed.
                    auto* list = window_->findChild<List_View*>(name);
                    QSet<QString> listed;
                    for (int i = 1; list && i <= list->Row_Count(); ++i)
                        listed.insert(list->Key_At(i));
                    const QStringList missing = QStringList(QList<QString>((stored - listed).values())).mid(0, 3);
                    const QStringList stale = QStringList(QList<QString>((listed - may).values())).mid(0, 3);
                    if (!missing.isEmpty())
                        Fail(when + ": " + name + " lacks rows that are stored: " + missing.join(", "));
                    if (!stale.isEmpty())
                        Fail(when + ": " + name + " shows rows that are gone: " + stale.join(", "));
                };
                // Each list is compared only once the window has filled it.
                if (GlobalVariables::Unmatched_List_Loaded) {
                    QSet<QString> stored;
                    for (const QVariantList& row : rows("SELECT Email_Received_Date, Email_Unique_ID FROM NewEmails"))
                        stored.insert(Make_Unmatched_Key(Db_To_Date(row.value(0)), row.value(1).toString()));
                    compare("ListUnmatched", stored, stored);
                }
                if (GlobalVariables::Outbox_List_Loaded) {
                    QSet<QString> stored;
                    for (const QVariantList& row : rows("SELECT ToEmail, Date_Sent_To_Outbox FROM Outbox WHERE "
                                                        "Out_Event_Type IN ('Email Out', 'Sent Quote')"))
                        stored.insert(Make_Outbox_Key(row.value(0).toString(), Db_To_Date(row.value(1))));
                    compare("ListOutbox", stored, stored);
                }
                {
                    // The contact list need not show every contact (a lead
                    // file's are listed at the next requery), only stored ones.
                    QSet<QString> stored;
                    for (const QVariantList& row : rows("SELECT ID FROM Contacts"))
                        stored.insert(Make_Contact_Key(row.value(0).toLongLong()));
                    auto* list = window_->findChild<List_View*>("ListContacts");
                    QSet<QString> listed;
                    for (int i = 1; list && i <= list->Row_Count(); ++i)
                        listed.insert(list->Key_At(i));
                    // With stored & listed as the required set nothing can be missing, so only
                    // listed contacts no longer stored fail.
                    compare("ListContacts", stored & listed, stored);
                }
                if (GlobalVariables::ToDo_List_Loaded) {
                    // An entry kept when its contact was deleted stays listed
                    // until the list is filled again, which leaves it out.
                    QSet<QString> stored, may;
                    // may holds every call and to-do entry, stored only those whose contact still
                    // exists, which the list must show.
                    for (const QVariantList& row :
                         rows("SELECT Out_Contact_ID, Date_Sent_To_Outbox, Out_Contact_ID IN (SELECT ID FROM Contacts) "
                              "FROM Outbox WHERE Out_Event_Type IN ('Call Out', 'To Do')")) {
                        const QString key = Make_ToDo_Key(row.value(0).toLongLong(), Db_To_Date(row.value(1)));
                        may.insert(key);
                        if (row.value(2).toBool())
                            stored.insert(key);
                    }
                    compare("ListToDo", stored, may);
                }
            }

            // Each outbox row is sent once, and leaves the outbox when it is.
            QSet<QString> sent;
            // Every received message with a Message-ID must appear only once.
            for (const Received_Mail& mail : world_->smtp->Messages()) {
                const QString id = Message_Id_Of(mail.data);
                if (id.isEmpty())
                    continue;
                if (sent.contains(id))
                    Fail(when + ": the message " + id + " was sent twice");
                sent.insert(id);
                bool row_number = false;
                // The text between the first dot and the @ is read as an outbox row ID: an ID
                // x.17@host names row 17, and that row remaining while nothing is being sent fails
                // the run; IDs without a number there are skipped.
                const qint64 row = id.section('@', 0, 0).section('.', 1).toLongLong(&row_number);
                if (row_number && !Sending_In_Hand()
                    && first(QString("SELECT count(*) FROM Outbox WHERE ID = %1").arg(row)).toInt() != 0)
                    Fail(when + ": the outbox row " + QString::number(row) + " was sent and is still in the outbox");
            }
        }
    }
    // Removed only after db has gone out of scope in the block above.
    QSqlDatabase::removeDatabase(connection);

    // A window whose close waited for its work goes once that work has ended.
    QList<QPointer<QWidget>> held;
    // A window whose title ends with Closing_After_Work_Text waits to close; one found so at two
    // checks in a row fails the run.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle().endsWith(Closing_After_Work_Text))
            held << top;
    for (const QPointer<QWidget>& window : std::as_const(held))
        if (held_windows_.contains(window))
            Fail(when + ": the window " + window->objectName() + " still waits to close, with no work under way");
    // Only the windows held now are kept for the next check.
    held_windows_ = held;
}
