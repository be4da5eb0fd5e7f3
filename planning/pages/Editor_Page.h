#pragma once
// What every editor page of the planning window shares: it loads what it
// shows, knows whether it holds edits not yet stored, saves them and can drop
// them. The window's tab changes and its closing store the pages' edits
// through Commit_Edits, so a page that refuses keeps its edits and stays shown.

#include <QWidget>

class Editor_Page : public QWidget {
    Q_OBJECT
public:
    // When the window stores the page's edits besides on closing: on every
    // tab change, or only through the page's own Save button.
    enum class Stored_On { Tab_Change, Save_Button };

    explicit Editor_Page(Stored_On when, QWidget* parent = nullptr);

    Stored_On Stored_When() const { return stored_on; }

    // Reads what the page shows from the database.
    virtual void Load() = 0;
    // The page holds edits not yet stored.
    virtual bool Modified() const { return modified; }
    // Writes the pending edits. False when a value is refused (said in a
    // message; the page keeps the edits) or the database failed.
    virtual bool Save() = 0;
    // Drops the pending edits: no later save writes them.
    virtual void Discard() { modified = false; }

    // Saves the pending edits, if any; false when they stay pending.
    bool Commit_Edits() { return !Modified() || Save(); }

protected:
    void Set_Modified(bool on) { modified = on; }
    // A box changed: an edit of the user's, unless the page is filling it.
    void Edited()
    {
        if (!filling)
            modified = true;
    }

    bool filling = false;   // the page, not the user, is writing the boxes

private:
    Stored_On stored_on;
    bool modified = false;
};
