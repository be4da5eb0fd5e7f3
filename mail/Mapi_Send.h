#pragma once
// Sending the due outbox e-mails through the mail client.

// Sends every due "Email Out" and "Sent Quote" entry with its attachments
// (and a copy to the Cc address when redirection is on), from the entry's
// own sender, else the settings' (with neither, or the shipped placeholder,
// the mail program gives the sender), files each one in
// its contact's history with the files handed over to the new event, and
// takes the entry out of the outbox right after it went. An entry that
// cannot be sent (no address, a file that cannot be read, refused by the
// mail program) stays in the outbox and the others still go; the batch
// names each such entry once, in one message. Without a mail program the
// batch ends with one message saying so. A failure of the program's own
// ends the run with "Error on Send All Messages: "; what was sent before it
// stays sent and filed. An entry sent whose filing failed is not sent again
// while the program runs; its filing is tried again at the next run.
// Refused while an SMTP batch works through the outbox (not between its
// batches).
void Send_All_Mapi_Messages();
