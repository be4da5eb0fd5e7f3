#pragma once
// The wait for a modal dialog's answer that no way of ending the dialog can
// leave hanging: besides its own buttons and its close box, the dialog may be
// destroyed under the caller (deleteLater or delete from outside, or its
// window destroyed by another X client, as `xdotool windowclose` does).

class QDialog;

// Shows `dialog` (made with new) modal and waits for it; deletes it after.
// Returns its result; a dialog destroyed while shown counts as rejected.
int Wait_For_Dialog(QDialog* dialog);
