/*
 * Fills an e-mail composer from a contact, a reply or a catalog quote, lets the user merge a
 * template, spell-check the message and post it to the outbox. Each opening path writes the hidden
 * contact-id, product and type boxes that sending, cancelling and the template picker read later.
 * Each path resets modified_ as its last step, so filling the boxes never counts as an edit.
 * Toolbar commands run through Run_Frame_Command with the shared pending edits. Sending or
 * cancelling empties the visible boxes and emits Closed with the contact id.
 */
#include "mainwindow/frames/Email_Composer_Frame.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSqlRecord>
#include <QTextEdit>
#include <QVBoxLayout>

#include "core/Field_Rules.h"
#include "core/GlobalVariables.h"
#include "core/Main_Window_Planning.h"
#include "core/Outbox_Posting.h"
#include "core/Settings.h"
#include "core/Shared_Routines.h"
#include "mainwindow/frames/Email_Templates.h"
#include "mainwindow/frames/Frame_Command.h"
#include "mainwindow/Pending_Edits.h"
#include "mainwindow/Reply_Quote.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Spell_Check.h"
#include "widgets/Attachment_Pick_List.h"
#include "widgets/Key_Toolbar.h"
#include "widgets/Named_Controls.h"

namespace G = GlobalVariables;

namespace {

// Shown in two cases: when the contact has no stored e-mail, and when the address box is blank at
// send time.
const char* const No_Address_Message = "There must a valid e-mail on the e-mail fields";

// The addressee: the contact's names, or the default name without a first name.
QString Recipient_Name(const QSqlRecord& contact)
{
    // A null first name and an empty one both give the default name. For example, first "Ann" and
    // last "Lee" give "Ann Lee", and an empty last name gives "Ann " with a trailing space.
    const QString first = Null_To_Empty(contact.value("FirstName"));
    if (first.isEmpty())
        return Current_Settings().DefaultContactName;
    return first + " " + Null_To_Empty(contact.value("LastName"));
}

} // namespace

Email_Composer_Frame::Email_Composer_Frame(Pending_Edits& edits, QWidget* parent)
    : QGroupBox("Email Composer", parent)
    , edits_(edits)
{
    setObjectName("frameEmailOutView");
    auto* layout = new QVBoxLayout(this);
    // The keys "SendEmail", "Spell" and "Cancel" are the strings ToolEmailComposer_ButtonClick
    // compares against, and the shortcuts look buttons up by them, so renaming one here breaks
    // both.
    ToolEmailComposer = new Key_Toolbar("ToolEmailComposer");
    ToolEmailComposer->Add_Button("SendEmail", "Send", "Send ", "SendEmail");
    ToolEmailComposer->Add_Button("Spell", "Spell", "Spell Check this text", "FieldsNotSetup");
    ToolEmailComposer->Add_Button("Cancel", "Cancel", "Cancel this operation", "DeleteCross");
    layout->addWidget(ToolEmailComposer);

    auto* form = new QGridLayout;
    txtFrameEmailOutName = Text_Box("txtFrameEmailOutName");
    txtFrameEmailOutAddress = Text_Box("txtFrameEmailOutAddress");
    txtFrameEmailOutSubject = Text_Box("txtFrameEmailOutSubject");
    Take_Any_Length({txtFrameEmailOutName, txtFrameEmailOutAddress, txtFrameEmailOutSubject});
    txtFrameEmailOutMessage = Named(new QTextEdit, "txtFrameEmailOutMessage");
    // Pasted formatting becomes plain text, so the box shows exactly what toPlainText hands to
    // sending and to the spell check.
    txtFrameEmailOutMessage->setAcceptRichText(false);
    // Tab moves the focus instead of inserting a tab character, so the keyboard can leave the
    // message box.
    txtFrameEmailOutMessage->setTabChangesFocus(true);
    Set_Least_Lines(txtFrameEmailOutMessage, 6);
    lstSendEmailTemplate = Choice_Box("lstSendEmailTemplate", false);
    lblSendEmail = Named(new QLabel("&Template"), "lblSendEmail");
    // The buddy makes the "&Template" mnemonic (Alt+T) put the focus on the picker.
    lblSendEmail->setBuddy(lstSendEmailTemplate);
    Email_Attachments = new Attachment_Pick_List(
        {"ListEmailAttachments", "ToolEmailAttachmentActions", "Click to add attachment", "Add", "Remove", true, QString()});
    ListEmailAttachments = Email_Attachments->Box();
    ToolEmailAttachmentActions = Email_Attachments->Toolbar();
    // These hidden boxes carry state between calls. The contact id feeds sending, cancelling and
    // template merging. The product goes with the posted message. Only Open_Quote gives product
    // and type a value.
    txtFrameEmailOutContactID = Hidden_Box("txtFrameEmailOutContactID", this);
    txtFrameEmailOutViewProduct = Hidden_Box("txtFrameEmailOutViewProduct", this);
    txtFrameEmailOutViewType = Hidden_Box("txtFrameEmailOutViewType", this);

    // The address has a row of its own: a small window shows it whole.
    txtFrameEmailOutAddress->setMinimumWidth(Text_Box_Width(txtFrameEmailOutAddress, Usual_Email_Address));
    form->addWidget(Caption("&Name:", txtFrameEmailOutName), 0, 0);
    form->addWidget(txtFrameEmailOutName, 0, 1);
    form->addWidget(lblSendEmail, 0, 2);
    form->addWidget(lstSendEmailTemplate, 0, 3);
    form->addWidget(Caption("A&ddress:", txtFrameEmailOutAddress), 1, 0);
    form->addWidget(txtFrameEmailOutAddress, 1, 1, 1, 3);
    form->addWidget(Caption("Attachments:", ListEmailAttachments), 2, 0);
    form->addWidget(Email_Attachments, 2, 1, 1, 3);
    form->addWidget(Caption("Su&bject:", txtFrameEmailOutSubject), 3, 0);
    form->addWidget(txtFrameEmailOutSubject, 3, 1, 1, 3);
    // The name and the template picker share row 0, and the other rows span columns 1–3, so the
    // two stretching columns split any extra width.
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    layout->addLayout(form);
    // Stretch 1 gives the message box all the remaining height.
    layout->addWidget(txtFrameEmailOutMessage, 1);

    // Only subject and message edits set modified_. The setText calls in the opening paths fire
    // these signals as well, which is why each path resets the flag afterwards.
    connect(txtFrameEmailOutSubject, &QLineEdit::textChanged, this, [this] { modified_ = true; });
    connect(txtFrameEmailOutMessage, &QTextEdit::textChanged, this, [this] { modified_ = true; });
    // Its command while the frame is shown, the others while it holds the keyboard.
    Key_Toolbar::Give_Shortcut(ToolEmailComposer->Button("SendEmail"), QKeySequence(Qt::CTRL | Qt::Key_Return), this,
                               Qt::WindowShortcut);
    Key_Toolbar::Give_Shortcut(ToolEmailComposer->Button("Spell"), QKeySequence(Qt::Key_F7), this);
    // Escape cancels too, asking first when text was typed.
    new Typed_Texts(this, ToolEmailComposer->Button("Cancel"));
    connect(ToolEmailComposer, &Key_Toolbar::Button_Click, this, &Email_Composer_Frame::ToolEmailComposer_ButtonClick);
    // activated fires only on a user's choice, not on Fill_Template_Picker's setCurrentIndex(-1),
    // so refilling the list never merges a template.
    connect(lstSendEmailTemplate, &QComboBox::activated, this, &Email_Composer_Frame::lstSendEmailTemplate_Click);
}

// ---- Opening ----------------------------------------------------------------------

bool Email_Composer_Frame::Compose_Email_To_Contact(qint64 ID)
{
    const QSqlRecord contact = Read_Contact(ID);
    const QString address = Null_To_Empty(contact.value("Email"));
    // The early return comes before any box is written, so a refused contact leaves the frame as
    // it was.
    if (address.isEmpty()) {
        Message_Box(No_Address_Message);
        return false;
    }
    // Clears the product and type that an earlier quote may have left.
    Set_Ordinary_Email();
    txtFrameEmailOutAddress->setText(address);
    txtFrameEmailOutName->setText(Recipient_Name(contact));
    // Refilled on each opening so that newly added templates appear, with none chosen.
    Fill_Send_Email_Template_List();
    setTitle("Email Composer");
    txtFrameEmailOutMessage->clear();
    txtFrameEmailOutSubject->clear();
    txtFrameEmailOutContactID->setText(QString::number(ID));
    Email_Attachments->Clear();
    modified_ = false;
    return true;
}

void Email_Composer_Frame::Open_Reply(qint64 Contact_ID, const QString& Subject, const QString& Message)
{
    // Unlike Compose_Email_To_Contact, this does not check the address: a reply opens even with an
    // empty address box, and Send_Email refuses it later.
    const QSqlRecord contact = Read_Contact(Contact_ID);
    Set_Ordinary_Email();
    Email_Attachments->Clear();
    txtFrameEmailOutMessage->setPlainText(Reply_Quote(Message));
    // The prefix is always added, e.g. "Hello" becomes "Re: Hello".
    txtFrameEmailOutSubject->setText("Re: " + Subject);
    txtFrameEmailOutAddress->setText(Null_To_Empty(contact.value("Email")));
    txtFrameEmailOutName->setText(Recipient_Name(contact));
    setTitle("Email Composer");
    for (QLineEdit* box : {txtFrameEmailOutSubject, txtFrameEmailOutAddress, txtFrameEmailOutName})
        box->setReadOnly(false);
    txtFrameEmailOutMessage->setReadOnly(false);
    Fill_Send_Email_Template_List();
    txtFrameEmailOutContactID->setText(QString::number(Contact_ID));
    modified_ = false;
}

// Undoes what Open_Quote sets: the picker and its label reappear, and product and type are
// cleared.
void Email_Composer_Frame::Set_Ordinary_Email()
{
    lstSendEmailTemplate->show();
    lblSendEmail->show();
    txtFrameEmailOutViewProduct->clear();
    txtFrameEmailOutViewType->clear();
}

// Takes every visible value from the quote as given. It reads no contact and refills no picker,
// and it leaves the attachments empty.
void Email_Composer_Frame::Open_Quote(const Quote_Email& Quote)
{
    Email_Attachments->Clear();
    txtFrameEmailOutMessage->setPlainText(Quote.Message);
    txtFrameEmailOutSubject->setText(Quote.Subject);
    txtFrameEmailOutName->setText(Quote.Name);
    txtFrameEmailOutAddress->setText(Quote.Address);
    txtFrameEmailOutContactID->setText(QString::number(Quote.Contact_ID));
    txtFrameEmailOutViewProduct->setText(Quote.Products);
    txtFrameEmailOutViewType->setText("Sent Quote");
    setTitle("Email: Send Quote");
    // The quote is the message: no template goes into it.
    lstSendEmailTemplate->hide();
    lblSendEmail->hide();
    modified_ = false;
}

bool Email_Composer_Frame::Holds_Unsent_Email() const
{
    // Both the flag and some text are needed. A reply whose message was filled by Open_Reply has
    // modified_ false and so does not count. Typing in a subject and then erasing it again gives
    // true && (false || false), which is false.
    return modified_ && (!txtFrameEmailOutSubject->text().isEmpty() || !txtFrameEmailOutMessage->toPlainText().isEmpty());
}

void Email_Composer_Frame::Fill_Send_Email_Template_List()
{
    Fill_Template_Picker(lstSendEmailTemplate);
}

// ---- Commands ---------------------------------------------------------------------

void Email_Composer_Frame::ToolEmailComposer_ButtonClick(const QString& Key)
{
    Run_Frame_Command(*ToolEmailComposer, edits_, "Tool Email Composer", [this, &Key] {
        if (Key == "SendEmail") {
            Send_Email();
        } else if (Key == "Spell") {
            Spell_Check_Message();
        } else if (Key == "Cancel") {
            // Closed still reads the id here because Empty_Boxes leaves the hidden contact-id box
            // alone.
            Empty_Boxes();
            Q_EMIT Closed(txtFrameEmailOutContactID->text().toLongLong());
        }
    });
}

bool Email_Composer_Frame::Send_Email()
{
    // An address of only spaces counts as empty, and the trimmed form is what gets posted.
    const QString address = txtFrameEmailOutAddress->text().trimmed();
    if (address.isEmpty()) {
        // It could never be sent; it would wait in the outbox for ever.
        Message_Box(No_Address_Message);
        txtFrameEmailOutAddress->setFocus();
        return false;
    }
    // The sender address and name are read from the current settings at send time. Every message
    // is posted with type "Email Out" and the current time.
    const bool posted = Send_To_Outbox(
        txtFrameEmailOutContactID->text().toLongLong(), address, txtFrameEmailOutName->text(),
        txtFrameEmailOutSubject->text(), txtFrameEmailOutMessage->toPlainText(), Current_Settings().DefaultEmailAddress,
        Current_Settings().DefaultEmailName, txtFrameEmailOutViewProduct->text(), 0, "Email Out", Now(), 0, Email_Attachments->Paths());
    // Not posted: the message and its files stay for another try.
    if (!posted)
        return false;
    Empty_Boxes();
    Q_EMIT Closed(txtFrameEmailOutContactID->text().toLongLong());
    return true;
}

void Email_Composer_Frame::Spell_Check_Message()
{
    const QString text = txtFrameEmailOutMessage->toPlainText();
    const QString corrected = Spell_Check(text);
    // A text of a few characters back is no corrected message.
    if (corrected.size() > 5 && corrected != text)
        txtFrameEmailOutMessage->setPlainText(corrected);
    txtFrameEmailOutMessage->update();
}

// Empties only the visible text boxes. The hidden contact id, product and type stay, and so does
// the attachment list, which each opening path clears.
void Email_Composer_Frame::Empty_Boxes()
{
    for (QLineEdit* box : {txtFrameEmailOutAddress, txtFrameEmailOutName, txtFrameEmailOutSubject})
        box->clear();
    txtFrameEmailOutMessage->clear();
    modified_ = false;
}

// ---- The template picker -------------------------------------------------------------

void Email_Composer_Frame::lstSendEmailTemplate_Click()
{
    // A Program_Error from reading or merging is shown as a message. A subject that was already
    // merged before the error stays in its box.
    try {
        Email_Template chosen;
        // Returns without change when no template is chosen. It also returns when the template has
        // vanished, in which case Read_Chosen_Template has already told the user.
        if (!Read_Chosen_Template(lstSendEmailTemplate, &chosen))
            return;
        const QSqlRecord contact = Read_Contact(txtFrameEmailOutContactID->text().toLongLong());
        if (contact.isEmpty()) {
            Message_Box("The contact of this e-mail no longer exists; the template cannot be filled in.");
            return;
        }
        // The names as the recipient box holds them, which the user may have changed.
        QString recipient = txtFrameEmailOutName->text();
        // The words of the recipient box, not the contact's stored names, fill the name tokens.
        const QString first = Get_First_Word(recipient);
        const QString last = Get_After_First_Word(recipient);

        txtFrameEmailOutSubject->setText(Merge_Template(chosen.Subject, contact, first, last));
        const QString generated = Merge_Template(chosen.Message, contact, first, last);
        const QString current = txtFrameEmailOutMessage->toPlainText();
        // An empty message takes the template without a question. Otherwise Yes puts the template
        // above the existing text with a blank line between them, No discards the existing text,
        // and Cancel keeps it. In all three cases the subject has already been replaced.
        if (current.isEmpty()) {
            txtFrameEmailOutMessage->setPlainText(generated);
            return;
        }
        switch (Message_Box("Do you want to append the current message in your Message Box to the generated template?",
                            vbYesNoCancel, "Message Template Creation")) {
        case vbYes:
            txtFrameEmailOutMessage->setPlainText(generated + "\n\n" + current);
            break;
        case vbNo:
            txtFrameEmailOutMessage->setPlainText(generated);
            break;
        default:
            break;
        }
    } catch (const Program_Error& e) {
        Message_Box("Error on Template: " + e.Description());
    }
}

void Email_Composer_Frame::Start_Typing()
{
    // An empty subject takes the focus first. A reply, whose subject starts "Re: ", therefore
    // lands in the message box.
    QWidget* box = txtFrameEmailOutSubject->text().isEmpty() ? static_cast<QWidget*>(txtFrameEmailOutSubject)
                                                             : txtFrameEmailOutMessage;
    box->setFocus();
}
