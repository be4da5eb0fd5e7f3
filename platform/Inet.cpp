/*
 * Runs one FTP GET or DELETE through libcurl on a thread from Waiting_Work_Pool, so the owner's
 * thread never blocks on the server. Execute checks the command and address, copies everything the
 * worker needs into a Job, and starts Run_Job. Run_Job reports through an Outcome; the
 * QFutureWatcher's finished signal hands it to Finish on the owner's thread, which stores the
 * response fields and emits StateChanged. The libcurl callbacks share one Transfer_State per
 * transfer. Through it they reach the output file and the Inet's atomic cancel flag.
 */
#include "platform/Inet.h"

#include <QFile>
#include <QFutureWatcher>
#include <QMetaObject>
#include <QUrl>
#include <QtConcurrent>
#include <curl/curl.h>

#include "platform/Clock.h"

namespace {

// Process-wide; Execute copies them into each Job, so a change affects only commands started
// later.
std::atomic<int> connect_limit{30};
std::atomic<int> stall_limit{60};

void Global_Init()
{
    // libcurl's global set-up is not thread-safe: do it once, from the first
    // control made (always on the user-interface thread).
    static const CURLcode done = curl_global_init(CURL_GLOBAL_DEFAULT);
    Q_UNUSED(done);
}

// FTP commands end at a line break. A CR or LF inside the name would cut the DELE line short, so
// Execute refuses such text.
bool Has_Line_Break(const QString& text)
{
    return text.contains('\r') || text.contains('\n');
}

// Copied by value into the worker's lambda, so the worker never reads the Inet's fields after
// Execute has returned.
struct Job {
    QString command;
    QByteArray url;
    QByteArray user;
    QByteArray password;
    QByteArray remote;
    QString local;
    long connect_seconds = 30;
    long stall_seconds = 60;
};

// Lives on Run_Job's stack for one transfer; libcurl passes its address back to each callback as
// user.
struct Transfer_State {
    QFile* file = nullptr;
    bool write_failed = false;
    std::atomic<bool>* cancel = nullptr;
    QString last_error_reply;   // the last reply line with a code of 400 or more
};

size_t Write_Data(char* data, size_t size, size_t count, void* user)
{
    auto* state = static_cast<Transfer_State*>(user);
    const qint64 bytes = qint64(size * count);
    // Handing libcurl fewer bytes than it gave makes it stop with CURLE_WRITE_ERROR.
    if (!state->file || state->file->write(data, bytes) != bytes) {
        state->write_failed = true;
        return 0;
    }
    return size_t(bytes);
}

// For FTP libcurl hands every server reply line to the header callback.
size_t Server_Reply(char* data, size_t size, size_t count, void* user)
{
    auto* state = static_cast<Transfer_State*>(user);
    const QString line = QString::fromUtf8(data, qsizetype(size * count)).trimmed();
    // Keeps lines whose code starts with 4 or 5, such as "550 No such file". A later one replaces
    // an earlier one, so the last error reply is what remains.
    if (line.size() >= 3 && line.at(0).isDigit() && line.at(0) >= '4')
        state->last_error_reply = line;
    return size * count;
}

int Check_Cancel(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* state = static_cast<Transfer_State*>(user);
    // A nonzero return makes libcurl abort with CURLE_ABORTED_BY_CALLBACK.
    return state->cancel->load() ? 1 : 0;
}

QString Explain(CURLcode rc, const QString& local)
{
    // Codes not listed give the empty text, so Run_Job uses the server's or libcurl's own
    // description alone.
    switch (rc) {
    case CURLE_OPERATION_TIMEDOUT: return "The FTP server did not answer in time.";
    case CURLE_COULDNT_RESOLVE_HOST: return "The FTP server's name could not be found.";
    case CURLE_COULDNT_CONNECT: return "Could not connect to the FTP server.";
    case CURLE_LOGIN_DENIED: return "The FTP server refused the user name or password.";
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE: return "The file was not found on the FTP server.";
    case CURLE_QUOTE_ERROR: return "The FTP server did not delete the file.";
    case CURLE_ABORTED_BY_CALLBACK: return "The transfer was cancelled.";
    case CURLE_WRITE_ERROR: return "Could not write the file " + local + ".";
    default: return QString();
    }
}

} // namespace

struct Inet::Outcome {
    bool ok = false;
    int code = 0;
    QString info;
};

namespace {

Inet::Outcome Run_Job(const Job& job, std::atomic<bool>& cancel)
{
    Inet::Outcome outcome;
    if (job.command == "CLOSE") {
        // Every command uses a connection of its own, closed when it ends.
        outcome.ok = true;
        return outcome;
    }

    CURL* curl = curl_easy_init();
    if (!curl) {
        outcome.info = "The FTP transfer could not be started.";
        return outcome;
    }
    Transfer_State state;
    state.cancel = &cancel;
    QFile file(job.local);
    curl_slist* quote = nullptr;
    char error_text[CURL_ERROR_SIZE] = {0};

    // Keeps libcurl from using signals for its timeouts, which a worker thread must not do.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(curl, CURLOPT_USERNAME, job.user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, job.password.constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, job.connect_seconds);
    // A server that stops answering a command, or stops sending data.
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, job.stall_seconds);
    // A transfer that averages under 1 byte per second for stall_seconds is aborted as timed out.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, job.stall_seconds);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, Server_Reply);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &state);
    // The progress callback is called only when NOPROGRESS is 0, and Cancel depends on that
    // callback.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Check_Cancel);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state);

    QByteArray url = job.url + "/";
    if (job.command == "GET") {
        // The path is percent-encoded whole; libcurl decodes it before it
        // walks the folders, so a leading "/" still means the server's root.
        url += job.remote;
        // NewOnly refuses a file that appeared after Execute's check, so nothing is overwritten.
        // exists() then tells that case apart from other open failures.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            curl_easy_cleanup(curl);
            if (file.exists()) {
                outcome.code = Inet::Local_File_Exists;
                outcome.info = "The file " + job.local + " already exists.";
            } else {
                outcome.info = "Could not create the file " + job.local + ": " + file.errorString();
            }
            return outcome;
        }
        state.file = &file;
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Write_Data);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
    } else {
        // DELETE: log in, send DELE for the path as given, transfer nothing.
        quote = curl_slist_append(quote, QByteArray("DELE " + job.remote).constData());
        curl_easy_setopt(curl, CURLOPT_QUOTE, quote);
        // No transfer follows the quoted DELE command.
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());

    const CURLcode rc = curl_easy_perform(curl);
    long reply = 0;
    // This is the last response code the server sent, or 0 when none arrived.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
    curl_easy_cleanup(curl);
    curl_slist_free_all(quote);

    if (file.isOpen()) {
        file.close();
        if (rc != CURLE_OK || file.error() != QFileDevice::NoError)
            file.remove();   // never leave half a lead file behind
    }
    if (rc == CURLE_OK) {
        outcome.ok = true;
        return outcome;
    }
    // A code is reported only when it is a server error reply of 400 or more.
    outcome.code = reply >= 400 ? int(reply) : 0;
    QString text = Explain(rc, job.local);
    QString detail = state.last_error_reply;
    // The server's error line is preferred, then libcurl's error buffer, then its generic text.
    // For example, CURLE_REMOTE_FILE_NOT_FOUND after "550 Not found" gives "The file was not found
    // on the FTP server." followed by CRLF and "550 Not found".
    if (detail.isEmpty())
        detail = error_text[0] ? QString::fromUtf8(error_text) : QString::fromUtf8(curl_easy_strerror(rc));
    if (text.isEmpty())
        text = detail;
    else if (!detail.isEmpty())
        text += "\r\n" + detail;
    outcome.info = text;
    return outcome;
}

} // namespace

Inet::Inet(QObject* parent)
    : QObject(parent)
    , transfer_(new QFutureWatcher<Outcome>(this))
{
    Global_Init();
    // Handed back on the owner's thread; not at all once the control is gone.
    connect(transfer_, &QFutureWatcherBase::finished, this, [this] {
        if (transfer_->future().resultCount() > 0)
            Finish(transfer_->result());
    });
}

Inet::~Inet()
{
    // Sets the cancel flag and then waits, so the worker stops early and is no longer using
    // cancel_ when the object goes.
    cancel_ = true;
    Join();
}

void Inet::Join()
{
    transfer_->waitForFinished();
}

void Inet::Set_Time_Limits(int connect_seconds, int stall_seconds)
{
    // Zero or negative values become one second.
    connect_limit = qMax(1, connect_seconds);
    stall_limit = qMax(1, stall_seconds);
}

int Inet::Connect_Time_Limit()
{
    return connect_limit;
}

int Inet::Stall_Time_Limit()
{
    return stall_limit;
}

void Inet::Cancel()
{
    cancel_ = true;
}

void Inet::Execute(const QString& command, const QStringList& arguments)
{
    if (running_)
        throw Inet_Error("Still executing last request.");
    const QString verb = command.trimmed().toUpper();
    // GET takes 2 arguments, DELETE 1 and CLOSE 0; an unknown verb gives -1 and throws.
    const int wanted = verb == "GET" ? 2 : verb == "DELETE" ? 1 : verb == "CLOSE" ? 0 : -1;
    if (wanted < 0)
        throw Inet_Error("Unknown command " + command + ".");
    if (arguments.size() != wanted)
        throw Inet_Error("Wrong number of arguments for " + verb + ".");

    Job job;
    job.command = verb;
    job.connect_seconds = connect_limit;
    job.stall_seconds = stall_limit;
    if (verb != "CLOSE") {
        if (!URL.startsWith("ftp://", Qt::CaseInsensitive))
            throw Inet_Error("The address " + URL + " is not an FTP address.");
        QString host = URL.mid(6);
        while (host.endsWith('/'))
            host.chop(1);
        if (host.isEmpty() || host.contains('/') || host.contains('@') || host.contains(' '))
            throw Inet_Error("The address " + URL + " is not an FTP address.");
        const QString remote = arguments.at(0);
        if (remote.isEmpty() || remote.endsWith('/'))
            throw Inet_Error("No file name is given for the FTP server.");
        if (Has_Line_Break(remote) || Has_Line_Break(UserName) || Has_Line_Break(Password))
            throw Inet_Error("A file name, user name or password holds a line break.");
        job.url = "ftp://" + host.toUtf8();
        job.remote = verb == "GET" ? QUrl::toPercentEncoding(remote) : remote.toUtf8();
        job.user = UserName.toUtf8();
        job.password = Password.toUtf8();
        if (verb == "GET") {
            job.local = arguments.at(1);
            if (job.local.isEmpty())
                throw Inet_Error("No local file name is given.");
        }
    }

    // Waits for any earlier worker so that setFuture does not replace a future still running.
    // running_ stays true until Finish.
    Join();
    cancel_ = false;
    running_ = true;
    response_code_ = 0;
    response_info_.clear();
    // Reported through Fail_Now, after Execute has returned, just as the worker's outcomes are.
    if (verb == "GET" && QFile::exists(job.local)) {
        Fail_Now(Local_File_Exists, "The file " + job.local + " already exists.");
        return;
    }
    Q_EMIT StateChanged(icConnecting);
    transfer_->setFuture(QtConcurrent::run(Waiting_Work_Pool(), [this, job] { return Run_Job(job, cancel_); }));
}

void Inet::Fail_Now(int code, const QString& text)
{
    Outcome outcome;
    outcome.code = code;
    outcome.info = text;
    // Reported like any other outcome: after Execute has returned.
    QMetaObject::invokeMethod(this, [this, outcome] { Finish(outcome); }, Qt::QueuedConnection);
}

void Inet::Finish(const Outcome& outcome)
{
    // The worker has already ended when its finished signal brings the outcome; for a Fail_Now
    // outcome there is nothing to wait for.
    Join();
    running_ = false;
    response_code_ = outcome.code;
    response_info_ = outcome.info;
    if (outcome.ok) {
        // On success, two states are emitted in this order.
        Q_EMIT StateChanged(icResponseReceived);
        Q_EMIT StateChanged(icResponseCompleted);
    } else {
        Q_EMIT StateChanged(icError);
    }
}
