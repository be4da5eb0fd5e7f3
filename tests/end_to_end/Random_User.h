#pragma once
// A seeded random user of the whole program, for random_user_child: over a
// small database with contacts, workflows, mail in the store, a lead file and
// a test SMTP server, it takes steps drawn from every command of the main
// window, the planning window and the windows they open, and at the waits of
// long work it does what a user may meanwhile (closes a window, presses Exit,
// runs another command on the same rows). After each step it checks what must
// always hold; it ends by pressing Exit, after which the process must end.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <random>

class frmContactSystem;
class QTimer;
class QWidget;

struct Random_User_Options {
    quint32 seed = 1;
    int steps = 200;
};

class Random_User : public QObject {
public:
    explicit Random_User(const Random_User_Options& options);
    ~Random_User() override;

    // Makes the world and starts the program's main window as the program
    // does. False when the program ended during its start-up.
    bool Start_Up();
    // Takes the steps from the event loop; the last one presses Exit.
    void Run();
    // What must hold once the program's event loop has ended after Exit.
    void Check_After_Exit();

    bool Failed() const { return !failure_.isEmpty(); }

private:
    struct Action {
        QString what;
        QPointer<QObject> receiver;   // the event goes to it, as the user's does
        std::function<void()> act;
    };
    using Candidates = std::vector<Action>;

    // ---- The world ----------------------------------------------------------
    void Make_World();
    void Install_Answers();
    QByteArray Mail_From(const QString& address, const QString& subject, bool attachment);
    QByteArray Lead_Mail(const QString& address);
    QByteArray Web_Form_Mail(const QString& address);
    QStringList Lead_Lines(int count);
    QString Pool_Address(const QString& pool);
    QString Fresh_Address();

    // ---- The steps ---------------------------------------------------------
    void Next_Step();
    void Take_Step();
    void Wait_Begins();
    void Take_Wait_Action();
    void Modal_Tick();
    void Deliver(const Action& action);
    // Delivers the user's answer to a modal window or an open menu.
    void Answer(const Action& action);
    void Press_Exit(bool close_box);
    std::optional<Action> Choose_Action(bool in_wait);
    // Mends the box the keyboard is in, which the program refused.
    std::optional<Action> Mend_Action();
    // Gives a refused cell of a grid its stored value back.
    std::optional<Action> Cell_Mend_Action();
    std::optional<Action> Pick(Candidates candidates);
    bool Sending_In_Hand() const;
    bool User_May_Act() const;
    bool Exit_Reachable() const;

    QList<QWidget*> User_Windows() const;
    void Toolbar_Actions(QWidget* root, Candidates& out);
    void Menu_Actions(Candidates& out);
    void List_Clicks(QWidget* root, Candidates& out);
    void Tab_Clicks(QWidget* root, Candidates& out);
    void Tree_Clicks(QWidget* root, Candidates& out);
    void Typing(QWidget* root, Candidates& out);
    void Other_Controls(QWidget* root, Candidates& out);
    void Grid_Edits(QWidget* root, Candidates& out);
    void Window_Closes(Candidates& out, QWidget* busy);
    void World_Events(Candidates& out);
    void Long_Work(Candidates& out);
    // A row of a list picked, then a command on it: in a wait, the same rows
    // the work waiting works on.
    void Same_Rows(Candidates& out);
    QString Text_For(const QWidget* box);

    // ---- What must hold ----------------------------------------------------
    void Check(const QString& when);
    void Fail(const QString& text);
    void Say(const QString& line);
    QString What_Holds_The_User() const;

    // The random streams, and the one in use.
    enum { Step_Stream, Wait_Stream, Box_Stream, Modal_Stream, World_Stream, Streams };
    std::mt19937& Rng();
    class Stream_Use {
    public:
        Stream_Use(Random_User& user, int stream);
        Stream_Use(Random_User& user, std::mt19937& rng);
        ~Stream_Use();
        Stream_Use(const Stream_Use&) = delete;
        Stream_Use& operator=(const Stream_Use&) = delete;

    private:
        Random_User& user_;
        std::mt19937* before_;
    };

    Random_User_Options options_;
    std::mt19937 streams_[Streams];
    std::mt19937* rng_ = &streams_[Step_Stream];
    struct World;
    std::unique_ptr<World> world_;
    std::unique_ptr<frmContactSystem> window_;
    QTimer* modal_timer_ = nullptr;
    QTimer* stall_timer_ = nullptr;
    QElapsedTimer since_said_;    // a long silence is said with what the user sees, for the hang's report
    QPointer<QWidget> last_modal_;   // the modal window the user acts in
    int modal_acts_ = 0;
    bool answer_pending_ = false;

    int step_ = 0;
    int exit_step_ = 0;           // Exit is pressed in the first wait from this step on, or after it
    bool exit_by_close_box_ = false;
    bool exit_in_wait_ = false;
    bool exit_pressed_ = false;
    int exit_tries_ = 0;
    int mends_ = 0;
    int box_step_ = -1;           // the step in which the last message box came
    int step_depth_ = 0;          // a step's event is being handled
    int wait_depth_ = 0;          // a wait's action is being handled
    int wait_actions_ = 0;        // in this step
    QPointer<QWidget> step_window_;   // where the step's command runs
    QPointer<QWidget> focus_window_;  // where the user works now
    QSet<QString> ever_filed_;
    QList<QPointer<QWidget>> held_windows_;   // saying they close after their work, at the last check
    bool remote_delete_seen_ = false;
    QString failure_;
    int addresses_made_ = 0;
    // For half the seeds the lead file, the lead e-mails and the senders of
    // unmatched e-mail draw on one set of people, so that each command meets
    // the contacts the others make.
    bool shared_addresses_ = false;
    int people_ = 0;              // the people of the shared addresses so far
    QElapsedTimer running_;
};
