#pragma once
// What the password dialogs share: a caption over the password box, and the
// dialog's OK and Cancel (named "OK" and "Cancel") in a button box.

#include <QWidget>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;

// A box for a password, named `name`: an asterisk for each typed character,
// whatever the style's own mark.
QLineEdit* Password_Box(const QString& name, QWidget* parent = nullptr);

class Password_Entry : public QWidget {
    Q_OBJECT
public:
    // The box is named "txtPassword"; the caption is its buddy.
    explicit Password_Entry(const QString& caption, QWidget* parent = nullptr);

    QLabel* Caption() const { return caption_; }
    QLineEdit* Box() const { return box_; }
    QPushButton* OK_Button() const { return ok_; }
    QPushButton* Cancel_Button() const { return cancel_; }

    // The typed text is the password `stored` (Password_Matches). When not,
    // says "The entered password is invalid." and selects the typed text, so
    // that the retyped password replaces it.
    bool Check(const QString& stored);

Q_SIGNALS:
    void OK_Clicked();
    void Cancel_Clicked();

private:
    QLabel* caption_ = nullptr;
    QLineEdit* box_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
